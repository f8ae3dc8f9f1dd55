#pragma once

class QLocale;

// Puts the program's texts into the language of `locale`: installs VELKO's translation for the
// first of the locale's interface languages that has one (Esperanto, English; built into the
// program), in place of one this installed before. False when none of them has one: the English
// translation is installed then. Call it before the window is built, which translates each text
// as it sets it.
bool installTranslator(const QLocale& locale);
// Takes out the translation installed, leaving the program's own texts.
void removeTranslator();
