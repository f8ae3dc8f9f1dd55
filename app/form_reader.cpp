#include "app/velkoForm.h"

void velkoForm::speak_Click() {}
void velkoForm::Command6_Click() {}
