#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Transcription of the Esperanto letters on the clipboard into plain ASCII.

// Replacement of one UTF-16 code unit, given as its high and low byte: the x-system for the
// Esperanto letters ("cx" for U+0109), "^" after the Latin-1 vowels with circumflex, and the
// straight double quote for the curly ones. Empty when the unit is not replaced.
QString uniLetter(int high, int low);
// Replacement of one ISO-8859-3 byte: the Esperanto letters with "^" (circumflex) or "~"
// (breve). Empty when the byte is not replaced.
QString ansiLetter(int code);

struct ClipPass {
    QString text;         // the rebuilt text
    bool changed = false; // true once a character was replaced; only then is text written back
};

// How many code units the Unicode walk examines at most.
inline constexpr qsizetype unicodeWalkUnits = 10001;

// The Unicode pass over the clipboard's UTF-16 text (its terminating 0 not included). The walk
// ends at the end of the text, at a 0 code unit, or after the first unicodeWalkUnits units.
// Whatever the walk did not examine is carried over unchanged after the rebuilt part, so a
// rewritten clipboard loses nothing.
ClipPass unicodePass(QStringView units);

// The 8-bit pass over the clipboard's 8-bit text read as ISO-8859-3 (its terminating 0 not
// included). The walk ends at the end of the text or at a 0 byte; any other byte of 128 or more
// that is not a Latin-3 Esperanto letter abandons the pass, also after earlier replacements.
// Bytes after a 0 byte are carried over as Windows-1252 characters.
ClipPass latin3Pass(QByteArrayView bytes);

// The 8-bit pass over the clipboard's text: its 8-bit form is the Windows-1252 encoding that the
// system derives from the Unicode text. A character that form cannot hold would come back as
// "?", so such a text is not 8-bit text at all and the pass is abandoned.
ClipPass eightBitPass(QStringView text);
