// The commands the program builds, run by the real espeak-ng: what reaches the synthesizer is
// what it obeys, so the faults that only it shows are checked here.
#include "CoreSupport.h"
#include "Processes.h"
#include "engine/CommandLine.h"
#include "engine/Phrase.h"
#include "engine/SynthDriver.h"
#include "reader/Markup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {
const QString espeak = QStringLiteral("/usr/bin/espeak-ng");

struct Outcome {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs espeak-ng with these arguments (never through a shell) and what it reads on its input.
Outcome runEspeak(const QStringList& args, const std::optional<QByteArray>& input = std::nullopt) {
    QProcess p;
    p.start(espeak, args);
    Outcome r;
    if (!p.waitForStarted(10000)) return r;
    if (input) p.write(*input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The phonemes espeak-ng makes of a launch, without sound: -x -q before its arguments.
Outcome phonemes(const Launch& launch) {
    return runEspeak(QStringList{"-x", "-q"} + launch.args, launch.input);
}

// The commands of the pieces of a marked-up text, read from the top.
QList<SynthCommand> commandsOf(const QString& text) {
    MarkupState markup;
    QString voice = QStringLiteral("en");
    QList<SynthCommand> commands;
    tagSpeak(markup, text, voice, [&](const QString& piece, const QString& v) {
        if (auto c = phraseCommand(piece, v, markup.asideMode, SpeechSettings{})) commands << *c;
    });
    return commands;
}

using Espeak = RealEspeakTest;
} // namespace

// A text too long for an argument reaches espeak-ng whole: the same phonemes as the same text
// given as an argument (which the system takes up to 128 KiB), not words broken at every
// thousand bytes as plain standard input would give.
TEST_F(Espeak, ALongTextOnStandardInputIsReadWhole) {
    const QString text = QStringLiteral("internationalization ").repeated(5000); // 105000 bytes
    SynthCommand command = *phraseCommand(text, QStringLiteral("en"), AsideMode::Plain, {});
    const Launch launch = launchFor(command);
    ASSERT_TRUE(launch.input.has_value()) << "the text should go to standard input";
    const Outcome fromInput = phonemes(launch);
    const Outcome fromArgument = phonemes({command.args, std::nullopt});
    ASSERT_EQ(fromArgument.exitCode, 0) << fromArgument.err.constData();
    ASSERT_EQ(fromInput.exitCode, 0) << fromInput.err.constData();
    EXPECT_GT(fromArgument.out.count("Int3n"), 4000) << fromArgument.out.left(200).constData();
    EXPECT_TRUE(fromInput.out == fromArgument.out);

    // Without --stdin espeak-ng would read the input in pieces and break words between them.
    QStringList plain = launch.args;
    plain.removeAll(QStringLiteral("--stdin"));
    EXPECT_FALSE(phonemes({plain, launch.input}).out == fromArgument.out);
}

// However a tag is written, the commands of a marked-up text never make espeak-ng write a file.
TEST_F(Espeak, MarkupNeverWritesAFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.wav"));
    const QString tags[] = {
        QStringLiteral("<<en \"x -w %1>>"),     QStringLiteral("<<en\t-w\t%1>>"),
        QStringLiteral("<<en -qw %1>>"),        QStringLiteral("<<a=en --phonout=%1>><<a>>"),
        QStringLiteral("<<en \"\"-w\"\" %1>>"),
    };
    for (const QString& tag : tags) {
        SCOPED_TRACE(tag.toStdString());
        const QList<SynthCommand> commands =
            commandsOf(QStringLiteral("#VELKO#") + tag.arg(target) + QStringLiteral("Hi"));
        ASSERT_FALSE(commands.isEmpty());
        for (const SynthCommand& c : commands) {
            // --stdout first: the sound goes to the pipe unless an option names a file.
            const Outcome r = runEspeak(QStringList{QStringLiteral("--stdout")} + c.args);
            EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        }
        EXPECT_FALSE(QFile::exists(target));
    }
    // The same way, an option that is let through does write: the check above can fail.
    EXPECT_EQ(runEspeak({"--stdout", "-v", "en", "-w", target, "Hi"}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(target));
}

// An aside in an empty voice (a definition right after start-up leaves the voice empty) is
// spoken in the synthesizer's default voice instead of being refused.
TEST_F(Espeak, AnAsideInAnEmptyVoiceIsSpoken) {
    const QList<SynthCommand> commands = commandsOf(QStringLiteral("#VELKO#<<a=eo>>x"));
    ASSERT_EQ(commands.size(), 1);
    MarkupState markup;
    QString voice = commands.first().args.at(1); // the empty voice the definition left
    ASSERT_TRUE(voice.isEmpty());
    QList<SynthCommand> aside;
    asideSpeak(markup, QStringLiteral("(quietly)"), voice,
               [&](const QString& piece, const QString& v) {
                   if (auto c = phraseCommand(piece, v, markup.asideMode, {})) aside << *c;
               });
    ASSERT_EQ(aside.size(), 1);
    const Outcome r = phonemes({aside.first().args, std::nullopt});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("kw'aI@tli")) << r.out.constData();
}

// A synthesizer made ready before its text is known sounds exactly as one started with the text:
// the same samples, sample for sample, for pieces of the kinds a reading has.
TEST_F(Espeak, AReadySynthesizerSoundsAsAFreshOne) {
    const SpeechSettings moved{QStringLiteral(" 60"), QStringLiteral(" 200")};
    struct Case {
        const char* what;
        QString text;
        QString voice;
        AsideMode mode;
        SpeechSettings settings;
    } cases[] = {
        {"English", "The quick brown fox jumps over the lazy dog.", "en", AsideMode::Plain, {}},
        {"Esperanto", "Cxu vi parolas Esperanton? Jes, iomete.", "eo", AsideMode::Plain, {}},
        {"an aside", "quietly)", "en -p 30", AsideMode::OwnPitch, {}},
        {"moved bars", "Saluton, mondo.", "eo", AsideMode::Plain, moved},
        {"a markup voice", "Bonjour tout le monde.", "fr -s 120", AsideMode::OwnPitch, {}},
        {"line breaks", "Why?\r\nBecause.", "en", AsideMode::Plain, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<SynthCommand> command =
            phraseCommand(c.text, c.voice, c.mode, c.settings);
        ASSERT_TRUE(command.has_value());
        const Outcome fresh = runEspeak(QStringList{QStringLiteral("--stdout")} + command->args);
        ASSERT_EQ(fresh.exitCode, 0) << fresh.err.constData();
        ASSERT_GT(fresh.out.size(), 44 + 2000) << "no sound";

        // Started with the options alone; the text is written once it waits for it.
        QProcess ready;
        ready.start(espeak, QStringList{QStringLiteral("--stdout")} +
                                preparedArguments(command->options()));
        ASSERT_TRUE(ready.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        while (!waitingForText(ready.processId()) && clock.elapsed() < 20000)
            QThread::msleep(5);
        ASSERT_TRUE(waitingForText(ready.processId())) << "it never waited for its text";
        ready.write(command->text().toUtf8());
        ready.closeWriteChannel();
        ASSERT_TRUE(ready.waitForFinished(60000));
        EXPECT_TRUE(ready.readAllStandardOutput() == fresh.out);
    }
}

// Each piece of a marked-up voice is heard as the command box shows it, so that Enter there says
// it again: the process the driver started (its arguments and its input, as it got them) makes
// the same phonemes as the shown command run as typed. Options that would read the text on
// standard input otherwise than as their last argument (a "--", a bare word, a value option at
// the end, "-f", a "--stdin" of their own, an option espeak-ng does not know) get the text as
// an argument instead.
TEST_F(Espeak, APieceIsHeardAsItsCommandShowsIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("words.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("From the file.\n");
    }
    SynthDriver driver;
    ASSERT_TRUE(driver.findEngine({fake::path()}));
    QList<Launch> started;
    QObject::connect(&driver, &SynthDriver::processStarted,
                     [&](const Launch& launch) { started.append(launch); });
    const QString tags[] = {
        QStringLiteral("<<en -->>Hello there."),
        QStringLiteral("<<en us>>Good morning."),
        QStringLiteral("<<en -s>>Late night."),
        QStringLiteral("<<en -f %1>>Not the file.").arg(file),
        QStringLiteral("<<en --stdin>>Twice read."),
        QStringLiteral("<<en -b 1>>Encoded text."),
        QStringLiteral("<<en -m>>Marked <b>up</b>."),
        QStringLiteral("<<en -a 20>>Quiet words."),
        QStringLiteral("<<en -g 5>>Spaced words."),
        QStringLiteral("<<en -k 10>>Capital Letters."),
        QStringLiteral("<<en --punct>>Commas, stops."),
        QStringLiteral("<<en --punct=,>>Commas, stops."),
        QStringLiteral("<<en -y>>Unknown option."),
        QStringLiteral("<<en -s=150>>Equals sign."),
        QStringLiteral("<<en -p 80 -s 120>>Both values."),
    };
    for (const QString& tag : tags) {
        SCOPED_TRACE(tag.toStdString());
        const QList<SynthCommand> commands = commandsOf(QStringLiteral("#VELKO#") + tag);
        ASSERT_EQ(commands.size(), 1);
        const SynthCommand& command = commands.first();
        started.clear();
        driver.runWait(command);
        ASSERT_EQ(started.size(), 1);
        const Outcome heard = phonemes(started.first());
        const Outcome shown = phonemes({splitArguments(command.shown), std::nullopt});
        EXPECT_EQ(heard.exitCode, shown.exitCode);
        EXPECT_EQ(heard.out.toStdString(), shown.out.toStdString())
            << "started: " << started.first().args.join(u' ').toStdString();
    }
}
