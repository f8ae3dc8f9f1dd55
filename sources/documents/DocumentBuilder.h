#pragma once
#include "sources/documents/DocumentText.h"

#include <QStringView>
#include <algorithm>

// Gathers a document's text as its reader walks it: the line being written, whitespace folded,
// and the lines written so far, as UTF-8 each ended by CR LF, an empty line between two.
class DocumentBuilder {
public:
    // The watcher, if any, is told of each line added and asked whether to stop.
    explicit DocumentBuilder(DocumentWatcher* watcher = nullptr) : watcher_(watcher) {}
    // Adds to the line being written. Runs of whitespace become one space, and none is kept at
    // either end of a line; control characters and byte-order marks are dropped.
    void append(QStringView text);
    // Ends the line being written, and with it a block (a paragraph, heading, list item...): an
    // empty line comes before the next. Nothing is written when the line holds no text. A level
    // above 0 makes the line the heading of a chapter of that level.
    void endLine(int chapterLevel = 0);
    // Ends the line being written within its block (a line break in a paragraph, a line of
    // code): the next line of the block follows without an empty line.
    void breakLine();
    // Where the line being written starts (or the next line will, when none is being written):
    // after the empty line that parts it from the block before.
    qint64 lineStart() const { return text_.isEmpty() ? 0 : text_.size() + (joined_ ? 0 : 2); }
    // The text of the line being written so far.
    const QString& line() const { return line_; }
    void addChapter(const QString& title, qint64 offset, int level);
    // Room for a text of about `bytes` (the size of the markup it comes from: a text is seldom
    // longer), so that it does not move as it grows: each move takes memory for both copies. A
    // hint: the text may outgrow it, and room it does not use is never touched.
    void reserve(qint64 bytes) { text_.reserve(std::min(bytes, documentMaxBytes + 1)); }
    // Whether the reader is to stop and fail: the text has grown past documentMaxBytes, or the
    // watcher has cancelled the reading. whyStopped() says which, in words that follow the
    // file's name.
    bool stopped() const { return tooLong() || (watcher_ && watcher_->cancelled()); }
    QString whyStopped() const;
    // Ends the last line and hands over the text and chapters: the chapters in order of their
    // offsets, those with no text after them dropped.
    DocumentText finish();

    // `text` with its whitespace folded as a line's is.
    static QString folded(QStringView text);
    // `text` cut to documentNameMaxChars characters at most, at a character's end: a title or
    // an author, which goes into tags and lists.
    static QString capped(const QString& text);

private:
    void writeLine(int chapterLevel, bool blockEnds);
    // The text, the line being written included, has outgrown documentMaxBytes (a character of
    // the line is at least a byte of UTF-8).
    bool tooLong() const { return text_.size() + line_.size() > documentMaxBytes; }

    DocumentWatcher* watcher_ = nullptr;
    QByteArray text_;
    QString line_;
    bool spacePending_ = false;
    bool joined_ = false; // the next line goes on the last one's block
    QList<DocumentChapter> chapters_;
};
