// Command-line splitting: nothing but quotes and separators is lost or added, quoted arguments
// come back exactly as they were written, and the synthesizer's path is taken whole.
#include "engine/commandline.h"
#include "fuzz/fuzzcheck.h"

namespace {
bool separator(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The text without double quotes and separators.
QString kept(QStringView s) {
    QString out;
    for (QChar c : s)
        if (c != u'"' && !separator(c)) out += c;
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const QString path = enginePathChoice(in.choice());
    const QString tail = fuzzText(in.rest());

    const QStringList args = splitArguments(tail);
    QString inArgs;
    for (const QString& a : args) {
        FUZZ_CHECK(!a.contains(u'"'));
        inArgs += a;
    }
    // Characters are neither lost nor invented, and keep their order.
    FUZZ_CHECK(kept(inArgs) == kept(tail));
    // Without quotes an argument holds no separator and is never empty.
    if (!tail.contains(u'"')) {
        for (const QString& a : args) {
            FUZZ_CHECK(!a.isEmpty());
            for (QChar c : a)
                FUZZ_CHECK(!separator(c));
        }
    }

    // Written back with each argument between quotes, the same arguments come out again.
    QString written;
    for (const QString& a : args)
        written += QStringLiteral(" \"") + a + u'"';
    FUZZ_CHECK(splitArguments(written) == args);

    // The path in front is taken whole, however many spaces it holds.
    FUZZ_CHECK(commandArguments(path + u' ' + tail, path) == args);
    return 0;
}
