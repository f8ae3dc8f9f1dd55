/*
 * Search menu handler; Find, Forward and backward arrive as index 0, 1 and 2.
 */
#include "app/velkoForm.h"

void velkoForm::kenfk_Click(int) {}
