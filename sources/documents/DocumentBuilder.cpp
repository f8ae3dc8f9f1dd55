#include "sources/documents/DocumentBuilder.h"

#include "sources/documents/DocumentParts.h"

#include <algorithm>

void DocumentBuilder::append(QStringView text) {
    for (const QChar c : text) {
        if (c.isSpace()) {
            spacePending_ = !line_.isEmpty();
            continue;
        }
        // Control characters would break the line structure or say nothing; a byte-order mark
        // would come out of the text reader as spaces.
        if (c.category() == QChar::Other_Control || c == QChar(0xFEFF)) continue;
        if (spacePending_) line_ += u' ';
        spacePending_ = false;
        line_ += c;
    }
}

void DocumentBuilder::endLine(int chapterLevel) {
    spacePending_ = false;
    if (line_.isEmpty()) return;
    if (chapterLevel > 0) chapters_.append({line_, text_.size(), chapterLevel});
    text_ += line_.toUtf8();
    text_ += "\r\n";
    line_.clear();
    if (watcher_) watcher_->grown(text_);
}

QString DocumentBuilder::whyStopped() const {
    if (text_.size() > documentMaxBytes) return documentTooLong();
    return QStringLiteral("was closed before it had been read");
}

void DocumentBuilder::addChapter(const QString& title, qint64 offset, int level) {
    const QString t = folded(title);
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
