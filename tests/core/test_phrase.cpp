#include "CoreSupport.h"
#include "engine/CommandLine.h"
#include "engine/Phrase.h"
#include "engine/SynthDriver.h"
#include "reader/ScreenReader.h"

#include <optional>
#include <random>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TEST(EspPrep, RewritesCaretLettersMinusSignsAndQuotes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Ec^ hodiau^ la suno brilas", "Ecx hodiaux la suno brilas"},
        // The letter is told on a lower-case copy; the replacement is always a lower-case x.
        {"C^G^H^I^S^U^", "CxGxHxIxSxUx"},
        {"c^g^h^i^s^u^", "cxgxhxixsxux"},
        {"j^ J^ a^ 1^ x ^", "j^ J^ a^ 1^ x ^"},
        {"^c^", "^cx"},
        {"^", "^"},
        {"c^^", "cx^"},
        {"-5 gradoj", " minuso 5 gradoj"},
        {"x - y", "x minuso  y"},
        {"a-b", "a-b"},
        {"x --y", "x minuso minuso y"},
        {"a --- b", "a --- b"},
        {"--- -5 c^", "--- -5 cx"},
        {"li diris \"jes\"", "li diris  jes "},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(espPrep(u(c.in)), u(c.out)) << c.in;
}

TEST(TrimSpaces, RemovesOnlyTheSpaceCharacter) {
    EXPECT_EQ(trimSpaces(u"  a b  "), QStringLiteral("a b"));
    EXPECT_EQ(trimSpaces(u" \t a\r\n "), QStringLiteral("\t a\r\n"));
    EXPECT_EQ(trimSpaces(u"   "), QString());
}

namespace {
// A piece spoken through the phrase speaker with the stand-in synthesizer, and the command box it
// writes to.
class PhraseTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::clearLog();
        fake::setSpeakMs(0);
        fake::setMode("");
        ASSERT_TRUE(synth.findEngine({fake::path()}));
        QObject::connect(&synth, &SynthDriver::startFailed,
                         [this](const QString& error) { failures.append(error); });
    }
    // Speaks one piece with these settings and reports what reached the synthesizer.
    void speak(const QString& text, const QString& voice, int asideMode, const QString& pitch,
               const QString& speed) {
        settings.pitchValue = pitch;
        settings.speedValue = speed;
        commandBox.setText(untouched);
        fake::clearLog();
        if (const auto command = phraseCommand(text, voice, AsideMode(asideMode), settings))
            reader.speakPart(*command);
    }
    const QString untouched = QStringLiteral("(untouched)");
    SynthDriver synth;
    QStringList failures; // the synthesizers that could not start
    SpeechSettings settings;
    // The reader speaks a piece: the session announces it, the command box shows it.
    ReadingSession session;
    MemoryTextView mainText, commandBox;
    QMetaObject::Connection shown =
        QObject::connect(&session, &ReadingSession::pieceStarted,
                         [this](const SynthCommand& c) { commandBox.setText(c.shown); });
    ScreenReader reader{session, synth, mainText};
};

struct SpeakCase {
    const char* what;
    QString text;
    QString voice = QStringLiteral("en");
    int asideMode = 0;
    QString pitch = QStringLiteral("50");
    QString speed = QStringLiteral("175");
    std::optional<QString> optionPart; // nullopt: nothing is started
    QStringList args = {};
    // What the synthesizer makes of them, as the stand-in logs it (the text it speaks last),
    // where that differs from `args`.
    QStringList heard = {};
};

QStringList enArgs(const QString& body) {
    return {"-v", "en", "-p", "50", body};
}
QStringList eoArgs(const QString& body) {
    return {"-v", "eo", "-p", "50", body};
}

