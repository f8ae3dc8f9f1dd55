/*
 * Checks how the synthesizer's command lines are built: fileSpeakCommand, voiceArguments with
 * voiceOption, and echoCommand each yield an argument list together with the text shown for it.
 * Every test also feeds the shown text to splitArguments and expects the same list back, so what
 * is shown can be read back as the command it stands for. Pitch and speed are written only when
 * their text differs from the start-up texts "50" and "175". Options that write a file are dropped
 * from a voice.
 */
#include "CoreSupport.h"
#include "engine/CommandLine.h"
#include "engine/SynthCommand.h"

TEST(FileSpeakCommand, WritesOnlyTheChangedSettings) {
    // One case per command: the raw voice, pitch and speed texts and the file path go in, and both
    // the shown text (leading space included) and the split argument list are expected.
    struct Case {
        const char* voice;
        const char* pitch;
        const char* speed;
        const char* path;
        const char* shown;
        QStringList args;
    } cases[] = {
        {"eo", "50", "175", "/t/a.txt", " -v eo -f /t/a.txt", {"-v", "eo", "-f", "/t/a.txt"}},
        {"en",
         " 60",
         "175",
         "/t/a.txt",
         " -v en -p  60  -f /t/a.txt",
         {"-v", "en", "-p", "60", "-f", "/t/a.txt"}},
        {"en",
         "50",
         " 200",
         "/t/a.txt",
         " -v en -s  200 -f /t/a.txt",
         {"-v", "en", "-s", "200", "-f", "/t/a.txt"}},
        {"en",
         " 60",
         " 200",
         "/t/a.txt",
         " -v en -p  60  -s  200 -f /t/a.txt",
         {"-v", "en", "-p", "60", "-s", "200", "-f", "/t/a.txt"}},
        // The scroll bars write " 50" and " 175": not the start-up texts, so they are written.
        {"en",
         " 50",
         " 175",
         "/t/a.txt",
         " -v en -p  50  -s  175 -f /t/a.txt",
         {"-v", "en", "-p", "50", "-s", "175", "-f", "/t/a.txt"}},
        {"en",
         "50",
         "175",
         "/t/my file.txt",
         " -v en -f \"/t/my file.txt\"",
         {"-v", "en", "-f", "/t/my file.txt"}},
        {"en",
         "50",
         "175",
         "/t/tab\there",
         " -v en -f \"/t/tab\there\"",
         {"-v", "en", "-f", "/t/tab\there"}},
        // A double quote in the name is doubled inside the quotes, so Enter reads it back.
        {"en",
         "50",
         "175",
         "/t/a\"b c.txt",
         " -v en -f \"/t/a\"\"b c.txt\"",
         {"-v", "en", "-f", "/t/a\"b c.txt"}},
        {"en", "50", "175", "/t/\"", " -v en -f \"/t/\"\"\"", {"-v", "en", "-f", "/t/\""}},
        // A voice that markup left with options keeps them, but never one that writes a file.
        {"en -s 120",
         "50",
         "175",
         "/t/a.txt",
         " -v en -s 120 -f /t/a.txt",
         {"-v", "en", "-s", "120", "-f", "/t/a.txt"}},
        {"en -w out.wav",
         "50",
         "175",
         "/t/a.txt",
         " -v en -f /t/a.txt",
         {"-v", "en", "-f", "/t/a.txt"}},
        // An empty voice stays an argument of its own.
        {"", "50", "175", "/t/a.txt", " -v \"\" -f /t/a.txt", {"-v", "", "-f", "/t/a.txt"}},
    };
    // Each case checks the same three things: the shown text, the argument list, and that
    // splitting the shown text gives that list back.
    for (const Case& c : cases) {
        const SynthCommand command =
            fileSpeakCommand(QString::fromUtf8(c.voice), QString::fromUtf8(c.pitch),
                             QString::fromUtf8(c.speed), QString::fromUtf8(c.path));
        EXPECT_EQ(command.shown, QString::fromUtf8(c.shown)) << c.path;
        EXPECT_EQ(command.args, c.args) << c.path;
        EXPECT_EQ(splitArguments(command.shown), command.args) << c.path;
        // The path is the last argument here, not spoken text, so the command never ends with
        // text.
        EXPECT_FALSE(command.endsWithText);
    }
}

// The voice is always the first argument, even when it is empty. "-w" and "-qw" are dropped
// together with the file name after them, while "--pho" stays. An unclosed quote drops what
// follows it: "en \"" keeps only "en".
TEST(VoiceArguments, AVoiceNameComesFirstAndNothingWritesAFile) {
    struct Case {
        const char* voice;
        QStringList args;
        const char* shown;
    } cases[] = {
        {"en", {"en"}, "en"},
        {"pt-pt", {"pt-pt"}, "pt-pt"},
        {"en -p 30", {"en", "-p", "30"}, "en -p 30"},
        {"en  -s 120", {"en", "-s", "120"}, "en  -s 120"},
        {"", {""}, "\"\""},
        {" -p 30", {"", "-p", "30"}, "\"\" -p 30"},
        {"\t\r\n", {""}, "\"\""},
        {"en \"", {"en"}, "en  "},
        {"en \"x -w out.wav", {"en", "x"}, "en x"},
        {"en -qw a.wav -p 20", {"en", "-p", "20"}, "en -p 20"},
        {"en --pho -s 120", {"en", "--pho", "-s", "120"}, "en --pho -s 120"},
    };
    for (const Case& c : cases) {
        const QString voice = QString::fromUtf8(c.voice);
        const QStringList args = voiceArguments(voice);
        EXPECT_EQ(args, c.args) << c.voice;
        const ShownArguments option = voiceOption(voice);
        // voiceOption puts "-v" in front of the same list and a leading " -v " in front of the
        // shown text.
        EXPECT_EQ(option.args, QStringList{"-v"} + args) << c.voice;
        EXPECT_EQ(option.shown, " -v " + QString::fromUtf8(c.shown)) << c.voice;
        EXPECT_EQ(splitArguments(option.shown), option.args) << c.voice;
    }
}

// The spoken text is quoted in the shown form so that "capital, A" splits back as a single
// argument.
TEST(EchoCommand, SpeaksTheTextAsItIsInTheGivenVoice) {
    const SynthCommand bye = echoCommand(QStringLiteral("Bye"), QStringLiteral("en"));
    EXPECT_EQ(bye.args, (QStringList{"-v", "en", "Bye"}));
    EXPECT_EQ(bye.shown, QStringLiteral(" -v en \"Bye\""));
    EXPECT_TRUE(bye.endsWithText);
    // Because the command ends with text, options() gives the arguments without that last one.
    EXPECT_EQ(bye.options(), (QStringList{"-v", "en"}));
    const SynthCommand key = echoCommand(QStringLiteral("capital, A"), QStringLiteral("en"));
    EXPECT_EQ(key.args, (QStringList{"-v", "en", "capital, A"}));
    EXPECT_EQ(splitArguments(key.shown), key.args);
}
