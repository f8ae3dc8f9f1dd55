// Documents read as text: each format's body in reading order as CR LF lines of UTF-8, its
// chapters where their headings start, its metadata; bad documents told in one sentence; the
// place of a chapter in the chunks File reads.
#include "CoreSupport.h"
#include "DocumentMaker.h"
#include "sources/FileSlot.h"
#include "sources/documents/DocumentBuilder.h"
#include "sources/documents/DocumentText.h"
#include "sources/documents/ZipArchive.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// The book every format writes: two chapters, each a heading and a paragraph, with the six
// Esperanto letters.
const QString heading1 = u"Ĉapitro unu"_s;
const QString heading2 = u"Ĉapitro du"_s;
const QString para1 = u"Eĥoŝanĝo ĉiuĵaŭde, kaj ŝi ĝuas la sunon."_s;
const QString para2 = u"La dua paragrafo."_s;
const QByteArray bookText = (heading1 + u"\r\n\r\n"_s + para1 + u"\r\n\r\n"_s + heading2 +
                             u"\r\n\r\n"_s + para2 + u"\r\n"_s)
                                .toUtf8();
const qint64 chapter2At = bookText.indexOf(heading2.toUtf8());

QByteArray utf8(const QString& s) {
    return s.toUtf8();
}

struct Expected {
    QByteArray text;
    QList<DocumentChapter> chapters;
    QString title, author, language;
};

Expected book(const QString& title, const QString& author, const QString& language) {
    return {bookText, {{heading1, 0, 1}, {heading2, chapter2At, 1}}, title, author, language};
}

void expectDocument(const std::optional<DocumentText>& doc, const QString& error,
                    const Expected& e) {
    ASSERT_TRUE(doc.has_value()) << error.toStdString();
    EXPECT_EQ(doc->text, e.text) << doc->text.toStdString();
    ASSERT_EQ(doc->chapters.size(), e.chapters.size());
    for (qsizetype i = 0; i < e.chapters.size(); ++i) {
        EXPECT_EQ(doc->chapters[i].title, e.chapters[i].title) << i;
        EXPECT_EQ(doc->chapters[i].offset, e.chapters[i].offset) << i;
        EXPECT_EQ(doc->chapters[i].level, e.chapters[i].level) << i;
    }
    EXPECT_EQ(doc->title, e.title);
    EXPECT_EQ(doc->author, e.author);
    EXPECT_EQ(doc->language, e.language);
}

// --- EPUB ---

QByteArray container(const QString& opfPath = u"OEBPS/content.opf"_s) {
    return utf8(u"<?xml version=\"1.0\"?><container version=\"1.0\" "
                u"xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                u"<rootfile full-path=\"%1\" media-type=\"application/oebps-package+xml\"/>"
                u"</rootfiles></container>"_s.arg(opfPath));
}

QByteArray xhtml(const QString& body, const QString& title = u"Ne legu min"_s) {
    return utf8(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                u"<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                u"xmlns:epub=\"http://www.idpf.org/2007/ops\" xml:lang=\"eo\">"
                u"<head><title>%1</title><style>p { color: red }</style></head>"
                u"<body>%2</body></html>"_s.arg(title, body));
}

// An EPUB 3 book: the navigation document lists both chapters (the second by a fragment) and is
// itself in the spine; the chapters' heads have titles that are not read.
QList<ZipEntry> epub3Entries() {
    const QString opf =
        u"<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
        u"<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>La  Libro</dc:title>"
        u"<dc:creator>L. L. Zamenhof</dc:creator><dc:creator>Alia</dc:creator>"
        u"<dc:language>eo</dc:language></metadata><manifest>"
        u"<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
        u"properties=\"nav\"/>"
        u"<item id=\"c1\" href=\"text/ch%201.xhtml\" media-type=\"application/xhtml+xml\"/>"
        u"<item id=\"c2\" href=\"text/ch2.xhtml\" media-type=\"application/xhtml+xml\"/>"
        u"<item id=\"img\" href=\"cover.png\" media-type=\"image/png\"/>"
        u"</manifest><spine><itemref idref=\"nav\"/><itemref idref=\"img\"/>"
        u"<itemref idref=\"c1\"/><itemref idref=\"c2\"/></spine></package>"_s;
    const QString nav = u"<nav epub:type=\"toc\"><h1>Enhavo</h1><ol>"
                        u"<li><a href=\"text/ch%201.xhtml\">Ĉapitro <b>unu</b></a></li>"
                        u"<li><a href=\"text/ch2.xhtml#c2\">Ĉapitro du</a></li></ol></nav>"
                        u"<nav epub:type=\"landmarks\"><ol><li><a epub:type=\"bodymatter\" "
                        u"href=\"text/ch%201.xhtml\">Komenco</a></li></ol></nav>"_s;
    return {
        {u"mimetype"_s, "application/epub+zip", true},
        {u"META-INF/container.xml"_s, container()},
        {u"OEBPS/content.opf"_s, utf8(opf)},
        {u"OEBPS/nav.xhtml"_s, xhtml(nav)},
        {u"OEBPS/text/ch 1.xhtml"_s,
         xhtml(u"<h1>Ĉapitro unu</h1>\n  <p>Eĥoŝanĝo\n ĉiuĵaŭde,&nbsp;kaj <em>ŝi</em> ĝuas la "
               u"sunon.</p><p>  </p>"_s)},
        {u"OEBPS/text/ch2.xhtml"_s,
         xhtml(u"<section><h2 id=\"c2\">Ĉapitro du</h2><div><p>La dua "
               u"paragrafo.<a epub:type=\"noteref\" href=\"#n1\">1</a></p></div></section>"
               u"<aside epub:type=\"footnote\" id=\"n1\"><p>Piednoto.</p></aside>"_s)},
    };
}

