#include "app/settings.h"
#include "app/velkoForm.h"

#include <QLineEdit>

void velkoForm::speak_Click() {
    text3().setText(signPadded(text1().length()));
    shell.stopSpeak();
    shell.screenRead(*this, voiceCode);
    shell.focus1();
}

void velkoForm::Command6_Click() {
    // During a reading the selection starts at the unit being spoken: the next reading begins
    // there again.
    const int unitStart = text1().selStart();
    shell.state.stopFlag = 9;
    shell.stopSpeak();
    shell.focus1();
    text1().setSelStart(unitStart);
}
