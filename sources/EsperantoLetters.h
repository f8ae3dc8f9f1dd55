#pragma once
#include <QString>

// The twelve Esperanto letters with a circumflex or a breve, each with the base letter that the
// x-system writes before an "x" in its place (ĉ as cx, Ŭ as Ux): the one table the clipboard, the
// chunked reader and the text files read the letters by.
struct EsperantoLetter {
    char16_t letter;
    char base;
};
inline constexpr EsperantoLetter esperantoLetters[] = {
    {u'Ĉ', 'C'}, {u'Ĝ', 'G'}, {u'Ĥ', 'H'}, {u'Ĵ', 'J'}, {u'Ŝ', 'S'}, {u'Ŭ', 'U'},
    {u'ĉ', 'c'}, {u'ĝ', 'g'}, {u'ĥ', 'h'}, {u'ĵ', 'j'}, {u'ŝ', 's'}, {u'ŭ', 'u'},
};

// The base letter of `c` when it is one of the twelve, else 0.
constexpr char xSystemBase(char16_t c) {
    for (const EsperantoLetter& l : esperantoLetters)
        if (l.letter == c) return l.base;
    return 0;
}

// The same for a letter written in UTF-8 as the two bytes `lead` and `trail` (all twelve take
// two bytes, C4 or C5 and a continuation byte), else 0.
constexpr char xSystemBase(unsigned char lead, unsigned char trail) {
    if ((lead & 0xE0) != 0xC0 || (trail & 0xC0) != 0x80) return 0;
    return xSystemBase(char16_t(((lead & 0x1F) << 6) | (trail & 0x3F)));
}
