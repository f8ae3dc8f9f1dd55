/*
 * Holds the two-chapter book that every format test expects, and builders that write the same book
 * as EPUB, ODT, DOCX and FB2 archive entries or bytes, plus a PDF spec. Each builder also carries
 * content a reader must cope with but not read out, such as page heads, tables of contents, notes,
 * comments and deleted text. A test builds the entries (with or without edits through with and
 * without), reads them back, and hands the result to expectDocument together with book(...) and
 * the metadata that format declares.
 */
#pragma once
// What the document tests share: the book every format writes and each format's builders.
#include "CoreSupport.h"
#include "DocumentMaker.h"
#include "sources/documents/DocumentText.h"
#include "sources/documents/ZipArchive.h"

#include <QList>
#include <QString>
#include <optional>

using namespace Qt::StringLiterals;

// The book every format writes: two chapters, each a heading and a paragraph, with the six
// Esperanto letters.
inline const QString heading1 = u"Ĉapitro unu"_s;
inline const QString heading2 = u"Ĉapitro du"_s;
inline const QString para1 = u"Eĥoŝanĝo ĉiuĵaŭde, kaj ŝi ĝuas la sunon."_s;
inline const QString para2 = u"La dua paragrafo."_s;
// Headings and paragraphs are separated by a blank line in CRLF form, and the text ends with a
// single CRLF. It is compared as UTF-8 bytes, not as a QString.
inline const QByteArray bookText = (heading1 + u"\r\n\r\n"_s + para1 + u"\r\n\r\n"_s + heading2 +
                                    u"\r\n\r\n"_s + para2 + u"\r\n"_s)
                                       .toUtf8();
// The offset is in UTF-8 bytes. heading1 is 11 characters but 12 bytes, and para1 is 40 characters
// but 48 bytes, so the offset is 12+4+48+4 = 68 rather than the character count 59.
inline const qint64 chapter2At = bookText.indexOf(heading2.toUtf8());

inline QByteArray utf8(const QString& s) {
    return s.toUtf8();
}

// What a read document must equal: its bytes, its chapters as (title, offset, level), and its
// metadata.
struct Expected {
    QByteArray text;
    QList<DocumentChapter> chapters;
    QString title, author, language;
};

// Both chapters are expected at level 1, with offsets 0 and chapter2At. Only the metadata differs
// between formats, so each test passes in what its builder declares.
inline Expected book(const QString& title, const QString& author, const QString& language) {
    return {bookText, {{heading1, 0, 1}, {heading2, chapter2At, 1}}, title, author, language};
}

