// A whole text file decoded for an export, as the main box would hold it after loading.
#include "CoreSupport.h"
#include "sources/TextFile.h"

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
