/*
 * Finds the first unit at or after i that passes a test, or returns n. With SSE2, each public
 * function gives Scan a vector test and an equivalent per-unit test. The vector test covers eight
 * units at once, and the unit test handles the tail. Without SSE2, a plain loop applies the same
 * test.
 */
#include "TextScan.h"

#include <QtAlgorithms>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsNotPlainXml(char16_t c)
{
    // Everything from 0xD800 up qualifies, surrogates and U+E000 to U+FFFF alike.
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c >= 0xD800;
}

#if defined(__SSE2__)

constexpr qsizetype kLanes = 8;

// Runs the vector test over eight units at a time; the test gives all ones
// in the lanes that qualify. The last few units go one by one.
template <typename VectorTest, typename UnitTest>
qsizetype Scan(const char16_t* p, qsizetype i, qsizetype n, VectorTest vectorTest, UnitTest unitTest)
{
    // Loads happen only while all eight units lie below n, so no read goes past n.
    for (; i + kLanes <= n; i += kLanes) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int iHits = _mm_movemask_epi8(vectorTest(v));
        // movemask gives two bits per 16-bit lane. A hit in lane 3 sets bits 6 and 7, and 6 / 2 =
        // 3.
        if (iHits != 0)
            return i + qsizetype(qCountTrailingZeroBits(unsigned(iHits)) / 2);
    }
    for (; i < n; ++i) {
        if (unitTest(p[i]))
            return i;
    }
    return n;
}

// All ones in the lanes whose unit is at least the limit's (unsigned).
__m128i AtLeast(__m128i v, char16_t cLimit)
{
    // The saturating limit − v is zero exactly when v >= limit. With limit 0x20, v = 0x41 gives 0,
    // so the lane qualifies; v = 0x0A gives 0x16, so it does not.
    return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_set1_epi16(short(cLimit)), v), _mm_setzero_si128());
}

#endif

} // namespace

qsizetype NextUnitBelow(const char16_t* p, qsizetype i, qsizetype n, char16_t cLimit)
{
#if defined(__SSE2__)
    // Inverting "at least cLimit" with all ones turns it into "below cLimit".
    const __m128i oAll = _mm_set1_epi16(-1);
    return Scan(
        p, i, n, [&](__m128i v) { return _mm_xor_si128(AtLeast(v, cLimit), oAll); },
        [cLimit](char16_t c) { return c < cLimit; });
#else
    for (; i < n; ++i) {
        if (p[i] < cLimit)
            return i;
    }
    return n;
#endif
}

qsizetype NextUnitOf(const char16_t* p, qsizetype i, qsizetype n, char16_t a, char16_t b)
{
#if defined(__SSE2__)
    const __m128i oA = _mm_set1_epi16(short(a));
    const __m128i oB = _mm_set1_epi16(short(b));
    return Scan(
        p, i, n, [&](__m128i v) { return _mm_or_si128(_mm_cmpeq_epi16(v, oA), _mm_cmpeq_epi16(v, oB)); },
        [a, b](char16_t c) { return c == a || c == b; });
#else
    for (; i < n; ++i) {
        if (p[i] == a || p[i] == b)
            return i;
    }
    return n;
#endif
}

qsizetype NextUnitNotPlainXml(const char16_t* p, qsizetype i, qsizetype n)
{
#if defined(__SSE2__)
    const __m128i oAll = _mm_set1_epi16(-1);
    const __m128i oTab = _mm_set1_epi16(u'\t');
    const __m128i oLF = _mm_set1_epi16(u'\n');
    const __m128i oCR = _mm_set1_epi16(u'\r');
    return Scan(
        p, i, n,
        [&](__m128i v) {
            // Units below space, minus tab, LF and CR, then or'ed with units from 0xD800 up: the
            // same test as IsNotPlainXml.
            const __m128i oBelowSpace = _mm_xor_si128(AtLeast(v, 0x20), oAll);
            const __m128i oBreakOrTab = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(v, oTab), _mm_cmpeq_epi16(v, oLF)), _mm_cmpeq_epi16(v, oCR));
            return _mm_or_si128(_mm_andnot_si128(oBreakOrTab, oBelowSpace), AtLeast(v, 0xD800));
        },
        IsNotPlainXml);
#else
    for (; i < n; ++i) {
        if (IsNotPlainXml(p[i]))
            return i;
    }
    return n;
#endif
}