// Replaces an entry's bytes, or adds the entry.
QList<ZipEntry> with(QList<ZipEntry> entries, const QString& name, const QByteArray& bytes) {
    for (ZipEntry& e : entries)
        if (e.name == name) {
            e.bytes = bytes;
            return entries;
        }
    entries.append({name, bytes});
    return entries;
}

QList<ZipEntry> without(QList<ZipEntry> entries, const QString& name) {
    entries.removeIf([&](const ZipEntry& e) { return e.name == name; });
    return entries;
}

TEST(Epub, ReadsTheSpineWithTheChaptersOfTheNavigationDocument) {
    QString error;
    const auto doc = readEpub(makeZip(epub3Entries()), u"libro.epub"_s, &error);
    expectDocument(doc, error, book(u"La Libro"_s, u"L. L. Zamenhof"_s, u"eo"_s));
}

TEST(Epub, Epub2TakesItsChaptersFromTheNcxAndLeavesTheGuidesContentsPageOut) {
    const QString opf =
        u"<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
        u"<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Du</dc:title>"
        u"<dc:language>en-US</dc:language></metadata><manifest>"
        u"<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
        u"<item id=\"toc\" href=\"toc.html\" media-type=\"application/xhtml+xml\"/>"
        u"<item id=\"a\" href=\"a.html\" media-type=\"application/xhtml+xml\"/>"
        u"</manifest><spine toc=\"ncx\"><itemref idref=\"toc\"/><itemref idref=\"a\"/>"
        u"<itemref idref=\"a\" linear=\"no\"/></spine>"
        u"<guide><reference type=\"toc\" href=\"toc.html\" title=\"Enhavo\"/></guide></package>"_s;
    const QString ncx =
        u"<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>"
        u"<navPoint id=\"p1\"><navLabel><text>Ĉapitro unu</text></navLabel>"
        u"<content src=\"a.html\"/>"
        u"<navPoint id=\"p2\"><navLabel><text>Ĉapitro du</text></navLabel>"
        u"<content src=\"a.html#du\"/></navPoint></navPoint></navMap></ncx>"_s;
    const QList<ZipEntry> entries = {
        {u"META-INF/container.xml"_s, container(u"content.opf"_s)},
        {u"content.opf"_s, utf8(opf)},
        {u"toc.ncx"_s, utf8(ncx)},
        {u"toc.html"_s, xhtml(u"<p>Ĉapitro unu</p><p>Ĉapitro du</p>"_s)},
        {u"a.html"_s, xhtml(u"<h1>Ĉapitro unu</h1><p>"_s + para1 +
                            u"</p><p><span id=\"du\"/>Ĉapitro du</p><p>La dua <br/>"
                            u"paragrafo.</p>"_s)},
    };
    QString error;
    const auto doc = readEpub(makeZip(entries), u"du.epub"_s, &error);
    Expected e = book(u"Du"_s, QString(), u"en-US"_s);
    e.text.replace("La dua paragrafo.", "La dua\r\nparagrafo.");
    e.chapters[1].level = 2;
    expectDocument(doc, error, e);
}

TEST(Epub, WithoutContentsTheHeadingsAreTheChapters) {
    QList<ZipEntry> entries = without(epub3Entries(), u"OEBPS/nav.xhtml"_s);
    entries = with(
        entries, u"OEBPS/content.opf"_s,
        entries[2].bytes.replace("properties=\"nav\"", "").replace("<itemref idref=\"nav\"/>", ""));
    QString error;
    const auto doc = readEpub(makeZip(entries), u"libro.epub"_s, &error);
    Expected e = book(u"La Libro"_s, u"L. L. Zamenhof"_s, u"eo"_s);
    e.chapters[1].level = 2;
    expectDocument(doc, error, e);
}

// --- ODT ---

const QString odfNamespaces =
    u"xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    u"xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    u"xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    u"xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    u"xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    u"xmlns:dc=\"http://purl.org/dc/elements/1.1/\""_s;

