#include "sources/ClipboardPasses.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {
QString u16(std::u16string_view s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}
QString repeat(char16_t c, qsizetype n) {
    return QString(n, QChar(c));
}

// An empty `expected` means that the pass replaces nothing.
void expectPass(const ClipPass& pass, const QString& expected, const std::string& name) {
    EXPECT_EQ(pass.changed, !expected.isEmpty()) << name;
    if (!expected.isEmpty()) {
        EXPECT_EQ(pass.text, expected) << name;
    }
}
} // namespace

TEST(UniLetter, ReplacesTheTableRowsAndNothingElse) {
    struct Row {
        char16_t code;
        const char* replacement;
    } rows[] = {
        {0x0108, "Cx"}, {0x0109, "cx"}, {0x011C, "Gx"}, {0x011D, "gx"}, {0x0124, "Hx"},
        {0x0125, "hx"}, {0x0134, "Jx"}, {0x0135, "jx"}, {0x015C, "Sx"}, {0x015D, "sx"},
        {0x016C, "Ux"}, {0x016D, "ux"}, {0x01D4, "ux"}, {0x00E2, "a^"}, {0x00EE, "i^"},
        {0x00FB, "u^"}, {0x00EA, "e^"}, {0x00F4, "o^"}, {0x00C2, "A^"}, {0x00CE, "I^"},
        {0x00DB, "U^"}, {0x00CA, "E^"}, {0x00D4, "O^"}, {0x201C, "\""}, {0x201D, "\""},
        {0x201E, "\""}, {0x201F, "\""},
    };
    QSet<int> inTable;
    for (const Row& r : rows) {
        EXPECT_EQ(uniLetter(r.code >> 8, r.code & 0xFF), QString::fromLatin1(r.replacement))
            << std::hex << int(r.code);
        inTable.insert(r.code);
    }
    for (int code = 0; code <= 0xFFFF; ++code) {
        if (inTable.contains(code)) continue;
        EXPECT_TRUE(uniLetter(code >> 8, code & 0xFF).isEmpty()) << std::hex << code;
    }
}

TEST(AnsiLetter, ReplacesTheLatin3EsperantoLettersOnly) {
    struct Row {
        int code;
        const char* replacement;
    } rows[] = {
        {0xC6, "C^"}, {0xE6, "c^"}, {0xD8, "G^"}, {0xF8, "g^"}, {0xA6, "H^"}, {0xB6, "h^"},
        {0xAC, "J^"}, {0xBC, "j^"}, {0xDE, "S^"}, {0xFE, "s^"}, {0xDD, "U~"}, {0xFD, "u~"},
    };
    QSet<int> inTable;
    for (const Row& r : rows) {
        EXPECT_EQ(ansiLetter(r.code), QString::fromLatin1(r.replacement)) << r.code;
        inTable.insert(r.code);
    }
    for (int code = 0; code <= 255; ++code) {
        if (inTable.contains(code)) continue;
        EXPECT_TRUE(ansiLetter(code).isEmpty()) << code;
    }
}

TEST(UnicodePass, RewritesTableCharactersInPlace) {
    struct Case {
        std::u16string_view in;
        std::u16string_view out; // empty: nothing replaced
    } cases[] = {
        {u"ĉu ŝi", u"cxu sxi"},
        {u"ĈĜĤĴŜŬ ĉĝĥĵŝŭ", u"CxGxHxJxSxUx cxgxhxjxsxux"},
        {u"\u201Ca\u201D \u201Eb\u201F", u"\"a\" \"b\""},
        {u"\u2018a\u2019 \u201Ab\u201B", u""},
        {u"ǔ Ǔ", u"ux Ǔ"},
        {u"Ǔ", u""},
        {u"â é", u"a^ é"},
        {u"é ñ ü", u""},
        {u"plain text", u""},
        {u"", u""},
        // Surrogate halves are units like any other: pairs and lone halves pass through.
        {u"ĉ\U0001F600\xD800x\xDC09", u"cx\U0001F600\xD800x\xDC09"},
        // The walk ends at a 0 unit; what follows is kept, table characters included.
        {std::u16string_view(u"ĉ\0ĉ", 3), std::u16string_view(u"cx\0ĉ", 4)},
        {std::u16string_view(u"abc\0ĉ", 5), u""},
    };
    for (const Case& c : cases)
        expectPass(unicodePass(u16(c.in)), u16(c.out), u16(c.in).toStdString());
}

