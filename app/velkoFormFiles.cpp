#include "app/velkoForm.h"

#include "platform/Dialogs.h"
#include "platform/NumberText.h"

#include <QPushButton>

void velkoForm::Command5_Click() {
    haltReading();
    const std::optional<QString> chosen =
        dialogs_.openFile(tr("teksto(*.txt)"), QStringLiteral("*.txt"));
    if (!chosen) {
        fileNameView_->setFocus();
        return;
    }
    fileName_ = *chosen;
    fileNameView_->setText(fileName_);
    if (fileName_.isEmpty()) {
        fileNameView_->setFocus();
        return;
    }
    readFL2(0);
}

void velkoForm::CommandNxt_Click() {
    readFL2(1);
}

void velkoForm::haltReading() {
    reader_->halt();
}

void velkoForm::readFL2(int kbn) {
    nextButton_->hide();
    const QString path = fileNameView_->text();
    const ChunkStep step = readChunkStep(files_, kbn == 0, path);
    switch (step.outcome) {
    case ChunkStep::Outcome::NoPath:
    case ChunkStep::Outcome::SlotLost:
        return;
    case ChunkStep::Outcome::OpenFailed:
        dialogs_.message(step.message);
        fileNameView_->setText(QString());
        return;
    case ChunkStep::Outcome::ReadFailed:
        fileNameView_->setFocus();
        return;
    case ChunkStep::Outcome::Read:
        break;
    }
    nextButton_->setVisible(step.nextShown);
    bytesLeftView_->setText(signPadded(step.bytesLeft));
    sizeView_->setText(QString());
    dialogs_.setBusyPointer(true);
    mainView_->setText(step.text);
    dialogs_.setBusyPointer(false);
    sizeView_->setText(signPadded(step.text.size()));

    fileName_ = path;
    // The title is composed afresh whether or not the name asked for a voice.
    if (!session_.takeVoiceFromFileName(fileName_)) TTLsettei();
    mainView_->setFocus();
    mainView_->setSelStart(0);
}