QList<ZipEntry> odtEntries() {
    const QString content =
        u"<?xml version=\"1.0\"?><office:document-content %1><office:automatic-styles>"
        u"<style:style style:name=\"P1\"/></office:automatic-styles><office:body><office:text>"
        u"<text:sequence-decls><text:sequence-decl text:name=\"Figuro\"/></text:sequence-decls>"
        u"<text:table-of-content><text:index-body><text:p>Ĉapitro unu 1</text:p>"
        u"</text:index-body></text:table-of-content>"
        u"<text:h text:outline-level=\"1\">Ĉapitro unu</text:h>"
        u"<text:p>Eĥoŝanĝo<text:s text:c=\"3\"/>ĉiuĵaŭde, kaj <text:span>ŝi</text:span> ĝuas "
        u"la sunon.<text:note><text:note-citation>1</text:note-citation><text:note-body>"
        u"<text:p>Noto.</text:p></text:note-body></text:note></text:p><text:p/>"
        u"<text:h text:outline-level=\"2\">Ĉapitro du</text:h>"
        u"<text:list><text:list-item><text:p>La dua paragrafo.</text:p></text:list-item>"
        u"</text:list><office:annotation><text:p>Komento</text:p></office:annotation>"
        u"</office:text></office:body></office:document-content>"_s.arg(odfNamespaces);
    const QString meta =
        u"<?xml version=\"1.0\"?><office:document-meta %1><office:meta><dc:title>Teksto"
        u"</dc:title><meta:initial-creator>Verkisto</meta:initial-creator></office:meta>"
        u"</office:document-meta>"_s.arg(odfNamespaces);
    const QString styles =
        u"<?xml version=\"1.0\"?><office:document-styles %1><office:styles>"
        u"<style:style style:name=\"X\"><style:text-properties fo:language=\"de\" "
        u"fo:country=\"DE\"/></style:style>"
        u"<style:default-style style:family=\"paragraph\"><style:text-properties "
        u"fo:language=\"eo\" fo:country=\"none\"/></style:default-style>"
        u"</office:styles></office:document-styles>"_s.arg(odfNamespaces);
    return {{u"mimetype"_s, "application/vnd.oasis.opendocument.text", true},
            {u"content.xml"_s, utf8(content)},
            {u"meta.xml"_s, utf8(meta)},
            {u"styles.xml"_s, utf8(styles)}};
}

// --- DOCX ---

const QString wordNamespace =
    u"xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    u"xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""_s;

QString wordParagraph(const QString& style, const QString& runs) {
    const QString pPr =
        style.isEmpty() ? QString() : u"<w:pPr><w:pStyle w:val=\"%1\"/></w:pPr>"_s.arg(style);
    return u"<w:p>"_s + pPr + runs + u"</w:p>"_s;
}

QString wordRun(const QString& text) {
    return u"<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">%1</w:t></w:r>"_s.arg(text);
}

QList<ZipEntry> docxEntries() {
    const QString body =
        u"<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/>"
        u"</w:docPartObj></w:sdtPr><w:sdtContent>"_s +
        wordParagraph(u"TOC1"_s, wordRun(u"Ĉapitro unu 1"_s)) + u"</w:sdtContent></w:sdt>"_s +
        wordParagraph(u"Heading1"_s, wordRun(u"Ĉapitro "_s) + wordRun(u"unu"_s)) +
        wordParagraph(QString(), wordRun(u"Eĥoŝanĝo"_s) + u"<w:r><w:tab/></w:r>"_s +
                                     wordRun(u"ĉiuĵaŭde, kaj ŝi"_s) +
                                     u"<w:del><w:r><w:delText>forigita</w:delText></w:r>"
                                     u"</w:del>"_s +
                                     wordRun(u" ĝuas la sunon."_s)) +
        wordParagraph(QString(), QString()) +
        wordParagraph(u"Chapter"_s, wordRun(u"Ĉapitro du"_s)) + u"<w:tbl><w:tr><w:tc>"_s +
        wordParagraph(QString(), wordRun(u"La dua paragrafo."_s)) + u"</w:tc></w:tr></w:tbl>"_s;
    const QString document = u"<?xml version=\"1.0\"?><w:document %1><w:body>%2"
                             u"<w:sectPr/></w:body></w:document>"_s.arg(wordNamespace, body);
    // "Chapter" is a style of the document's own, based on "heading 2".
    const QString styles =
        u"<?xml version=\"1.0\"?><w:styles %1><w:docDefaults><w:rPrDefault><w:rPr>"
        u"<w:lang w:val=\"en-US\"/></w:rPr></w:rPrDefault></w:docDefaults>"
        u"<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
        u"</w:style><w:style w:type=\"paragraph\" w:styleId=\"Heading2\">"
        u"<w:name w:val=\"heading 2\"/></w:style>"
        u"<w:style w:type=\"paragraph\" w:styleId=\"Chapter\"><w:name w:val=\"Chapter\"/>"
        u"<w:basedOn w:val=\"Heading2\"/></w:style>"
        u"<w:style w:type=\"paragraph\" w:styleId=\"TOC1\"><w:name w:val=\"toc 1\"/>"
        u"</w:style></w:styles>"_s.arg(wordNamespace);
    const QString core =
        u"<?xml version=\"1.0\"?><cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats."
        u"org/package/2006/metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/"
        u"1.1/\"><dc:title>Dokumento</dc:title><dc:creator>Aŭtoro</dc:creator>"
        u"<dc:language>eo</dc:language></cp:coreProperties>"_s;
    return {{u"word/document.xml"_s, utf8(document)},
            {u"word/styles.xml"_s, utf8(styles)},
            {u"docProps/core.xml"_s, utf8(core)}};
}

// ODT: headings and paragraphs without notes, comments or the generated contents; DOCX:
// paragraphs with heading styles (one of the document's own, based on one), without the
// contents or deleted changes.
TEST(OfficeDocuments, ReadParagraphsAndHeadingsAndLeaveOutWhatIsNotText) {
    struct Case {
        QByteArray bytes;
        std::optional<DocumentText> (*read)(const QByteArray&, const QString&, QString*,
                                            DocumentWatcher*);
        Expected expected;
    } cases[] = {
        {makeZip(odtEntries()), readOdt, book(u"Teksto"_s, u"Verkisto"_s, u"eo"_s)},
        {makeZip(docxEntries()), readDocx, book(u"Dokumento"_s, u"Aŭtoro"_s, u"eo"_s)},
    };
    for (Case& c : cases) {
        QString error;
        c.expected.chapters[1].level = 2;
        expectDocument(c.read(c.bytes, u"dokumento"_s, &error, nullptr), error, c.expected);
    }
}

