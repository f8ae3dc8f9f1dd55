#include "app/velkoForm.h"
#include "engine/phrase.h"

void velkoForm::Text4_KeyPress(int KeyAscii) {
    // Every other key reaches the box as usual.
    if (KeyAscii == vk::Return) runCommandBox(shell, dialogs);
}