// The first assert stops the test and prints the reader's error when nothing was read. The chapter
// count is asserted before the loop, so indexing e.chapters against doc->chapters stays in range.
// Each field mismatch is tagged with its chapter index.
inline void expectDocument(const std::optional<DocumentText>& doc, const QString& error,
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

inline QByteArray container(const QString& opfPath = u"OEBPS/content.opf"_s) {
    // The default path names the package file that epub3Entries stores, so changing one means
    // changing the other.
    return utf8(u"<?xml version=\"1.0\"?><container version=\"1.0\" "
                u"xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                u"<rootfile full-path=\"%1\" media-type=\"application/oebps-package+xml\"/>"
                u"</rootfiles></container>"_s.arg(opfPath));
}

// The head's title and style block sit outside the body, so any text they hold must not appear in
// the expected book text.
inline QByteArray xhtml(const QString& body, const QString& title = u"Ne legu min"_s) {
    return utf8(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                u"<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                u"xmlns:epub=\"http://www.idpf.org/2007/ops\" xml:lang=\"eo\">"
                u"<head><title>%1</title><style>p { color: red }</style></head>"
                u"<body>%2</body></html>"_s.arg(title, body));
}

// An EPUB 3 book: the navigation document lists both chapters (the second by a fragment) and is
// itself in the spine; the chapters' heads have titles that are not read.
inline QList<ZipEntry> epub3Entries() {
    // The package declares a title with a doubled space and two creators. Its spine lists the
    // navigation document and a PNG item before the two chapters.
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
    // The first link's text is split by a <b> element, and the second points into its file by the
    // fragment #c2. A landmarks nav also links chapter 1.
    const QString nav = u"<nav epub:type=\"toc\"><h1>Enhavo</h1><ol>"
                        u"<li><a href=\"text/ch%201.xhtml\">Ĉapitro <b>unu</b></a></li>"
                        u"<li><a href=\"text/ch2.xhtml#c2\">Ĉapitro du</a></li></ol></nav>"
                        u"<nav epub:type=\"landmarks\"><ol><li><a epub:type=\"bodymatter\" "
                        u"href=\"text/ch%201.xhtml\">Komenco</a></li></ol></nav>"_s;
    // mimetype comes first and is stored uncompressed. Chapter 1's file name holds a space, which
    // the manifest and nav write as %20. Its body has a line break with indentation, &nbsp;, an
    // <em> and a blank paragraph. Chapter 2 nests its heading in a section and its paragraph in a
    // div, and ends with a note reference and a footnote aside.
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
inline QList<ZipEntry> with(QList<ZipEntry> entries, const QString& name, const QByteArray& bytes) {
    // The entries are taken by value, so the caller's list is unchanged. Only the first entry with
    // the name is replaced before returning.
    for (ZipEntry& e : entries)
        if (e.name == name) {
            e.bytes = bytes;
            return entries;
        }
    // An added entry keeps stored = false, so it is deflated.
    entries.append({name, bytes});
    return entries;
}

// Removes every entry with that name, not just the first.
inline QList<ZipEntry> without(QList<ZipEntry> entries, const QString& name) {
    entries.removeIf([&](const ZipEntry& e) { return e.name == name; });
    return entries;
}

// --- ODT ---

inline const QString odfNamespaces =
    u"xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    u"xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    u"xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    u"xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    u"xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    u"xmlns:dc=\"http://purl.org/dc/elements/1.1/\""_s;

inline QList<ZipEntry> odtEntries() {
    // The body opens with sequence declarations and a table of contents that repeats the first
    // heading. It then has a three-space text:s, a note inside the first paragraph, an empty
    // paragraph, a level-2 heading, the second paragraph inside a list, and an annotation.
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
    // The title and the initial creator are given only here.
    const QString meta =
        u"<?xml version=\"1.0\"?><office:document-meta %1><office:meta><dc:title>Teksto"
        u"</dc:title><meta:initial-creator>Verkisto</meta:initial-creator></office:meta>"
        u"</office:document-meta>"_s.arg(odfNamespaces);
    // The paragraph default style gives the language eo with country "none", while a named style
    // gives de and DE.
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

inline const QString wordNamespace =
    u"xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    u"xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""_s;

// An empty style writes no w:pPr, which gives a plain paragraph.
inline QString wordParagraph(const QString& style, const QString& runs) {
    const QString pPr =
        style.isEmpty() ? QString() : u"<w:pPr><w:pStyle w:val=\"%1\"/></w:pPr>"_s.arg(style);
    return u"<w:p>"_s + pPr + runs + u"</w:p>"_s;
}

// Each run is bold with xml:space="preserve"; the text goes into w:t as given, without escaping.
inline QString wordRun(const QString& text) {
    return u"<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">%1</w:t></w:r>"_s.arg(text);
}

inline QList<ZipEntry> docxEntries() {
    // The table of contents sits in a w:sdt with style TOC1. Heading 1 is split across two runs.
    // The first paragraph holds a tab run and a w:del with deleted text, and is followed by an
    // empty paragraph. The second heading uses the Chapter style, and the last paragraph sits
    // inside a one-cell table.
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
    // Title, creator and language come from the core properties.
    const QString core =
        u"<?xml version=\"1.0\"?><cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats."
        u"org/package/2006/metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/"
        u"1.1/\"><dc:title>Dokumento</dc:title><dc:creator>Aŭtoro</dc:creator>"
        u"<dc:language>eo</dc:language></cp:coreProperties>"_s;
    // The archive has three entries, none of them stored.
    return {{u"word/document.xml"_s, utf8(document)},
            {u"word/styles.xml"_s, utf8(styles)},
            {u"docProps/core.xml"_s, utf8(core)}};
}

// --- FB2 ---

inline QByteArray fb2Book() {
    // The description holds an author in first and last name, a book title, an annotation and the
    // language. The main body has two titled sections, a note link, an empty line and an image. A
    // second body named notes holds the note, and a binary holds the picture.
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

// --- HTML ---

// --- Markdown ---

// --- PDF ---

inline PdfSpec pdfBook() {
    PdfSpec spec;
    // Each heading is bold at 18 points near the top of its page, and a 10-point page number sits
    // near the bottom at y 40. The first paragraph is split over two lines, at y 720 and 706.
    spec.pages = {
        {{72, 760, 18, heading1, true},
         {72, 720, 12, u"Eĥoŝanĝo ĉiuĵaŭde, kaj"_s},
         {72, 706, 12, u"ŝi ĝuas la sunon."_s},
         {290, 40, 10, u"1"_s}},
        {{72, 760, 18, heading2, true}, {72, 720, 12, para2}, {290, 40, 10, u"2"_s}},
    };
    // The outline has two items, pointing at pages 0 and 1, with no children.
    spec.outline = {{heading1, 0, {}}, {heading2, 1, {}}};
    spec.title = u"PDF-libro"_s;
    spec.author = u"Aŭtoro"_s;
    return spec;
}

// --- Whitespace and lines ---

// --- Choosing the format ---

// --- Bad documents ---

// --- Chapters in the chunks File reads ---
