// Imperfect books are read as far as they can be: a page that is not well-formed XML through the
// HTML parser, an undeclared entity kept as it is written, a page that cannot be read passed over
// with a notice that names it, while the limits still end the reading.
#include "CoreSupport.h"
#include "DocumentMaker.h"
#include "sources/documents/DocumentText.h"

#include <QCoreApplication>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {
// An EPUB 3 book of two pages, the navigation document leading to both (the second by an id);
// `replaced` takes the place of an entry's bytes (a missing entry when they are null).
QByteArray book(const QHash<QString, QByteArray>& replaced = {}) {
    const auto page = [](const char* body) {
        return QByteArray("<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
                          "<body>") +
               body + "</body></html>";
    };
    QList<ZipEntry> entries = {
        {u"mimetype"_s, "application/epub+zip", true},
        {u"META-INF/container.xml"_s,
         "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
         "full-path=\"content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>"
         "</container>"},
        {u"content.opf"_s,
         "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
         "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Libro</dc:title>"
         "<dc:language>eo</dc:language></metadata><manifest>"
         "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
         "properties=\"nav\"/>"
         "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
         "<item id=\"b\" href=\"b.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
         "<spine><itemref idref=\"a\"/><itemref idref=\"b\"/></spine></package>"},
        {u"nav.xhtml"_s, page("<nav xmlns:epub=\"http://www.idpf.org/2007/ops\" epub:type=\"toc\">"
                              "<ol><li><a href=\"a.xhtml\">Unu</a></li>"
                              "<li><a href=\"b.xhtml#du\">Du</a></li></ol></nav>")},
        {u"a.xhtml"_s, page("<h1>Unu</h1><p>La unua paĝo.</p>")},
        {u"b.xhtml"_s, page("<p>Antaŭ.</p><h1 id=\"du\">Du</h1><p>La dua paĝo.</p>")},
    };
    QList<ZipEntry> made;
    for (const ZipEntry& e : entries) {
        if (!replaced.contains(e.name))
            made.append(e);
        else if (!replaced.value(e.name).isNull())
            made.append({e.name, replaced.value(e.name)});
    }
    return makeZip(made);
}

QStringList titles(const DocumentText& doc) {
    QStringList t;
    for (const DocumentChapter& c : doc.chapters)
        t.append(c.title + u'@' + QString::fromUtf8(doc.text.mid(c.offset, 3)));
    return t;
}
} // namespace

TEST(LenientBooks, APageThatIsNotXmlIsReadAsHtmlWithItsChapter) {
    QString error;
    // Unclosed paragraphs and a stray end tag, as a hand-edited page has them.
    const auto doc = readDocumentBytes(
        book({{u"b.xhtml"_s, "<html><body><p>Antaŭ.<h1 id=\"du\">Du</h1><p>La dua</b> paĝo."
                             "</body></html>"}}),
        u"libro.epub"_s, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(
        doc->text,
        u"Unu\r\n\r\nLa unua paĝo.\r\n\r\nAntaŭ.\r\n\r\nDu\r\n\r\nLa dua paĝo.\r\n"_s.toUtf8());
    EXPECT_EQ(titles(*doc), (QStringList{u"Unu@Unu"_s, u"Du@Du\r"_s}));
    EXPECT_TRUE(doc->notices.isEmpty()) << doc->notices.join(u'|').toStdString();
}

TEST(LenientBooks, APartThatCannotBeReadIsPassedOverWithANoticeNamingIt) {
    const struct Case {
        const char* entry;
        QByteArray bytes; // null: the entry is missing
        QByteArray text;
        QStringList chapters;
    } cases[] = {
        {"b.xhtml", QByteArray(), "Unu\r\n\r\nLa unua paĝo.\r\n", {u"Unu@Unu"_s}},
        // A table of contents that is not XML: the headings are the chapters.
        {"nav.xhtml",
         "<html><body><nav><ol><li><a href=\"a.xhtml\">Unu</li></ol></nav>",
         "Unu\r\n\r\nLa unua paĝo.\r\n\r\nAntaŭ.\r\n\r\nDu\r\n\r\nLa dua paĝo.\r\n",
         {u"Unu@Unu"_s, u"Du@Du\r"_s}},
    };
    for (const Case& c : cases) {
        QString error;
        const auto doc = readDocumentBytes(book({{QString::fromUtf8(c.entry), c.bytes}}),
                                           u"libro.epub"_s, &error);
        ASSERT_TRUE(doc) << error.toStdString();
        EXPECT_EQ(doc->text, c.text) << c.entry;
        EXPECT_EQ(titles(*doc), c.chapters) << c.entry;
        ASSERT_EQ(doc->notices.size(), 1) << c.entry;
        EXPECT_TRUE(doc->notices[0].startsWith(u"libro.epub"_s) &&
                    doc->notices[0].contains(QString::fromUtf8(c.entry)))
            << doc->notices[0].toStdString();
    }
}

TEST(LenientBooks, AnUndeclaredEntityIsKeptAsWrittenAndHtmlsAreRead) {
    QString error;
    const auto epub =
        readDocumentBytes(book({{u"a.xhtml"_s, "<?xml version=\"1.0\"?><html><body><p>A&nbsp;"
                                               "&mdash; &foo; B</p></body></html>"}}),
                          u"libro.epub"_s, &error);
    ASSERT_TRUE(epub) << error.toStdString();
    EXPECT_TRUE(epub->text.startsWith(u"A — &foo; B\r\n"_s.toUtf8())) << epub->text.data();
    const auto fb2 = readDocumentBytes(
        "<?xml version=\"1.0\"?><FictionBook><body><section><p>A &mdash; &foo;&amp; B</p>"
        "</section></body></FictionBook>",
        u"libro.fb2"_s, &error);
    ASSERT_TRUE(fb2) << error.toStdString();
    EXPECT_EQ(fb2->text, u"A — &foo;& B\r\n"_s.toUtf8());
}

// What keeps a document from being read is told in the user's language, as the window's texts.
TEST(DocumentMessages, AreToldInTheUsersLanguage) {
    QTranslator esperanto;
    ASSERT_TRUE(esperanto.load(u"velko_eo"_s, QStringLiteral(VELKO_QM_DIR)));
    QCoreApplication::installTranslator(&esperanto);
    QString error;
    EXPECT_FALSE(readDocumentBytes("not a zip", u"a.epub"_s, &error));
    EXPECT_EQ(error, u"a.epub ne estas EPUB-libro: ĝia enhavo estas alispeca."_s);
    const auto doc =
        readDocumentBytes(book({{u"b.xhtml"_s, QByteArray()}}), u"libro.epub"_s, &error);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->notices,
              QStringList{u"libro.epub: preterpasis tion, kio ne legeblas (b.xhtml); la resto "
                          u"estas legata."_s});
    QCoreApplication::removeTranslator(&esperanto);
}
