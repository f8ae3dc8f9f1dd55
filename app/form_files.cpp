#include "app/velkoForm.h"

void velkoForm::Command5_Click() {}
void velkoForm::CommandNxt_Click() { readFL2(1); }
void velkoForm::haltReading() {}
void velkoForm::readFL2(int) {}