TEST(UnicodePass, ExaminesTheFirst10001UnitsAndKeepsTheRest) {
    const QString a9999 = repeat(u'a', 9999);
    struct Case {
        QString in;
        QString out; // empty: nothing replaced
    } cases[] = {
        // The last unit examined.
        {a9999 + u16(u"aĉ"), a9999 + u16(u"acx")},
        // The first unit not examined.
        {a9999 + u16(u"aaĉ"), QString()},
        // Exactly 10,001 units: all of them examined, nothing lost.
        {u16(u"ĉ") + a9999 + u16(u"ŝ"), u16(u"cx") + a9999 + u16(u"sx")},
        // Longer: the units beyond the bound follow the rewritten part unchanged.
        {u16(u"ĉ") + a9999 + u16(u"ŝĝ end"), u16(u"cx") + a9999 + u16(u"sxĝ end")},
    };
    for (const Case& c : cases)
        expectPass(unicodePass(c.in), c.out, std::to_string(c.in.size()));
}

TEST(UnicodePass, KeepsAllOfAMegabyteText) {
    const QString tail = repeat(u'\u2019', 1 << 19) + u16(u"ĉ");
    const ClipPass pass = unicodePass(u16(u"\u201Cĉ") + tail);
    ASSERT_TRUE(pass.changed);
    EXPECT_EQ(pass.text, u16(u"\"cx") + tail);
}

TEST(Latin3Pass, RewritesLettersOrAbandons) {
    struct Case {
        QByteArray in;
        std::u16string_view out; // empty: nothing replaced
    } cases[] = {
        {"\xE6u", u"c^u"},
        {"\xC6\xD8\xA6\xAC\xDE\xDD \xE6\xF8\xB6\xBC\xFE\xFD", u"C^G^H^J^S^U~ c^g^h^j^s^u~"},
        {"plain text", u""},
        {"", u""},
        // Another byte of 128 or more abandons the pass, before or after a replaced letter.
        {"\xE6u \xE9", u""},
        {"\xE9 \xE6u", u""},
        // The Latin-3 vowels with circumflex are not letters of the table.
        {"\xE2", u""},
        // The walk ends at a 0 byte; what follows is kept.
        {QByteArray("\xE6\0\xE9\xE6", 4), std::u16string_view(u"c^\0éæ", 5)},
        {QByteArray("ab\0\xE6", 4), u""},
    };
    for (const Case& c : cases)
        expectPass(latin3Pass(c.in), u16(c.out), c.in.toHex().toStdString());
}

TEST(Latin3Pass, WalksToTheEndOfALongText) {
    const QByteArray a(1 << 20, 'a');
    const ClipPass pass = latin3Pass(a + "\xFE");
    ASSERT_TRUE(pass.changed);
    EXPECT_EQ(pass.text, QString::fromLatin1(a) + u16(u"s^"));
    EXPECT_FALSE(latin3Pass(a + "\xE6\x80").changed);
}

TEST(EightBitPass, ReadsTheWindows1252FormAsLatin3) {
    struct Case {
        std::u16string_view in;
        std::u16string_view out; // empty: nothing replaced
    } cases[] = {
        // æ is byte E6, which Latin-3 reads as ĉ.
        {u"æu", u"c^u"},
        {u"ÆØ¦¬Þİ", u""}, // İ is not in Windows-1252
        {u"æ ?", u"c^ ?"},
        // € is byte 80, outside the Latin-3 letters.
        {u"æ€", u""},
        // Characters the 8-bit form cannot hold would come back as "?": not 8-bit text.
        {u"æ 日本", u""},
        {u"æ\xD800", u""},
        {u"æ\U0001F600", u""},
        {u"ĉu", u""},
        {std::u16string_view(u"æ\0é", 3), std::u16string_view(u"c^\0é", 4)},
    };
    for (const Case& c : cases)
        expectPass(eightBitPass(u16(c.in)), u16(c.out), u16(c.in).toStdString());
}
