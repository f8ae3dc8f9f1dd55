// Hostile documents: entities that expand without end, tables nested thousands deep, fields and
// outlines nested as deep, a spine that lists a chapter over and over. Each is read to the end
// with what it holds, or refused in one sentence; titles are kept to a sane length. (Their time
// and memory are shown by bench_hostile.)
#include "CoreSupport.h"
#include "HostileDocuments.h"
#include "sources/documents/DocumentText.h"

using namespace Qt::StringLiterals;

namespace {
// A Word document of one paragraph: runs of text and the field characters between them, as
// "text", "<" (a field begins), "TOC"/"PAGE" (its code), "|" (its result follows), ">" (it ends).
QByteArray fieldsDocx(const QStringList& pieces) {
    QString body;
    for (const QString& p : pieces) {
        if (p == u"<" || p == u"|" || p == u">")
            body +=
                u"<w:r><w:fldChar w:fldCharType=\"%1\"/></w:r>"_s.arg(p == u"<"   ? u"begin"_s
                                                                      : p == u"|" ? u"separate"_s
                                                                                  : u"end"_s);
        else if (p == u"TOC" || p == u"PAGE")
            body += u"<w:r><w:instrText> %1 \\o </w:instrText></w:r>"_s.arg(p);
        else
            body += u"<w:r><w:t xml:space=\"preserve\">%1 </w:t></w:r>"_s.arg(p);
    }
    return makeZip({{u"word/document.xml"_s,
                     (u"<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas."
                      u"openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>"_s +
                      body + u"</w:p></w:body></w:document>"_s)
                         .toUtf8()}});
}
} // namespace

// An entity written 200 000 times would expand to 800 million characters, in the metadata or in
// a chapter: refused before it is expanded. Entities that stay small are read as they expand.
TEST(HostileDocuments, EntitiesAreCountedAsTheyWouldExpand) {
    const struct {
        QByteArray epub;
        QByteArray text; // empty: the book is refused
    } cases[] = {
        {entityEpub(200000, 4000, true), {}},
        {entityEpub(200000, 4000, false), {}},
        {entityEpub(3, 5, false), QByteArray(15, 'a') + "\r\n"},
        {entityEpub(100000, 1, false), QByteArray(100000, 'a') + "\r\n"},
    };
    for (const auto& c : cases) {
        QString error;
        const auto doc = readDocumentBytes(c.epub, u"libro.epub"_s, &error);
        if (c.text.isEmpty()) {
            ASSERT_FALSE(doc.has_value());
            EXPECT_TRUE(error.startsWith(u"libro.epub is too large: "_s)) << error.toStdString();
            EXPECT_TRUE(error.contains(u"256 MiB"_s)) << error.toStdString();
        } else {
            ASSERT_TRUE(doc.has_value()) << error.toStdString();
            EXPECT_EQ(doc->text, c.text);
        }
    }
}

// A title, an author or a chapter's title of 10 000 letters keeps its first 500.
TEST(HostileDocuments, TitlesAreCappedAtASaneLength) {
    QString error;
    const auto epub = readDocumentBytes(entityEpub(100, 100, true), u"libro.epub"_s, &error);
    ASSERT_TRUE(epub.has_value()) << error.toStdString();
    EXPECT_EQ(epub->title, QString(documentNameMaxChars, u'a'));

    const QString longName(10000, u'ĉ');
    const QByteArray html = (u"<html><head><title>%1</title><meta name=\"author\" content=\"%1\">"
                             u"</head><body><h1>%1</h1><p>Teksto.</p></body></html>"_s)
                                .arg(longName)
                                .toUtf8();
    const auto page = readDocumentBytes(html, u"pagxo.html"_s, &error);
    ASSERT_TRUE(page.has_value()) << error.toStdString();
    EXPECT_EQ(page->title, longName.first(documentNameMaxChars));
    EXPECT_EQ(page->author, longName.first(documentNameMaxChars));
    ASSERT_EQ(page->chapters.size(), 1);
    EXPECT_EQ(page->chapters[0].title, longName.first(documentNameMaxChars));
    // The heading's line itself is read whole.
    EXPECT_TRUE(page->text.startsWith(longName.toUtf8() + "\r\n"));
}

