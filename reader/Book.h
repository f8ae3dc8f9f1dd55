#pragma once
#include "platform/SoundFormat.h"

#include <QList>
#include <QString>

struct DocumentText;

// Where a chapter of a book begins: its title as the book writes it ("ĉ", not "cx") and the
// position in the book's text of its first line.
struct BookChapter {
    QString title;
    qsizetype start = 0;
};

// A book as its speech is saved: the text as the main box would hold it, its chapters in reading
// order, and what it says about itself. A plain text is a book without chapters.
struct Book {
    QString text;
    QList<BookChapter> chapters;
    QString title;
    QString author;
};

// A document as a book: its text decoded as File decodes a text file (decodeTextFile: the
// Esperanto letters in the x-system), each chapter's place moved from its byte offset in the
// document's text to its position in that. A book without a title is named after `path`'s file
// name, without its extension.
Book bookFromDocument(const DocumentText& document, const QString& path);

// One stretch of a book saved as a file of its own, or told by a chapter mark: [start, end) of
// the text.
struct BookPart {
    QString title;
    qsizetype start = 0;
    qsizetype end = 0;
};

// The parts of a book, which together cover its whole text in order. Each chapter is one; the
// text before the first chapter, when it holds more than blank space, is one of its own first,
// titled after the book (blank space before it goes with the first chapter). Chapters that begin
// at the same place (a part and its first chapter) are one, their titles joined by " – ". A book
// without chapters is one part, titled after the book.
QList<BookPart> bookParts(const Book& book);

// The longest a part's title may make a file's name, in bytes of UTF-8: well within the 255 of a
// name, with room for the number, the extension and the temporary name the sound is written
// under.
inline constexpr qsizetype partTitleMaxBytes = 120;

// The file name of part `number` (from 1) of `count`: "NN title.ext", NN the number written with
// two digits or as many as `count` needs; the title as the book writes it, but for what a file
// name cannot hold or should not: "/" becomes "-", control characters and unpaired surrogates
// become spaces, runs of spaces one; cut at a character's end to partTitleMaxBytes. A title left
// empty gives "NN.ext". As the name begins with its number, it is never hidden, "." or "..".
QString partFileName(int number, int count, const QString& title, SoundFormat format);
