#pragma once
#include <QString>

// The name spoken for a typed character in the file-name box: signs that the synthesizer would
// skip or misread get a name, a capital ASCII letter is announced as such, and every other
// character is returned unchanged for the synthesizer to say itself.
QString keyName(const QString& key);
