// Documents read as text: each format's body in reading order as CR LF lines of UTF-8, its
// chapters where their headings start, its metadata.
#include "DocumentFixtures.h"
#include "sources/FileSlot.h"
#include "sources/documents/DocumentBuilder.h"

#include <QTemporaryDir>

namespace {

TEST(Epub, ReadsTheSpineWithTheChaptersOfTheNavigationDocument) {
    QString error;
    const auto doc = readEpub(makeZip(epub3Entries()), u"libro.epub"_s, &error);
    // book() builds the expected text and chapters, here with the EPUB's title, author and
    // language.
    expectDocument(doc, error, book(u"La Libro"_s, u"L. L. Zamenhof"_s, u"eo"_s));
}

TEST(Epub, Epub2TakesItsChaptersFromTheNcxAndLeavesTheGuidesContentsPageOut) {
    // The spine lists toc.html, which the guide names as the contents, and a.html twice, the
    // second time non-linear. Only a.html's text is read, and only once.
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
    // The second navPoint is nested in the first and points at a fragment, the span inside the
    // paragraph "Ĉapitro du".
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
    // No dc:creator gives an empty author, and the language stays en-US as written.
    Expected e = book(u"Du"_s, QString(), u"en-US"_s);
    // The br breaks the paragraph with a single CR LF, not with the blank line between paragraphs.
    e.text.replace("La dua paragrafo.", "La dua\r\nparagrafo.");
    // The nested navPoint gives its chapter level 2.
    e.chapters[1].level = 2;
    expectDocument(doc, error, e);
}

TEST(Epub, WithoutContentsTheHeadingsAreTheChapters) {
    QList<ZipEntry> entries = without(epub3Entries(), u"OEBPS/nav.xhtml"_s);
    // entries[2] is taken to be OEBPS/content.opf; stripping the nav property and its itemref
    // leaves the package with no contents document.
    entries = with(
        entries, u"OEBPS/content.opf"_s,
        entries[2].bytes.replace("properties=\"nav\"", "").replace("<itemref idref=\"nav\"/>", ""));
    QString error;
    const auto doc = readEpub(makeZip(entries), u"libro.epub"_s, &error);
    Expected e = book(u"La Libro"_s, u"L. L. Zamenhof"_s, u"eo"_s);
    // The second heading gives a level 2 chapter.
    e.chapters[1].level = 2;
    expectDocument(doc, error, e);
}

// ODT: headings and paragraphs without notes, comments or the generated contents; DOCX:
// paragraphs with heading styles (one of the document's own, based on one), without the
// contents or deleted changes.
TEST(OfficeDocuments, ReadParagraphsAndHeadingsAndLeaveOutWhatIsNotText) {
    struct Case {
        QByteArray bytes;
        // Both readers share this signature; the watcher passed is nullptr, so nothing is told as
        // the text grows.
        std::optional<DocumentText> (*read)(const QByteArray&, const QString&, QString*,
                                            DocumentWatcher*);
        Expected expected;
    } cases[] = {
        {makeZip(odtEntries()), readOdt, book(u"Teksto"_s, u"Verkisto"_s, u"eo"_s)},
        {makeZip(docxEntries()), readDocx, book(u"Dokumento"_s, u"Aŭtoro"_s, u"eo"_s)},
    };
    for (Case& c : cases) {
        QString error;
        // The case is taken by reference, so the level is set on the case's own Expected before
        // comparing.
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
    // Title lines, the poem's title and its verses each make their own line, parted by blank
    // lines.
    EXPECT_EQ(doc->text, utf8(u"Libro\r\n\r\nParto 1\r\n\r\nLa komenco\r\n\r\nĈapitro 1.\r\n\r\n"
                              u"Nokto\r\n\r\nPoemo\r\n\r\nUnu\r\n\r\ndu\r\n"_s));
    ASSERT_EQ(doc->chapters.size(), 2);
    EXPECT_EQ(doc->chapters[0].title, u"Parto 1. La komenco"_s);
    // Offset 9 is the length of "Libro\r\n\r\n" (5 + 2 + 2).
    EXPECT_EQ(doc->chapters[0].offset, 9);
    EXPECT_EQ(doc->chapters[0].level, 1);
    EXPECT_EQ(doc->chapters[1].title, u"Ĉapitro 1. Nokto"_s);
    // Levels follow the nesting of sections, so the inner section is level 2.
    EXPECT_EQ(doc->chapters[1].level, 2);
}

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
    // The declared charset turns 0xE9, 0x93 and 0x94 into é and the curved quotes.
    EXPECT_EQ(doc->text, utf8(u"café “ok”\r\n"_s));
}

TEST(Markdown, ReadsBlocksAsLinesWithHeadingsAsChapters) {
    const QByteArray text = utf8(
        u"# Ĉapitro unu\n\nEĥoŝanĝo\nĉiuĵaŭde, kaj *ŝi* ĝuas la `sunon`.\n\n"
        u"<div>krudaĵo</div>\n\nĈapitro du\n----------\n\n> La dua paragrafo.\n\n"
        u"#### Ne ĉapitro\n\n- unu\n- du &amp; ![bildo](b.png)tri\n\n```\nkodo  unu\nkodo du\n```\n"_s);
    QString error;
    // With no title or author of its own, the Markdown takes its first heading as title and leaves
    // author and language empty.
    Expected e = book(u"Ĉapitro unu"_s, QString(), QString());
    // List items become separate blocks, &amp; is decoded and the image leaves nothing. The fenced
    // code keeps its lines, with its spaces folded.
    e.text += utf8(u"\r\nNe ĉapitro\r\n\r\nunu\r\n\r\ndu & tri\r\n\r\nkodo unu\r\nkodo du\r\n"_s);
    e.chapters[1].level = 2;
    expectDocument(readMarkdown(text, u"legu.md"_s, &error), error, e);
}

// UTF-16 (Notepad's "Unicode"), marked or not: Markdown reads as its UTF-8 would, and a text
// file becomes the stream File reads of the same text in UTF-8, its line ends as they are.
TEST(Markdown, Utf16ReadsAsTheSameTextInUtf8) {
    const QString markdown = u"# Ĉapitro unu\n\nEĥoŝanĝo ĉiuĵaŭde.\n\n# Ĉapitro du\n\nFino.\n"_s;
    const auto utf16 = [](const QString& text, bool mark) {
        // The lambda writes each UTF-16 unit low byte first, with the FF FE mark when asked; every
        // character here fits in one unit.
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
        // The chapter offset is a byte offset in the UTF-8 text, so it must match the UTF-8
        // reading's.
        EXPECT_EQ(read->chapters[1].offset, utf8Read->chapters[1].offset);

        const std::optional<DocumentText> text =
            readDocumentBytes(utf16(u"Ĉu vi?\nJes.\r\nNe.\r"_s, mark), u"notoj.txt"_s, &error);
        ASSERT_TRUE(text) << error.toStdString();
        // A .txt file in UTF-16 is taken, unlike plain UTF-8 text, and keeps its LF, CR LF and
        // lone CR as they are.
        EXPECT_EQ(text->text, utf8(u"Ĉu vi?\nJes.\r\nNe.\r"_s));
    }
}

TEST(Pdf, ReadsPagesInOrderWithTheOutlineAsChapters) {
    QString error;
    // The PDF gives title and author but no language.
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
    // Both top entries point at page 0, so the second must be found by its text in the middle of
    // the page. "Fino", on page 1, is a child entry and so level 2.
    spec.outline = {{heading1, 0, {}}, {heading2, 0, {{u"Fino"_s, 1, {}}}}};
    QString error;
    Expected e = book(u"PDF-libro"_s, u"Aŭtoro"_s, QString());
    e.text += "\r\nFino.\r\n";
    // bookText ends in CR LF and a blank line follows, so "Fino." starts 2 bytes after its end.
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
} // namespace
