// What a listener hears of a page or a document: the page's navigation, banner, asides and what
// is hidden from readers left out; a Word document's footnotes and endnotes read after the
// paragraph that cites them; an XHTML page's language where only xml:lang gives it.
#include "CoreSupport.h"
#include "reader/ReadingSession.h"
#include "sources/documents/DocumentText.h"

using namespace Qt::StringLiterals;

namespace {
QByteArray textOf(const QByteArray& bytes, const QString& name) {
    QString error;
    const auto doc = readDocumentBytes(bytes, name, &error);
    EXPECT_TRUE(doc) << error.toStdString();
    return doc ? doc->text : QByteArray();
}
} // namespace

TEST(ReadingOrder, APagesNavigationBannerAndAsidesAreLeftOut) {
    const QByteArray page =
        "<html><body><header><a href=\"/\">Home</a> | <a href=\"/docs\">Docs</a></header>"
        "<div role=\"navigation\"><a href=\"p.html\">previous</a> <a href=\"n.html\">next</a>"
        "</div><span aria-hidden=\"true\">&#9733;</span><nav><ul><li>Menu</li></ul></nav>"
        "<main><article><header><h1>The chapter</h1></header><p>Its text.</p>"
        "<aside>Related pages</aside><footer><p>Its own end.</p></footer></article></main>"
        "<div aria-hidden=\"TRUE\">forward</div>"
        "<footer>&copy; 2024 The Site. All rights reserved.</footer></body></html>";
    // The same page as XHTML, read through the XML parser, leaves out the same.
    QByteArray xhtml = page;
    xhtml.replace("&#9733;", "*").replace("&copy;", "(c)");
    xhtml.prepend("<?xml version=\"1.0\"?>");
    xhtml.replace("<html>", "<html xmlns=\"http://www.w3.org/1999/xhtml\">");
    const QByteArray read = "The chapter\r\n\r\nIts text.\r\n\r\nIts own end.\r\n";
    EXPECT_EQ(textOf(page, u"page.html"_s), read);
    EXPECT_EQ(textOf(xhtml, u"page.xhtml"_s), read);
}

// Real documents from mammoth's test data: a footnote and an endnote are read after the
// paragraph that cites them, their marks left out.
TEST(ReadingOrder, WordFootnotesAndEndnotesFollowTheParagraphCitingThem) {
    const struct Case {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"mammoth-footnotes.docx", "Ouch.\r\n\r\nA tachyon walks into a bar.\r\n\r\nFin.\r\n"},
        {"mammoth-endnotes.docx", "Ouch.\r\n\r\nA tachyon walks into a bar.\r\n\r\nFin.\r\n"},
    };
    for (const Case& c : cases) {
        QString error;
        const auto doc = readDocument(
            QStringLiteral(VELKO_REAL_FIXTURES "/") + QString::fromUtf8(c.name), &error);
        ASSERT_TRUE(doc) << error.toStdString();
        EXPECT_EQ(doc->text, c.text) << c.name;
        EXPECT_TRUE(doc->notices.isEmpty()) << c.name;
    }
}

TEST(ReadingOrder, AnXhtmlPagesXmlLangChoosesItsVoice) {
    QString error;
    const auto doc = readDocumentBytes(
        "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"de-AT\">"
        "<body><p>Guten Tag.</p></body></html>",
        u"seite.xhtml"_s, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->language, u"de-AT"_s);
    ReadingSession session;
    session.chooseLanguage(2);
    EXPECT_EQ(session.takeDocumentVoice(u"seite.xhtml"_s, doc->language), QString());
    EXPECT_EQ(session.voiceCode(), u"de"_s);
}
