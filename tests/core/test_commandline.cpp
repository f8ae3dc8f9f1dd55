#include "CoreSupport.h"
#include "engine/CommandLine.h"

namespace {
QStringList args(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* a : list)
        out.append(QString::fromUtf8(a));
    return out;
}
} // namespace

TEST(SplitArguments, ReadsACommandLineAsWindowsDoes) {
    struct Case {
        const char* text;
        QStringList args;
    } cases[] = {
        {"  -v en -p 50 \"Hello world.\"", {"-v", "en", "-p", "50", "Hello world."}},
        {" -v en \"\"", {"-v", "en", ""}},
        {" -v en \"a\r\nb\tc\\d   e\"", {"-v", "en", "a\r\nb\tc\\d   e"}},
        {" -v en -p  60 -s  200 \"x\"", {"-v", "en", "-p", "60", "-s", "200", "x"}},
        {" \"unbalanced", {"unbalanced"}},
        {" a\"b c\"d", {"ab cd"}},
        // Inside quotes, two double quotes stand for one; outside they make an empty stretch.
        {" \"a\"\"b c\" x", {"a\"b c", "x"}},
        {" \"\"\"\"", {"\""}},
        {" a\"\"b", {"ab"}},
        {" \"a\\\"", {"a\\"}},
        {"", {}},
        {" ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitArguments(QString::fromUtf8(c.text)), c.args) << c.text;
}

TEST(SplitArguments, TellsWhetherAQuotedStretchIsLeftOpen) {
    EXPECT_FALSE(endsQuoted(u"en -p 30"));
    EXPECT_FALSE(endsQuoted(u"en \"a b\""));
    EXPECT_TRUE(endsQuoted(u"en \""));
    EXPECT_TRUE(endsQuoted(u"en \"x -w out.wav"));
    EXPECT_TRUE(endsQuoted(u"\"a\"\""));
}

TEST(QuoteArgument, WritesWhatSplittingReadsBack) {
    struct Case {
        const char* arg;
        const char* written;
    } cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"a\"b c.txt", "\"a\"\"b c.txt\""},
        {"a\"b", "\"a\"\"b\""},
        {"\"", "\"\"\"\""},
        {"tab\there", "\"tab\there\""},
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) {
        const QString arg = QString::fromUtf8(c.arg);
        EXPECT_EQ(quoteArgument(arg), QString::fromUtf8(c.written)) << c.arg;
        EXPECT_EQ(splitArguments(quoteArgument(arg)), QStringList{arg}) << c.arg;
    }
    const QStringList list = args({"-v", "", "-f", "a\"b c.txt", "x"});
    EXPECT_EQ(joinArguments(list), QStringLiteral("-v \"\" -f \"a\"\"b c.txt\" x"));
    EXPECT_EQ(splitArguments(joinArguments(list)), list);
}

TEST(WithoutFileWriting, TakesOutEveryOptionThatWritesAFile) {
    struct Case {
        QStringList args;
        QStringList kept;
    } cases[] = {
        {args({"en", "-s", "120"}), args({"en", "-s", "120"})},
        {args({"eo", "-p", "30"}), args({"eo", "-p", "30"})},
        {args({"en", "--ipa", "--punct"}), args({"en", "--ipa", "--punct"})},
        {args({"en", "-pw"}), args({"en", "-pw"})}, // -p takes "w" as its value
        {args({"en", "-w", "out.wav"}), args({"en"})},
        {args({"en", "-wout.wav", "-s", "120"}), args({"en", "-s", "120"})},
        {args({"en", "-qw", "out.wav"}), args({"en"})},
        {args({"en", "-xw", "my thesis.odt", "-s", "90"}), args({"en", "-s", "90"})},
        {args({"en", "--phonout=x.txt"}), args({"en"})},
        {args({"en", "--phon", "x.txt", "-a", "50"}), args({"en", "-a", "50"})},
        {args({"en", "--phonout", "x.txt"}), args({"en"})},
        {args({"en", "--split=1", "-w", "a.wav"}), args({"en"})},
        {args({"en", "--compile=eo"}), args({"en"})},
        {args({"en", "--co"}), args({"en"})},
        {args({"en", "--compile-intonations", "-p", "20"}), args({"en", "-p", "20"})},
        {args({"en", "-s", "120", "two words", "-w", "x"}), args({"en", "-s", "120", "two words"})},
        // "--pho" is an option of its own (phoneme output), with no value: the speed stays.
        {args({"en", "--pho", "-s", "120"}), args({"en", "--pho", "-s", "120"})},
        // A "-w" at the very end takes no file name with it.
        {args({"en", "-w"}), args({"en"})},
        // A value that only looks like such an option goes as well: taking out more never
        // makes the synthesizer write.
        {args({"en", "--path", "-w"}), args({"en", "--path"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withoutFileWriting(c.args), c.kept) << c.args.join(u' ').toStdString();
        EXPECT_EQ(writesFiles(c.args), c.args != c.kept) << c.args.join(u' ').toStdString();
        EXPECT_FALSE(writesFiles(c.kept)) << c.kept.join(u' ').toStdString();
    }
}

// Which option lists read a text on standard input after "--stdin" as they read it as their last
// argument: only then may a synthesizer be started before its text.
TEST(ReadsInputAsArgument, OnlyKnownOptionsWithTheirValuesInTheList) {
    struct Case {
        QStringList options;
        bool alike;
    } const cases[] = {
        {{"-v", "en", "-p", "50"}, true},
        {{"-v", "eo", "-p", "50", "-s", "200"}, true},
        {{"-v", "", "-p", "30"}, true}, // the empty voice name is -v's value
        {{"-v", "en", "-a", "20", "-g", "5", "-k", "10", "-b", "1"}, true},
        {{"-v", "en", "-m", "--punct"}, true},
        {{"-v", "en", "--punct=,."}, true},
        {{"-v", "en", "-p50", "-ms120"}, true},  // values and flags run together
        {{"-v", "en", "--"}, false},             // the text after it would be "--stdin"
        {{"-v", "en", "us", "-p", "50"}, false}, // "us" would be spoken instead
        {{"-v", "en", "-s"}, false},             // -s would take "--stdin" for its value
        {{"-v", "en", "-p", "50", "-ms"}, false},
        {{"-v", "en", "-f", "book.txt"}, false},
        {{"-v", "en", "--stdin"}, false},
        {{"-v", "en", "-y"}, false}, // unknown: espeak-ng would end without a word
        {{"-v", "en", "-x"}, false},
        {{"-v", "en", "--pho"}, false},
        {{"-v", "en", "-"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readsInputAsArgument(c.options), c.alike) << c.options.join(u' ').toStdString();
}
