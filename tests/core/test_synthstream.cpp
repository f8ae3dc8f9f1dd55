// The stream that carries libespeak-ng's output between processes: records that read back the
// same however they are cut, the first sound written at once, anything else a failure.
#include "CoreSupport.h"
#include "SynthRecorder.h"
#include "engine/SynthStream.h"
#include "engine/WavStream.h"

#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// What a SynthStreamWriter wrote, written through a pipe and read back whole.
QByteArray written(const std::function<void(SynthStreamWriter&)>& write) {
    // The write end is enlarged to 1 MiB so the writer's writes are not held up, since nothing
    // reads until the writer is done. The writer leaves its scope before the write end is closed,
    // and reading stops at end of file.
    int fds[2];
    if (::pipe(fds) != 0) return {};
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    {
        SynthStreamWriter w(fds[1]);
        write(w);
    }
    ::close(fds[1]);
    QByteArray all;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        all.append(buffer, n);
    ::close(fds[0]);
    return all;
}
} // namespace

TEST(SynthStream, ARecordStreamReadsBackTheSameWhereverItIsCut) {
    const std::vector<qint16> first = {1, -2, 32767, -32768};
    const std::vector<qint16> second(20000, 7);
    const QByteArray stream = written([&](SynthStreamWriter& w) {
        w.begin(22050);
        w.sound(first);
        w.word({1, 5, 12, 4});
        w.sound(second);
        w.word({7, 3, 900, 20004});
        EXPECT_TRUE(w.finish(SynthEnding::Spoken));
    });
    // A step of 1 splits every record at every byte, and the whole size feeds everything at once;
    // all of them must give the same records.
    for (qsizetype step : {qsizetype(1), qsizetype(2), qsizetype(5), qsizetype(17), qsizetype(4096),
                           stream.size()}) {
        SCOPED_TRACE(step);
        SynthStream s;
        Recorder r;
        for (qsizetype i = 0; i < stream.size(); i += step)
            ASSERT_TRUE(
                s.feed(QByteArrayView(stream).sliced(i, std::min(step, stream.size() - i)), r));
        EXPECT_EQ(s.state(), SynthStream::State::Spoken);
        EXPECT_EQ(r.rates, QList<int>{22050});
        // 4 samples from the first block plus 20000 from the second make 20004.
        ASSERT_EQ(r.count, 20004);
        // Little-endian: 1 → 0100, −2 → feff, 32767 → ff7f, −32768 → 0080.
        EXPECT_EQ(r.samples.left(8).toHex(), QByteArray("0100feffff7f0080"));
        EXPECT_EQ(r.words, (QList<SynthWord>{{1, 5, 12, 4}, {7, 3, 900, 20004}}));
        // The samples already delivered when each word arrives: 4 after the first block, 20004
        // after the second.
        EXPECT_EQ(r.samplesBeforeWord, (QList<qint64>{4, 20004}));
    }
}

// A listener waits for the first sound: it is in the pipe as soon as the library gives it, the
// rest when the buffer fills or the stream ends.
TEST(SynthStream, TheFirstSoundIsWrittenAtOnce) {
    int fds[2];
    // The read end does not block, so an empty pipe makes read return −1, which the lambda counts
    // as 0.
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    const auto readable = [&] {
        char buffer[64 * 1024];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        return std::max<ssize_t>(n, 0);
    };
    {
        SynthStreamWriter w(fds[1]);
        w.begin(22050);
        w.word({1, 4, 0, 0});
        EXPECT_EQ(readable(), 0) << "nothing is written before there is sound";
        const std::vector<qint16> block(1000, 3);
        w.sound(block);
        // The 2000 bytes are the 1000 samples of two bytes each; the smaller numbers are record
        // headers. The rate and the word held before the first sound go out together with it.
        EXPECT_EQ(readable(), 1 + 4 + 1 + 20 + 1 + 4 + 2000);
        w.sound(block);
        EXPECT_EQ(readable(), 0) << "later sound is held until the buffer fills";
        EXPECT_TRUE(w.finish(SynthEnding::Spoken));
        // The held second block, 1 + 4 + 2000 bytes, is flushed along with a 2-byte end record.
        EXPECT_EQ(readable(), 1 + 4 + 2000 + 2);
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

// feed returns false only on Failed. A declined stream is a proper ending, and a record cut short
// leaves the stream Reading. In no case does any sample reach the recorder.
TEST(SynthStream, AnythingButRecordsEndsItFailed) {
    const QByteArray declined =
        written([](SynthStreamWriter& w) { w.finish(SynthEnding::Declined); });
    struct Case {
        const char* what;
        QByteArray bytes;
        SynthStream::State state;
    } cases[] = {
        {"declined", declined, SynthStream::State::Declined},
        {"an unknown record", QByteArray("X123"), SynthStream::State::Failed},
        {"an unknown end", QByteArray("E\x07"), SynthStream::State::Failed},
        {"bytes after the end", declined + "R", SynthStream::State::Failed},
        {"too many samples", QByteArray("S\xff\xff\xff\x7f"), SynthStream::State::Failed},
        {"a record not ended", QByteArray("R\x22\x56"), SynthStream::State::Reading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SynthStream s;
        Recorder r;
        EXPECT_EQ(s.feed(c.bytes, r), c.state != SynthStream::State::Failed);
        EXPECT_EQ(s.state(), c.state);
        EXPECT_TRUE(r.samples.isEmpty());
    }
}
