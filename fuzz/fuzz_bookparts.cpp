// A book's parts and their file names, from a document's chapters (titles and places the
// document gives): the parts cover the text in order without a gap; a name is the part's number,
// its title's safe letters cut within the limit at a character's end, and the format's
// extension; it holds none of / \ : | ? * < > ", no control character and no unpaired surrogate,
// and neither begins nor ends with a dot or a space; a title that needs
// nothing changed is kept whole; and a name's own title gives the same name again.
#include "fuzz/fuzzcheck.h"
#include "reader/Book.h"

namespace {
bool safeTitle(const QString& title) {
    if (title != title.simplified() || title.toUtf8().size() > partTitleMaxBytes) return false;
    if (title.startsWith(u'.') || title.endsWith(u'.')) return false;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title[i];
        if (QStringView(u"/\\:|?*<>\"").contains(c) || c.category() == QChar::Other_Control)
            return false;
        if (c.isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

void checkName(int number, int count, const QString& title, SoundFormat format) {
    const QString name = partFileName(number, count, title, format);
    const QString digits = QStringLiteral("%1").arg(
        number, std::max<int>(2, int(QString::number(count).size())), 10, QLatin1Char('0'));
    const QString ext = u'.' + soundFormatExtension(format);
    FUZZ_CHECK(name.startsWith(digits) && name.endsWith(ext));
    FUZZ_CHECK(name.size() >= digits.size() + ext.size());
    const QString rest = name.sliced(digits.size(), name.size() - digits.size() - ext.size());
    FUZZ_CHECK(rest.isEmpty() || rest.startsWith(u' '));
    const QString shown = rest.mid(1);
    FUZZ_CHECK(rest.isEmpty() || !shown.isEmpty());
    FUZZ_CHECK(safeTitle(shown));
    FUZZ_CHECK(QString::fromUtf8(name.toUtf8()) == name);
    if (safeTitle(title)) FUZZ_CHECK(shown == title);
    FUZZ_CHECK(partFileName(number, count, shown, format) == name);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const int count = 1 + in.choice() * 7;
    const int number = 1 + in.choice() % count;
    const SoundFormat format = SoundFormat(in.choice() % 5);
    Book book;
    book.title = fuzzText(in.field());
    const int chapters = in.choice() % 8;
    for (int i = 0; i < chapters; ++i) {
        const qsizetype at = in.choice() * 3 - 40;
        book.chapters.append({fuzzText(in.field()), at});
    }
    book.text = fuzzText(in.rest());
    checkName(number, count, book.title, format);
    for (const BookChapter& c : book.chapters)
        checkName(number, count, c.title, format);

    const QList<BookPart> parts = bookParts(book);
    FUZZ_CHECK(!parts.isEmpty() && parts.size() <= book.chapters.size() + 1);
    FUZZ_CHECK(parts.first().start == 0 && parts.last().end == book.text.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        FUZZ_CHECK(parts[i].start <= parts[i].end);
        if (i > 0) FUZZ_CHECK(parts[i].start == parts[i - 1].end && parts[i].start > 0);
    }
    return 0;
}
