#pragma once

// Finding the few characters of a long text that need a closer look (line
// breaks, characters XML cannot hold, brackets, the first character of a
// marker) in one quick pass: eight characters are tested at once where the
// processor can, and only a hit is looked at more closely. Pages are tens of
// kilobytes to megabytes, and each one is scanned several times per check.
//
// Each function gives the index of the first unit at or after i (i <= n)
// that qualifies, or n when there is none.

#include <QtGlobal>

// A unit below cLimit.
qsizetype NextUnitBelow(const char16_t* p, qsizetype i, qsizetype n, char16_t cLimit);
// A unit equal to a or to b.
qsizetype NextUnitOf(const char16_t* p, qsizetype i, qsizetype n, char16_t a, char16_t b);
// A unit that is not plainly a character XML can hold: below U+0020 other
// than tab, LF and CR, or from U+D800 on (surrogates and the top of the
// plane, which need a closer look).
qsizetype NextUnitNotPlainXml(const char16_t* p, qsizetype i, qsizetype n);
