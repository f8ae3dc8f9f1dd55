#include "app/velkoForm.h"

#include "engine/SynthDriver.h"
#include "platform/Dialogs.h"
#include "platform/Placement.h"
#include "platform/SingleInstance.h"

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
    // The session starts in English, pitch "50", speed "175".
    TTLsettei();
    if (!driver_.findEngine(config.engineLocations)) return false;
    // From now on a synthesizer stands ready for the likeliest next piece.
    connect(&session_, &ReadingSession::likelyOptionsChanged, &driver_, &SynthDriver::prepare);
    driver_.prepare(session_.likelyOptions());
    // The frame offers no close command (see the window flags); a close that comes anyway goes
    // through the exit sequence in closeEvent.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(placeWithin(sizeHint(), screen->availableGeometry()));
    return true;
}

void velkoForm::owari_Click() {
    // A save in progress leaves no half-made file behind.
    cancelSave();
    reader_->halt();
    keepPlace(true);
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
    session_.chooseLanguage(Index);
    announce(QStringLiteral("Voice: %1").arg(session_.voiceLabel()));
}

void velkoForm::HScrollP_Change() {
    session_.setPitch(pitchBar_->value());
}

void velkoForm::HScrollS_Change() {
    session_.setSpeed(speedBar_->value());
}

void velkoForm::TTLsettei() {
    setWindowTitle(session_.title());
}
