#include "reader/FileReading.h"

#include "platform/TextView.h"
#include "reader/ReadingSession.h"
#include "sources/TextFile.h"
#include "sources/documents/DocumentText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

FileReading::FileReading(ReadingSession& session, const TextView& box, const QString& placesFolder,
                         QObject* parent)
    : QObject(parent), session_(session), box_(box), loader_(new DocumentLoader(this)),
      places_(new PlaceStore(placesFolder, this)) {
    // Where a file's reading stands is kept as it goes on (written at most every few seconds).
    connect(&session_, &ReadingSession::pieceStarted, this, [this] { keepPlace(false); });
    connect(loader_, &DocumentLoader::chunkReady, this, &FileReading::documentChunkReady);
    connect(loader_, &DocumentLoader::finished, this, &FileReading::documentFinished);
    connect(loader_, &DocumentLoader::failed, this, &FileReading::documentFailed);
    connect(places_, &PlaceStore::cannotWrite, this, &FileReading::placesNotKept);
}

FileReading::~FileReading() = default;

QString FileReading::speakableFile(QString* error) {
    if (!isUtf16File(fileName_)) return fileName_;
    // Made afresh at each press: the file may have changed since.
    utf8Copy_.reset();
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    const std::optional<QByteArray> utf8 = utf16AsUtf8(file.readAll());
    auto copy =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/velko-XXXXXX.txt"));
    if (!utf8 || !copy->open() || copy->write(*utf8) != utf8->size() || !copy->flush()) {
        *error = utf8 ? copy->errorString() : tr("The file is not UTF-16 text throughout.");
        return {};
    }
    utf8Copy_ = std::move(copy);
    return utf8Copy_->fileName();
}

void FileReading::open(const QString& path) {
    // A UTF-16 text file is read whole, as a document is: File cuts its chunks at single bytes.
    if (isDocumentPath(path) || isUtf16File(path)) {
        openDocument(path);
        return;
    }
    fileName_ = path;
    if (path.isEmpty()) {
        emit failed(Failure::Unnamed, QString());
        return;
    }
    emit fileNamed(path);
    const std::optional<FileKey> key = fileKeyOf(path);
    loader_->cancel();
    startFileReading(key, false);
    const std::optional<ReadingPlace> kept = key ? places_->placeOf(*key) : std::nullopt;
    if (!kept || kept->atStart()) {
        readChunk(ChunkWanted::First, path);
        return;
    }
    if (showChunk(readChunkStepAt(files_, path, kept->chunk, kept->chunkStart), path, kept->caret))
        emit placeContinued(*kept);
}

void FileReading::readChunk(ChunkWanted which, const QString& boxText) {
    const bool first = which == ChunkWanted::First;
    if (placeInDocument_) {
        // A document's chunks come from its text, read whole.
        if (!document_) return;
        showChunk(document_->chunkStep(first ? 0 : shownChunk_ + 1), fileName_, 0);
        keepPlace(false);
        return;
    }
    if (showChunk(readChunkStep(files_, first, boxText), boxText, 0)) keepPlace(false);
}

LineStep FileReading::readLines(const QString& boxText) {
    loader_->cancel();
    startFileReading(std::nullopt, false);
    LineStep step = readLineStep(files_, boxText);
    fileName_ = step.fileName;
    return step;
}

void FileReading::close() {
    loader_->cancel();
    startFileReading(std::nullopt, false);
    fileName_.clear();
}

bool FileReading::showChunk(const ChunkStep& step, const QString& path, qsizetype caret) {
    switch (step.outcome) {
    case ChunkStep::Outcome::NoPath:
    case ChunkStep::Outcome::SlotLost:
        return false;
    case ChunkStep::Outcome::OpenFailed:
        emit failed(Failure::OpenFailed, step.message);
        return false;
    case ChunkStep::Outcome::ReadFailed:
        emit failed(Failure::ReadFailed, QString());
        return false;
    case ChunkStep::Outcome::Read:
        break;
    }
    shownChunk_ = step.chunk;
    shownChunkStart_ = step.chunkStart;
    shownText_ = step.text;
    fileName_ = path;
    emit chunkShown(ShownChunk{step.text, caret, step.nextShown, step.bytesLeft});
    if (!session_.takeVoiceFromFileName(fileName_) && document_ &&
        !document_->document().language.isEmpty())
        emit languageKnown(document_->document().language);
    return true;
}

