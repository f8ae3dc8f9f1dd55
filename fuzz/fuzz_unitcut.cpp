// Unit cutting over any text: the units the reader takes one after the other cover the text
// exactly, each cut moves forward, and every unit but the last ends the way a cut can end.
#include "fuzz/fuzzcheck.h"
#include "reader/UnitCut.h"

namespace {
bool terminator(QChar c) {
    return c == u'?' || c == u'!' || c == u':' || c == u'.' || c == u',' || c == u';';
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzText(QByteArrayView(data, qsizetype(size)));
    const qsizetype L = text.size();

    // The reader's loop from the top: the unit is the text from the reading position on, unit
    // length characters of it (fewer at the end).
    QString joined;
    qsizetype pos = 0;
    while (pos < L) {
        const qsizetype cut = cutUnit(text, pos);
        FUZZ_CHECK(cut > pos && cut <= L + 1);
        const qsizetype length = unitLength(cut, pos);
        FUZZ_CHECK(length >= 2);
        const QString unit = text.mid(pos, length);
        if (cut <= L - 1) {
            // Cut at a terminator, or inside a paragraph break; the unit takes the space, CR or
            // LF after it.
            const QChar last = text[cut - 1], next = text[cut];
            FUZZ_CHECK(terminator(last) || (last == u'\r' && next == u'\n'));
            FUZZ_CHECK(next == u' ' || next == u'\r' || next == u'\n');
        }
        joined += unit;
        pos += length;
    }
    FUZZ_CHECK(joined == text);

    // Any starting position, also outside the text, gives a cut after it and within reach.
    for (qsizetype start : {qsizetype(-3), L / 2, L, L + 5}) {
        const qsizetype cut = cutUnit(text, start);
        FUZZ_CHECK(cut >= qMax<qsizetype>(start, 0) + 1 || start >= L);
        FUZZ_CHECK(cut <= qMax(L, start) + 1);
    }
    return 0;
}
