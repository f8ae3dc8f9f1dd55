#pragma once
#include <QByteArray>
#include <QString>

class QIODevice;

// Lines are added while the text holds at most this many characters, so the text can end up
// longer by one line and its line end.
inline constexpr qsizetype lineTextLimit = 60000;

// A line longer than this many bytes is cut there (not inside a UTF-8 sequence) and nothing after
// it is read: a file without CR line ends may be of any size, and the first line is taken whole
// however long it is, so its length alone bounds the memory taken.
inline constexpr qsizetype lineByteLimit = qsizetype(1) << 27;

// What the line reader made of a file.
struct LineText {
    QString text;               // every line taken, each followed by CR LF
    bool byteOrderMark = false; // the file began with a UTF-8 byte-order mark (not in `text`)
    bool limitReached = false;  // lines were left unread: the text had grown past the limit, or a
                                // line was cut at lineByteLimit
    QString error;              // the system's description of a read failure, empty when none
};

// Reads the text of a file line by line. A line ends at a CR or at a CR LF, neither of which is
// part of the line; an LF alone is an ordinary byte. A last line without an end is a line;
// nothing follows a final line end. A UTF-8 byte-order mark at the very start is taken off.
// The lines are decoded as UTF-8 when the lines taken are valid UTF-8, as Windows-1252
// otherwise. Bytes are read only as far as the lines that can be taken reach. UTF-16 (utf16Kind,
// sources/TextFile.h) is read whole, up to twice lineByteLimit, and its lines taken as those of
// the same text in UTF-8.
LineText readTextLines(QIODevice& in);
LineText readTextLines(const QByteArray& bytes);