const SpeakCase phraseCases[] = {
    {.what = "empty", .text = "", .optionPart = std::nullopt},
    {.what = "spaces only", .text = "    ", .optionPart = std::nullopt},
    {.what = "one line break", .text = "  \r\n ", .optionPart = std::nullopt},
    {.what = "lone control character", .text = "\t", .optionPart = std::nullopt},
    {.what = "lone line feed", .text = " \n", .optionPart = std::nullopt},
    {.what = "quotes and spaces", .text = " \" \"\" ", .optionPart = std::nullopt},
    {.what = "two line breaks",
     .text = "\r\n\r\n",
     .optionPart = QStringLiteral(" -v en -p 50 \"\r\n\r\n\""),
     .args = enArgs("\r\n\r\n")},
    {.what = "two tabs are no spaces",
     .text = "\t\t",
     .optionPart = QStringLiteral(" -v en -p 50 \"\t\t\""),
     .args = enArgs("\t\t")},
    {.what = "plain",
     .text = "  Hello world.  ",
     .optionPart = QStringLiteral(" -v en -p 50 \"Hello world.\""),
     .args = enArgs("Hello world.")},
    {.what = "quotes become spaces",
     .text = "He said \"hi\" there",
     .optionPart = QStringLiteral(" -v en -p 50 \"He said  hi  there\""),
     .args = enArgs("He said  hi  there")},
    {.what = "leading minus, en",
     .text = "-",
     .optionPart = QStringLiteral(" -v en -p 50 \"\""),
     .args = enArgs("")},
    {.what = "leading minus number, en",
     .text = "-5 degrees",
     .optionPart = QStringLiteral(" -v en -p 50 \"5 degrees\""),
     .args = enArgs("5 degrees")},
    {.what = "leading minus, eo",
     .text = "-",
     .voice = "eo",
     .optionPart = QStringLiteral(" -v eo -p 50 \" minuso \""),
     .args = eoArgs(" minuso ")},
    {.what = "space hyphen inside",
     .text = "x -y and a --b",
     .optionPart = QStringLiteral(" -v en -p 50 \"x  y and a   b\""),
     .args = enArgs("x  y and a   b")},
    {.what = "hyphen inside a word",
     .text = "a-b",
     .optionPart = QStringLiteral(" -v en -p 50 \"a-b\""),
     .args = enArgs("a-b")},
    {.what = "pitch and speed moved",
     .text = "Hi",
     .pitch = " 60",
     .speed = " 200",
     .optionPart = QStringLiteral(" -v en -p  60 -s  200 \"Hi\""),
     .args = {"-v", "en", "-p", "60", "-s", "200", "Hi"}},
    {.what = "speed moved back to 175",
     .text = "Hi",
     .speed = " 175",
     .optionPart = QStringLiteral(" -v en -p 50 -s  175 \"Hi\""),
     .args = {"-v", "en", "-p", "50", "-s", "175", "Hi"}},
    {.what = "no speed text",
     .text = "Hi",
     .speed = "",
     .optionPart = QStringLiteral(" -v en -p 50 \"Hi\""),
     .args = enArgs("Hi")},
    {.what = "aside carries its own pitch",
     .text = "quietly)",
     .voice = "en -p 30",
     .asideMode = 1,
     .optionPart = QStringLiteral(" -v en -p 30 \"quietly)\""),
     .args = {"-v", "en", "-p", "30", "quietly)"}},
    {.what = "aside keeps a moved speed",
     .text = "x",
     .voice = "en -p 30",
     .asideMode = 1,
     .pitch = " 60",
     .speed = " 120",
     .optionPart = QStringLiteral(" -v en -p 30 -s  120 \"x\""),
     .args = {"-v", "en", "-p", "30", "-s", "120", "x"}},
    {.what = "carets in eo",
     .text = "Ec^ hodiau^ C^",
     .voice = "eo",
     .optionPart = QStringLiteral(" -v eo -p 50 \"Ecx hodiaux Cx\""),
     .args = eoArgs("Ecx hodiaux Cx")},
    {.what = "carets in a longer eo specification",
     .text = "s^i",
     .voice = "eo -p 80",
     .asideMode = 1,
     .optionPart = QStringLiteral(" -v eo -p 80 \"sxi\""),
     .args = {"-v", "eo", "-p", "80", "sxi"}},
    {.what = "carets stay in en",
     .text = "c^",
     .optionPart = QStringLiteral(" -v en -p 50 \"c^\""),
     .args = enArgs("c^")},
    {.what = "caret at the start, eo",
     .text = "^c^",
     .voice = "eo",
     .optionPart = QStringLiteral(" -v eo -p 50 \"^cx\""),
     .args = eoArgs("^cx")},
    {.what = "minus number, eo",
     .text = "-5 gradoj",
     .voice = "eo",
     .optionPart = QStringLiteral(" -v eo -p 50 \" minuso 5 gradoj\""),
     .args = eoArgs(" minuso 5 gradoj")},
    {.what = "dash run, eo",
     .text = "a --- b",
     .voice = "eo",
     .optionPart = QStringLiteral(" -v eo -p 50 \"a     b\""),
     .args = eoArgs("a     b")},
    // A hyphen left at the start would make the synthesizer read the text as an option.
    {.what = "double hyphen, en",
     .text = "--x",
     .optionPart = QStringLiteral(" -v en -p 50 \" x\""),
     .args = enArgs(" x")},
    {.what = "dash run at the start, eo",
     .text = "--- x",
     .voice = "eo",
     .optionPart = QStringLiteral(" -v eo -p 50 \"   x\""),
     .args = eoArgs("   x")},
    // An empty voice stays an argument (the synthesizer's default) instead of taking the text.
    {.what = "empty voice",
     .text = "Hello",
     .voice = "",
     .asideMode = 1,
     .optionPart = QStringLiteral(" -v \"\" \"Hello\""),
     .args = {"-v", "", "Hello"}},
    {.what = "voice of separators only",
     .text = "Hello",
     .voice = "\t\r\n",
     .asideMode = 1,
     .optionPart = QStringLiteral(" -v \"\" \"Hello\""),
     .args = {"-v", "", "Hello"}},
    {.what = "voice of one quote",
     .text = "Hello",
     .voice = "\"",
     .asideMode = 1,
     .optionPart = QStringLiteral(" -v \"\" \"Hello\""),
     .args = {"-v", "", "Hello"}},
    // An argument ends at a NUL on its way to the synthesizer.
    {.what = "NUL in the text",
     .text = QStringLiteral("Unu") + QChar(0) + QStringLiteral("du"),
     .optionPart = QStringLiteral(" -v en -p 50 \"Unu du\""),
     .args = enArgs("Unu du")},
    // A stray quote in the voice must not swallow the quotes around the text.
    {.what = "odd quote in the voice",
     .text = "Hi there",
     .voice = "en \"",
     .optionPart = QStringLiteral(" -v en   -p 50 \"Hi there\""),
     .args = enArgs("Hi there")},
    {.what = "balanced quotes in the voice",
     .text = "Hi",
     .voice = "en --punct=\". ,\"",
     .asideMode = 1,
     .optionPart = QStringLiteral(" -v en --punct=\". ,\" \"Hi\""),
     .args = {"-v", "en", "--punct=. ,", "Hi"}},
    // Whatever a voice holds, the synthesizer never writes a file.
    {.what = "file-writing option in the voice",
     .text = "Hi",
     .voice = "en -w \"a b.wav\" -s 120",
     .asideMode = 1,
     .optionPart = QStringLiteral(" -v en -s 120 \"Hi\""),
     .args = {"-v", "en", "-s", "120", "Hi"}},
    // A lone quote must not hide an option from the filter: it is taken for a space first.
    {.what = "odd quote before a file-writing option",
     .text = "Hi",
     .voice = "en \"x -w out.wav",
     .asideMode = 1,
     .optionPart = QStringLiteral(" -v en x \"Hi\""),
     .args = {"-v", "en", "x", "Hi"},
     // The first word that is no option is what espeak-ng speaks, as Enter in the box would.
     .heard = {"-v", "en", "Hi", "x"}},
    // An aside in an empty voice still names a voice: the synthesizer's default.
    {.what = "aside in an empty voice",
     .text = "quietly)",
     .voice = " -p 30",
     .asideMode = 1,
     .optionPart = QStringLiteral(" -v \"\" -p 30 \"quietly)\""),
     .args = {"-v", "", "-p", "30", "quietly)"}},
    {.what = "backslashes, tabs and many spaces",
     .text = "a\\b\t\tc    d\\ \\",
     .optionPart = QStringLiteral(" -v en -p 50 \"a\\b\t\tc    d\\ \\\""),
     .args = enArgs("a\\b\t\tc    d\\ \\")},
};
} // namespace

