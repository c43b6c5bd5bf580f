# One place for the compile policy of every target of ours.
#
# orvane_warnings is the language, the warnings and the definitions;
# orvane_policy adds the sanitizers of the test build. Only the rendering
# helper takes the first alone (src/app/CMakeLists.txt says why).
add_library(orvane_warnings INTERFACE)
target_compile_features(orvane_warnings INTERFACE cxx_std_20)
target_compile_options(orvane_warnings INTERFACE
  -Wall -Wextra -Werror -Wold-style-cast -Wnon-virtual-dtor)
target_compile_definitions(orvane_warnings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  ORVANE_VERSION="${PROJECT_VERSION}"
  ORVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  ORVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  ORVANE_VERSION_PATCH=${PROJECT_VERSION_PATCH})
if(DEBUG_BUILD)
  target_compile_definitions(orvane_warnings INTERFACE DEBUG_BUILD)
endif()

add_library(orvane_policy INTERFACE)
target_link_libraries(orvane_policy INTERFACE orvane_warnings)
if(ORVANE_SANITIZE)
  set(_orvane_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(orvane_policy INTERFACE ${_orvane_san})
  target_link_options(orvane_policy INTERFACE ${_orvane_san})
endif()

# The fuzz build instruments all of our code for coverage, not only the fuzz targets.
if(ORVANE_FUZZ)
  target_compile_options(orvane_policy INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(orvane_policy INTERFACE -fsanitize=address,undefined)
endif()