TEST(Docx, TakesTheLanguageOfTheStylesWhenTheCorePropertiesHaveNone) {
    const QList<ZipEntry> entries = without(docxEntries(), u"docProps/core.xml"_s);
    QString error;
    const auto doc = readDocx(makeZip(entries), u"dokumento.docx"_s, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->language, u"en-US"_s);
    EXPECT_EQ(doc->title, QString());
}

// --- FB2 ---

QByteArray fb2Book() {
    return utf8(
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook "
        u"xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
        u"xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
        u"<author><first-name>Ludoviko</first-name><last-name>Zamenhof</last-name></author>"
        u"<book-title>Fabeloj</book-title><annotation><p>Ne legu.</p></annotation>"
        u"<lang>eo</lang></title-info></description>"
        u"<body><section><title><p>Ĉapitro unu</p></title><p>Eĥoŝanĝo ĉiuĵaŭde, kaj ŝi "
        u"ĝuas la sunon.<a l:href=\"#n1\" type=\"note\">1</a></p><empty-line/>"
        u"<image l:href=\"#pic\"/></section>"
        u"<section><title><p>Ĉapitro du</p></title><p>La dua paragrafo.</p></section></body>"
        u"<body name=\"notes\"><section id=\"n1\"><p>Noto.</p></section></body>"
        u"<binary id=\"pic\" content-type=\"image/png\">iVBORw0KGgo=</binary></FictionBook>"_s);
}

TEST(Fb2, ReadsTheBodysSectionsAndLeavesDescriptionNotesAndPicturesOut) {
    QString error;
    expectDocument(readFb2(fb2Book(), u"fabeloj.fb2"_s, &error), error,
                   book(u"Fabeloj"_s, u"Ludoviko Zamenhof"_s, u"eo"_s));
}

TEST(Fb2, ReadsAZippedBookAndNestedSectionsWithTitlesOfSeveralLines) {
    QString error;
    expectDocument(readFb2Zip(makeZip({{u"fabeloj.fb2"_s, fb2Book()}}), u"f.fb2.zip"_s, &error),
                   error, book(u"Fabeloj"_s, u"Ludoviko Zamenhof"_s, u"eo"_s));

    const QByteArray nested =
        utf8(u"<FictionBook><body><title><p>Libro</p></title><section><title><p>Parto 1</p>"
             u"<p>La komenco</p></title><section><title><p>Ĉapitro 1.</p><p>Nokto</p></title>"
             u"<poem><title><p>Poemo</p></title><stanza><v>Unu</v><v>du</v></stanza></poem>"
             u"</section></section></body>"
             u"</FictionBook>"_s);
    const auto doc = readFb2(nested, u"n.fb2"_s, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->text, utf8(u"Libro\r\n\r\nParto 1\r\n\r\nLa komenco\r\n\r\nĈapitro 1.\r\n\r\n"
                              u"Nokto\r\n\r\nPoemo\r\n\r\nUnu\r\n\r\ndu\r\n"_s));
    ASSERT_EQ(doc->chapters.size(), 2);
    EXPECT_EQ(doc->chapters[0].title, u"Parto 1. La komenco"_s);
    EXPECT_EQ(doc->chapters[0].offset, 9);
    EXPECT_EQ(doc->chapters[0].level, 1);
    EXPECT_EQ(doc->chapters[1].title, u"Ĉapitro 1. Nokto"_s);
    EXPECT_EQ(doc->chapters[1].level, 2);
}

// --- HTML ---

TEST(Html, ReadsTheBodyWithHeadingsAsChaptersAndTheHeadAsMetadata) {
    const QByteArray page =
        utf8(u"<!DOCTYPE html><html lang=\"eo\"><head><title>La  paĝo</title>"
             u"<meta name=\"author\" content=\"Verkisto\"><style>h1 {}</style>"
             u"<script>document.write('ne')</script></head><body><nav><a href=\"/\">Hejmo</a></nav>"
             u"<h1>Ĉapitro unu</h1><p>Eĥoŝanĝo\n\t ĉiuĵaŭde, kaj <b>ŝi</b>&nbsp;ĝuas la sunon.<p>"
             u"<script>var x = 1;</script><h2>Ĉapitro&#32;du</h2><ul><li>La dua paragrafo.</ul>"
             u"<h4>Ne ĉapitro</h4><pre>unu  du\ntri</pre></body></html>"_s);
    QString error;
    Expected e = book(u"La paĝo"_s, u"Verkisto"_s, u"eo"_s);
    // The lines of pre are one block.
    e.text += utf8(u"\r\nNe ĉapitro\r\n\r\nunu du\r\ntri\r\n"_s);
    e.chapters[1].level = 2;
    expectDocument(readHtml(page, u"pagxo.html"_s, &error), error, e);
}

TEST(Html, ReadsTheEncodingThePageDeclares) {
    const QByteArray page = "<html><head><meta charset=\"windows-1252\"></head><body><p>caf\xE9 "
                            "\x93ok\x94</p></body></html>";
    QString error;
    const auto doc = readHtml(page, u"p.htm"_s, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->text, utf8(u"café “ok”\r\n"_s));
}