// Every row as the pure builder makes it: the arguments, the text the command box shows, and
// that Enter there would run the very same arguments.
TEST(PhraseCommand, BuildsOneCommandPerPiece) {
    for (const SpeakCase& c : phraseCases) {
        SCOPED_TRACE(c.what);
        const std::optional<SynthCommand> command = phraseCommand(
            c.text, c.voice, AsideMode(c.asideMode), SpeechSettings{c.pitch, c.speed});
        ASSERT_EQ(command.has_value(), c.optionPart.has_value());
        if (!command) continue;
        EXPECT_EQ(command->args, c.args);
        EXPECT_EQ(command->shown, *c.optionPart);
        EXPECT_EQ(splitArguments(command->shown), command->args);
        EXPECT_TRUE(command->endsWithText);
    }
}

// Every row through the phrase speaker: the command box shows the options and the synthesizer
// receives the arguments, or nothing happens at all.
TEST_F(PhraseTest, SpeaksOnePiecePerCommand) {
    for (const SpeakCase& c : phraseCases) {
        SCOPED_TRACE(c.what);
        speak(c.text, c.voice, c.asideMode, c.pitch, c.speed);
        if (!c.optionPart) {
            EXPECT_TRUE(fake::log().isEmpty());
            EXPECT_EQ(commandBox.text(), untouched);
            continue;
        }
        EXPECT_EQ(commandBox.text(), *c.optionPart);
        EXPECT_EQ(fake::log(), QList<QStringList>{c.heard.isEmpty() ? c.args : c.heard});
    }
    EXPECT_TRUE(failures.isEmpty());
}

