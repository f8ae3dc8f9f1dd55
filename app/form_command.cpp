#include "app/velkoForm.h"

void velkoForm::Text4_KeyPress(int) {}