// --- Markdown ---

TEST(Markdown, ReadsBlocksAsLinesWithHeadingsAsChapters) {
    const QByteArray text = utf8(
        u"# Ĉapitro unu\n\nEĥoŝanĝo\nĉiuĵaŭde, kaj *ŝi* ĝuas la `sunon`.\n\n"
        u"<div>krudaĵo</div>\n\nĈapitro du\n----------\n\n> La dua paragrafo.\n\n"
        u"#### Ne ĉapitro\n\n- unu\n- du &amp; ![bildo](b.png)tri\n\n```\nkodo  unu\nkodo du\n```\n"_s);
    QString error;
    Expected e = book(u"Ĉapitro unu"_s, QString(), QString());
    e.text += utf8(u"\r\nNe ĉapitro\r\n\r\nunu\r\n\r\ndu & tri\r\n\r\nkodo unu\r\nkodo du\r\n"_s);
    e.chapters[1].level = 2;
    expectDocument(readMarkdown(text, u"legu.md"_s, &error), error, e);
}

// UTF-16 (Notepad's "Unicode"), marked or not: Markdown reads as its UTF-8 would, and a text
// file becomes the stream File reads of the same text in UTF-8, its line ends as they are.
TEST(Markdown, Utf16ReadsAsTheSameTextInUtf8) {
    const QString markdown = u"# Ĉapitro unu\n\nEĥoŝanĝo ĉiuĵaŭde.\n\n# Ĉapitro du\n\nFino.\n"_s;
    const auto utf16 = [](const QString& text, bool mark) {
        QByteArray out = mark ? QByteArray("\xFF\xFE") : QByteArray();
        for (QChar c : text)
            out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return out;
    };
    QString error;
    const std::optional<DocumentText> utf8Read =
        readDocumentBytes(markdown.toUtf8(), u"legu.md"_s, &error);
    ASSERT_TRUE(utf8Read) << error.toStdString();
    for (bool mark : {true, false}) {
        SCOPED_TRACE(mark ? "marked" : "unmarked");
        const std::optional<DocumentText> read =
            readDocumentBytes(utf16(markdown, mark), u"legu.md"_s, &error);
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_EQ(read->text, utf8Read->text);
        ASSERT_EQ(read->chapters.size(), 2);
        EXPECT_EQ(read->chapters[1].title, u"Ĉapitro du"_s);
        EXPECT_EQ(read->chapters[1].offset, utf8Read->chapters[1].offset);

        const std::optional<DocumentText> text =
            readDocumentBytes(utf16(u"Ĉu vi?\nJes.\r\nNe.\r"_s, mark), u"notoj.txt"_s, &error);
        ASSERT_TRUE(text) << error.toStdString();
        EXPECT_EQ(text->text, utf8(u"Ĉu vi?\nJes.\r\nNe.\r"_s));
    }
}

// --- PDF ---

PdfSpec pdfBook() {
    PdfSpec spec;
    spec.pages = {
        {{72, 760, 18, heading1, true},
         {72, 720, 12, u"Eĥoŝanĝo ĉiuĵaŭde, kaj"_s},
         {72, 706, 12, u"ŝi ĝuas la sunon."_s},
         {290, 40, 10, u"1"_s}},
        {{72, 760, 18, heading2, true}, {72, 720, 12, para2}, {290, 40, 10, u"2"_s}},
    };
    spec.outline = {{heading1, 0, {}}, {heading2, 1, {}}};
    spec.title = u"PDF-libro"_s;
    spec.author = u"Aŭtoro"_s;
    return spec;
}

TEST(Pdf, ReadsPagesInOrderWithTheOutlineAsChapters) {
    QString error;
    expectDocument(readPdf(makePdf(pdfBook()), u"libro.pdf"_s, &error), error,
                   book(u"PDF-libro"_s, u"Aŭtoro"_s, QString()));
}

TEST(Pdf, AnOutlineEntryLeadsToTheParagraphThatBeginsWithItsTitle) {
    PdfSpec spec = pdfBook();
    // Both chapters on one page, the second in the middle; and an entry below the second.
    spec.pages = {{spec.pages[0][0],
                   spec.pages[0][1],
                   spec.pages[0][2],
                   {72, 650, 18, heading2, true},
                   {72, 610, 12, para2}},
                  {{72, 760, 12, u"Fino."_s}}};
    spec.outline = {{heading1, 0, {}}, {heading2, 0, {{u"Fino"_s, 1, {}}}}};
    QString error;
    Expected e = book(u"PDF-libro"_s, u"Aŭtoro"_s, QString());
    e.text += "\r\nFino.\r\n";
    e.chapters.append({u"Fino"_s, qint64(bookText.size()) + 2, 2});
    expectDocument(readPdf(makePdf(spec), u"libro.pdf"_s, &error), error, e);
}

TEST(Pdf, WithoutAnOutlineThereAreNoChapters) {
    PdfSpec spec = pdfBook();
    spec.outline.clear();
    QString error;
    Expected e = book(u"PDF-libro"_s, u"Aŭtoro"_s, QString());
    e.chapters.clear();
    expectDocument(readPdf(makePdf(spec), u"libro.pdf"_s, &error), error, e);
}

// --- Whitespace and lines ---

