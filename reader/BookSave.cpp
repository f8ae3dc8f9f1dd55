/*
 * Runs one save of a book's speech. The constructor splits the book into parts and gives a
 * ChapterClock their start offsets. start() opens either one file fed by every piece or, when
 * split, the folder and the first part that speaks. Each file gets its own SpeechExport writing
 * into the shared writer_. Its progress signal feeds the clock and the permille count; its
 * finished signal either ends the save or, when split, schedules the next part on a later
 * event-loop turn. end() emits finished at most once.
 */
#include "reader/BookSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {
using Outcome = SpeechExport::Outcome;

// The folder of a split save, made with its parents when missing; false with the reason when it
// is not a folder or cannot be made.
bool makeFolder(const QString& path, QString* error) {
    // A plain file in the way gets ENOTDIR's message. create_directories makes every missing
    // parent and reports failure through `failure` instead of throwing; a folder that already
    // exists leaves it clear.
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        *error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOTDIR));
        return false;
    }
    std::error_code failure;
    std::filesystem::create_directories(QFile::encodeName(path).toStdString(), failure);
    if (!failure) return true;
    *error = path + QStringLiteral(": ") + QString::fromLocal8Bit(failure.message());
    return false;
}
} // namespace

BookSave::BookSave(Book book, Voicing voicing, BookTarget target, QString enginePath, int jobs,
                   QObject* parent)
    : QObject(parent), title_(book.title), author_(book.author),
      chapters_(!book.chapters.isEmpty()), parts_(bookParts(book)),
      pieces_(std::move(book.text), std::move(voicing)), target_(std::move(target)),
      enginePath_(std::move(enginePath)), jobs_(jobs) {
    // In a one-file save, these part starts become the chapter marks.
    QList<qsizetype> starts;
    for (const BookPart& part : parts_)
        starts.append(part.start);
    clock_ = ChapterClock(std::move(starts));
}

BookSave::~BookSave() = default;

bool BookSave::start(QString* error) {
    // A second call starts nothing more and reports success.
    if (started_) return true;
    if (target_.split) {
        if (!makeFolder(target_.path, error) || !startNextPart(error)) return false;
    } else {
        SoundFileWriter::TagSource tags;
        // A plain text (no title, author or chapters) keeps a null tag source. oneFileTags reads
        // the clock and the frames written so far, so its marks are only complete once the sound
        // is written.
        if (!title_.isEmpty() || !author_.isEmpty() || chapters_)
            tags = [this] { return oneFileTags(); };
        if (!startFile(
                target_.path, [this] { return pieces_.next(); }, std::move(tags), error))
            return false;
    }
    started_ = true;
    return true;
}

void BookSave::cancel() {
    // Between two split parts no export is active, so the save ends here at once; the pending
    // next-part timer then sees done_ and starts nothing.
    if (!started_ || done_) return;
    // The export ends its processes and removes its half-made file; its finished() ends this.
    if (export_ && export_->active())
        export_->cancel();
    else
        end(Outcome::Cancelled, QString());
}

bool BookSave::startFile(const QString& path, PieceSource pieces, SoundFileWriter::TagSource tags,
                         QString* error) {
    // The one writer_ serves every file of a split save; create opens it on the new path.
    if (!writer_.create(path, error)) return false;
    writer_.setTagSource(std::move(tags));
    const int jobs = jobs_ > 0 ? jobs_ : QThread::idealThreadCount();
    // Replacing export_ destroys the previous part's export, which is why onFileFinished does not
    // call startNextPart from inside that export's signal.
    export_ = std::make_unique<SpeechExport>(enginePath_, std::move(pieces), writer_, jobs);
    export_->setSynthesis(synthesis_);
    connect(export_.get(), &SpeechExport::progress, this, &BookSave::onPieceEnded);
    connect(export_.get(), &SpeechExport::finished, this, &BookSave::onFileFinished);
    export_->start();
    return true;
}

bool BookSave::startNextPart(QString* error) {
    const int count = int(parts_.size());
    // A part whose first piece is empty is skipped, and its number stays unused. For example, with
    // three parts and a silent second one, the files are numbered 01 and 03, each "of 3".
    for (; part_ < parts_.size(); ++part_) {
        const BookPart& part = parts_[part_];
        // Its first piece tells whether the part speaks at all.
        first_ = pieces_.next(part.end);
        if (!first_) continue;
        const int number = int(part_) + 1;
        const QString path =
            QDir(target_.path).filePath(partFileName(number, count, part.title, target_.format));
        const SoundTags tags{part.title, title_, author_, number, count, {}};
        return startFile(
            path,
            [this, end = part.end]() -> std::optional<ExportPiece> {
                // The piece already taken to test the part is handed out first, exactly once.
                // std::exchange empties first_, so later calls go to pieces_.next(end), which
                // stops at the part's end.
                if (first_) return std::exchange(first_, std::nullopt);
                return pieces_.next(end);
            },
            [tags] { return tags; }, error);
    }
    // Reached once every part is saved or skipped. endLater makes finished come on a later turn,
    // so when start() gets here it still returns true first.
    if (filesSaved_ > 0)
        endLater(Outcome::Saved, QString());
    else
        endLater(Outcome::Failed, QStringLiteral("Nothing in the text makes a sound."));
    return true;
}

void BookSave::onPieceEnded(qsizetype textEnd) {
    // The piece's last sample has just gone to the writer, and none of the next piece's yet.
    clock_.pieceEnded(textEnd, writer_.framesWritten());
    // The floor of 1 avoids dividing by zero on an empty text, and the min keeps the value at most
    // 1000. For example, textEnd 250 of 1000 gives 250.
    const qsizetype length = std::max<qsizetype>(pieces_.length(), 1);
    emit progress(int(std::min(textEnd, length) * 1000 / length));
}

void BookSave::onFileFinished(SpeechExport::Outcome outcome, const QString& error) {
    // A cancel, a failure, or the single file of an unsplit save ends everything; only a saved
    // split file moves on.
    if (outcome != Outcome::Saved || !target_.split) {
        end(outcome, error);
        return;
    }
    ++filesSaved_;
    ++part_;
    // The next part begins on a later turn, where the export that told this may be replaced.
    QTimer::singleShot(0, this, [this] {
        if (done_) return;
        QString why;
        if (!startNextPart(&why)) end(Outcome::Failed, why);
    });
}

void BookSave::endLater(SpeechExport::Outcome outcome, const QString& error) {
    QTimer::singleShot(0, this, [this, outcome, error] { end(outcome, error); });
}

void BookSave::end(SpeechExport::Outcome outcome, const QString& error) {
    // done_ keeps finished to one emission, whether the end comes from cancel, the export or a
    // timer.
    if (done_) return;
    done_ = true;
    emit finished(outcome, error);
}

SoundTags BookSave::oneFileTags() const {
    SoundTags tags{title_, title_, author_, 0, 0, {}};
    if (!chapters_) return tags;
    // The floor of 1 guards the division. Frames become milliseconds: frame 44100 at 22050 Hz
    // gives 2000 ms. The last part ends at the total written.
    const qint64 rate = std::max(writer_.sampleRate(), 1);
    const qint64 total = writer_.framesWritten();
    for (qsizetype i = 0; i < parts_.size(); ++i) {
        const qint64 start = clock_.frameOf(i);
        const qint64 end = i + 1 < parts_.size() ? clock_.frameOf(i + 1) : total;
        tags.chapters.append({parts_[i].title, start * 1000 / rate, end * 1000 / rate});
    }
    return tags;
}
