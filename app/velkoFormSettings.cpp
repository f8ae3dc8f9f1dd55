#include "app/velkoForm.h"

#include "engine/SynthDriver.h"
#include "engine/SynthWorkers.h"
#include "platform/Dialogs.h"
#include "platform/Placement.h"
#include "platform/SingleInstance.h"
#include "platform/SoundPlayer.h"
#include "platform/SoundServerWatch.h"
#include "reader/WordFollower.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

bool velkoForm::Form_Load(const StartupConfig& config) {
    instance_ = std::make_unique<SingleInstance>(config.lockPath);
    if (!instance_->acquired()) {
        // Another instance holds the lock, or the lock file itself failed (then the system says
        // why: no instance may be running at all).
        const QString error = instance_->error();
        dialogs_.message(error.isEmpty() ? tr("running") : error);
        dialogs_.endProgram(0);
        return false;
    }
    // The session starts in English, pitch "50", speed "175", unless the user chose otherwise
    // before.
    if (!config.settingsPath.isEmpty()) {
        saved_ = std::make_unique<SavedSettings>(config.settingsPath);
        // Said once: the choices hold while the program runs, but are not kept.
        connect(saved_.get(), &SavedSettings::cannotWrite, this, [this](const QString& reason) {
            announce(tr("Settings are not kept: %1").arg(reason));
        });
        restoreSettings();
        loadRules(config.settingsPath);
    }
    TTLsettei();
    if (QString error; !driver_.findEngine(config.engineLocations, &error)) {
        dialogs_.message(error);
        dialogs_.endProgram(1);
        return false;
    }
    if (SynthWorkers::standFor(driver_.enginePath()))
        soundWatch_ = std::make_unique<SoundServerWatch>();
    if (saved_) followWordsItem_->setChecked(saved_->followWords().value_or(false));
    if (saved_) screenReaderUse_ = saved_->screenReaderUse().value_or(ScreenReaderUse::Automatic);
    applyScreenReaderMode();
    applyFollowWords();
    restoreDesktop();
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
    fileReading_->keepPlace(true);
    QCoreApplication::processEvents();
    // "Bye" goes its own way: a synthesizer of its own, which the program's end does not touch.
    driver_.runNoWait(QStringLiteral("Bye"), QStringLiteral("en"), NoWait::Alone);
    // The end runs no destructor: a choice still waiting to be written goes now.
    if (saved_) saved_->flush();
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
    announce(tr("Voice: %1").arg(session_.voiceLabel()));
    if (saved_) saved_->setLanguageRow(Index);
}

void velkoForm::HScrollP_Change() {
    session_.setPitch(pitchBar_->value());
    if (saved_) saved_->setPitch(pitchBar_->value());
}

void velkoForm::HScrollS_Change() {
    session_.setSpeed(speedBar_->value());
    if (saved_) saved_->setSpeed(speedBar_->value());
}

void velkoForm::restoreSettings() {
    if (const std::optional<int> row = saved_->languageRow()) session_.chooseLanguage(*row);
    // A kept value is taken as a moved bar gives it (" 60"); the bar is put in place without
    // reporting a move, which would write the value back.
    const auto place = [](QScrollBar* bar, std::optional<int> value, auto take) {
        if (!value) return;
        const QSignalBlocker quiet(bar);
        bar->setValue(*value);
        take(*value);
    };
    place(pitchBar_, saved_->pitch(), [this](int v) { session_.setPitch(v); });
    place(speedBar_, saved_->speed(), [this](int v) { session_.setSpeed(v); });
}

void velkoForm::TTLsettei() {
    setWindowTitle(session_.title());
}

void velkoForm::applyFollowWords() {
    if (session_.readBusy()) return;
    const bool on = followWordsItem_->isChecked() && SynthWorkers::standFor(driver_.enginePath());
    if (on && !follower_) {
        workers_ = std::make_unique<SynthWorkers>();
        player_ = std::make_unique<SoundPlayer>();
        follower_ = std::make_unique<WordFollower>(
            *workers_, *player_, [this](const SynthCommand& c) { driver_.runWait(c); });
        connect(&session_, &ReadingSession::likelyOptionsChanged, follower_.get(),
                [this](const QStringList& options) {
                    if (followWordsItem_->isChecked()) follower_->prepare(options);
                });
    }
    // A stream at the synthesizer's rate is opened and the voice loaded ahead, so that the first
    // word sounds at once.
    if (on) {
        player_->prepare(22050, 1);
        follower_->prepare(session_.likelyOptions());
    }
    reader_->setWordFollower(on ? follower_.get() : nullptr);
}