TEST(DocumentBuilder, FoldsWhitespaceDropsEmptyLinesAndControlCharacters) {
    DocumentBuilder b;
    b.append(u"  unu \t\n du\u00A0 "_s);
    b.endLine();
    b.endLine(1); // nothing written: no chapter
    b.append(u" \r\n "_s);
    b.endLine();
    b.append(u"tri\u0007\uFEFFkvar"_s);
    b.endLine(2);
    const DocumentText doc = b.finish();
    EXPECT_EQ(doc.text, "unu du\r\n\r\ntrikvar\r\n");
    ASSERT_EQ(doc.chapters.size(), 1);
    EXPECT_EQ(doc.chapters[0].title, u"trikvar"_s);
    EXPECT_EQ(doc.chapters[0].offset, 10);
}

// --- Choosing the format ---

TEST(Documents, PicksTheFormatByContentAndName) {
    const QByteArray epub = makeZip(epub3Entries());
    const QByteArray pdf = makePdf(pdfBook());
    struct Case {
        const char* what;
        QByteArray bytes;
        QString name;
        QByteArray firstLine; // empty when the document cannot be read
    } cases[] = {
        {"an EPUB by its name", epub, u"a.epub"_s, utf8(heading1)},
        {"an EPUB under another name", epub, u"a.zip"_s, utf8(heading1)},
        {"an EPUB without a name", epub, u"a"_s, utf8(heading1)},
        {"a PDF named as HTML", pdf, u"a.html"_s, utf8(heading1)},
        {"an ODT by its entries", makeZip(odtEntries()), u"b.bin"_s, utf8(u"Ĉapitro unu"_s)},
        {"a DOCX by its name", makeZip(docxEntries()), u"C.DOCX"_s, utf8(u"Ĉapitro unu"_s)},
        {"a zipped FB2", makeZip({{u"x.fb2"_s, fb2Book()}}), u"x.fb2.zip"_s, utf8(heading1)},
        {"FB2 by its root", fb2Book(), u"x.xml"_s, utf8(heading1)},
        {"HTML by its doctype", "<!DOCTYPE html><p>Saluton</p>", u"x"_s, "Saluton"},
        {"Markdown by name", "# Saluton", u"x.markdown"_s, "Saluton"},
        {"XHTML read as HTML", xhtml(u"<p>Saluton</p>"_s), u"x.xhtml"_s, "Saluton"},
        {"plain text is none", "Saluton", u"x.txt"_s, ""},
    };
    for (const Case& c : cases) {
        QString error;
        const auto doc = readDocumentBytes(c.bytes, c.name, &error);
        if (c.firstLine.isEmpty()) {
            EXPECT_FALSE(doc) << c.what;
            EXPECT_EQ(error, c.name + u" is not a document format VELKO reads."_s) << c.what;
            continue;
        }
        ASSERT_TRUE(doc) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(doc->text.startsWith(c.firstLine + "\r\n")) << c.what;
    }
}

TEST(Documents, NamesOfDocumentFormats) {
    for (const char* name : {"a.epub", "B.EPUB", "c.odt", "d.docx", "e.fb2", "f.fb2.zip", "g.html",
                             "h.htm", "i.xhtml", "j.md", "k.markdown", "dir/l.pdf"})
        EXPECT_TRUE(isDocumentPath(QString::fromLatin1(name))) << name;
    for (const char* name : {"a.txt", "b.zip", "c.doc", ".epub", "epub", "d.pdf.txt", ""})
        EXPECT_FALSE(isDocumentPath(QString::fromLatin1(name))) << name;
    EXPECT_EQ(documentFormatOfName(u"x.fb2.zip"_s), DocumentFormat::Fb2Zip);
    EXPECT_EQ(documentFilterName(), u"documents (*.epub *.odt *.docx *.fb2 *.fb2.zip *.html "
                                    u"*.htm *.xhtml *.md *.markdown *.pdf)"_s);
}

TEST(Documents, TheChapterAnOffsetLiesIn) {
    const QList<DocumentChapter> chapters = {
        {u"a"_s, 10, 1}, {u"b"_s, 50, 1}, {u"c"_s, 50, 2}, {u"d"_s, 90, 1}};
    const std::pair<qint64, qsizetype> cases[] = {{0, -1}, {9, -1}, {10, 0}, {49, 0},
                                                  {50, 2}, {89, 2}, {90, 3}, {1000, 3}};
    for (const auto& [offset, chapter] : cases)
        EXPECT_EQ(chapterAt(chapters, offset), chapter) << offset;
    EXPECT_EQ(chapterAt({}, 5), -1);
}

TEST(Documents, VoiceCodesForTheLanguage) {
    EXPECT_EQ(documentVoiceCodes(u"eo"_s), QStringList{u"eo"_s});
    EXPECT_EQ(documentVoiceCodes(u"en-US"_s), (QStringList{u"en-us"_s, u"en"_s}));
    EXPECT_EQ(documentVoiceCodes(u" pt_BR "_s), (QStringList{u"pt-br"_s, u"pt"_s}));
    EXPECT_EQ(documentVoiceCodes(QString()), QStringList());
}

