#pragma once
#include "reader/PlaceStore.h"
#include "sources/FileSlot.h"
#include "sources/documents/DocumentLoader.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QTemporaryFile;
class ReadingSession;
class TextView;

// Which chunk of the file a read shows: File's first one, or the one after the chunk shown.
enum class ChunkWanted { First = 0, Next = 1 };

// A chunk to show in the main box.
struct ShownChunk {
    QString text;           // as read: every line break CR LF
    qsizetype caret = 0;    // where the caret goes, counted in `text`
    bool nextShown = false; // more of the file may follow: Next is shown
    qint64 bytesLeft = 0;   // what is left of the file after this chunk
};

// The file read with File (a text file or a document), the line reader's file, and where each
// file's reading stands between runs. It owns the open-file slot, the document's reading on a
// thread of its own and the document once read whole, the kept places, and the chunk shown; the
// window draws what it announces. The caret it keeps places for is the one of `box`, the box the
// chunks are shown in. Every call and announcement is on the thread it lives on.
class FileReading : public QObject {
    Q_OBJECT
public:
    // Why a read showed nothing.
    enum class Failure {
        Unnamed,    // File was given no name: the file-name box is emptied and takes the focus
        OpenFailed, // the file could not be opened (`message` says why): the name box is emptied
        ReadFailed, // the file could not be read: the file-name box takes the focus
        Document,   // a document cannot be read (`message` says why); what is shown stays
    };
    Q_ENUM(Failure)

    // Places are kept in `placesFolder` (PlaceStore::defaultFolder() for the program). The
    // session gives a file's name its voice; the place is kept at each piece it starts.
    FileReading(ReadingSession& session, const TextView& box, const QString& placesFolder,
                QObject* parent = nullptr);
    ~FileReading() override;

    // File: opens `path`, a text file or a document, at the place its reading was kept at.
    void open(const QString& path);
    // File's first chunk again, or Next. `boxText` is the file-name box's text, the file a text
    // file's first chunk is read from.
    void readChunk(ChunkWanted which, const QString& boxText);
    // Enter in the file-name box: the file named in `boxText`, line by line; its place is not kept.
    LineStep readLines(const QString& boxText);
    // Paste: no file is read from now on.
    void close();
    // Shows the chunk where the document's chapter `chapter` begins, the caret at its title.
    void goToChapter(qsizetype chapter);
    // Where the reading stands now is kept for the current file; written at once with `now`.
    void keepPlace(bool now);

    // The current file: the one File or the file-name box read last.
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& path) { fileName_ = path; }
    // The file the synthesizer reads for Speak[File]: the current file, or for a UTF-16 one (the
    // synthesizer reads bytes as UTF-8) a UTF-8 copy of it kept while it is current. Empty, with
    // `error` set, when the copy cannot be made.
    QString speakableFile(QString* error);
    // Whether File's file is a document, and the document once read whole (null until then).
    bool inDocument() const { return placeInDocument_; }
    const DocumentStream* document() const { return document_ ? &*document_ : nullptr; }
    // The chapter of the document that holds the caret, or the box's position `at` when given;
    // -1 before the first.
    qsizetype chapterHere(std::optional<int> at = std::nullopt) const;
    // Whether the place of the file read is kept.
    bool placeKept() const { return placeKey_.has_value(); }
    // Whether a document is being read.
    bool loading() const { return loader_->loading(); }
    // The slot the chunked and the line reader share.
    FileSlot& slot() { return files_; }

signals:
    // A text file or a document is read from now on: the file-name box shows `path`, and Next
    // hides until a chunk says otherwise.
    void fileNamed(const QString& path);
    void chunkShown(const ShownChunk& chunk);
    // The whole document has been read: Next and the bytes left as they are for the chunk shown.
    void restKnown(bool nextShown, qint64 bytesLeft);
    void failed(FileReading::Failure failure, const QString& message);
    // The reading goes on from where it was kept.
    void placeContinued(const ReadingPlace& place);
    // The document's language, when its file's name asks for no voice: it may choose the voice.
    void languageKnown(const QString& language);
    // A sentence for the status line, once, when a document has been read: the parts passed over,
    // the voice that reads a document of no language or of one without a voice.
    void noticed(const QString& text);
    // A document is being read (the pointer shows it), or no longer.
    void loadingChanged(bool loading);
    // The places cannot be written (a read-only state folder): told once, with the reason.
    void placesNotKept(const QString& reason);

private:
    void openDocument(const QString& path);
    void documentChunkReady(const DocumentChunk& chunk);
    void documentFinished(const DocumentStream& stream);
    void documentFailed(const QString& message);
    // Shows a chunk read from the file `path` with the caret at `caret`; false when there was
    // none to show.
    bool showChunk(const ChunkStep& step, const QString& path, qsizetype caret);
    // The file read with File from now on (`key` nothing when its place is not kept); what
    // another file or Paste leaves behind is forgotten.
    void startFileReading(std::optional<FileKey> key, bool document);
    // The caret in the chunk shown, as its text counts it.
    qsizetype chunkCaret() const;

    ReadingSession& session_;
    const TextView& box_;
    QString fileName_;
    FileSlot files_;
    // The document File reads: its stream once read whole, the reading going on, and the place
    // it was asked to start at.
    DocumentLoader* loader_ = nullptr;
    std::optional<DocumentStream> document_;
    QString loadingPath_;
    std::optional<FileKey> loadingKey_;
    std::optional<ReadingPlace> loadingPlace_;
    // The places kept between runs, the file whose place is kept now, and the chunk shown.
    PlaceStore* places_ = nullptr;
    std::optional<FileKey> placeKey_;
    bool placeInDocument_ = false;
    qint64 shownChunk_ = 0;
    qint64 shownChunkStart_ = 0;
    QString shownText_; // the chunk as read, whose carets places count
    // The UTF-8 copy of a UTF-16 file for the synthesizer, and the file it was made of.
    std::unique_ptr<QTemporaryFile> utf8Copy_;
    QString utf8CopyOf_;
};
