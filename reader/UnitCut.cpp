#include "reader/UnitCut.h"

#include <algorithm>

namespace {
// A clause break is remembered, and may cut, once more than this many characters are gathered.
constexpr qsizetype clauseLimit = 150;
} // namespace

qsizetype cutUnit(QStringView text, qsizetype readingPos) {
    const qsizetype L = text.size();
    const qsizetype start = std::max<qsizetype>(readingPos, 0);
    // 1-based character at position p, or 0 past the end.
    auto at = [&](qsizetype p) -> char16_t { return p <= L ? text[p - 1].unicode() : 0; };
    qsizetype lastBreak = 0;
    for (qsizetype i = start + 1; i <= L; ++i) {
        const char16_t ch = at(i);
        const char16_t nx = at(i + 1);
        // The gathered text is positions start + 1 .. i - 1: its size and its last two
        // characters are read from the text itself, so nothing is built while scanning.
        const qsizetype gathered = i - 1 - start;
        const bool spaceOrCr = nx == u' ' || nx == u'\r';
        if ((ch == u'?' || ch == u'!' || ch == u':') && spaceOrCr) return i;
        if (ch == u'.' && nx == u'\r') return i;
        if (ch == u'.' && nx == u' ') {
            const bool title =
                gathered >= 2 && (at(i - 2) == u'D' || at(i - 2) == u'M') && at(i - 1) == u'r';
            if (!title) return i;
        }
        if (ch == u'\r' && nx == u'\n' && at(i + 2) == u'\r' && at(i + 3) == u'\n') return i + 2;
        if ((ch == u',' || ch == u';') && spaceOrCr) lastBreak = i;
        if (gathered > clauseLimit && lastBreak > 0) return lastBreak;
    }
    return L + 1;
}