TEST(HostileDocuments, TwentyThousandNestedTablesRead) {
    QString error;
    const auto doc = readHtml(nestedTablesHtml(20000), u"tabeloj.html"_s, &error);
    ASSERT_TRUE(doc.has_value()) << error.toStdString();
    EXPECT_EQ(doc->text, "Saluton\r\n");
}

// Text inside the result of a table-of-contents field is left out, however the fields nest;
// once the field has ended the text is read again.
TEST(HostileDocuments, FieldsHideTheirTablesOfContentsAsTheyNest) {
    const struct {
        QStringList pieces;
        QByteArray text;
    } cases[] = {
        {{u"a"_s, u"<"_s, u"TOC"_s, u"|"_s, u"b"_s, u">"_s, u"c"_s}, "a c\r\n"},
        {{u"<"_s, u"TOC"_s, u"|"_s, u"b"_s, u"<"_s, u"PAGE"_s, u"|"_s, u"d"_s, u">"_s, u"e"_s,
          u">"_s, u"f"_s},
         "f\r\n"},
        {{u"<"_s, u"PAGE"_s, u"|"_s, u"b"_s, u"<"_s, u"TOC"_s, u"|"_s, u"d"_s, u">"_s, u"e"_s,
          u">"_s, u"f"_s},
         "b e f\r\n"},
        // A field's code before its separator is no text; a field never separated hides nothing.
        {{u"<"_s, u"TOC"_s, u"g"_s, u">"_s, u"h"_s}, "g h\r\n"},
        // An end without a beginning changes nothing.
        {{u">"_s, u"<"_s, u"TOC"_s, u"|"_s, u"i"_s, u">"_s, u">"_s, u"j"_s}, "j\r\n"},
    };
    for (const auto& c : cases) {
        QString error;
        const auto doc = readDocx(fieldsDocx(c.pieces), u"d.docx"_s, &error);
        ASSERT_TRUE(doc.has_value()) << error.toStdString();
        EXPECT_EQ(doc->text, c.text) << c.pieces.join(u' ').toStdString();
    }
    QString error;
    const auto deep = readDocx(nestedFieldsDocx(60000), u"d.docx"_s, &error);
    ASSERT_TRUE(deep.has_value()) << error.toStdString();
    EXPECT_EQ(deep->text, QByteArray(60000, 'x') + "\r\n\r\nFino.\r\n");
}

// An outline 100 000 items deep gives its chapters to outlineMaxDepth levels, in order.
TEST(HostileDocuments, ADeepPdfOutlineGivesItsChapters) {
    QString error;
    const auto doc = readPdf(outlineChainPdf(100000), u"profunda.pdf"_s, &error);
    ASSERT_TRUE(doc.has_value()) << error.toStdString();
    EXPECT_EQ(doc->text, "Saluton\r\n");
    ASSERT_EQ(doc->chapters.size(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(doc->chapters[i].title, u"Parto %1"_s.arg(i + 1));
        EXPECT_EQ(doc->chapters[i].level, i + 1);
        EXPECT_EQ(doc->chapters[i].offset, 0);
    }
}

// A chapter the spine lists again is read once, where it is first listed.
TEST(HostileDocuments, ASpineThatRepeatsAChapterReadsItOnce) {
    for (const int times : {2, 100000}) {
        QString error;
        const auto doc = readEpub(longSpineEpub(times), u"libro.epub"_s, &error);
        ASSERT_TRUE(doc.has_value()) << error.toStdString();
        EXPECT_EQ(doc->text, "Saluton.\r\n") << times;
    }
}
