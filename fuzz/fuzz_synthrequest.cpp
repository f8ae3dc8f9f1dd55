// The translation of a synthesizer's argument list into library calls: what it takes has the
// program's limits, its text is the last argument as the program receives it, the options are
// read alike whatever the text, and an option added before the text changes only its setting.
#include "engine/SynthRequest.h"
#include "fuzz/fuzzcheck.h"

namespace {
// The last argument as a process receives it: local 8-bit, ended at a NUL.
QByteArray received(const QString& arg) {
    QByteArray bytes = arg.toLocal8Bit();
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

bool settingsAlike(SynthRequest a, SynthRequest b) {
    a.text = b.text;
    return a == b;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    QStringList args;
    const int count = in.choice() % 12;
    for (int i = 0; i < count; ++i)
        args.append(fuzzText(in.field()));
    args.append(fuzzText(in.rest()));

    const std::optional<SynthRequest> r = synthRequestFor(args);
    const QByteArray last = received(args.last());
    if (last.size() > 1 && last.startsWith('-')) FUZZ_CHECK(!r);
    if (!r) return 0;

    FUZZ_CHECK(r->text == last);
    FUZZ_CHECK(!r->voice.isEmpty() && r->voice.size() <= 39);
    FUZZ_CHECK(r->punctuationList.size() <= 99);
    FUZZ_CHECK(r->punctuation == SynthRequest::Punctuation::Listed || r->punctuationList.isEmpty());
    FUZZ_CHECK(!r->rate || *r->rate > 0);
    FUZZ_CHECK(!r->lineLength || *r->lineLength > 0);
    for (const std::optional<int>& v : {r->volume, r->pitch, r->wordGap, r->capitals})
        FUZZ_CHECK(!v || *v >= 0);
    FUZZ_CHECK(int(r->encoding) >= 0 && int(r->encoding) <= 2);

    // Another text, read with the same options.
    QStringList other = args;
    other.last() = QStringLiteral("x");
    const std::optional<SynthRequest> o = synthRequestFor(other);
    FUZZ_CHECK(o && o->text == "x" && settingsAlike(*o, *r));

    // -z before the text clears the end pause and nothing else.
    QStringList withZ = args;
    withZ.insert(withZ.size() - 1, QStringLiteral("-z"));
    const std::optional<SynthRequest> z = synthRequestFor(withZ);
    FUZZ_CHECK(z && !z->endPause);
    SynthRequest expected = *r;
    expected.endPause = false;
    FUZZ_CHECK(*z == expected);
    return 0;
}
