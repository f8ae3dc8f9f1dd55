#pragma once
#include <QString>
#include <QStringList>

// One run of the synthesizer, as an argument list. Built by pure functions and carried whole to
// the process: nothing on the way splits text into arguments again.
struct SynthCommand {
    QStringList args; // what the synthesizer receives after its own path
    QString shown;    // what the command box shows; read back by Enter there, it gives `args`
    bool endsWithText = false; // the last argument is the text to speak

    // The arguments without the text: the options a synthesizer can be started with before the
    // text is known.
    QStringList options() const { return endsWithText ? args.first(args.size() - 1) : args; }
    QString text() const { return endsWithText ? args.last() : QString(); }
    bool operator==(const SynthCommand&) const = default;
};

// A voice specification whose stray double quotes, which would leave a quoted stretch open and
// swallow what follows, are taken for spaces (the last one first).
QString withoutStrayQuote(const QString& voice);

// The arguments a voice specification stands for, read as the command box reads text: a voice
// code, possibly followed by options that markup wrote after it, its stray quotes taken for spaces.
// Options that would write a file are left out. When
// no voice name comes first (nothing but separators, or an option), an empty name is put in, so
// that "-v" never takes the next option or the text for the voice: the synthesizer reads the
// empty name as its default voice.
QStringList voiceArguments(const QString& voice);
// The voice specification as the command box shows it: as written when that reads back as
// `args`, otherwise the arguments written out again.
QString voiceShown(const QString& voice, const QStringList& args);

// A pitch or speed setting as its argument: the number without the space that stands for its
// sign (" 60" gives "60"). As shown, the setting stays as written when it reads back as that.
QString settingArgument(const QString& value);
QString settingShown(const QString& value);

// Speak[File]: the whole file handed to the synthesizer with "-f". Pitch and speed are written
// only when they differ from the start-up texts "50" and "175" in any character.
SynthCommand fileSpeakCommand(const QString& voice, const QString& pitchValue,
                              const QString& speedValue, const QString& path);

// A text spoken without waiting (a typed key's name, "Bye"): the voice and the text, no pitch or
// speed, the text as it is.
SynthCommand echoCommand(const QString& text, const QString& voice);
