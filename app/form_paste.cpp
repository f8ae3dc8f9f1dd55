/*
 * Paste handlers of the main window: the Paste button's click goes straight to pasteText.
 */
#include "app/velkoForm.h"

void velkoForm::pst_Click() { pasteText(); }
void velkoForm::pasteText() {}
void velkoForm::Text1_KeyDown(int, int) {}
void velkoForm::Text1_MouseDown(int, int, int, int) {}
void velkoForm::clipFix(TextView&) {}
bool velkoForm::clipFixW(TextView&) { return false; }
bool velkoForm::clipFixA(TextView&) { return false; }
