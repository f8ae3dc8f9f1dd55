#pragma once
#include <QString>

class TextView;

// What the file-name box says aloud. Every name is spoken in English and never waited for.

// The name of a typed character (its code), or empty when the character is not spoken: Backspace
// is "back space", Space "space", other characters above 32 their key names; control characters,
// Enter among them, say nothing.
QString typedKeyName(int keyAscii);

// The name of the character the caret is about to pass for an arrow key pressed in `box` (Up
// counts as Right, Down as Left), or empty when there is none (caret at the end for Right, at
// the start for Left, an empty box, another key). The caret is read by selecting one character
// at it, so that it is known even while a selection shows; it is put back with nothing selected,
// since a character left selected would be replaced by the next key typed.
QString arrowKeyName(int keyCode, TextView& box);
