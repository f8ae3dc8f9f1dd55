#include "app/velkoForm.h"

void velkoForm::Text2_KeyPress(int) {}
void velkoForm::Text2_KeyDown(int, int) {}
void velkoForm::mesSpeak2(const QString& a, const QString& v) { shell.runNoWait(a, v); }
void velkoForm::readflSB() {}
void velkoForm::flspeak_Click() {}
