// velko-export's command line, and the voice it chooses for its input.
#include "CoreSupport.h"
#include "engine/LanguageTable.h"
#include "reader/ExportCommandLine.h"
#include "reader/ReadingSession.h"

namespace {
using Action = ExportCommandLine::Action;

// Holds one LanguageTable filled by fillLanguageTable. The parser and the usage text both take its
// langCodes, so the known voices named in the expected error and usage strings below are whatever
// that fill puts in, in its order.
struct Table {
    LanguageTable languages;
    Table() { fillLanguageTable(languages); }
};
// Built once, on the first call, as a function-local static, and then shared by every test, so the
// table is filled only once per run.
const Table& table() {
    static const Table t;
    return t;
}

// Every parse here uses the same known codes, so two cases can differ only in their arguments.
ExportCommandLine parse(const QStringList& args) {
    return parseExportCommandLine(args, table().languages.langCodes);
}
} // namespace

// Each request lists input, output, voice, pitch, speed and jobs in that order. The first case
// shows the defaults when an option is absent: an empty voice, pitch 50, speed 175 and jobs 0.
// Options come as "--opt value" or "--opt=value", before, between or after the two files, and a
// file name may contain spaces.
TEST(ExportArgs, ReadsTheFilesAndTheOptionsInAnyOrder) {
    struct Case {
        QStringList args;
        ExportRequest request;
    } cases[] = {
        {{"in.txt", "out.wav"}, {"in.txt", "out.wav", "", 50, 175, 0}},
        {{"--voice", "eo", "in.txt", "--pitch", "0", "out.mp3", "--speed", "250", "--jobs", "3"},
         {"in.txt", "out.mp3", "eo", 0, 250, 3}},
        {{"--pitch=99", "--speed=100", "--voice=en-us", "a b.txt", "c d.OGG"},
         {"a b.txt", "c d.OGG", "en-us", 99, 100, 0}},
        // A later option wins; "--" lets a file's name begin with "-".
        {{"--pitch", "10", "--pitch", "20", "--", "-in.txt", "--out.flac"},
         {"-in.txt", "--out.flac", "", 20, 175, 0}},
        {{"-", "out.opus"}, {"-", "out.opus", "", 50, 175, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ExportCommandLine line = parse(c.args);
        // Stops this case's field checks when parsing failed and prints the parser's own error, so
        // a failing case shows why.
        ASSERT_EQ(line.action, Action::Export) << line.error.toStdString();
        // Each field is compared on its own, so a failure names the field that differs.
        EXPECT_EQ(line.request.input, c.request.input);
        EXPECT_EQ(line.request.output, c.request.output);
        EXPECT_EQ(line.request.voice, c.request.voice);
        EXPECT_EQ(line.request.pitch, c.request.pitch);
        EXPECT_EQ(line.request.speed, c.request.speed);
        EXPECT_EQ(line.request.jobs, c.request.jobs);
    }
}

// Without --rules the field stays a null QString. A given name is kept exactly, space included.
// "--rules=" with nothing after it is an error, not an empty path.
TEST(ExportArgs, RulesNameAFile) {
    EXPECT_EQ(parse({"in.txt", "out.wav"}).request.rules, QString());
    EXPECT_EQ(parse({"in.txt", "--rules", "my rules.txt", "out.wav"}).request.rules,
              "my rules.txt");
    EXPECT_EQ(parse({"--rules=r.txt", "in.txt", "out.wav"}).request.rules, "r.txt");
    const ExportCommandLine empty = parse({"--rules=", "in.txt", "out.wav"});
    EXPECT_EQ(empty.action, Action::Error);
    EXPECT_EQ(empty.error, "--rules needs a file");
}

// Without --split, OUTPUT is a file whose extension chooses the format; "out.OGG" with "--format
// ogg" shows the extension is matched whatever its case. With "--split chapters", OUTPUT is taken
// as a folder whatever its name ends in ("folder.wav", "d/"). The format then comes from --format,
// and from Mp3 when none is given. "--format=FLAC" is accepted in capitals.
TEST(ExportArgs, SplitTakesAFolderAndTheFormatFromFormat) {
    struct Case {
        QStringList args;
        const char* output;
        bool split;
        SoundFormat format;
    } cases[] = {
        {{"in.epub", "out.mp3"}, "out.mp3", false, SoundFormat::Mp3},
        {{"in.txt", "out.OGG", "--format", "ogg"}, "out.OGG", false, SoundFormat::OggVorbis},
        {{"book.epub", "folder", "--split", "chapters"}, "folder", true, SoundFormat::Mp3},
        {{"book.epub", "folder.wav", "--split=chapters", "--format=FLAC"},
         "folder.wav",
         true,
         SoundFormat::Flac},
        {{"--format", "opus", "--split", "chapters", "b.md", "d/"}, "d/", true, SoundFormat::Opus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ExportCommandLine line = parse(c.args);
        ASSERT_EQ(line.action, Action::Export) << line.error.toStdString();
        EXPECT_EQ(line.request.output, QString::fromUtf8(c.output));
        EXPECT_EQ(line.request.split, c.split);
        EXPECT_EQ(line.request.format, c.format);
    }
}

// --help, or -h, anywhere on the line wins, even beside an unknown option or a bad extension;
// --version wins over an out-of-range pitch. After "--" the word "--help" is only a file name, so
// that line exports.
TEST(ExportArgs, HelpAndVersionWinOverEverythingElse) {
    struct Case {
        QStringList args;
        Action action;
    } cases[] = {
        {{"--help"}, Action::Help},
        {{"-h", "in.txt"}, Action::Help},
        {{"in.txt", "out.xyz", "--bogus", "--help"}, Action::Help},
        {{"--version"}, Action::Version},
        {{"--pitch", "500", "--version"}, Action::Version},
        {{"--", "--help", "out.wav"}, Action::Export},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.args).action, c.action) << c.args.join(u' ').toStdString();
    // The usage text must begin with the synopsis line, list the voice codes in the table's order,
    // and list the formats in the same order the error messages use.
    const QString usage = exportUsage(table().languages.langCodes);
    EXPECT_TRUE(usage.startsWith(QStringLiteral(
        "Usage: velko-export INPUT OUTPUT [--voice CODE] [--pitch N] [--speed N] [--jobs N]\n")));
    EXPECT_TRUE(usage.contains(QStringLiteral("one of: en, en-us, eo, af,")))
        << usage.toStdString();
    EXPECT_TRUE(usage.contains(QStringLiteral("the files' format: wav, flac, ogg, opus, mp3")))
        << usage.toStdString();
}

// Each case must give Action::Error with exactly this message. "--pitch=-1" falls outside 0 to 99.
// "1.5e2" is 150 in value but not a whole number as written, so --speed refuses it. "--jobs="
// quotes its empty value. "-v" is not taken as a short --voice. The name "out" fails on its
// missing extension even when --format mp3 is given.
TEST(ExportArgs, MistakesAreToldInOneLine) {
    struct Case {
        QStringList args;
        const char* error;
    } cases[] = {
        {{}, "an INPUT and an OUTPUT file are needed"},
        {{"in.txt"}, "an INPUT and an OUTPUT file are needed"},
        {{"in.txt", "out.wav", "more.wav"}, "unexpected argument more.wav"},
        {{"in.txt", "out.wav", "--loud"}, "unknown option --loud"},
        // What the user typed is named on one line, its control characters escaped.
        {{"in.txt", "out.wav", "--s\n\t\x1b"}, "unknown option --s\\n\\t\\x1b"},
        {{"in.txt", "out\nx.aiff"},
         "Unknown sound format for out\\nx.aiff: the name must end in .wav, .flac, .ogg, .opus or "
         ".mp3"},
        {{"in.txt", "out.wav", "-v", "eo"}, "unknown option -v"},
        {{"in.txt", "out.wav", "--voice"}, "--voice needs a value"},
        {{"in.txt", "out.wav", "--voice", "xx"},
         "unknown voice \"xx\" (known: en, en-us, eo, af, bs, ca, zh, hr, cs, nl, fi, fr, de, hu, "
         "is, id, it, ku, la, lv, jbo, no, pl, pt, pt-pt, ro, sr, sk, es, es-la, sv, sw, tr, vi, "
         "cy)"},
        {{"in.txt", "out.wav", "--pitch", "100"},
         "--pitch takes a whole number from 0 to 99, not \"100\""},
        {{"in.txt", "out.wav", "--pitch=-1"},
         "--pitch takes a whole number from 0 to 99, not \"-1\""},
        {{"in.txt", "out.wav", "--speed", "99"},
         "--speed takes a whole number from 100 to 250, not \"99\""},
        {{"in.txt", "out.wav", "--speed", "1.5e2"},
         "--speed takes a whole number from 100 to 250, not \"1.5e2\""},
        {{"in.txt", "out.wav", "--jobs", "0"},
         "--jobs takes a whole number from 1 to 64, not \"0\""},
        {{"in.txt", "out.wav", "--jobs="}, "--jobs takes a whole number from 1 to 64, not \"\""},
        {{"in.txt", "out.aiff"},
         "Unknown sound format for out.aiff: the name must end in .wav, .flac, .ogg, .opus or "
         ".mp3"},
        {{"in.txt", "out"},
         "Unknown sound format for out: the name must end in .wav, .flac, .ogg, .opus or .mp3"},
        {{"in.txt", "out", "--format", "mp3"},
         "Unknown sound format for out: the name must end in .wav, .flac, .ogg, .opus or .mp3"},
        {{"in.txt", "out.mp3", "--format", "ogg"},
         "--format ogg does not match out.mp3: without --split, OUTPUT's extension chooses the "
         "format"},
        {{"in.txt", "out", "--split"}, "--split needs a value"},
        {{"in.txt", "out", "--split", "pages"}, "--split takes \"chapters\", not \"pages\""},
        {{"in.txt", "out", "--split", "chapters", "--format", ".mp3"},
         "unknown format \".mp3\" (known: wav, flac, ogg, opus, mp3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // Only the action and the message are checked; the request of a failed parse is not looked
        // at.
        const ExportCommandLine line = parse(c.args);
        EXPECT_EQ(line.action, Action::Error);
        EXPECT_EQ(line.error, QString::fromUtf8(c.error));
    }
}

// The voice is chosen in this order: --voice, then a code after an underscore at the end of the
// input file's base name, then the document language given as applyExportRequest's third argument,
// then "en". Some worked cases: "rakonto_pt-pt.txt" gives pt-pt. "dir_eo/story.txt" gives en,
// because a folder's name is not read. "pt-PT" gives pt-pt and "de_AT" gives de. For
// "story_de.odt" with language eo, the name wins.
TEST(ExportArgs, TheVoiceComesFromTheOptionElseTheInputsNameElseTheDocumentsLanguage) {
    struct Case {
        const char* input;
        const char* voice;
        const char* chosen;
        const char* language = "";
    } cases[] = {
        {"story_eo.txt", "", "eo"},
        {"/home/me/tales/rakonto_pt-pt.txt", "", "pt-pt"},
        {"story_eo.txt", "de", "de"},
        {"story.txt", "", "en"},
        // A name asking for an unknown voice, or for row 0, chooses nothing.
        {"story_xx.txt", "", "en"},
        {"story_en.txt", "", "en"},
        {"dir_eo/story.txt", "", "en"},
        // A document's language, when the option and the name say nothing.
        {"libro.epub", "", "eo", "eo"},
        {"livro.epub", "", "pt-pt", "pt-PT"},
        {"buch.epub", "", "de", "de_AT"},
        {"book.epub", "", "en", "en-GB"},
        {"book.epub", "", "en", "xx"},
        {"story_de.odt", "", "de", "eo"},
        {"libro.epub", "fr", "fr", "eo"},
    };
    for (const Case& c : cases) {
        ExportRequest r;
        r.input = QString::fromUtf8(c.input);
        r.voice = QString::fromUtf8(c.voice);
        // Pitch and speed are the same in every case, so each case also checks that they reach the
        // session as the strings "40" and "200" whichever voice is chosen.
        r.pitch = 40;
        r.speed = 200;
        // A fresh session for each case, so no earlier choice carries over.
        ReadingSession session;
        applyExportRequest(r, session, QString::fromUtf8(c.language));
        EXPECT_EQ(session.voiceCode(), QString::fromUtf8(c.chosen)) << c.input;
        EXPECT_EQ(session.settings().pitchValue, QStringLiteral("40"));
        EXPECT_EQ(session.settings().speedValue, QStringLiteral("200"));
    }
}
