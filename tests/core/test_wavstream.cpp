// The WAV stream reader takes the synthesizer's output as it comes from a pipe, in pieces of any
// size; what it makes of a stream must not depend on where the pieces were cut.
#include "CoreSupport.h"
#include "engine/WavStream.h"

namespace {
// A header as the synthesizer writes it to a pipe: RIFF, fmt (22050 Hz, mono, 16-bit), then a
// data chunk whose length is the placeholder 0x7ffff000.
QByteArray pipeHeader() {
    return QByteArray::fromHex("52494646"
                               "24f0ff7f"
                               "57415645"
                               "666d7420"
                               "10000000"
                               "0100"
                               "0100"
                               "22560000"
                               "44ac0000"
                               "0200"
                               "1000"
                               "64617461"
                               "00f0ff7f");
}

struct Fed {
    WavStream::State state;
    QByteArray samples;
};

// Feeds `bytes` in pieces of `step` bytes.
Fed feedInSteps(const QByteArray& bytes, qsizetype step) {
    WavStream wav;
    QByteArray samples;
    for (qsizetype i = 0; i < bytes.size(); i += step)
        wav.feed(QByteArrayView(bytes).sliced(i, std::min(step, bytes.size() - i)), samples);
    return {wav.state(), samples};
}
} // namespace

TEST(WavStream, TheSynthesizersPipeHeaderGivesItsFormatAndEverySampleAfterIt) {
    const QByteArray samples = QByteArray::fromHex("0100ff7f0080fffe");
    for (qsizetype step : {1, 2, 3, 7, 44, 45, 1000}) {
        SCOPED_TRACE(step);
        const Fed fed = feedInSteps(pipeHeader() + samples, step);
        EXPECT_EQ(fed.state, WavStream::State::Data);
        EXPECT_EQ(fed.samples.toHex(), QByteArray("0100ff7f0080fffe"));
    }
    WavStream wav;
    QByteArray out;
    ASSERT_TRUE(wav.feed(pipeHeader(), out));
    ASSERT_TRUE(wav.format().has_value());
    EXPECT_EQ(*wav.format(), (WavFormat{1, 22050, 16}));
}

TEST(WavStream, AHalfSampleWaitsForItsSecondByte) {
    WavStream wav;
    QByteArray out;
    wav.feed(pipeHeader() + QByteArray::fromHex("341278"), out);
    EXPECT_EQ(out.toHex(), QByteArray("3412"));
    wav.feed(QByteArray::fromHex("56"), out);
    EXPECT_EQ(out.toHex(), QByteArray("34127856"));
}

TEST(WavStream, ChunksBeforeTheDataAreSkippedAndADeclaredLengthEndsTheSamples) {
    QByteArray file = pipeHeader();
    file.chop(8); // without the data chunk's header
    // An odd-sized LIST chunk, padded to an even length, then data declared as four bytes.
    file += QByteArray::fromHex("4c495354"
                                "03000000"
                                "616263"
                                "00");
    file += QByteArray::fromHex("64617461"
                                "04000000"
                                "11223344"
                                "5566");
    for (qsizetype step : {1, 5, 1000}) {
        SCOPED_TRACE(step);
        const Fed fed = feedInSteps(file, step);
        EXPECT_EQ(fed.state, WavStream::State::Done);
        EXPECT_EQ(fed.samples.toHex(), QByteArray("11223344"));
    }
}

TEST(WavStream, StreamsThatCannotBeTakenSayWhy) {
    struct Case {
        const char* what;
        QByteArray bytes;
        WavStream::State state;
        const char* error;
    } cases[] = {
        {"a listing instead of sound", "Pty Language       Age/Gender VoiceName",
         WavStream::State::NotWav, "the output is not a WAV stream"},
        {"8-bit samples", QByteArray(pipeHeader()).replace(34, 2, QByteArray::fromHex("0800")),
         WavStream::State::Failed, "the WAV stream is not 16-bit PCM"},
        {"floating-point samples",
         QByteArray(pipeHeader()).replace(20, 2, QByteArray::fromHex("0300")),
         WavStream::State::Failed, "the WAV stream is not 16-bit PCM"},
        {"no format before the data",
         pipeHeader().left(12) + QByteArray::fromHex("64617461"
                                                     "00f0ff7f"
                                                     "0000"),
         WavStream::State::Failed, "the WAV stream has no format before its data"},
        {"a chunk larger than any header",
         pipeHeader().left(12) + QByteArray::fromHex("4a554e4b"
                                                     "00000100"),
         WavStream::State::Failed, "a WAV header chunk is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavStream wav;
        QByteArray out;
        EXPECT_FALSE(wav.feed(c.bytes, out));
        EXPECT_EQ(wav.state(), c.state);
        EXPECT_EQ(wav.error(), QString::fromUtf8(c.error));
        EXPECT_TRUE(out.isEmpty());
        // Nothing more is taken afterwards.
        EXPECT_FALSE(wav.feed(QByteArray("\x01\x02", 2), out));
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST(WavStream, AHeaderThatNeverReachesItsDataIsRefusedAtItsLimit) {
    WavStream wav;
    QByteArray out;
    QByteArray bytes = pipeHeader().left(12);
    // Small chunks one after another, never a data chunk.
    while (bytes.size() < WavStream::maxHeaderBytes + 16)
        bytes += QByteArray::fromHex("4a554e4b"
                                     "02000000"
                                     "0000");
    EXPECT_FALSE(wav.feed(bytes, out));
    EXPECT_EQ(wav.state(), WavStream::State::Failed);
    EXPECT_EQ(wav.error(), QStringLiteral("no sound data in the first 65536 bytes"));
}
