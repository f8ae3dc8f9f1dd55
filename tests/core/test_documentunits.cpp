// A document's blocks (headings, paragraphs, list items, table rows) each end their reading unit,
// so that a heading is not read into the next sentence and a chapter begins where a unit does;
// on built documents and on real books of the shelf (tests/fixtures/real).
#include "CoreSupport.h"
#include "reader/Book.h"
#include "reader/UnitCut.h"
#include "sources/documents/DocumentText.h"

using namespace Qt::StringLiterals;

namespace {
// The units the reader reads, from the top: each with its blanks at either end dropped.
QStringList unitsOf(const QString& text, QList<qsizetype>* starts = nullptr) {
    QStringList units;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype cut = cutUnit(text, at);
        const qsizetype length = std::min(unitLength(cut, at), text.size() - at);
        const QString unit = text.sliced(at, length).trimmed();
        if (!unit.isEmpty()) {
            units.append(unit);
            if (starts) starts->append(at);
        }
        at += length;
    }
    return units;
}

QString realBook(const char* name) {
    return QStringLiteral(VELKO_REAL_FIXTURES "/") + QString::fromUtf8(name);
}

// Whether every chapter of the book begins a unit: only blanks lie between the start of some
// unit and the chapter's first line.
void expectChaptersBeginUnits(const Book& book, const char* what) {
    QList<qsizetype> starts;
    unitsOf(book.text, &starts);
    for (const BookChapter& chapter : book.chapters) {
        const auto after = std::upper_bound(starts.cbegin(), starts.cend(), chapter.start);
        ASSERT_NE(after, starts.cbegin()) << what;
        const qsizetype unit = *(after - 1);
        EXPECT_TRUE(QStringView(book.text).sliced(unit, chapter.start - unit).trimmed().isEmpty())
            << what << ": \"" << chapter.title.toStdString() << "\" is read within \""
            << book.text.sliced(unit, std::min<qsizetype>(80, book.text.size() - unit))
                   .toStdString()
            << "\"";
    }
}
} // namespace

TEST(DocumentUnits, HeadingsListItemsAndTableRowsAreUnitsOfTheirOwn) {
    const QByteArray page =
        "<html><body><h1>Common Tasks</h1><p>Let's take a look at the first one. It is short."
        "</p><h2>2.2 Formats</h2><ul><li>EPUB</li><li>MOBI</li><li>PDF</li></ul>"
        "<table><tr><td>Name</td><td>Size</td></tr><tr><td>Book one</td><td>12</td></tr></table>"
        "<p>Two lines<br>first line<br>second line</p><p>The end</p></body></html>";
    QString error;
    const auto doc = readDocumentBytes(page, u"page.html"_s, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const Book book = bookFromDocument(*doc, u"page.html"_s);
    EXPECT_EQ(unitsOf(book.text),
              (QStringList{u"Common Tasks"_s, u"Let's take a look at the first one."_s,
                           u"It is short."_s, u"2.2 Formats"_s, u"EPUB"_s, u"MOBI"_s, u"PDF"_s,
                           u"Name"_s, u"Size"_s, u"Book one"_s, u"12"_s,
                           // A line break keeps its lines in one block.
                           u"Two lines\r\nfirst line\r\nsecond line"_s, u"The end"_s}));
    expectChaptersBeginUnits(book, "page.html");
}

// Real books: the calibre quick start guide (EPUB, its headings numbered "2.2: ...") and the
// shared MIME-info database specification (PDF, with an outline of numbered sections).
TEST(DocumentUnits, EveryChapterOfARealBookBeginsAUnit) {
    for (const char* name : {"calibre-quick-start.epub", "shared-mime-info-database.pdf"}) {
        QString error;
        const auto doc = readDocument(realBook(name), &error);
        ASSERT_TRUE(doc) << error.toStdString();
        EXPECT_GE(doc->chapters.size(), 20) << name;
        expectChaptersBeginUnits(bookFromDocument(*doc, realBook(name)), name);
    }
}
