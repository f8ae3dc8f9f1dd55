/*
 * Turns the program's arguments into one outcome (a plain window start, one reading request, help
 * text or a one-line error) and gives other programs a word for the reading's state.
 * parseVelkoCommandLine runs a QCommandLineParser over the list, answers help first, then rejects
 * positional arguments and more than one option before it builds the request. The path of a --read
 * file is resolved against the caller's folder. stateForOthers has no word for a reading that is
 * on its way to a pause or a stop.
 */
#include "reader/OutsideRequests.h"

#include "reader/ExportCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace {
VelkoCommandLine failure(const QString& why) {
    // Every error path comes through here, so its text passes oneLine and comes back with the
    // Error action and an empty request.
    return {VelkoCommandLine::Action::Error, {}, oneLine(why)};
}
} // namespace

VelkoCommandLine parseVelkoCommandLine(const QStringList& args, const QString& workingDir) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "VelkoCommandLine",
        "Reads text aloud. With an option, hands the request to the VELKO that runs (or "
        "starts it) and returns at once."));
    const QCommandLineOption speak(
        QStringLiteral("speak"),
        QCoreApplication::translate("VelkoCommandLine",
                                    "Reads TEXT from its top, put in the box as Paste puts it."),
        QCoreApplication::translate("VelkoCommandLine", "TEXT"));
    const QCommandLineOption read(
        QStringLiteral("read"),
        QCoreApplication::translate(
            "VelkoCommandLine",
            "Opens FILE (a text file or a document) as File opens it, and reads it."),
        QCoreApplication::translate("VelkoCommandLine", "FILE"));
    const QCommandLineOption pause(
        QStringLiteral("pause"),
        QCoreApplication::translate("VelkoCommandLine", "Pauses the reading."));
    parser.addOptions({speak, read, pause});
    const QCommandLineOption help = parser.addHelpOption();
    // parse() only reports, so an unknown option such as "--shout" comes back as an Error with the
    // parser's text instead of ending the program.
    if (!parser.parse(args)) return failure(parser.errorText());
    // Help is answered before the other checks, so "--help --pause" still gives the help.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        return {VelkoCommandLine::Action::Help, {}, parser.helpText()};
    if (!parser.positionalArguments().isEmpty())
        return failure(QCoreApplication::translate("VelkoCommandLine", "unexpected argument %1")
                           .arg(parser.positionalArguments().first()));

    // Each option named is counted, twice the same one as well.
    if (parser.optionNames().isEmpty()) return {};
    // So "--speak a --read b" fails rather than one of the two being picked.
    if (parser.optionNames().size() > 1)
        return failure(QCoreApplication::translate(
            "VelkoCommandLine", "--speak, --read and --pause are given one at a time"));
    VelkoCommandLine line{VelkoCommandLine::Action::Request, {}, {}};
    if (parser.isSet(speak)) {
        // An empty TEXT is still kept as a Speak request; only --read checks that its value is
        // empty.
        line.request = {ReadingRequest::Kind::Speak, parser.value(speak)};
    } else if (parser.isSet(read)) {
        const QString file = parser.value(read);
        if (file.isEmpty())
            return failure(QCoreApplication::translate("VelkoCommandLine", "--read needs a file"));
        // Not cleaned: "dir/../x" goes where the file system takes it, through links too.
        line.request = {ReadingRequest::Kind::Read, QDir(workingDir).absoluteFilePath(file)};
    } else {
        line.request = {ReadingRequest::Kind::Pause, QString()};
    }
    return line;
}

std::optional<QString> stateForOthers(ReadingState state) {
    switch (state) {
    case ReadingState::Reading:
        return QStringLiteral("reading");
    case ReadingState::Paused:
        return QStringLiteral("paused");
    case ReadingState::Stopped:
        return QStringLiteral("stopped");
    case ReadingState::Idle:
        return QStringLiteral("idle");
    // A reading in these two states gets no word, so other programs are only told the state it
    // reaches.
    case ReadingState::Pausing:
    case ReadingState::Stopping:
        break;
    }
    return std::nullopt;
}
