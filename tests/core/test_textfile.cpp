// A whole text file decoded for an export, as the main box would hold it after loading.
#include "CoreSupport.h"
#include "sources/TextFile.h"

using namespace Qt::StringLiterals;

TEST(TextFile, DecodesAsTheMainBoxHoldsTheText) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-8 Esperanto letters in the x-system",
         "\xC4\x88u \xC4\x9Di \xC5\xAD\xC5\x9Di? "
         "\xC4\xA4\xC4\xB5\xC5\x9C\xC5\xAC\xC4\x9C"
         "\xC4\x89\xC4\xA5\xC4\xB4\xC5\x9D\xC5\xAD",
         "Cxu gxi uxsxi? HxjxSxUxGxcxhxJxsxux"},
        {"other UTF-8 letters stay", "na\xC3\xAFve \xE2\x80\x94 \xE6\x97\xA5", u"naïve — 日"_qs},
        {"a byte-order mark is dropped", "\xEF\xBB\xBFSaluton", "Saluton"},
        {"Windows-1252 when not UTF-8", "caf\xE9 \x80 \x93x\x94", u"café € “x”"_qs},
        {"bytes that look like a letter in a Windows-1252 text", "\xC4\x89 \xE9", u"Ä‰ é"_qs},
        {"every line break as CR LF", "a\nb\r\nc\rd\n\ne", "a\r\nb\r\nc\r\nd\r\n\r\ne"},
        {"a NUL is a space", QByteArray("a\0b", 3), "a b"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeTextFile(c.bytes), c.text) << c.what;
}

namespace {
// `text` in UTF-16 of either byte order, with or without a byte-order mark.
QByteArray utf16(const QString& text, bool little, bool mark) {
    QByteArray out = mark ? QByteArray(little ? "\xFF\xFE" : "\xFE\xFF") : QByteArray();
    for (QChar c : text) {
        const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
        out.append(little ? low : high).append(little ? high : low);
    }
    return out;
}
} // namespace

// Notepad's "Unicode": UTF-16 by its byte-order mark, or without one by its zero bytes.
TEST(TextFile, ReadsUtf16WithOrWithoutAByteOrderMark) {
    const QString text = u"Saluton! \u0108u vi \u015Datas \u0109okoladon?\r\nJes.\nNe."_s;
    const QString shown = u"Saluton! Cxu vi sxatas cxokoladon?\r\nJes.\r\nNe."_s;
    for (bool little : {true, false}) {
        for (bool mark : {true, false}) {
            SCOPED_TRACE(std::string(little ? "little-endian" : "big-endian") +
                         (mark ? ", marked" : ""));
            EXPECT_EQ(decodeTextFile(utf16(text, little, mark)), shown);
            EXPECT_EQ(utf16AsUtf8(utf16(text, little, mark)), text.toUtf8());
        }
    }
    // Not UTF-16: a few NUL bytes in other text, an odd length, a lone surrogate without a mark.
    struct Case {
        const char* what;
        QByteArray bytes;
    } const others[] = {
        {"ASCII", "Saluton, amiko."},
        {"NULs here and there", QByteArray("ab\0cdefgh\0ijklmnop", 19)},
        {"one character", utf16(u"a"_s, true, false)},
        {"an odd length", utf16(u"Saluton"_s, true, false) + "x"},
        {"a lone surrogate", utf16(u"Saluton"_s, true, false) + QByteArray("\x00\xD8", 2)},
    };
    for (const Case& c : others) {
        EXPECT_EQ(utf16AsUtf8(c.bytes), std::nullopt) << c.what;
    }
    // Marked, a damaged character is replaced and the rest read.
    const QString damaged =
        decodeTextFile(utf16(u"Saluton"_s, true, true) + QByteArray("\x00\xD8", 2));
    EXPECT_EQ(damaged.size(), 8);
    EXPECT_TRUE(damaged.startsWith(u"Saluton"_s)) << damaged.toStdString();
}
