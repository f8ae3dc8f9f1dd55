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
    settingsMoved();
}

void ReadingSession::chooseLanguage(int row) {
    const LanguageTable& table = languageTable();
    voiceLabel_ = table.langLabels[size_t(row)];
    voicing_.voice = table.langCodes[size_t(row)];
    settingsMoved();
}

bool ReadingSession::takeVoiceFromFileName(const QString& path) {
    const int row = voiceRowForCode(languageTable().langCodes, voiceCodeFromAnyName(path));
    if (row < 0) return false;
    chooseLanguage(row);
    return true;
}

bool ReadingSession::takeVoiceFromLanguage(const QString& language) {
    for (const QString& code : documentVoiceCodes(language)) {
        const int row = voiceRowForCode(languageTable().langCodes, code);
        if (row < 0) continue;
        chooseLanguage(row);
        return true;
    }
    return false;
}

void ReadingSession::setPitch(int value) {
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
    default:
        return StopFlag::Reading;
    }
}

void ReadingSession::announcePiece(const SynthCommand& command) {
    emit pieceStarted(command);
    if (command.options() != likely_) {
        likely_ = command.options();
        emit likelyOptionsChanged(likely_);
    }
}
