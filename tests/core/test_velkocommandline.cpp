// What VELKO's command line asks for, and how other programs are told the reading's state.
#include "CoreSupport.h"
#include "reader/OutsideRequests.h"

namespace {
using Action = VelkoCommandLine::Action;
using Kind = ReadingRequest::Kind;
// Relative --read paths are joined to this directory: "story.txt" is expected as
// "/home/user/texts/story.txt".
const QString here = QStringLiteral("/home/user/texts");

VelkoCommandLine parse(const QStringList& args) {
    // "velko" goes first as the program name, so each case lists only the arguments after it.
    return parseVelkoCommandLine(QStringList{QStringLiteral("velko")} + args, here);
}
} // namespace

// The text after --speak must come back exactly as given, even when it holds spaces or newlines,
// looks like an option, or is empty; --read paths are joined to `here` without normalizing.
TEST(VelkoCommandLine, EachOptionAsksForItsRequest) {
    const struct {
        const char* what;
        QStringList args;
        // The kind and the argument the option is expected to ask for.
        ReadingRequest request;
    } cases[] = {
        {"speak", {"--speak", "Saluton, mondo."}, {Kind::Speak, "Saluton, mondo."}},
        {"speak joined", {"--speak=Saluton."}, {Kind::Speak, "Saluton."}},
        {"speak, text as given", {"--speak", "  Ĉu?\n--pause "}, {Kind::Speak, "  Ĉu?\n--pause "}},
        {"speak, text like an option", {"--speak", "--read"}, {Kind::Speak, "--read"}},
        {"speak, empty text", {"--speak", ""}, {Kind::Speak, ""}},
        {"read, absolute", {"--read", "/tmp/libro_eo.epub"}, {Kind::Read, "/tmp/libro_eo.epub"}},
        {"read, relative", {"--read", "story.txt"}, {Kind::Read, here + "/story.txt"}},
        // Not cleaned: ".." goes where the file system takes it, through a link too.
        {"read, up", {"--read", "../a b/x.md"}, {Kind::Read, here + "/../a b/x.md"}},
        {"read, a name like an option", {"--read", "-x.txt"}, {Kind::Read, here + "/-x.txt"}},
        {"pause", {"--pause"}, {Kind::Pause, {}}},
    };
    for (const auto& c : cases) {
        const VelkoCommandLine line = parse(c.args);
        // The parser's message is printed with a failure, so a case wrongly taken as an error
        // shows why.
        EXPECT_EQ(line.action, Action::Request) << c.what << ": " << line.text.toStdString();
        EXPECT_EQ(line.request.kind, c.request.kind) << c.what;
        EXPECT_EQ(line.request.argument, c.request.argument) << c.what;
    }
}

TEST(VelkoCommandLine, WithoutOptionsItIsThePlainWindow) {
    // An empty argument list, with only the program name, gives the plain window rather than a
    // request or an error.
    EXPECT_EQ(parse({}).action, Action::Window);
}

// Each mistake must give Error with a message that contains the expected part and fits on one
// line.
TEST(VelkoCommandLine, AMistakeIsToldOnOneLine) {
    const struct {
        const char* what;
        QStringList args;
        // Only this part has to appear, so the rest of the wording can change without breaking the
        // case.
        const char* said; // a part of the message
    } cases[] = {
        {"speak without text", {"--speak"}, "--speak"},
        {"read without file", {"--read"}, "--read"},
        {"read of an empty name", {"--read", ""}, "--read needs a file"},
        {"two requests", {"--speak", "a", "--pause"}, "one at a time"},
        {"one request twice", {"--pause", "--pause"}, "one at a time"},
        {"two texts", {"--speak", "a", "--speak", "b"}, "one at a time"},
        {"an argument of nothing", {"story.txt"}, "unexpected argument story.txt"},
        {"a text without its option", {"--pause", "now"}, "unexpected argument now"},
        {"unknown option", {"--say", "x"}, "say"},
    };
    for (const auto& c : cases) {
        const VelkoCommandLine line = parse(c.args);
        EXPECT_EQ(line.action, Action::Error) << c.what;
        EXPECT_TRUE(line.text.contains(QString::fromUtf8(c.said)))
            << c.what << ": " << line.text.toStdString();
        // A newline anywhere in the message fails the case, even when the expected part is
        // present.
        EXPECT_FALSE(line.text.contains(u'\n')) << c.what;
    }
}

TEST(VelkoCommandLine, HelpNamesEveryOption) {
    for (const char* option : {"--help", "-h"}) {
        const VelkoCommandLine line = parse({QString::fromUtf8(option)});
        // ASSERT stops the checks below when the action is not Help, so the help text is never
        // searched in that case.
        ASSERT_EQ(line.action, Action::Help) << option;
        for (const char* named : {"--speak <TEXT>", "--read <FILE>", "--pause"})
            EXPECT_TRUE(line.text.contains(QString::fromUtf8(named))) << named;
    }
}

// Settled states map to a name other programs see; states still moving toward a pause or stop map
// to nothing.
TEST(VelkoCommandLine, OtherProgramsAreToldTheStatesAReadingSettlesIn) {
    const struct {
        ReadingState state;
        // std::nullopt means nothing is told for that state.
        std::optional<QString> told;
    } cases[] = {
        {ReadingState::Reading, QStringLiteral("reading")},
        {ReadingState::Paused, QStringLiteral("paused")},
        {ReadingState::Stopped, QStringLiteral("stopped")},
        {ReadingState::Idle, QStringLiteral("idle")},
        // On the way to a pause or a stop: what it reaches is told.
        {ReadingState::Pausing, std::nullopt},
        {ReadingState::Stopping, std::nullopt},
    };
    // The state is printed as a number, so a failure names its case.
    for (const auto& c : cases)
        EXPECT_EQ(stateForOthers(c.state), c.told) << int(c.state);
}
