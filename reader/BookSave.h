#pragma once
#include "engine/SpeechExport.h"
#include "platform/SoundFileWriter.h"
#include "reader/Book.h"
#include "reader/ChapterClock.h"
#include "reader/PieceCursor.h"

#include <QObject>
#include <memory>

// Where a book's speech goes: one file, whose extension chooses the format; or, split, a folder
// (made when missing) that gets one file a part of the book (bookParts), named by partFileName,
// in `format`.
struct BookTarget {
    QString path;
    bool split = false;
    SoundFormat format = SoundFormat::Mp3;
};

// One save of a book's speech, as the window's "Save speech as…" and velko-export do it: the
// pieces of the whole text read from the top with a copy of a session's voicing, as Speak[Screen]
// reads them, their synthesizers run by an export, the sound written by a SoundFileWriter.
//
// One file: a book with a title, author or chapters gets them as tags (title and album the
// book's title, artist its author) and a chapter mark where each part begins, at the start of
// the unit its first line lies in; a plain text (none of those) gets no tags.
// Split: the parts are saved one after another, each file tagged with its part's title, the
// book's title as album and its author as artist, and its number as track n of N. A part's units
// end where the next part begins, so each file holds its part's text alone; the voice and markup
// go on from one part to the next as in a reading. A part with nothing to speak gets no file
// (its number stays unused). A cancelled or failed save leaves no half-made file; the files
// already finished stay.
class BookSave : public QObject {
    Q_OBJECT
public:
    // `voicing` a copy of the session's: the save's own reading starts from it and leaves the
    // session alone. `jobs` synthesizers run at a time; 0 for one per core.
    BookSave(Book book, Voicing voicing, BookTarget target, QString enginePath, int jobs = 0,
             QObject* parent = nullptr);
    ~BookSave() override;

    // Before start(): through the library where it can stand for the synthesizer (the default),
    // or the synthesizer for every piece.
    void setSynthesis(SpeechExport::Synthesis synthesis) { synthesis_ = synthesis; }
    // Checks the file's name and folder (split: makes the folder) and starts the first file;
    // false with the reason when that cannot be written (nothing is started then).
    bool start(QString* error);
    void cancel();

signals:
    // How much of the whole text is saved, in thousandths.
    void progress(int permille);
    // Once, at the end: every file is in place (Saved), or the save stopped (Cancelled, Failed
    // with the reason in `error`) and the file it was making is gone. Delete this object only
    // later (deleteLater).
    void finished(SpeechExport::Outcome outcome, const QString& error);

private:
    bool startFile(const QString& path, PieceSource pieces, SoundFileWriter::TagSource tags,
                   QString* error);
    bool startNextPart(QString* error);
    void onPieceEnded(qsizetype textEnd);
    void onFileFinished(SpeechExport::Outcome outcome, const QString& error);
    void endLater(SpeechExport::Outcome outcome, const QString& error);
    void end(SpeechExport::Outcome outcome, const QString& error);
    SoundTags oneFileTags() const;

    QString title_, author_;
    bool chapters_;
    QList<BookPart> parts_;
    PiecesFromTop pieces_;
    BookTarget target_;
    QString enginePath_;
    int jobs_;
    SpeechExport::Synthesis synthesis_ = SpeechExport::Synthesis::Library;
    qsizetype part_ = 0;               // split: the part being saved
    std::optional<ExportPiece> first_; // split: that part's first piece, taken to see it speaks
    int filesSaved_ = 0;
    ChapterClock clock_;
    bool started_ = false;
    bool done_ = false;
    SoundFileWriter writer_;
    std::unique_ptr<SpeechExport> export_;
};
