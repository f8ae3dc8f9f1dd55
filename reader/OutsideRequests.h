#pragma once
#include "platform/ReadingBus.h"
#include "reader/ReadingSession.h"

#include <QString>
#include <QStringList>
#include <optional>

// What VELKO's command line asks for.
struct VelkoCommandLine {
    enum class Action {
        Window,  // no request: the window, as a plain start
        Request, // hand `request` to the running VELKO, or become it
        Help,    // `text` is the help
        Error,   // `text` says what is wrong, on one line
    };
    Action action = Action::Window;
    ReadingRequest request;
    QString text;
};

// Reads VELKO's arguments (the program's name first, as QCoreApplication::arguments() has them,
// Qt's own options already taken out): --speak TEXT, --read FILE, --pause, or --help; at most
// one request, no other argument. FILE is made absolute against `workingDir`, as it names a file
// for a program that runs in another folder.
VelkoCommandLine parseVelkoCommandLine(const QStringList& args, const QString& workingDir);

// The reading's state as other programs are told it: "reading", "paused", "stopped", "idle";
// none for a reading on its way to a pause or a stop (what it reaches is told).
std::optional<QString> stateForOthers(ReadingState state);
