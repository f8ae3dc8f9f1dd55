// The WAV stream reader, fed as a pipe would feed it: however the bytes are cut into reads, the
// same state, format and samples come out, the samples are whole and never more than the bytes
// after the header, and nothing is taken after the stream has failed.
#include "engine/WavStream.h"
#include "fuzz/fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const int step = 1 + in.choice() % 64;
    const QByteArrayView rest = in.rest();

    WavStream whole;
    QByteArray wholeSamples;
    whole.feed(rest, wholeSamples);

    WavStream pieces;
    QByteArray pieceSamples;
    bool stopped = false;
    for (qsizetype i = 0; i < rest.size(); i += step) {
        const QByteArrayView read = rest.sliced(i, std::min<qsizetype>(step, rest.size() - i));
        const qsizetype before = pieceSamples.size();
        const bool ok = pieces.feed(read, pieceSamples);
        // A failed stream takes nothing more.
        if (stopped) FUZZ_CHECK(!ok && pieceSamples.size() == before);
        if (!ok) stopped = true;
        FUZZ_CHECK(pieceSamples.size() - before <= read.size() + 1);
    }

    FUZZ_CHECK(whole.state() == pieces.state());
    FUZZ_CHECK(whole.format() == pieces.format());
    FUZZ_CHECK(wholeSamples == pieceSamples);
    FUZZ_CHECK(wholeSamples.size() % 2 == 0);
    FUZZ_CHECK(wholeSamples.size() <= rest.size());
    if (!wholeSamples.isEmpty()) {
        FUZZ_CHECK(whole.format().has_value());
        FUZZ_CHECK(whole.format()->bitsPerSample == 16);
        FUZZ_CHECK(whole.format()->channels >= 1);
    }
    return 0;
}
