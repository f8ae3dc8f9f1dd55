#include "sources/documents/DocumentBuilder.h"

#include "sources/documents/DocumentParts.h"

#include <QCoreApplication>
#include <algorithm>

namespace {
// Whether a character goes into a line as it is: neither whitespace nor a control character nor
// a byte-order mark. Printable ASCII and the characters from U+00A1 to U+167F (Latin, Greek,
// Cyrillic... none of them a space or a control) are known without a look-up.
inline bool keptAsIs(QChar c) {
    const char16_t u = c.unicode();
    if (u > 0x20 && u < 0x7F) return true;
    if (u <= 0xA0) return false;
    if (u < 0x1680) return true;
    return !c.isSpace() && c.category() != QChar::Other_Control && u != 0xFEFF;
}
} // namespace

void DocumentBuilder::append(QStringView text) {
    // Past the limit nothing more is kept: the reader stops at its next look at stopped().
    if (tooLong()) return;
    const QChar* at = text.data();
    const QChar* const end = at + text.size();
    while (at < end) {
        // A run of characters taken as they are, after the space that came before it.
        const QChar* const run = at;
        while (at < end && keptAsIs(*at))
            ++at;
        if (at > run) {
            if (spacePending_) line_ += u' ';
            spacePending_ = false;
            line_.append(run, at - run);
            continue;
        }
        // Whitespace folds into one space, never at a line's start. What else is not taken as
        // it is goes: control characters would break the line structure or say nothing, and a
        // byte-order mark would come out of the text reader as spaces.
        if (at->isSpace()) spacePending_ = !line_.isEmpty();
        ++at;
    }
}

void DocumentBuilder::endLine(int chapterLevel) {
    writeLine(chapterLevel, true);
}

void DocumentBuilder::breakLine() {
    writeLine(0, false);
}

void DocumentBuilder::writeLine(int chapterLevel, bool blockEnds) {
    spacePending_ = false;
    if (line_.isEmpty()) {
        joined_ = joined_ && !blockEnds;
        return;
    }
    // An empty line between blocks ends each one's unit, as a paragraph of a text file does: a
    // heading or a list item is not read into the next sentence.
    if (!text_.isEmpty() && !joined_) text_ += "\r\n";
    if (chapterLevel > 0) chapters_.append({capped(line_), text_.size(), chapterLevel});
    text_ += line_.toUtf8();
    text_ += "\r\n";
    joined_ = !blockEnds;
    line_.resize(0); // keeps its room for the next line
    if (watcher_) watcher_->grown(text_);
}

QString DocumentBuilder::whyStopped() const {
    if (tooLong()) return documentTooLong();
    return QCoreApplication::translate("Documents", "was closed before it had been read");
}

void DocumentBuilder::addChapter(const QString& title, qint64 offset, int level) {
    const QString t = capped(folded(title));
    if (!t.isEmpty()) chapters_.append({t, offset, level});
}

DocumentText DocumentBuilder::finish() {
    endLine();
    DocumentText doc;
    std::stable_sort(chapters_.begin(), chapters_.end(),
                     [](const auto& a, const auto& b) { return a.offset < b.offset; });
    const qint64 end = text_.size();
    chapters_.removeIf([end](const DocumentChapter& c) { return c.offset < 0 || c.offset >= end; });
    doc.chapters = std::move(chapters_);
    doc.text = std::move(text_);
    chapters_.clear();
    text_.clear();
    return doc;
}

QString DocumentBuilder::folded(QStringView text) {
    DocumentBuilder b;
    b.append(text);
    return b.line_;
}

QString DocumentBuilder::capped(const QString& text) {
    if (text.size() <= documentNameMaxChars) return text;
    qsizetype end = documentNameMaxChars;
    if (text[end - 1].isHighSurrogate()) --end;
    return text.first(end).trimmed();
}
