// The reading session: the voice, settings and state it owns, and what it announces of them.
#include "CoreSupport.h"
#include "reader/ReadingSession.h"

namespace {
QStringList plainOptions(const char* voice, const char* pitch) {
    return {"-v", QString::fromUtf8(voice), "-p", QString::fromUtf8(pitch)};
}
} // namespace

TEST(ReadingSession, StartsInEnglishWithTheStartUpSettings) {
    ReadingSession session;
    EXPECT_EQ(session.voiceCode(), QStringLiteral("en"));
    EXPECT_EQ(session.voiceLabel(), QStringLiteral("(en) English"));
    EXPECT_EQ(session.settings().pitchValue, QStringLiteral("50"));
    EXPECT_EQ(session.settings().speedValue, QStringLiteral("175"));
    EXPECT_EQ(session.state(), ReadingState::Idle);
    EXPECT_EQ(session.likelyOptions(), plainOptions("en", "50"));
}

// Every change of voice, pitch or speed is announced, and makes plain text in the new settings
// the likeliest next piece; a markup tag's voice is not a change of settings.
TEST(ReadingSession, AChangeOfSettingsIsAnnouncedWithTheLikeliestNextPiece) {
    ReadingSession session;
    int changes = 0;
    QList<QStringList> likely;
    QObject::connect(&session, &ReadingSession::settingsChanged, [&] { ++changes; });
    QObject::connect(&session, &ReadingSession::likelyOptionsChanged,
                     [&](const QStringList& options) { likely.append(options); });
    session.chooseLanguage(2);
    session.setPitch(60);
    session.setSpeed(200);
    EXPECT_EQ(session.settings().pitchValue, QStringLiteral(" 60"));
    EXPECT_EQ(session.settings().speedValue, QStringLiteral(" 200"));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(likely.last(), (QStringList{"-v", "eo", "-p", "60", "-s", "200"}));
    session.voicing().voice = QStringLiteral("fr"); // as a tag writes it
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(session.voiceLabel(), QStringLiteral("(eo) Esperanto"));
}

// After a piece, that piece's options are the likeliest for the next one.
TEST(ReadingSession, APieceMakesItsOptionsTheLikeliestNext) {
    ReadingSession session;
    QList<SynthCommand> announced;
    QList<QStringList> likely;
    QObject::connect(&session, &ReadingSession::pieceStarted,
                     [&](const SynthCommand& c) { announced.append(c); });
    QObject::connect(&session, &ReadingSession::likelyOptionsChanged,
                     [&](const QStringList& options) { likely.append(options); });
    SynthCommand aside = commandOf({"-v", "en", "-p", "30", "quietly)"});
    aside.endsWithText = true;
    session.announcePiece(aside);
    session.announcePiece(aside);
    EXPECT_EQ(announced, (QList<SynthCommand>{aside, aside}));
    // Announced once: the second piece changed nothing.
    EXPECT_EQ(likely, QList<QStringList>{plainOptions("en", "30")});
    EXPECT_EQ(session.likelyOptions(), plainOptions("en", "30"));
}

TEST(ReadingSession, TheVoiceOfAFileNameIsARowOfTheTableButTheFirst) {
    struct Case {
        const char* path;
        bool taken;
        const char* code;
        const char* label;
    } const cases[] = {
        {"/home/me/rakonto_eo.txt", true, "eo", "(eo) Esperanto"},
        {"story_pt-pt.txt", true, "pt-pt", "(pt-pt) Portuguese - European"},
        {"story_eo.doc", true, "eo", "(eo) Esperanto"},
        // A document's extension goes whole, however long.
        {"/libroj/libro_eo.epub", true, "eo", "(eo) Esperanto"},
        {"libro_eo.fb2.zip", true, "eo", "(eo) Esperanto"},
        {"notoj_pt-pt.Markdown", true, "pt-pt", "(pt-pt) Portuguese - European"},
        {"libro_eo.md", true, "eo", "(eo) Esperanto"},
        {"libro_xx.epub", false, "de", "(de) German"},
        {"story_en.txt", false, "de", "(de) German"},
        {"story_EO.txt", false, "de", "(de) German"},
        {"notes.txt", false, "de", "(de) German"},
        {"/books_eo/notes.txt", false, "de", "(de) German"},
    };
    for (const auto& c : cases) {
        ReadingSession session;
        session.chooseLanguage(12); // German
        EXPECT_EQ(session.takeVoiceFromFileName(QString::fromUtf8(c.path)), c.taken) << c.path;
        EXPECT_EQ(session.voiceCode(), QString::fromUtf8(c.code)) << c.path;
        EXPECT_EQ(session.voiceLabel(), QString::fromUtf8(c.label)) << c.path;
    }
}

// One state at a time, changed in one place and announced once for each change; the stop flag
// and whether a reading is busy are read off it.
TEST(ReadingSession, TheStateIsAnnouncedAtEachChange) {
    ReadingSession session;
    QList<ReadingState> seen;
    QObject::connect(&session, &ReadingSession::stateChanged,
                     [&](ReadingState s) { seen.append(s); });
    struct Step {
        ReadingState state;
        bool busy;
        StopFlag flag;
    } const steps[] = {
        {ReadingState::Reading, true, StopFlag::Reading},
        {ReadingState::Pausing, true, StopFlag::Paused},
        {ReadingState::Paused, false, StopFlag::Paused},
        {ReadingState::Reading, true, StopFlag::Reading},
        {ReadingState::Stopping, true, StopFlag::Stop},
        {ReadingState::Stopped, false, StopFlag::Stop},
        {ReadingState::Idle, false, StopFlag::Reading},
    };
    QList<ReadingState> expected;
    for (const Step& s : steps) {
        session.setState(s.state);
        session.setState(s.state); // no change, nothing announced
        expected.append(s.state);
        EXPECT_EQ(session.readBusy(), s.busy);
        EXPECT_EQ(session.stopFlag(), s.flag);
    }
    EXPECT_EQ(seen, expected);
}
