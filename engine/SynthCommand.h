#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct ShownArguments;

// A stretch of a command's text that a pronunciation rule put in place of what the text held
// there (`written`, as it stood in the text the rule was matched in): its first UTF-16 position
// in the text and its length.
struct SpokenSpan {
    int start = 0;
    int length = 0;
    QString written;
    bool operator==(const SpokenSpan&) const = default;
};

// One run of the synthesizer, as an argument list. Built by pure functions and carried whole to
// the process: nothing on the way splits text into arguments again.
struct SynthCommand {
    QStringList args; // what the synthesizer receives after its own path
    QString shown;    // what the command box shows; read back by Enter there, it gives `args`
    bool endsWithText = false; // the last argument is the text to speak
    // The stretches of the text that rules replaced, in order: what is heard there stands for
    // what the box holds, so a word heard in them is shown on the written one.
    QList<SpokenSpan> replaced = {};

    // The arguments without the text: the options a synthesizer can be started with before the
    // text is known.
    QStringList options() const { return endsWithText ? args.first(args.size() - 1) : args; }
    QString text() const { return endsWithText ? args.last() : QString(); }
    bool operator==(const SynthCommand&) const = default;

    // Appends the run of arguments to the command and to what the box shows.
    SynthCommand& operator<<(const ShownArguments& more);
};

// How a command reaches the synthesizer's process: its arguments, and what it reads on its
// standard input.
struct Launch {
    QStringList args;
    std::optional<QByteArray> input;
    bool operator==(const Launch&) const = default;
};

// A text longer than this (in UTF-8 bytes) goes to the synthesizer on its standard input: the
// system refuses a single argument beyond 128 KiB.
inline constexpr qsizetype maxTextArgumentBytes = 100000;

// The launch of a command. A text too long to be an argument is handed over on standard input
// with "--stdin", which makes the synthesizer read it whole; without that option it would read
// its input in pieces of about a thousand bytes and break words between them.
Launch launchFor(const SynthCommand& command);

// The arguments of a synthesizer started ahead of its text: the options of the piece, reading
// the text whole from standard input. Written there, the text sounds as it does as an argument
// when the options read their input so (readsInputAsArgument).
QStringList preparedArguments(const QStringList& options);

// One piece of a text's speech to export: the synthesizer's command for it, and where in the
// text the unit it belongs to ends (for the progress).
struct ExportPiece {
    SynthCommand command;
    qsizetype textEnd = 0;
};
// Hands out the pieces in order, one a call; nullopt after the last. Called only when there is
// room for another piece, so a source that cuts its text as it goes stays small.
using PieceSource = std::function<std::optional<ExportPiece>()>;

// A run of arguments and how the command box shows it: the pieces a command is built of, each
// made by one small builder from what it stands for.
struct ShownArguments {
    QStringList args;
    QString shown;
};

// " -v " and a voice specification: a voice code, possibly followed by options that markup wrote
// after it. They are read as the command box reads text, stray quotes taken for spaces, and any
// option that would write a file is left out. When no voice name comes first (nothing but
// separators, or an option), an empty name is put in, so that "-v" never takes the next option
// or the text for the voice: the synthesizer reads the empty name as its default voice. Shown
// as written when that reads back as the arguments, otherwise the arguments written out again.
ShownArguments voiceOption(const QString& voice);
// " -p " or " -s " and a pitch or speed setting. Its argument is the number without the space
// that stands for its sign (" 60" gives "60"); shown, the setting stays as written when it reads
// back as that.
ShownArguments pitchOption(const QString& value);
ShownArguments speedOption(const QString& value);

// The arguments a voice specification stands for after "-v" (see voiceOption).
QStringList voiceArguments(const QString& voice);
// A voice specification whose stray double quotes, which would leave a quoted stretch open and
// swallow what follows, are taken for spaces (the last one first).
QString withoutStrayQuote(const QString& voice);

// Speak[File]: the whole file handed to the synthesizer with "-f". Pitch and speed are written
// only when they differ from the start-up texts "50" and "175" in any character.
SynthCommand fileSpeakCommand(const QString& voice, const QString& pitchValue,
                              const QString& speedValue, const QString& path);

// A text spoken without waiting (a typed key's name, "Bye"): the voice and the text, no pitch or
// speed, the text as it is.
SynthCommand echoCommand(const QString& text, const QString& voice);
