#pragma once
// The program as built for use, with the real espeak-ng, heard through a sound server that the
// test starts for itself: PulseAudio with a null sink, whose monitor is recorded.
#include "e2e.h"

#include <QStringList>

class RealSpeech : public E2E {
protected:
    static inline const QString sinkName = QStringLiteral("velko_e2e");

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

    // Records what the sink plays with parec, `args` giving the format and file (or, with
    // `outputFile`, the file its standard output goes to); returns once the recording has begun,
    // that is once the server lists the recorder's stream.
    bool record(const QStringList& args, const QString& outputFile = {}) {
        QString error;
        const bool started = recorder.start(
            QStringLiteral("parec"),
            QStringList{QStringLiteral("--device=") + sinkName + QStringLiteral(".monitor")} + args,
            env, &error, outputFile);
        EXPECT_TRUE(started) << error.toStdString();
        return started && waitUntil([&] {
                   return !run(QStringLiteral("pactl"),
                               {QStringLiteral("list"), QStringLiteral("short"),
                                QStringLiteral("source-outputs")},
                               env)
                               .out.trimmed()
                               .isEmpty();
               });
    }

    Child sound;
    Child recorder;
};
