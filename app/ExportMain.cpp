// velko-export: the speech of a text file or a document saved as a sound file, or as a file a
// chapter, without a window, exactly as the window's "Save speech as…" saves the text of its
// main box.
#include "engine/LanguageTable.h"
#include "engine/SynthDriver.h"
#include "platform/ExitSignals.h"
#include "platform/FileReplace.h"
#include "reader/BookSave.h"
#include "reader/ExportCommandLine.h"
#include "reader/ReadingSession.h"
#include "reader/RulesFile.h"
#include "sources/TextFile.h"
#include "sources/documents/DocumentText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
const char* const program = "velko-export";

int failWith(const QString& message, int code = 1) {
    std::fprintf(stderr, "%s: %s\n", program, oneLine(message).toLocal8Bit().constData());
    return code;
}

// The whole input file, or nullopt with the reason in `error`.
std::optional<QByteArray> readInput(const QString& path, QString* error) {
    if (QFileInfo(path).isDir()) {
        *error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EISDIR));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// A bar of 30 cells and the share done, redrawn over itself on a terminal.
void drawProgress(int permille) {
    const int cells = permille * 30 / 1000;
    std::fprintf(stderr, "\r[%.*s%*s] %3d %%", cells, "##############################", 30 - cells,
                 "", permille / 10);
    std::fflush(stderr);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The user's own files are the window's: its settings folder is the organization's.
    QCoreApplication::setOrganizationName(QStringLiteral("velko"));
    const LanguageTable& languages = languageTable();
    const ExportCommandLine line =
        parseExportCommandLine(QCoreApplication::arguments().mid(1), languages.langCodes);
    switch (line.action) {
    case ExportCommandLine::Action::Help:
        std::fputs(exportUsage(languages.langCodes).toLocal8Bit().constData(), stdout);
        return 0;
    case ExportCommandLine::Action::Version:
        std::printf("%s %s\n", program, VELKO_VERSION);
        return 0;
    case ExportCommandLine::Action::Error:
        failWith(line.error, 2);
        std::fprintf(stderr, "Try '%s --help'.\n", program);
        return 2;
    case ExportCommandLine::Action::Export:
        break;
    }
    const ExportRequest& r = line.request;

    // Saving over the input would lose the text as its speech is made (a link to it as well).
    if (!r.split && sameFile(r.input, r.output))
        return failWith(r.output +
                        QStringLiteral(" is the input file: its speech would replace it"));

    QString error;
    // A document's text, chapters and tags; a text file's text alone (split, titled after it).
    Book book;
    std::optional<QString> language;
    if (isDocumentPath(r.input)) {
        const std::optional<DocumentText> document = readDocument(r.input, &error);
        if (!document) return failWith(error);
        for (const QString& notice : document->notices)
            std::fprintf(stderr, "%s: %s\n", program, notice.toLocal8Bit().constData());
        book = bookFromDocument(*document, r.input);
        language = document->language;
    } else {
        const std::optional<QByteArray> bytes = readInput(r.input, &error);
        if (!bytes) return failWith(error);
        book.text = decodeTextFile(*bytes);
        if (r.split) book.title = QFileInfo(r.input).completeBaseName();
    }
    const std::optional<QString> engine =
        findSynthesizer(QString::fromUtf8(VELKO_ENGINE_LOCATIONS).split(u';'), &error);
    if (!engine) return failWith(QStringLiteral("no synthesizer: ") + error);

    // The rules the window reads with, unless others are asked for; a damaged line is told and
    // left out, a file asked for that cannot be read is an error.
    const QString rulesPath = r.rules.isEmpty() ? userRulesFile() : r.rules;
    if (!r.rules.isEmpty() && !QFileInfo(r.rules).isFile())
        return failWith(r.rules + QStringLiteral(": no such file"));
    const RulesRead rules = readRulesFile(rulesPath, &error);
    if (!error.isEmpty()) return failWith(error);
    for (const QString& problem : rules.problems)
        std::fprintf(stderr, "%s: %s: %s\n", program, rulesPath.toLocal8Bit().constData(),
                     oneLine(problem).toLocal8Bit().constData());

    ReadingSession session;
    const QString notice = applyExportRequest(r, session, language);
    if (!notice.isEmpty())
        std::fprintf(stderr, "%s: %s\n", program, notice.toLocal8Bit().constData());
    session.voicing().rules = std::make_shared<const PronunciationRules>(rules.rules);
    BookSave save(std::move(book), session.voicing(), {r.output, r.split, r.format}, *engine,
                  r.jobs);
    save.setSynthesis(SpeechExport::Synthesis::VELKO_EXPORT_SYNTHESIS);

    const bool terminal = ::isatty(STDERR_FILENO);
    int code = 1;
    QObject::connect(&save, &BookSave::progress, [terminal](int permille) {
        if (terminal) drawProgress(permille);
    });
    QObject::connect(&save, &BookSave::finished,
                     [&](SpeechExport::Outcome outcome, const QString& why) {
                         if (terminal) std::fputc('\n', stderr);
                         if (outcome == SpeechExport::Outcome::Failed) failWith(why);
                         if (outcome == SpeechExport::Outcome::Cancelled) failWith("interrupted");
                         code = outcome == SpeechExport::Outcome::Saved       ? 0
                                : outcome == SpeechExport::Outcome::Cancelled ? 130
                                                                              : 1;
                         QCoreApplication::exit(code);
                     });
    // Ctrl+C or a request to end: the processes are ended and the half-made file removed (split,
    // the files already finished stay).
    ExitSignals signals_;
    QObject::connect(&signals_, &ExitSignals::requested, &save, &BookSave::cancel);
    if (!save.start(&error)) return failWith(error);
    if (terminal) drawProgress(0);
    QCoreApplication::exec();
    return code;
}
