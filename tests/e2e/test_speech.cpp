// The program as built for use, with the real espeak-ng, heard through a sound server that the
// test starts for itself: PulseAudio with a null sink, whose monitor is recorded.
#include "e2e.h"

#include <QRegularExpression>

namespace {
const QString sinkName = QStringLiteral("velko_e2e");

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

class RealSpeech : public E2E {
protected:
    void SetUp() override {
        E2E::SetUp();
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(startSoundServer(sound, env, tmp.filePath(QStringLiteral("sound")),
                                     {QStringLiteral("module-null-sink sink_name=") + sinkName},
                                     &error))
            << error.toStdString();
    }

    void TearDown() override {
        E2E::TearDown();
        recorder.stop();
        sound.stop();
    }

    Child sound;
    Child recorder;
};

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
    ASSERT_TRUE(recorder.start(QStringLiteral("parec"),
                               {QStringLiteral("--device=") + sinkName + QStringLiteral(".monitor"),
                                QStringLiteral("--file-format=wav"), QStringLiteral("--channels=1"),
                                QStringLiteral("--rate=22050"), recording},
                               env));
    // Recording has begun once the server lists the recorder's stream.
    ASSERT_TRUE(waitUntil([&] {
        return !run(QStringLiteral("pactl"),
                    {QStringLiteral("list"), QStringLiteral("short"),
                     QStringLiteral("source-outputs")},
                    env)
                    .out.trimmed()
                    .isEmpty();
    }));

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
