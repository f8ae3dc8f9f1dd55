// Speak[File]: the path the user chose reaches the synthesizer whole, as the one argument after
// "-f", and nothing in it becomes an option of its own.
#include "engine/commandline.h"
#include "engine/filespeak.h"
#include "fuzz/fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const int flags = in.choice();
    const QString enginePath = enginePathChoice(flags >> 4);
    static const char* const voices[] = {"en", "eo", "pt-pt", "en -s 120"};
    const QString voice = QString::fromLatin1(voices[flags & 3]);
    const QString path = fuzzText(in.rest());
    if (path.isEmpty()) return 0; // Speak[File] without a file runs nothing
    // A name the command line cannot hold is refused before anything is run.
    if (!fileSpeakable(path)) return 0;

    const QString pitch = pitchChoice(flags >> 2), speed = speedChoice(flags >> 3);
    const QString options = fileSpeakOptions(voice, pitch, speed, path);
    const QStringList args = commandArguments(enginePath + options, enginePath);
    const QString without = fileSpeakOptions(voice, pitch, speed, QStringLiteral("x"));
    const QStringList fixed = commandArguments(enginePath + without, enginePath);
    // The same options whatever the path, then the path as one argument.
    FUZZ_CHECK(args.size() == fixed.size());
    FUZZ_CHECK(args.mid(0, args.size() - 1) == fixed.mid(0, fixed.size() - 1));
    FUZZ_CHECK(args.size() >= 2 && args[args.size() - 2] == u"-f");
    FUZZ_CHECK(args.last() == path);
    return 0;
}
