// The two clipboard passes. A pass that reports no change had nothing to replace, so the
// clipboard stays as it was; a pass that reports a change keeps every code unit that is not one
// of its table's letters, in order, with the letters replaced and nothing after the walk lost.
#include "fuzz/fuzzcheck.h"
#include "sources/ClipboardPasses.h"
#include "sources/Cp1252.h"

namespace {
QString uniReplacement(char16_t u) {
    return uniLetter(u >> 8, u & 0xFF);
}

// Whether `part` occurs in `whole` in order, not necessarily side by side.
bool inOrder(QStringView part, QStringView whole) {
    qsizetype j = 0;
    for (QChar c : part) {
        while (j < whole.size() && whole[j] != c)
            ++j;
        if (j == whole.size()) return false;
        ++j;
    }
    return true;
}

void checkUnicode(QStringView units) {
    const ClipPass pass = unicodePass(units);
    // The walk: up to the first 0 unit, and never more than unicodeWalkUnits units.
    qsizetype walked = 0;
    while (walked < units.size() && walked < unicodeWalkUnits && units[walked] != u'\0')
        ++walked;
    QString keptUnits;
    qsizetype grown = 0, letters = 0;
    for (qsizetype i = 0; i < walked; ++i) {
        const QString r = uniReplacement(units[i].unicode());
        if (r.isEmpty()) {
            keptUnits += units[i];
        } else {
            ++letters;
            grown += r.size() - 1;
        }
    }
    if (!pass.changed) {
        FUZZ_CHECK(letters == 0);
        return;
    }
    FUZZ_CHECK(letters > 0);
    FUZZ_CHECK(pass.text.size() == units.size() + grown);
    FUZZ_CHECK(pass.text.endsWith(units.sliced(walked)));
    FUZZ_CHECK(inOrder(keptUnits,
                       QStringView(pass.text).first(pass.text.size() - (units.size() - walked))));
    // No letter of the table is left in the part that was walked.
    for (qsizetype i = 0; i < walked + grown; ++i)
        FUZZ_CHECK(uniReplacement(pass.text[i].unicode()).isEmpty());
}

void checkLatin3(QByteArrayView bytes) {
    const ClipPass pass = latin3Pass(bytes);
    const qsizetype zero = bytes.indexOf('\0');
    const qsizetype walked = zero < 0 ? bytes.size() : zero;
    qsizetype letters = 0, foreign = 0;
    QString ascii;
    for (qsizetype i = 0; i < walked; ++i) {
        const auto b = uint8_t(bytes[i]);
        if (!ansiLetter(b).isEmpty())
            ++letters;
        else if (b > 127)
            ++foreign;
        else
            ascii += QChar(char16_t(b));
    }
    if (!pass.changed) {
        FUZZ_CHECK(letters == 0 || foreign > 0);
        return;
    }
    FUZZ_CHECK(letters > 0 && foreign == 0);
    // Each letter becomes two ASCII characters; the bytes from a 0 on are kept.
    const QString rest = fromCp1252(bytes.sliced(walked));
    FUZZ_CHECK(pass.text.size() == walked + letters + rest.size());
    FUZZ_CHECK(pass.text.endsWith(rest));
    const QStringView rebuilt = QStringView(pass.text).first(walked + letters);
    for (QChar c : rebuilt)
        FUZZ_CHECK(c.unicode() < 128 && c != u'\0');
    FUZZ_CHECK(inOrder(ascii, rebuilt));
}

void checkEightBit(QStringView text) {
    const ClipPass pass = eightBitPass(text);
    if (!pass.changed) return;
    // Only a text the code page holds whole is rewritten, and what follows its first 0 comes
    // back exactly.
    const QByteArray bytes = toCp1252(text);
    FUZZ_CHECK(fromCp1252(bytes) == text);
    const qsizetype zero = text.indexOf(u'\0');
    const qsizetype walked = zero < 0 ? text.size() : zero;
    FUZZ_CHECK(pass.text.endsWith(text.sliced(walked)));
    QString kept;
    qsizetype letters = 0;
    for (qsizetype i = 0; i < walked; ++i) {
        if (ansiLetter(uint8_t(bytes[i])).isEmpty())
            kept += text[i];
        else
            ++letters;
    }
    FUZZ_CHECK(pass.text.size() == text.size() + letters);
    FUZZ_CHECK(inOrder(kept, pass.text));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    const QString text = fuzzText(bytes);
    checkUnicode(text);
    checkLatin3(bytes);
    checkEightBit(text);
    // Long clipboards: the walk stops after unicodeWalkUnits units and keeps the rest.
    if (!text.isEmpty()) checkUnicode(text.repeated(unicodeWalkUnits / text.size() + 2));
    return 0;
}