TEST(Documents, ReadsAFileAndTellsWhatKeepsItFromBeingRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"libro.epub"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(makeZip(epub3Entries()));
    f.close();
    QString error;
    const auto doc = readDocument(path, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->text, bookText);

    const QString missing = dir.filePath(u"nenio.pdf"_s);
    EXPECT_FALSE(readDocument(missing, &error));
    EXPECT_TRUE(error.startsWith(missing + u" cannot be opened: "_s)) << error.toStdString();
    EXPECT_FALSE(readDocument(dir.path(), &error));
    EXPECT_EQ(error, dir.path() + u" is not a regular file."_s);
    // A file larger than a document may be is not read at all (this one is sparse).
    const QString large = dir.filePath(u"granda.pdf"_s);
    QFile g(large);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly) && g.resize(documentMaxBytes + 1));
    g.close();
    EXPECT_FALSE(readDocument(large, &error));
    EXPECT_EQ(error, large + u" is larger than 256 MiB, the most VELKO reads as a document."_s);
}

// --- Bad documents ---

TEST(Documents, BadDocumentsAreToldInOneSentence) {
    const QList<ZipEntry> epub = epub3Entries();
    const QByteArray encrypt = "/Encrypt << /Filter /Standard /V 1 /R 2 /P -4 /O <" +
                               QByteArray(64, 'A') + "> /U <" + QByteArray(64, 'B') +
                               "> >> /ID [<0123456789ABCDEF0123456789ABCDEF> "
                               "<0123456789ABCDEF0123456789ABCDEF>]";
    PdfSpec locked = pdfBook();
    locked.extraTrailer = encrypt;
    PdfSpec scanned = pdfBook();
    scanned.pages = {{}, {}};
    scanned.outline.clear();
    QByteArray cut = makeZip(epub);
    cut.truncate(cut.size() / 2);
    struct Case {
        QByteArray bytes;
        QString name;
        QString error; // whole, or its beginning when it ends with "…"
    } cases[] = {
        {makeZip(without(epub, u"META-INF/container.xml"_s)), u"a.epub"_s,
         u"a.epub is not an EPUB book: it has no META-INF/container.xml."_s},
        {makeZip(with(epub, u"META-INF/container.xml"_s, "<container/>")), u"a.epub"_s,
         u"a.epub is damaged: its META-INF/container.xml names no package document."_s},
        {makeZip(without(epub, u"OEBPS/content.opf"_s)), u"a.epub"_s,
         u"a.epub is damaged: it names OEBPS/content.opf, which it does not hold."_s},
        {makeZip(with(epub, u"OEBPS/content.opf"_s, "<package><metadata></package>")), u"a.epub"_s,
         u"a.epub is damaged: OEBPS/content.opf is not well-formed XML (…"_s},
        {makeZip(with(epub, u"META-INF/encryption.xml"_s,
                      "<encryption><EncryptedData><CipherData><CipherReference "
                      "URI=\"OEBPS/text/ch2.xhtml\"/></CipherData></EncryptedData></encryption>")),
         u"a.epub"_s, u"a.epub is locked (DRM): its text is encrypted."_s},
        {"not a zip", u"a.epub"_s,
         u"a.epub is not an EPUB book: its content is of another kind."_s},
        {cut, u"a.epub"_s, u"a.epub is not a zip archive."_s},
        {makeZip({{u"a.txt"_s, "x"}}), u"a.zip"_s,
         u"a.zip is a zip archive that holds no document VELKO reads (EPUB, ODT, DOCX or FB2)."_s},
        {makeZip(without(odtEntries(), u"content.xml"_s)), u"b.odt"_s,
         u"b.odt is not an OpenDocument text: it has no content.xml."_s},
        {makeZip(with(odtEntries(), u"content.xml"_s, "<a><b></a>")), u"b.odt"_s,
         u"b.odt is damaged: content.xml is not well-formed XML (line 1, column 10: "
         u"Opening and ending tag mismatch)."_s},
        {makeZip(without(docxEntries(), u"word/document.xml"_s)), u"c.docx"_s,
         u"c.docx is not a Word document: it has no word/document.xml."_s},
        {makeZip(with(docxEntries(), u"word/styles.xml"_s, "<w:styles>")), u"c.docx"_s,
         u"c.docx is damaged: word/styles.xml is not well-formed XML (…"_s},
        {"<FictionBook><body><p>x</body></FictionBook>", u"d.fb2"_s,
         u"d.fb2 is not well-formed XML (line 1, column …"_s},
        {"<html><body/></html>", u"d.fb2"_s, u"d.fb2 is not an FB2 book: it begins with <html>."_s},
        {makeZip({{u"a.txt"_s, "x"}}), u"d.fb2.zip"_s,
         u"d.fb2.zip is not a zipped FB2 book: it holds no .fb2 file."_s},
        {makeZip({{u"x.fb2"_s, "<FictionBook>"}}), u"d.fb2.zip"_s,
         u"d.fb2.zip holds a book that cannot be read: x.fb2 is not well-formed XML (…"_s},
        {makePdf(locked), u"e.pdf"_s, u"e.pdf is encrypted: it opens only with a password."_s},
        {makePdf(scanned), u"e.pdf"_s, u"e.pdf has no text to read: it may be scanned images."_s},
        {"%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%%EOF", u"e.pdf"_s,
         u"e.pdf is damaged or is not a PDF document."_s},
        {"%PDF-1.4\n" + QByteArray(300, 'x'), u"e.pdf"_s,
         u"e.pdf is damaged or is not a PDF document."_s},
        {"not a pdf", u"e.pdf"_s,
         u"e.pdf is not a PDF document: its content is of another kind."_s},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(readDocumentBytes(c.bytes, c.name, &error)) << c.error.toStdString();
        if (c.error.endsWith(u'…'))
            EXPECT_TRUE(error.startsWith(c.error.chopped(1)) && error.endsWith(u")."))
                << error.toStdString();
        else
            EXPECT_EQ(error, c.error);
    }
}

