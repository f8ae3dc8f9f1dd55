#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <span>

// A chunk ends at the first CR that lies more than this many bytes into it, CR included.
inline constexpr qint64 chunkCrAfter = 20000;
// A chunk that finds no such CR ends after this many bytes all the same, and Next reads on: a
// file without CR line ends may be of any size, and the window holds one chunk at a time.
inline constexpr qint64 chunkMaxBytes = qint64(1) << 20;

// The open-file slot that the two text-file readers share. The chunked reader keeps its file open
// here between chunks; the file is only ever opened for reading.
class ChunkFile {
public:
    // Opens an ordinary file for reading. Anything else (a FIFO, a device) is refused: opening or
    // reading it could block the window or never end.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return file_.isOpen(); }
    qint64 size() const { return file_.size(); }
    void close() { file_.close(); }
    QFile& file() { return file_; }

    struct Chunk {
        QByteArray bytes;
        bool endsAtLine = false; // a CR ended it, so more of the file may follow
        bool cutByLimit = false; // the limit ended it while more of the file follows
        bool failed = false;     // the file could not be read or positioned
    };
    // Reads the next chunk from the current position: up to and including the first CR at a
    // chunk position above chunkCrAfter, or else `limit` bytes or the rest of the file, whichever
    // ends first. A chunk that `limit` cuts short of the file's end is taken back to just after
    // its last LF, or else its last space, or else to the start of a UTF-8 sequence the limit
    // would split. The file is left positioned right after the chunk. Nothing is read when the
    // file is closed.
    Chunk readChunk(qint64 limit);

private:
    QFile file_;
};

// Where a chunk that `limit` cut short of the file's end ends, given the bytes the limit allowed:
// after its last LF, or else its last space, or else before the bytes that begin a UTF-8
// sequence they do not complete; all of them when none of these leaves anything.
qsizetype chunkCutAtLimit(QByteArrayView bytes);

// Where a byte offset of a stream lies once File reads the stream in chunks.
struct ChunkPlace {
    qint64 chunk = 0;      // the chunk's number, 0 for the first (File), 1 for the next (Next)...
    qint64 chunkStart = 0; // the offset of the chunk's first byte in the stream
    qint64 offset = 0;     // the byte's offset within the chunk
    qsizetype caret = 0;   // its position in the chunk's decoded text (decodeChunk)
};
// Where `offset` (clamped to the stream) lies, the chunks cut as File cuts them from a file
// holding `stream` (read from its start, so a pure function of the bytes).
// The caret counts what decodeChunk makes of the chunk's bytes before the offset, which is the
// same in the whole chunk's text for a chunk that is valid UTF-8 and an offset that starts a
// character.
ChunkPlace chunkPlaceOf(QByteArrayView stream, qint64 offset);

// The text of a chunk: each UTF-8 Esperanto letter with a diacritic becomes its base letter and
// "x", every EF BB BF (byte-order mark) three spaces and a NUL byte a space. The rest is read as
// UTF-8 when the whole chunk is valid UTF-8 (chunks never split a sequence), and otherwise each
// byte alone as its Windows-1252 character.
QString decodeChunk(QByteArrayView bytes);
// The offset in a chunk's bytes where decodeChunk's text of them reaches `caret` units: the
// inverse of ChunkPlace::caret. A caret inside what one character or mark becomes gives where
// its bytes start; one beyond the text gives the chunk's end.
qint64 chunkOffsetOfCaret(QByteArrayView bytes, qsizetype caret);

// A text box reads every line break back as CR LF, a lone CR or LF too (a chunk may begin with the
// LF of a CR LF that ended the chunk before it). Where the caret `caret` of `text` lies in the box
// that shows it, and the inverse: the caret of `text` at the box's position `shown`.
qsizetype boxCaret(QStringView text, qsizetype caret);
qsizetype textCaret(QStringView text, qsizetype shown);

// The voice code a file name asks for: what follows its last "_" (not counting one in first
// place) with the last four characters (the extension) dropped. Empty when there is no such
// underscore, or fewer than four characters follow it.
QString voiceCodeFromName(const QString& name);

// The row of the language table whose code equals `code`, looked for from row 1 up to the first
// empty row; row 0 is never chosen by a name. -1 when none matches.
int voiceRowForCode(std::span<const QString> codes, const QString& code);
