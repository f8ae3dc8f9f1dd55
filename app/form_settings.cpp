#include "app/velkoForm.h"

#include "engine/SynthDriver.h"
#include "platform/Dialogs.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

bool velkoForm::Form_Load(const StartupConfig& config) {
    instance_ = std::make_unique<SingleInstance>(config.lockPath);
    if (!instance_->acquired()) {
        dialogs_.message(QStringLiteral("running"));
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
    // The frame offers no close command (see the window flags); a close that comes anyway goes
    // through the exit sequence in closeEvent.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = sizeHint();
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }
    return true;
}

void velkoForm::owari_Click() {
    // A save in progress leaves no half-made file behind.
    cancelSave();
    reader->halt();
    QCoreApplication::processEvents();
    driver_.runNoWait(QStringLiteral("Bye"), QStringLiteral("en"));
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
}

void velkoForm::HScrollP_Change() {
    speech.pitchValue = signPadded(pitchBar->value());
    TTLsettei();
}

void velkoForm::HScrollS_Change() {
    speech.speedValue = signPadded(speedBar->value());
    TTLsettei();
}

void velkoForm::TTLsettei() {
    setWindowTitle(composeTitle(voiceLabel, speech.pitchValue, speech.speedValue));
}