// Entries that unpack to more than they may: one that says so, one that declares a small size
// and holds more, and more of them than a document may hold in all.
TEST(ZipLimits, AnEntryStopsAtItsLimitWhateverItDeclares) {
    const QByteArray zeros(documentEntryMaxBytes + 1, '\0');
    QList<ZipEntry> entries = with(epub3Entries(), u"OEBPS/text/ch2.xhtml"_s, zeros);
    const QByteArray bomb = makeZip(entries);
    ASSERT_LT(bomb.size(), 1 << 20);
    const QString tooLarge =
        u"a.epub is too large: its entry OEBPS/text/ch2.xhtml unpacks to more than 64 MiB."_s;
    QString error;
    EXPECT_FALSE(readEpub(bomb, u"a.epub"_s, &error));
    EXPECT_EQ(error, tooLarge);

    QByteArray liar = bomb;
    setDeclaredSizes(liar, 100);
    ZipArchive zip;
    ASSERT_TRUE(zip.open(liar, &error)) << error.toStdString();
    EXPECT_FALSE(zip.read(u"OEBPS/text/ch2.xhtml"_s, &error));
    EXPECT_EQ(error, u"is too large: its entry OEBPS/text/ch2.xhtml unpacks to more than 64 MiB"_s);
    EXPECT_FALSE(readEpub(liar, u"a.epub"_s, &error));
    EXPECT_EQ(error, tooLarge);
}

TEST(ZipLimits, AllEntriesTogetherStopAtTheDocumentsLimit) {
    const QByteArray part(documentEntryMaxBytes - 1, ' ');
    QList<ZipEntry> entries;
    const int count = int(documentMaxBytes / part.size()) + 1;
    for (int i = 0; i < count; ++i)
        entries.append({u"p%1"_s.arg(i), part});
    const QByteArray zipBytes = makeZip(entries);
    ZipArchive zip;
    QString error;
    ASSERT_TRUE(zip.open(zipBytes, &error));
    for (int i = 0; i + 1 < count; ++i)
        ASSERT_TRUE(zip.read(u"p%1"_s.arg(i), &error)) << i << error.toStdString();
    EXPECT_FALSE(zip.read(u"p%1"_s.arg(count - 1), &error));
    EXPECT_EQ(error, u"is too large: its entries unpack to more than 256 MiB in all"_s);
}

TEST(ZipLimits, TooManyEntriesAreRefused) {
    QList<ZipEntry> entries;
    for (int i = 0; i <= documentMaxEntries; ++i)
        entries.append({u"e%1"_s.arg(i), QByteArray(), true});
    QString error;
    EXPECT_FALSE(readEpub(makeZip(entries), u"a.epub"_s, &error));
    EXPECT_EQ(error, u"a.epub lists more than 10000 entries."_s);
}

// --- Chapters in the chunks File reads ---

TEST(ChunkPlace, FindsTheChunkAndCaretFileGivesForAnOffset) {
    // Lines of varied length, some with Esperanto letters, and one longer than a chunk may be.
    QByteArray stream;
    QList<qint64> starts;
    for (int i = 0; i < 4000; ++i) {
        starts.append(stream.size());
        if (i == 2500)
            stream += QByteArray("vorto ").repeated(int(chunkMaxBytes / 6) + 5000) + "\r\n";
        else
            stream += utf8(u"Linio %1 ĉe ŝi %2\r\n"_s.arg(i).arg(QString(i % 70, u'ŭ')));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.txt"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(stream);
    f.close();
    // The chunks as File and Next read them.
    QList<QByteArray> chunks;
    QList<qint64> chunkStarts;
    FileSlot slot;
    for (ChunkStep step = readChunkStep(slot, true, path);;
         step = readChunkStep(slot, false, path)) {
        ASSERT_EQ(step.outcome, ChunkStep::Outcome::Read);
        chunkStarts.append(chunkStarts.isEmpty() ? 0 : chunkStarts.last() + chunks.last().size());
        chunks.append(
            stream.sliced(chunkStarts.last(), stream.size() - chunkStarts.last() - slot.bytesLeft));
        EXPECT_EQ(step.text, decodeChunk(chunks.last()));
        if (!step.nextShown) break;
    }
    ASSERT_GT(chunks.size(), 3);
    for (qsizetype i = 0; i < starts.size(); i += 7) {
        const ChunkPlace place = chunkPlaceOf(stream, starts[i]);
        ASSERT_LT(place.chunk, chunks.size()) << i;
        EXPECT_EQ(place.chunkStart, chunkStarts[place.chunk]) << i;
        EXPECT_EQ(place.chunkStart + place.offset, starts[i]);
        EXPECT_LE(place.offset, chunks[place.chunk].size()) << i;
        const QString text = decodeChunk(chunks[place.chunk]);
        const QString line = decodeChunk(stream.sliced(starts[i], 6)); // "Linio ", "vorto "
        EXPECT_EQ(text.mid(place.caret, line.size()), line) << i;
    }
    const ChunkPlace end = chunkPlaceOf(stream, stream.size());
    EXPECT_EQ(end.chunk, chunks.size() - 1);
}
} // namespace
