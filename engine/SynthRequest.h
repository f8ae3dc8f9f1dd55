#pragma once
#include <QByteArray>
#include <QStringList>
#include <optional>

// What one run of the espeak-ng program does with an argument list (its text last), as the
// library calls that do the same: the voice it loads, the parameters it sets and the text it
// speaks, each as the program reads it from its arguments (the same byte limits, the same
// number parsing, the last of a repeated option winning).
struct SynthRequest {
    enum class Encoding { Auto = 0, Utf8 = 1, EightBit = 2 }; // -b
    enum class Punctuation { Default, All, Listed };          // --punct, --punct=LIST

    QByteArray voice = "en"; // -v, at most 39 bytes; the program's default when empty
    // Set only where the program sets them: a speed above 0, the others from 0 up.
    std::optional<int> rate, volume, pitch, wordGap, capitals; // -s -a -p -g -k
    std::optional<int> lineLength;                             // -l, above 0
    Punctuation punctuation = Punctuation::Default;
    QByteArray punctuationList; // Listed: the characters, as bytes, at most 99
    Encoding encoding = Encoding::Auto;
    bool ssml = false;    // -m
    bool endPause = true; // cleared by -z
    QByteArray text;      // the last argument, as the program receives it

    bool operator==(const SynthRequest&) const = default;
};

// The request for `args` (as a SynthCommand holds them, the text last), or nullopt when the
// library cannot be sure to make exactly what the program makes of them: any option but those
// above (among them -f, --stdin, -w, -x, -q, -d, --), an option without its value, a word that
// is not the last argument, no text, or an encoding other than automatic, UTF-8 or 8-bit.
std::optional<SynthRequest> synthRequestFor(const QStringList& args);
