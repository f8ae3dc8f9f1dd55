// A program that plays a long tone through SoundPlayer until it is killed, for the test that kills
// a program while it plays. Usage: soundplayer-child SERVER. It writes "heard" on standard output
// once the start of the tone has been heard.
#include "platform/SoundPlayer.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    SoundPlayer player(nullptr, {QString::fromLocal8Bit(argv[1])});
    QObject::connect(&player, &SoundPlayer::markHeard, [] {
        std::puts("heard");
        std::fflush(stdout);
    });
    QObject::connect(&player, &SoundPlayer::failed, [](const QString& reason) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        QCoreApplication::exit(1);
    });
    constexpr int rate = 22050;
    std::vector<qint16> tone(size_t(rate) * 20);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = (i / 55) % 2 ? 8000 : -8000;
    const SoundMark start{rate / 20, 1};
    player.enqueue(rate, 1, tone, {&start, 1});
    return app.exec();
}
