// What the real program speaks is heard: a sentence recorded from the sound server lasts as long
// as espeak-ng makes it on its own.
#include "RealSpeech.h"

#include <QRegularExpression>

namespace {
// Length in seconds of a recording from its first to its last sound (silence at both ends cut
// off by sox), and its loudest sample; length -1 when sox cannot read it.
struct Sound {
    double seconds = -1;
    double peak = 0;
};

Sound measure(const QString& wav, const QProcessEnvironment& env) {
    const RunResult r =
        run(QStringLiteral("sox"),
            {wav, QStringLiteral("-n"), QStringLiteral("silence"), QStringLiteral("1"),
             QStringLiteral("0.02"), QStringLiteral("1%"), QStringLiteral("reverse"),
             QStringLiteral("silence"), QStringLiteral("1"), QStringLiteral("0.02"),
             QStringLiteral("1%"), QStringLiteral("reverse"), QStringLiteral("stat")},
            env);
    Sound sound;
    if (!r.ok()) return sound;
    const QString stat = QString::fromUtf8(r.err);
    const auto field = [&](const char* name) {
        const QRegularExpression re(QString::fromUtf8(name) + QStringLiteral(":\\s*([-0-9.]+)"));
        const QRegularExpressionMatch m = re.match(stat);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    sound.seconds = field("Length \\(seconds\\)");
    sound.peak = field("Maximum amplitude");
    return sound;
}
} // namespace

TEST_F(RealSpeech, ASentenceSoundsAboutAsLongAsTheSynthesizerMakesIt) {
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog.");
    // What the synthesizer makes of the sentence on its own, at the program's start-up settings.
    const QString reference = tmp.filePath(QStringLiteral("reference.wav"));
    const RunResult made = run(QStringLiteral("espeak-ng"),
                               {QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("-p"),
                                QStringLiteral("50"), QStringLiteral("-w"), reference, sentence},
                               env);
    ASSERT_TRUE(made.ok()) << made.err.constData();
    const Sound expected = measure(reference, env);
    ASSERT_GT(expected.seconds, 1.0);

    const QString recording = tmp.filePath(QStringLiteral("heard.wav"));
    ASSERT_TRUE(record({QStringLiteral("--file-format=wav"), QStringLiteral("--channels=1"),
                        QStringLiteral("--rate=22050"), recording}));

    app = std::make_unique<Velko>(env);
    ASSERT_TRUE(startProgram(*app, QStringLiteral(VELKO_PATH)));
    typeIntoText1(sentence);
    app->click(place::speak);
    // The synthesizer runs as the program's child while it speaks.
    const qint64 pid = app->process().pid();
    ASSERT_TRUE(waitUntil([&] { return !busyChildrenOf(pid).isEmpty(); })) << "nothing was started";
    ASSERT_TRUE(waitUntil([&] { return busyChildrenOf(pid).isEmpty(); }, 60000));
    pause(300);
    recorder.stop();

    const Sound heard = measure(recording, env);
    EXPECT_GT(heard.peak, 0.05) << "the recording is silent";
    EXPECT_NEAR(heard.seconds, expected.seconds, std::max(0.4, 0.2 * expected.seconds));
}
