#pragma once
#include "platform/SoundFormat.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

// What velko-export is asked to do.
struct ExportRequest {
    QString input;
    QString output;
    QString voice; // empty: the one the input's name asks for, else its language's, else "en"
    int pitch = 50;
    int speed = 175;
    int jobs = 0;       // 0: one synthesizer per core
    bool split = false; // --split chapters: OUTPUT is a folder that gets a file a chapter
    // Split, --format's (mp3 when not given); otherwise the format OUTPUT's extension asks for.
    SoundFormat format = SoundFormat::Mp3;
    QString rules = {}; // --rules: a pronunciation file; empty: the user's own rules
};

struct ExportCommandLine {
    enum class Action { Export, Help, Version, Error };
    Action action = Action::Error;
    ExportRequest request;
    QString error; // for Error: one line, without the program's name
};

// The bounds of the settings, those of the window's bars, and of the parallel synthesizers.
inline constexpr int minPitch = 0, maxPitch = 99;
inline constexpr int minSpeed = 100, maxSpeed = 250;
inline constexpr int maxJobs = 64;

// Reads velko-export's arguments (without the program's own name):
//   INPUT OUTPUT [--voice CODE] [--pitch N] [--speed N] [--jobs N] [--split chapters]
//   [--format wav|flac|ogg|opus|mp3] [--rules FILE], or --help / -h, --version.
// An option's value follows it or is joined to it with "="; "--" ends the options. The voice
// must be one of `voiceCodes` (the language table's, up to its first empty code). Without
// --split, OUTPUT's extension must be a sound format, and --format, when given, that one.
// --help and --version win over everything else.
ExportCommandLine parseExportCommandLine(const QStringList& args,
                                         std::span<const QString> voiceCodes);

// `text` on one line: a line break, tab or other control character is written as an escape
// ("\n", "\t", "\x1b"), so that a message naming what the user typed stays one line.
QString oneLine(const QString& text);

// The text of --help, listing `voiceCodes`.
QString exportUsage(std::span<const QString> voiceCodes);

class ReadingSession;

// Sets the session to what the export asks for: its pitch and speed, and its voice: --voice, else
// the voice the input file's name asks for (as File takes it), else the one of the document's
// `language` when the menu has it, else "en". A document has a `language` (empty when it names
// none), a text file none. Returns the notice for standard error when a document names no
// language or one without a voice (see ReadingSession::takeDocumentVoice); empty otherwise.
QString applyExportRequest(const ExportRequest& request, ReadingSession& session,
                           const std::optional<QString>& language = std::nullopt);
