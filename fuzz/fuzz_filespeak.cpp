// Speak[File]: the path the user chose reaches the synthesizer whole, as the one argument after
// "-f", whatever characters it holds; the command box shows what is run; and a voice left by
// markup never makes the synthesizer write a file.
#include "engine/CommandLine.h"
#include "engine/SynthCommand.h"
#include "fuzz/fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const int flags = in.choice();
    const QString voice = QString::fromUtf8(in.field());
    const QString path = fuzzText(in.rest());
    if (path.isEmpty()) return 0; // Speak[File] without a file runs nothing

    const QString pitch = pitchChoice(flags), speed = speedChoice(flags >> 3);
    const SynthCommand command = fileSpeakCommand(voice, pitch, speed, path);
    const QStringList& args = command.args;
    FUZZ_CHECK(splitArguments(command.shown) == args);
    FUZZ_CHECK(!command.endsWithText);
    FUZZ_CHECK(args.size() >= 4 && args[args.size() - 2] == u"-f" && args.last() == path);
    FUZZ_CHECK(args[0] == u"-v" && !args[1].startsWith(u'-'));
    // The same options whatever the path.
    const SynthCommand other = fileSpeakCommand(voice, pitch, speed, QStringLiteral("x"));
    FUZZ_CHECK(other.args.first(other.args.size() - 1) == args.first(args.size() - 1));
    FUZZ_CHECK(!synthesizerWouldWrite(args.first(args.size() - 2)));
    return 0;
}
