// velko-export's command line: any arguments give one answer, an export only with its two files,
// a known voice, settings within their bounds and, unless split into a folder, the format of the
// output's extension; an error is one line; and an export read back from its own options is the
// same export.
#include "engine/LanguageTable.h"
#include "fuzz/fuzzcheck.h"
#include "platform/SoundFormat.h"
#include "reader/ExportCommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const LanguageTable languages = [] {
        LanguageTable t;
        fillLanguageTable(t);
        return t;
    }();
    FuzzFields in(data, size);
    QStringList args;
    for (int i = 0; i < 8; ++i) {
        const QByteArrayView f = in.field();
        if (f.isEmpty() && i > 0) break;
        args.append(fuzzText(f));
    }
    const ExportCommandLine line = parseExportCommandLine(args, languages.langCodes);
    using Action = ExportCommandLine::Action;
    if (line.action == Action::Error) {
        FUZZ_CHECK(!line.error.isEmpty());
        FUZZ_CHECK(!line.error.contains(u'\n'));
        return 0;
    }
    if (line.action != Action::Export) {
        FUZZ_CHECK(args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")) ||
                   args.contains(QStringLiteral("--version")));
        return 0;
    }
    const ExportRequest& r = line.request;
    FUZZ_CHECK(args.contains(r.input) && args.contains(r.output));
    // Split, OUTPUT is a folder; otherwise its extension is the format.
    if (!r.split) FUZZ_CHECK(soundFormatFor(r.output) == r.format);
    FUZZ_CHECK(r.pitch >= minPitch && r.pitch <= maxPitch);
    FUZZ_CHECK(r.speed >= minSpeed && r.speed <= maxSpeed);
    FUZZ_CHECK(r.jobs >= 0 && r.jobs <= maxJobs);
    if (!r.voice.isEmpty())
        FUZZ_CHECK(std::find(languages.langCodes.begin(), languages.langCodes.end(), r.voice) !=
                   languages.langCodes.end());

    QStringList again = {QStringLiteral("--pitch"), QString::number(r.pitch),
                         QStringLiteral("--speed"), QString::number(r.speed)};
    if (!r.voice.isEmpty()) again << QStringLiteral("--voice") << r.voice;
    if (r.jobs > 0) again << QStringLiteral("--jobs") << QString::number(r.jobs);
    if (r.split) again << QStringLiteral("--split=chapters");
    again << QStringLiteral("--format") << soundFormatExtension(r.format);
    again << QStringLiteral("--") << r.input << r.output;
    const ExportCommandLine back = parseExportCommandLine(again, languages.langCodes);
    FUZZ_CHECK(back.action == Action::Export);
    FUZZ_CHECK(back.request.input == r.input && back.request.output == r.output);
    FUZZ_CHECK(back.request.voice == r.voice && back.request.pitch == r.pitch);
    FUZZ_CHECK(back.request.speed == r.speed && back.request.jobs == r.jobs);
    FUZZ_CHECK(back.request.split == r.split && back.request.format == r.format);
    return 0;
}