void FileReading::startFileReading(std::optional<FileKey> key, bool document) {
    // What the last file's reading reached is kept before another begins.
    keepPlace(true);
    document_.reset();
    placeKey_ = std::move(key);
    placeInDocument_ = document;
}

void FileReading::openDocument(const QString& path) {
    // Nothing changes until the document shows it can be read.
    loadingPath_ = path;
    loadingKey_ = fileKeyOf(path);
    loadingPlace_ = loadingKey_ ? places_->placeOf(*loadingKey_) : std::nullopt;
    if (loadingPlace_ && loadingPlace_->atStart()) loadingPlace_.reset();
    emit loadingChanged(true);
    loader_->load(path, loadingPlace_ ? loadingPlace_->offset : 0);
}

void FileReading::documentChunkReady(const DocumentChunk& chunk) {
    emit loadingChanged(false);
    startFileReading(loadingKey_, true);
    files_.textFile.close();
    files_.bytesLeft = 0;
    emit fileNamed(loadingPath_);
    ChunkStep step;
    step.outcome = ChunkStep::Outcome::Read;
    step.text = chunk.text;
    step.chunk = chunk.chunk;
    step.chunkStart = chunk.chunkStart;
    // Next waits for the whole document.
    showChunk(step, loadingPath_, chunk.caret);
    if (chunk.language && voiceCodeFromAnyName(loadingPath_).isEmpty())
        emit languageKnown(*chunk.language);
}

void FileReading::documentFinished(const DocumentStream& stream) {
    emit loadingChanged(false);
    document_ = stream;
    const ChunkStep shown = document_->chunkStep(shownChunk_);
    emit restKnown(shown.nextShown, shown.bytesLeft);
    if (!session_.takeVoiceFromFileName(fileName_) && !document_->document().language.isEmpty())
        emit languageKnown(document_->document().language);
    // What was passed over, and which voice reads when the document did not choose one (the voice
    // chosen as above).
    QStringList notices = document_->document().notices;
    notices.append(session_.takeDocumentVoice(fileName_, document_->document().language));
    notices.removeAll(QString());
    if (!notices.isEmpty()) emit noticed(notices.join(u' '));
    // Told last, once the book is whole, so that Ctrl+B is what the status line keeps.
    if (loadingPlace_) emit placeContinued(*loadingPlace_);
}

void FileReading::documentFailed(const QString& message) {
    emit loadingChanged(false);
    emit failed(Failure::Document, message);
    // A document that failed after its first chunk was shown has no more to give: no Next, no
    // chapters, no place kept.
    if (placeInDocument_ && !document_) startFileReading(std::nullopt, false);
}

void FileReading::goToChapter(qsizetype chapter) {
    if (!placeInDocument_ || !document_) return;
    const ChunkPlace place = document_->chapterPlace(chapter);
    showChunk(document_->chunkStep(place.chunk), fileName_, place.caret);
    keepPlace(false);
}

qsizetype FileReading::chapterHere(std::optional<int> at) const {
    if (!document_) return -1;
    const qsizetype place = at ? textCaret(shownText_, *at) : chunkCaret();
    return chapterAt(document_->document().chapters, document_->offsetOf(shownChunk_, place));
}

void FileReading::keepPlace(bool now) {
    if (!placeKey_ || (placeInDocument_ && !document_)) return;
    // A unit marked rather than selected leaves the caret where the reading began: the reading
    // stands at the unit.
    const bool marked = session_.unitShown == UnitShown::Mark && session_.readBusy();
    const qsizetype caret =
        marked ? textCaret(shownText_, session_.currentUnit.start) : chunkCaret();
    places_->record(*placeKey_, placeInDocument_ ? document_->placeAt(shownChunk_, caret)
                                                 : ReadingPlace{shownChunk_, shownChunkStart_,
                                                                caret, shownChunkStart_, -1});
    if (now) places_->writeNow();
}

qsizetype FileReading::chunkCaret() const {
    return textCaret(shownText_, box_.selStart());
}