// The text of a piece goes to the synthesizer's standard input, read whole ("--stdin"), however
// long: a synthesizer made ready before the text is known reads it there.
TEST_F(PhraseTest, TextsGoWholeToStandardInput) {
    fake::setMode("stdin");
    struct Case {
        const char* what;
        QString body;
    } cases[] = {
        {"a sentence", QStringLiteral("Saluton, mondo.")},
        {"at the bound of an argument", QString(int(maxTextArgumentBytes), u'a')},
        {"one byte over", QString(int(maxTextArgumentBytes) + 1, u'a')},
        // Beyond what the system accepts as one argument.
        {"wide letters", QString(80000, QChar(0x109))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        speak(c.body, "en", 0, "50", "175");
        // The command box shows the text whole, as for any piece.
        EXPECT_EQ(commandBox.text(), QStringLiteral(" -v en -p 50 \"") + c.body + u'"');
        EXPECT_EQ(fake::log(),
                  (QList<QStringList>{{"-v", "en", "-p", "50", "--stdin", "<stdin>" + c.body}}));
    }
    EXPECT_TRUE(failures.isEmpty());
}

// Whatever the piece holds, it starts at most one synthesizer, and its text arrives as one
// argument that no option reading can take.
TEST_F(PhraseTest, AnyPieceArrivesAsOneArgument) {
    const QString alphabet = QStringLiteral(" \"-\t\r\n\\a^c<(\x01");
    struct Voice {
        QString spec;
        QStringList options;
    } voices[] = {
        {"en", {"-v", "en", "-p", "50"}},
        {"eo -p 80", {"-v", "eo", "-p", "80", "-p", "50"}},
        {"", {"-v", "", "-p", "50"}},
        {"en \"", {"-v", "en", "-p", "50"}},
    };
    std::mt19937 random(7);
    for (int n = 0; n < 200; ++n) {
        QString piece;
        const int length = int(random() % 10);
        for (int i = 0; i < length; ++i)
            piece += alphabet[int(random() % alphabet.size())];
        const Voice& voice = voices[n % 4];
        SCOPED_TRACE(QString(piece).toHtmlEscaped().toStdString() + " / " +
                     voice.spec.toStdString());
        speak(piece, voice.spec, 0, "50", "175");
        const QList<QStringList> log = fake::log();
        ASSERT_LE(log.size(), 1);
        if (log.isEmpty()) {
            EXPECT_EQ(commandBox.text(), untouched);
            continue;
        }
        const QStringList args = log.first();
        ASSERT_EQ(args.size(), voice.options.size() + 1);
        EXPECT_EQ(args.mid(0, voice.options.size()), voice.options);
        const QString body = args.last();
        EXPECT_FALSE(body.startsWith(u'-'));
        EXPECT_FALSE(body.contains(u'"'));
        if (!voice.spec.startsWith(u"eo")) {
            // Only quotes and hyphens turn into spaces; nothing else is lost or added.
            auto letters = [](QString s) {
                s.remove(u'"').remove(u'-').remove(u' ');
                return s;
            };
            EXPECT_EQ(letters(body), letters(piece));
        }
    }
}
