// A document's lines as they are built: every character is taken as it is, folded into a space
// or dropped by what it is, and a reservation changes nothing of the text.
#include "CoreSupport.h"
#include "sources/documents/DocumentBuilder.h"

TEST(DocumentBuilder, TakesFoldsOrDropsEveryCharacterByWhatItIs) {
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const QChar c{char16_t(u)};
        DocumentBuilder b;
        b.append(u"a");
        b.append(QStringView(&c, 1));
        b.append(u"b");
        const QString want = c.isSpace() ? QStringLiteral("a b")
                             : c.category() == QChar::Other_Control || u == 0xFEFF
                                 ? QStringLiteral("ab")
                                 : QStringLiteral("a") + c + u'b';
        ASSERT_EQ(b.line(), want) << std::hex << quint32(u);
    }
}

TEST(DocumentBuilder, RunsOfCharactersGiveTheSameLinesAsOneAtATime) {
    const QString text =
        QStringLiteral(" \u00A0Eĥo\u2003ŝanĝo\u0007 \u0085ĉiu\uFEFFĵaŭde\r\n  kaj\u3000"
                       "ŝi \U0001F600 ĝuas  ");
    DocumentBuilder whole, single;
    whole.reserve(1000);
    whole.append(text);
    for (const QChar c : text)
        single.append(QStringView(&c, 1));
    EXPECT_EQ(whole.line(), QStringLiteral("Eĥo ŝanĝo ĉiuĵaŭde kaj ŝi \U0001F600 ĝuas"));
    EXPECT_EQ(single.line(), whole.line());
    whole.endLine();
    whole.append(u"\t fino ");
    EXPECT_EQ(whole.finish().text,
              QStringLiteral("Eĥo ŝanĝo ĉiuĵaŭde kaj ŝi \U0001F600 ĝuas\r\n\r\nfino\r\n").toUtf8());
}
