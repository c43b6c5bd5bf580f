# One place for the compile policy of every target of ours.
add_library(orvane_policy INTERFACE)
target_compile_features(orvane_policy INTERFACE cxx_std_20)
target_compile_options(orvane_policy INTERFACE
  -Wall -Wextra -Werror -Wold-style-cast -Wnon-virtual-dtor)
target_compile_definitions(orvane_policy INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  ORVANE_VERSION="${PROJECT_VERSION}"
  ORVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  ORVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  ORVANE_VERSION_PATCH=${PROJECT_VERSION_PATCH})
if(DEBUG_BUILD)
  target_compile_definitions(orvane_policy INTERFACE DEBUG_BUILD)
endif()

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
