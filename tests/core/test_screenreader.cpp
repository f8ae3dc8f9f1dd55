#include "CoreSupport.h"
#include "engine/SynthDriver.h"
#include "reader/ScreenReader.h"

#include <functional>

namespace {
// One piece the reader spoke: its text and options as the synthesizer got them, with what the
// box showed selected then.
struct Spoken {
    QString piece;
    QString options;
    int selStart, selLength;
    bool operator==(const Spoken&) const = default;
};

void PrintTo(const Spoken& s, std::ostream* os) {
    *os << '{';
    PrintTo(s.piece, os);
    *os << ", ";
    PrintTo(s.options, os);
    *os << ", " << s.selStart << ", " << s.selLength << '}';
}

class ReaderLogic : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        ASSERT_TRUE(synth.findEngine({fake::path()}));
        QObject::connect(&session, &ReadingSession::pieceStarted, [this](const SynthCommand& c) {
            spoken.append({c.text(), c.options().join(u' '), box.selStart(), box.selLength()});
            if (whileSpoken) whileSpoken(spoken.last());
        });
    }
    SynthDriver synth;
    MemoryTextView box;
    ReadingSession session;
    MarkupState& markup = session.markup();
    QList<Spoken> spoken;
    // Runs while a piece is spoken, as another handler would.
    std::function<void(const Spoken&)> whileSpoken;
    ScreenReader reader{session, synth, box};
};
const char* const en = "-v en -p 50";
} // namespace

