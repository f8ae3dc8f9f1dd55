#include "app/velkoForm.h"

#include "engine/SynthDriver.h"
#include "platform/Dialogs.h"
#include "platform/SingleInstance.h"
#include "platform/placement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

bool velkoForm::Form_Load(const StartupConfig& config) {
    instance_ = std::make_unique<SingleInstance>(config.lockPath);
    if (!instance_->acquired()) {
        // Another instance holds the lock, or the lock file itself failed (then the system says
        // why: no instance may be running at all).
        const QString error = instance_->error();
        dialogs_.message(error.isEmpty() ? QStringLiteral("running") : error);
        dialogs_.endProgram(0);
        return false;
    }
    fillLanguageTable(languages);
    speech.speedValue = QStringLiteral("175");
    speech.pitchValue = QStringLiteral("50");
    voiceLabel = languages.langLabels[0];
    voiceCode = languages.langCodes[0];
    TTLsettei();
    if (!driver_.findEngine(config.engineLocations)) return false;
    prepareSynthesizer();
    // The frame offers no close command (see the window flags); a close that comes anyway goes
    // through the exit sequence in closeEvent.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(placeWithin(sizeHint(), screen->availableGeometry()));
    return true;
}

void velkoForm::owari_Click() {
    // A save in progress leaves no half-made file behind.
    cancelSave();
    reader->halt();
    QCoreApplication::processEvents();
    // "Bye" goes its own way: a synthesizer of its own, which the program's end does not touch.
    driver_.runNoWait(QStringLiteral("Bye"), QStringLiteral("en"), NoWait::Alone);
    dialogs_.endProgram(0);
}

void velkoForm::Command1_Click() {
    owari_Click();
}

void velkoForm::Form_Terminate() {
    owari_Click();
}

void velkoForm::gengo_Click(int Index) {
    voiceLabel = languages.langLabels[Index];
    voiceCode = languages.langCodes[Index];
    TTLsettei();
    prepareSynthesizer();
}

void velkoForm::HScrollP_Change() {
    speech.pitchValue = signPadded(pitchBar->value());
    TTLsettei();
    prepareSynthesizer();
}

void velkoForm::HScrollS_Change() {
    speech.speedValue = signPadded(speedBar->value());
    TTLsettei();
    prepareSynthesizer();
}

void velkoForm::TTLsettei() {
    setWindowTitle(composeTitle(voiceLabel, speech.pitchValue, speech.speedValue));
}

void velkoForm::prepareSynthesizer() {
    // The piece most likely next is plain text in the window's voice.
    if (const auto c = phraseCommand(QStringLiteral("."), voiceCode, AsideMode::Plain, speech))
        driver_.prepare(c->options());
}
