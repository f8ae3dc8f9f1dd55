/*
 * Holds the voice, pitch, speed and reading state that the window shows, and reports each change
 * by a signal. Every change of voice or settings ends in settingsMoved, which rebuilds the
 * likeliest next options from a plain-text command and emits settingsChanged and then
 * likelyOptionsChanged. A document's voice is taken from its file name first, then its language,
 * and otherwise the voice stays. The state changes only through setState, and stopFlag folds the
 * six states into the reader's three flags.
 */
#include "reader/ReadingSession.h"

#include "engine/LanguageTable.h"
#include "engine/Phrase.h"
#include "platform/NumberText.h"
#include "sources/ChunkReader.h"
#include "sources/documents/DocumentText.h"

ReadingSession::ReadingSession(QObject* parent) : QObject(parent) {
    const LanguageTable& table = languageTable();
    voicing_.settings = {QStringLiteral("50"), QStringLiteral("175")};
    voiceLabel_ = table.langLabels[0];
    voicing_.voice = table.langCodes[0];
    // Called here so that likelyOptions() is filled before any piece has been spoken.
    settingsMoved();
}

void ReadingSession::chooseLanguage(int row) {
    const LanguageTable& table = languageTable();
    // `row` indexes both arrays as given, so it must be a row of the table.
    voiceLabel_ = table.langLabels[size_t(row)];
    voicing_.voice = table.langCodes[size_t(row)];
    settingsMoved();
}

bool ReadingSession::takeVoiceFromFileName(const QString& path) {
    // A negative row means the name asks for no voice; the session is then left untouched.
    const int row = voiceRowForCode(languageTable().langCodes, voiceCodeFromAnyName(path));
    if (row < 0) return false;
    chooseLanguage(row);
    return true;
}

namespace {
// The row of the language table a document's language asks for, every row looked at: -1 for none.
int languageRow(const QString& language) {
    const LanguageTable& table = languageTable();
    // The candidate codes are tried in the order documentVoiceCodes gives them, and for each one
    // the rows are scanned until the first empty code, so the earliest candidate that has a row
    // wins.
    for (const QString& code : documentVoiceCodes(language))
        for (int row = 0; !table.langCodes[size_t(row)].isEmpty(); ++row)
            if (table.langCodes[size_t(row)] == code) return row;
    return -1;
}
} // namespace

bool ReadingSession::takeVoiceFromLanguage(const QString& language) {
    const int row = languageRow(language);
    if (row < 0) return false;
    chooseLanguage(row);
    return true;
}

QString ReadingSession::takeDocumentVoice(const QString& path, const QString& language) {
    const bool byName = takeVoiceFromFileName(path);
    // The row is looked up even when the name chose the voice, because the message below depends
    // on whether the language has a voice at all.
    const int row = languageRow(language);
    if (!byName && row >= 0) chooseLanguage(row);
    const QString voice = shownLanguageText(voiceLabel_.toUtf8().constData());
    // For example, "notes_eo.txt" with language "xx": the name picks the voice, the row is -1, and
    // the message names "xx" together with the label the name chose; with language "" the name's
    // success returns empty.
    if (language.trimmed().isEmpty())
        return byName ? QString() : tr("The document names no language: %1 reads it.").arg(voice);
    if (row >= 0) return QString();
    return tr("The document's language, %1, has no voice here: %2 reads it.")
        .arg(language.trimmed(), voice);
}

void ReadingSession::setPitch(int value) {
    // The bar's number is stored as text, for example 60 becomes " 60", the same form the bars
    // write.
    voicing_.settings.pitchValue = signPadded(value);
    settingsMoved();
}

void ReadingSession::setSpeed(int value) {
    voicing_.settings.speedValue = signPadded(value);
    settingsMoved();
}

void ReadingSession::setSettings(const SpeechSettings& settings) {
    voicing_.settings = settings;
    settingsMoved();
}

QString ReadingSession::title() const {
    // The words and the voice's label in the user's language; the voice code stays the table's.
    return QStringLiteral(" VELKO  Ver. 2.0  ") + QStringLiteral("   ") + tr("language:") +
           shownLanguageText(voiceLabel_.toUtf8().constData()) + QStringLiteral("  ") +
           tr("pitch:") + voicing_.settings.pitchValue + QStringLiteral("  ") + tr("speed:") +
           voicing_.settings.speedValue;
}

void ReadingSession::settingsMoved() {
    // The piece most likely next is plain text in the new settings.
    if (const auto c =
            phraseCommand(QStringLiteral("."), voicing_.voice, AsideMode::Plain, voicing_.settings))
        likely_ = c->options();
    emit settingsChanged();
    emit likelyOptionsChanged(likely_);
}

void ReadingSession::setState(ReadingState state) {
    // Setting the same state again emits nothing, so listeners see only real transitions.
    if (state == state_) return;
    state_ = state;
    emit stateChanged(state);
}

bool ReadingSession::readBusy() const {
    return state_ == ReadingState::Reading || state_ == ReadingState::Pausing ||
           state_ == ReadingState::Stopping;
}

StopFlag ReadingSession::stopFlag() const {
    switch (state_) {
    case ReadingState::Pausing:
    case ReadingState::Paused:
        return StopFlag::Paused;
    case ReadingState::Stopping:
    case ReadingState::Stopped:
        return StopFlag::Stop;
    // Idle and Reading both give the Reading flag.
    default:
        return StopFlag::Reading;
    }
}

void ReadingSession::announcePiece(const SynthCommand& command) {
    emit pieceStarted(command);
    // Consecutive pieces in unchanged settings share options, so the signal fires only when they
    // differ.
    if (command.options() != likely_) {
        likely_ = command.options();
        emit likelyOptionsChanged(likely_);
    }
}
