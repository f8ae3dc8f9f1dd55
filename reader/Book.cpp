#include "reader/Book.h"

#include "sources/TextFile.h"
#include "sources/documents/DocumentText.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {
// `text` without whitespace runs (one space each) and without spaces or dots at either end: a
// name ending in a dot or a space is refused by FAT.
QString withoutEndDots(const QString& text) {
    QString t = text.simplified();
    while (!t.isEmpty() && (t.front() == u'.' || t.front() == u' '))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == u'.' || t.back() == u' '))
        t.chop(1);
    return t;
}

// What a file name cannot hold, here or on the FAT and exFAT of players and phones: "/", "\\",
// ":" and "|" as "-", "?", "*", "<", ">" and a double quote as "_", control characters and unpaired
// surrogates as spaces, whitespace runs as one space; no space or dot at the ends.
QString nameSafe(const QString& title) {
    QString out;
    out.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title[i];
        if (c.isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate()) {
            out += c;
            out += title[++i];
        } else if (c == u'/' || c == u'\\' || c == u':' || c == u'|') {
            out += u'-';
        } else if (c == u'?' || c == u'*' || c == u'<' || c == u'>' || c == u'"') {
            out += u'_';
        } else if (c.isSurrogate() || c.category() == QChar::Other_Control) {
            out += u' ';
        } else {
            out += c;
        }
    }
    return withoutEndDots(out);
}

// `text` cut to at most `maxBytes` of UTF-8, at the end of a character as a reader sees one (a
// letter keeps its accents).
QString cutToBytes(const QString& text, qsizetype maxBytes) {
    if (text.toUtf8().size() <= maxBytes) return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        // The finder may part a surrogate pair that follows a combining mark; a character is
        // never cut in two.
        if (at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate())
            continue;
        bytes += QStringView(text).sliced(cut, at - cut).toUtf8().size();
        if (bytes > maxBytes) break;
        cut = at;
    }
    return text.first(cut).trimmed();
}
} // namespace

Book bookFromDocument(const DocumentText& document, const QString& path) {
    Book book;
    book.text = decodeTextFile(document.text);
    book.title = document.title.isEmpty() ? QFileInfo(path).completeBaseName() : document.title;
    book.author = document.author;
    // A chapter begins at a line's start, so the lines before it decode alone to what they are
    // within the whole; only the whole text's first bytes may lose an encoding mark.
    const QByteArrayView bytes(document.text);
    qsizetype position = 0;
    qint64 from = 0;
    for (const DocumentChapter& chapter : document.chapters) {
        const qint64 to = std::clamp<qint64>(chapter.offset, from, bytes.size());
        const QByteArrayView lines = bytes.sliced(from, to - from);
        position += decodeTextFile(lines).size();
        if (from > 0 && lines.startsWith("\xEF\xBB\xBF")) ++position;
        from = to;
        book.chapters.append({chapter.title, std::min(position, book.text.size())});
    }
    return book;
}

QList<BookPart> bookParts(const Book& book) {
    QList<BookPart> parts;
    const qsizetype size = book.text.size();
    qsizetype last = -1; // where the last chapter begins
    for (const BookChapter& chapter : book.chapters) {
        const qsizetype at =
            std::clamp<qsizetype>(chapter.start, std::max<qsizetype>(last, 0), size);
        if (at == last) {
            QString& title = parts.last().title;
            if (!title.isEmpty() && !chapter.title.isEmpty()) title += QStringLiteral(" – ");
            title += chapter.title;
            continue;
        }
        if (parts.isEmpty() && !QStringView(book.text).first(at).trimmed().isEmpty())
            parts.append({book.title, 0, 0});
        parts.append({chapter.title, parts.isEmpty() ? 0 : at, 0});
        last = at;
    }
    if (parts.isEmpty()) parts.append({book.title, 0, 0});
    for (qsizetype i = 0; i < parts.size(); ++i)
        parts[i].end = i + 1 < parts.size() ? parts[i + 1].start : size;
    return parts;
}

QString partFileName(int number, int count, const QString& title, SoundFormat format) {
    const int digits = std::max<int>(2, int(QString::number(count).size()));
    QString name = QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
    // Cut, it may end in a dot or space again.
    const QString shown = withoutEndDots(cutToBytes(nameSafe(title), partTitleMaxBytes));
    if (!shown.isEmpty()) name += u' ' + shown;
    return name + u'.' + soundFormatExtension(format);
}