TEST_F(ReaderLogic, ReadsUnitByUnitSelectingEach) {
    struct Case {
        const char* what;
        QString text;
        int caret;
        QList<Spoken> spoken;
    } cases[] = {
        {"three units",
         "Hello. Dr. Who is here! Next",
         0,
         {{"Hello.", en, 0, 7}, {"Dr. Who is here!", en, 7, 17}, {"Next", en, 24, 4}}},
        {"from the caret", "One. Two. Three.", 5, {{"Two.", en, 5, 5}, {"Three.", en, 10, 6}}},
        {"a paragraph break ends a unit",
         "Title\r\n\r\nBody text.",
         0,
         {{"Title\r\n\r\n", en, 0, 9}, {"Body text.", en, 9, 10}}},
        {"caret at the end", "One. Two.", 9, {}},
        {"empty", "", 0, {}},
        {"an aside",
         "He said (quietly) hello.",
         0,
         {{"He said", en, 0, 24}, {"quietly)", "-v en -p 30", 0, 24}, {"hello.", en, 0, 24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spoken.clear();
        box.setText(c.text);
        box.setSelStart(c.caret);
        reader.screenRead();
        EXPECT_EQ(spoken, c.spoken);
        EXPECT_EQ(box.selStart(), 0); // read to the end: the caret goes to the top
        EXPECT_FALSE(session.readBusy());
        EXPECT_EQ(session.stopFlag(), StopFlag::Reading);
        EXPECT_EQ(session.state(), ReadingState::Idle);
        // The unit shows without the focus: the reading leaves it where the user put it.
        EXPECT_EQ(box.focusCalls, 0);
    }
}

TEST_F(ReaderLogic, OnlyAReadingFromTheTopStartsTheMarkupAfresh) {
    struct Case {
        int caret;
        bool reset;
    } cases[] = {{0, true}, {5, false}, {9, false}};
    for (const Case& c : cases) {
        markup.aliasNames[0] = QStringLiteral("a");
        markup.asideMode = AsideMode::OwnPitch;
        box.setText(QStringLiteral("One. Two."));
        box.setSelStart(c.caret);
        reader.screenRead();
        EXPECT_EQ(markup.aliasNames[0].isEmpty(), c.reset) << c.caret;
        EXPECT_EQ(markup.asideMode == AsideMode::Plain, c.reset) << c.caret;
    }
}

TEST_F(ReaderLogic, PauseStopsBeforeTheNextUnitWithTheCaretAtTheUnitsStart) {
    box.setText(QStringLiteral("One. He said (quietly) hi. Three."));
    whileSpoken = [&](const Spoken& s) {
        if (s.piece == u"He said") reader.pause();
    };
    reader.screenRead();
    // The rest of the unit is still spoken; the next unit is not.
    EXPECT_EQ(spoken.size(), 4);
    EXPECT_EQ(spoken.last().piece, QStringLiteral("hi."));
    EXPECT_EQ(session.stopFlag(), StopFlag::Paused);
    EXPECT_EQ(session.state(), ReadingState::Paused);
    EXPECT_EQ(box.selStart(), 5);
    EXPECT_EQ(box.selLength(), 0);
    EXPECT_FALSE(session.readBusy());

    // The next reading begins with that unit again.
    spoken.clear();
    whileSpoken = nullptr;
    reader.screenRead();
    ASSERT_FALSE(spoken.isEmpty());
    EXPECT_EQ(spoken.first().piece, QStringLiteral("He said"));
    EXPECT_EQ(spoken.last().piece, QStringLiteral("Three."));
}

TEST_F(ReaderLogic, AStopRequestSendsTheCaretToTheTop) {
    box.setText(QStringLiteral("One. Two. Three."));
    whileSpoken = [&](const Spoken& s) {
        if (s.piece == u"Two.") reader.halt();
    };
    reader.screenRead();
    EXPECT_EQ(spoken.size(), 2);
    EXPECT_EQ(session.stopFlag(), StopFlag::Stop);
    EXPECT_EQ(session.state(), ReadingState::Stopped);
    EXPECT_EQ(box.selStart(), 0);
}

TEST_F(ReaderLogic, AReadingAskedForDuringOneChangesNothing) {
    box.setText(QStringLiteral("One. Two."));
    bool nestedBusy = false;
    whileSpoken = [&](const Spoken& s) {
        if (s.piece != u"One.") return;
        nestedBusy = session.readBusy();
        reader.screenRead(); // returns at once
    };
    reader.screenRead();
    EXPECT_TRUE(nestedBusy);
    EXPECT_EQ(spoken.size(), 2);
}

TEST_F(ReaderLogic, TheTextIsTakenAfreshForEveryUnit) {
    box.setText(QStringLiteral("One. Two. Three."));
    whileSpoken = [&](const Spoken& s) {
        if (s.piece == u"One.") box.setText(QStringLiteral("Uno. Dos. Tres."));
    };
    reader.screenRead();
    QStringList pieces;
    for (const Spoken& s : spoken)
        pieces.append(s.piece);
    EXPECT_EQ(pieces, (QStringList{"One.", "Dos.", "Tres."}));
}

// Expects: the sound check is asked once before each reading; when the sound cannot be heard the
// reading does not begin: nothing is spoken, the caret stays where it was with its unit marked
// as Pause marks it, and the reason is kept for the window to say.
TEST_F(ReaderLogic, WithoutSoundTheReadingStopsWhereTheListenerIsAndSaysWhy) {
    int asked = 0;
    bool answers = true;
    reader.setSoundCheck([&](QString* why) {
        ++asked;
        if (!answers) *why = QStringLiteral("Connection refused");
        return answers;
    });
    box.setText(QStringLiteral("One. Two. Three."));
    box.setSelStart(5);
    reader.screenRead();
    EXPECT_EQ(asked, 1) << "once a reading, not once a piece";
    EXPECT_EQ(spoken.size(), 2);
    EXPECT_EQ(session.soundLost, QString());
    EXPECT_EQ(session.state(), ReadingState::Idle);

    for (const UnitShown shown : {UnitShown::Selection, UnitShown::Mark}) {
        SCOPED_TRACE(int(shown));
        session.unitShown = shown;
        spoken.clear();
        answers = false;
        box.setSelStart(5);
        reader.screenRead();
        EXPECT_TRUE(spoken.isEmpty());
        EXPECT_EQ(session.soundLost, QStringLiteral("Connection refused"));
        EXPECT_EQ(session.state(), ReadingState::Paused);
        EXPECT_EQ(box.selStart(), 5);
        EXPECT_EQ(box.marks[int(TextView::Mark::Paused)], std::make_pair(5, 5));

        // Once the sound is back, the next reading begins there and forgets the reason.
        answers = true;
        reader.screenRead();
        ASSERT_FALSE(spoken.isEmpty());
        EXPECT_EQ(spoken.first().piece, QStringLiteral("Two."));
        EXPECT_EQ(session.soundLost, QString());
    }
}
