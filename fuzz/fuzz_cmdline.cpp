// Command-line splitting, the command box's reading of typed text: nothing but quotes and
// separators is lost or added, any list of arguments written out with quoteArgument comes back
// exactly, and taking file-writing options out leaves none that the synthesizer would obey.
#include "engine/CommandLine.h"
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
    const QString text = fuzzText(in.rest());

    const QStringList args = splitArguments(text);
    QString inArgs;
    for (const QString& a : args)
        inArgs += a;
    // Characters are neither lost nor invented, and keep their order.
    FUZZ_CHECK(kept(inArgs) == kept(text));
    // Without quotes an argument holds no separator and is never empty.
    if (!text.contains(u'"')) {
        for (const QString& a : args) {
            FUZZ_CHECK(!a.isEmpty());
            for (QChar c : a)
                FUZZ_CHECK(!separator(c));
        }
    }

    // Written back, each argument quoted as needed, the same arguments come out again; and so do
    // the pieces of the text taken as arguments themselves.
    FUZZ_CHECK(splitArguments(joinArguments(args)) == args);
    const QStringList raw = text.split(u'\n');
    FUZZ_CHECK(splitArguments(joinArguments(raw)) == raw);

    // Whatever is typed, the filter leaves nothing that writes a file.
    FUZZ_CHECK(!synthesizerWouldWrite(withoutFileWriting(args)));
    FUZZ_CHECK(writesFiles(args) || !synthesizerWouldWrite(args));
    return 0;
}
