/*
 * Rewrites clipboard text into ASCII transcriptions, one pass for each form the text can take.
 * Each pass walks its input unit by unit and looks each unit up in a fixed table. It builds a
 * ClipPass whose changed flag tells the caller whether the text should be written back.
 * eightBitPass encodes to Windows-1252 first and then hands the bytes to latin3Pass, so the
 * Latin-3 table is applied to the byte values of that encoding.
 */
#include "sources/ClipboardPasses.h"

#include "sources/Cp1252.h"
#include "sources/EsperantoLetters.h"

#include <algorithm>

namespace {
struct UniRow {
    char16_t code;
    const char16_t* replacement;
};
// Besides the twelve Esperanto letters, which become the x-system.
constexpr UniRow uniRows[] = {
    {0x01D4, u"ux"}, {0x00E2, u"a^"}, {0x00EE, u"i^"}, {0x00FB, u"u^"}, {0x00EA, u"e^"},
    {0x00F4, u"o^"}, {0x00C2, u"A^"}, {0x00CE, u"I^"}, {0x00DB, u"U^"}, {0x00CA, u"E^"},
    {0x00D4, u"O^"}, {0x201C, u"\""}, {0x201D, u"\""}, {0x201E, u"\""}, {0x201F, u"\""},
};

struct AnsiRow {
    unsigned char code;
    const char* replacement;
};
// Latin-3 byte values paired with their ASCII replacements; any other byte above 127 makes
// latin3Pass give up.
constexpr AnsiRow ansiRows[] = {
    {0xC6, "C^"}, {0xE6, "c^"}, {0xD8, "G^"}, {0xF8, "g^"}, {0xA6, "H^"}, {0xB6, "h^"},
    {0xAC, "J^"}, {0xBC, "j^"}, {0xDE, "S^"}, {0xFE, "s^"}, {0xDD, "U~"}, {0xFD, "u~"},
};

// The replacement of one code unit; empty when there is none.
QString uniReplacement(char16_t code) {
    // The Esperanto letters are checked before uniRows, so they always become their base letter
    // followed by "x".
    if (const char base = xSystemBase(code)) return QLatin1Char(base) + QStringLiteral("x");
    for (const UniRow& row : uniRows)
        if (row.code == code) return QString::fromUtf16(row.replacement);
    return {};
}

const char* ansiReplacement(unsigned char code) {
    for (const AnsiRow& row : ansiRows)
        if (row.code == code) return row.replacement;
    return nullptr;
}
} // namespace

QString uniLetter(int high, int low) {
    // The two bytes form one code unit: high 0x01 and low 0x09 give 1 * 256 + 9 = 0x0109.
    return uniReplacement(char16_t(high * 256 + low));
}

QString ansiLetter(int code) {
    const char* r = ansiReplacement((unsigned char)code);
    return r ? QString::fromLatin1(r) : QString();
}

ClipPass unicodePass(QStringView units) {
    ClipPass pass;
    // The walk never examines more than unicodeWalkUnits units, which also bounds this
    // reservation.
    pass.text.reserve(std::min(units.size(), unicodeWalkUnits));
    qsizetype i = 0;
    for (; i < units.size() && i < unicodeWalkUnits; ++i) {
        const char16_t unit = units[i].unicode();
        if (unit == 0) break;
        if (const QString r = uniReplacement(unit); !r.isEmpty()) {
            pass.text += r;
            pass.changed = true;
        } else {
            pass.text += QChar(unit);
        }
    }
    // Units beyond the walk (after the bound, or from a 0 unit on) are kept as they were.
    if (pass.changed) pass.text += units.sliced(i);
    return pass;
}

ClipPass latin3Pass(QByteArrayView bytes) {
    ClipPass pass;
    pass.text.reserve(bytes.size());
    qsizetype i = 0;
    for (; i < bytes.size(); ++i) {
        const auto b = (unsigned char)bytes[i];
        if (b == 0) break;
        if (const char* r = ansiReplacement(b)) {
            pass.text += QLatin1StringView(r);
            pass.changed = true;
        } else if (b > 127) {
            // Everything built so far is dropped, and the empty pass has changed false, so nothing
            // is written back.
            return {};
        } else {
            // Bytes below 128 are ASCII and keep their code point.
            pass.text += QChar(char16_t(b));
        }
    }
    // Bytes from a 0 byte on are kept, read in the system's code page.
    if (pass.changed) pass.text += fromCp1252(bytes.sliced(i));
    return pass;
}

ClipPass eightBitPass(QStringView text) {
    const QByteArray bytes = toCp1252(text);
    // toCp1252 gives exactly one byte per UTF-16 unit, so bytes[i] stands for text[i]; a "?" byte
    // that does not come from a real "?" marks a character the code page cannot hold.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '?' && text[i] != u'?') return {};
    return latin3Pass(bytes);
}
