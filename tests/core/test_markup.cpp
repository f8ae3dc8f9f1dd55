/*
 * Checks how tagSpeak splits each unit of text into pieces, each with the voice specification it
 * is spoken in, and how MarkupState carries the aside mode, the last tag's voice and an alias
 * table from one unit to the next. A Recorder gives tagSpeak a Speaker that notes every piece, its
 * voice and the state's aside mode at that moment, so a test compares the whole sequence of calls
 * at once. Table cases run their units in order over one state and one window voice, then check
 * what is left behind. Later tests cover the alias table's size, reset, changes made while a piece
 * is spoken, and the path through ScreenReader to the fake synthesizer.
 */
#include "CoreSupport.h"
#include "engine/SynthDriver.h"
#include "reader/Markup.h"
#include "reader/ScreenReader.h"

namespace {
// One call of the speaker: the piece, the voice specification, and asideMode at that moment
// (the phrase speaker reads it then).
struct Call {
    QString piece;
    QString voice;
    // Held as an int so the tables can write plain numbers: 0 is the plain mode (the mode after
    // reset) and 1 the mode a header sets, OwnPitch, which an open aside also leaves.
    int asideMode;
    // The defaulted comparison checks all three fields, which lets EXPECT_EQ compare whole lists
    // of calls.
    bool operator==(const Call&) const = default;
};

// Lets gtest print a failing Call as {piece, voice, mode} rather than as raw bytes.
void PrintTo(const Call& c, std::ostream* os) {
    *os << '{';
    PrintTo(c.piece, os);
    *os << ", ";
    PrintTo(c.voice, os);
    *os << ", " << c.asideMode << '}';
}

// Holds the state by reference, so each call records the aside mode as it is while that piece is
// spoken, not as it ends up after the unit.
struct Recorder {
    MarkupState& st;
    QList<Call> calls;
    Speaker speaker() {
        // Captures this: the Recorder must stay alive and in place for as long as the returned
        // speaker is used, which holds here because each one is a local used within its own test.
        return [this](const QString& piece, const QString& voice) {
            calls.append({piece, voice, int(st.asideMode)});
        };
    }
};

// Walks the slots from 0 and stops at the first empty name, so only a run of filled slots from the
// start is listed, as "name=voice".
QStringList usedAliases(const MarkupState& st) {
    QStringList used;
    for (int k = 0; k < MarkupState::aliasSlots && !st.aliasNames[k].isEmpty(); ++k)
        used.append(st.aliasNames[k] + u'=' + st.aliasVoices[k]);
    return used;
}

// Defaults: the window voice is "en", no tag voice is set before the units, and no alias is
// expected afterwards.
struct MarkupCase {
    const char* what;
    QStringList units;
    QString voiceBefore = QStringLiteral("en");
    QString tagVoiceBefore = {};
    QList<Call> calls;
    int asideModeAfter;
    QString tagVoiceAfter = {};
    QString voiceAfter;
    QStringList aliases = {};
};
} // namespace

TEST(Markup, SplitsUnitsIntoPiecesAndVoices) {
    const QString aside = QStringLiteral("en -p 30");
    const MarkupCase cases[] = {
        {.what = "plain aside",
         .units = {"He said (quietly) hello."},
         .calls = {{"He said ", "en", 0}, {"quietly)", aside, 1}, {" hello.", "en", 0}},
         .asideModeAfter = 0,
         .voiceAfter = "en"},
        {.what = "angle brackets",
         .units = {"a <b> c"},
         .calls = {{"a ", "en", 0}, {"b>", aside, 1}, {" c", "en", 0}},
         .asideModeAfter = 0,
         .voiceAfter = "en"},
        {.what = "closing bracket of the other kind",
         .units = {"(x>y)"},
         .calls = {{"x>", aside, 1}, {"y)", "en", 0}},
         .asideModeAfter = 0,
         .voiceAfter = "en"},
        // The open aside leaves the next unit to the markup interpreter: its brackets are text,
        // its tags choose voices, and no pitch of the aside or the window is added.
        {.what = "unclosed aside",
         .units = {"See (note", "More (x) <<fr>>y. "},
         .calls = {{"See ", "en", 0}, {"note", aside, 1}, {"More (x) ", "en", 1}, {"y.", "fr", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "fr",
         .voiceAfter = "fr"},
        {.what = "tag without the header",
         .units = {"<<en>>Hello"},
         .voiceBefore = "de",
         .calls = {{"<en>", "de -p 30", 1}, {">Hello", "de", 0}},
         .asideModeAfter = 0,
         .voiceAfter = "de"},
        {.what = "header, two units",
         .units = {"#VELKO#<<en>>Hello. ", "<<fr>>Bonjour."},
         .voiceBefore = "de",
         .calls = {{"", "de", 1}, {"Hello.", "en", 1}, {"", "en", 1}, {"Bonjour.", "fr", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "fr",
         .voiceAfter = "fr"},
        {.what = "lower-case header after spaces",
         .units = {"  #velko#<<eo>>Saluton "},
         .calls = {{"", "en", 1}, {"Saluton", "eo", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "eo",
         .voiceAfter = "eo"},
        {.what = "header after a line break",
         .units = {"\r\n#VELKO#<<en>>Hi"},
         .calls = {{"\r\n#VELKO#", "en", 0}, {"<en>", aside, 1}, {">Hi", "en", 0}},
         .asideModeAfter = 0,
         .voiceAfter = "en"},
        {.what = "header again in markup mode",
         .units = {"#VELKO#<<fr>>a", "#Velko#b"},
         .calls = {{"", "en", 1}, {"a", "fr", 1}, {"b", "fr", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "fr",
         .voiceAfter = "fr"},
        {.what = "aliases defined and used",
         .units = {"#VELKO#<<en>><<a=eo>><<b=fr>>Hello <<a>>Saluton <<b>>Bonjour"},
         .voiceBefore = "de",
         .calls = {{"", "de", 1},
                   {"", "en", 1},
                   {"", "en", 1},
                   {"Hello ", "en", 1},
                   {"Saluton ", "eo", 1},
                   {"Bonjour", "fr", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "fr",
         .voiceAfter = "fr",
         .aliases = {"a=eo", "b=fr"}},
        // A definition sets the voice to the last one a tag chose, here still empty.
        {.what = "definition right after start-up",
         .units = {"#VELKO#<<a=eo>>Hello"},
         .calls = {{"", "en", 1}, {"Hello", "", 1}},
         .asideModeAfter = 1,
         .voiceAfter = "",
         .aliases = {"a=eo"}},
        {.what = "alias defined twice",
         .units = {"#VELKO#<<a=eo>><<a=fr>><<a>>x"},
         .tagVoiceBefore = "it",
         .calls = {{"", "en", 1}, {"", "it", 1}, {"", "it", 1}, {"x", "eo", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "eo",
         .voiceAfter = "eo",
         .aliases = {"a=eo"}},
        {.what = "two-character alias name",
         .units = {"#VELKO#<<ab=eo>><<ab>>x"},
         .calls = {{"", "en", 1}, {"", "", 1}, {"x", "ab", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "ab",
         .voiceAfter = "ab",
         .aliases = {"ab=eo"}},
        {.what = "unknown alias",
         .units = {"#VELKO#<<fr>><<z>>x"},
         .calls = {{"", "en", 1}, {"", "fr", 1}, {"x", "fr", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "fr",
         .voiceAfter = "fr"},
        {.what = "opening tag without its end",
         .units = {"#VELKO#Hello <<en world"},
         .calls = {{"Hello ", "en", 1}, {"en world", "en", 1}},
         .asideModeAfter = 1,
         .voiceAfter = "en"},
        {.what = "end of a tag without its opening",
         .units = {"#VELKO#a >> b"},
         .calls = {{"a >> b", "en", 1}},
         .asideModeAfter = 1,
         .voiceAfter = "en"},
        {.what = "empty tag",
         .units = {"#VELKO#<<fr>>a<<>>b"},
         .calls = {{"", "en", 1}, {"a", "fr", 1}, {"b", "", 1}},
         .asideModeAfter = 1,
         .voiceAfter = ""},
        {.what = "definition with an empty name",
         .units = {"#VELKO#<<fr>><<=eo>>a"},
         .calls = {{"", "en", 1}, {"", "fr", 1}, {"a", "fr", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "fr",
         .voiceAfter = "fr"},
        {.what = "tag carrying options",
         .units = {"#VELKO#<<en -s 120>>Hi"},
         .calls = {{"", "en", 1}, {"Hi", "en -s 120", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "en -s 120",
         .voiceAfter = "en -s 120"},
        {.what = "a tag or alias cannot make the synthesizer write a file",
         .units = {"#VELKO#<<en -s 90 -w thesis.odt>>Hi <<a=eo --phonout=notes.txt>><<a>>Saluton"},
         .calls =
             {{"", "en", 1}, {"Hi ", "en -s 90", 1}, {"", "en -s 90", 1}, {"Saluton", "eo", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "eo",
         .voiceAfter = "eo",
         .aliases = {"a=eo"}},
        // A lone quote is taken for a space, as on the way to the synthesizer, so the option it
        // seemed to hide is found and taken out.
        {.what = "a stray quote hides no file-writing option",
         .units = {"#VELKO#<<en \"x -w out.wav>>Hi"},
         .calls = {{"", "en", 1}, {"Hi", "en x", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "en x",
         .voiceAfter = "en x"},
        // "--pho" writes nothing and takes no value: the speed after it stays.
        {.what = "phoneme output and a speed",
         .units = {"#VELKO#<<en --pho -s 120>>Hi"},
         .calls = {{"", "en", 1}, {"Hi", "en --pho -s 120", 1}},
         .asideModeAfter = 1,
         .tagVoiceAfter = "en --pho -s 120",
         .voiceAfter = "en --pho -s 120"},
    };
    // Every case starts from a fresh state, so nothing leaks between cases.
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.what);
        MarkupState st;
        // Seeds the voice of the last tag; "alias defined twice" relies on it, since a definition
        // sets the voice to this "it".
        st.tagVoice = c.tagVoiceBefore;
        // Passed by reference, tags may change it; the value it ends with is checked as
        // voiceAfter.
        QString voice = c.voiceBefore;
        Recorder rec{st, {}};
        for (const QString& unit : c.units)
            tagSpeak(st, unit, voice, rec.speaker());
        EXPECT_EQ(rec.calls, c.calls);
        EXPECT_EQ(int(st.asideMode), c.asideModeAfter);
        EXPECT_EQ(st.tagVoice, c.tagVoiceAfter);
        EXPECT_EQ(voice, c.voiceAfter);
        EXPECT_EQ(usedAliases(st), c.aliases);
    }
}

TEST(Markup, AliasTableHolds101Entries) {
    // One character per name, from U+0100 upward: all names are distinct and none equals "z".
    auto name = [](int k) { return QString(QChar(0x100 + k)); };
    QString unit = QStringLiteral("#VELKO#<<en>>");
    QStringList expected;
    for (int k = 0; k < MarkupState::aliasSlots; ++k) {
        const QString voice = QStringLiteral("v%1").arg(k);
        unit += QStringLiteral("<<") + name(k) + u'=' + voice + QStringLiteral(">>");
        expected.append(name(k) + u'=' + voice);
    }
    // The 102nd is ignored; the 101st can be used; an empty tag finds no free slot.
    unit += QStringLiteral("<<z=zz>><<z>>one <<") + name(100) + QStringLiteral(">>two <<>>three");
    MarkupState st;
    QString voice = QStringLiteral("en");
    Recorder rec{st, {}};
    tagSpeak(st, unit, voice, rec.speaker());
    EXPECT_EQ(usedAliases(st), expected);
    // Tags and definitions produce empty pieces; dropping them leaves only the text that is
    // spoken.
    QList<Call> spoken;
    for (const Call& c : rec.calls)
        if (!c.piece.isEmpty()) spoken.append(c);
    EXPECT_EQ(spoken, (QList<Call>{{"one ", "en", 1}, {"two ", "v100", 1}, {"three", "v100", 1}}));
    EXPECT_EQ(voice, QStringLiteral("v100"));
}

TEST(Markup, ResetKeepsTheLastTagVoice) {
    MarkupState st;
    QString voice = QStringLiteral("en");
    Recorder rec{st, {}};
    tagSpeak(st, QStringLiteral("#VELKO#<<a=eo>><<fr>>x"), voice, rec.speaker());
    ASSERT_EQ(st.asideMode, AsideMode::OwnPitch);
    // Reset returns the mode to plain and empties both alias columns, but leaves tagVoice as "fr".
    st.reset();
    EXPECT_EQ(st.asideMode, AsideMode::Plain);
    EXPECT_TRUE(usedAliases(st).isEmpty());
    for (int k = 0; k < MarkupState::aliasSlots; ++k)
        EXPECT_TRUE(st.aliasVoices[k].isEmpty()) << k;

    // A new reading from the top: the alias is gone, and a definition brings back the voice of
    // the last tag of the earlier reading.
    rec.calls.clear();
    voice = QStringLiteral("de");
    // Without a header the unit is spoken plainly in the window voice, in mode 0.
    tagSpeak(st, QStringLiteral("plain"), voice, rec.speaker());
    // The definition "b=it" sets the voice to the kept "fr", and "<<a>>" is unknown after the
    // reset, so "y" is spoken in "fr".
    tagSpeak(st, QStringLiteral("#VELKO#<<b=it>><<a>>y"), voice, rec.speaker());
    EXPECT_EQ(rec.calls,
              (QList<Call>{{"plain", "de", 0}, {"", "de", 1}, {"", "fr", 1}, {"y", "fr", 1}}));
}

// While a piece is spoken, other handlers run: a new voice applies from the next piece, and the
// rest of the unit is still spoken.
TEST(Markup, PiecesFollowChangesMadeWhileSpeaking) {
    MarkupState st;
    QString windowVoice = QStringLiteral("en");
    QList<Call> calls;
    // Changes the window voice during the first call only; since tagSpeak takes the voice by
    // reference, the aside and the rest are spoken in "fr".
    Speaker speaker = [&](const QString& piece, const QString& voice) {
        calls.append({piece, voice, int(st.asideMode)});
        if (calls.size() == 1) windowVoice = QStringLiteral("fr");
    };
    tagSpeak(st, QStringLiteral("a (b) c"), windowVoice, speaker);
    EXPECT_EQ(calls, (QList<Call>{{"a ", "en", 0}, {"b)", "fr -p 30", 1}, {" c", "fr", 0}}));
}

// Through the reader's pieces: the aside loses the window's pitch, markup switches the voice.
TEST(Markup, UnitsReachTheSynthesizerPieceByPiece) {
    // Resets the fake program: an empty log, no speaking time so the test does not wait, and the
    // mode set to the empty string.
    fake::clearLog();
    fake::setSpeakMs(0);
    fake::setMode("");
    SynthDriver synth;
    ASSERT_TRUE(synth.findEngine({fake::path()}));
    ReadingSession session;
    MemoryTextView mainText, commandBox;
    // Keeps the shown form of each piece as it starts, so after the loop it holds the last
    // piece's.
    QObject::connect(&session, &ReadingSession::pieceStarted,
                     [&](const SynthCommand& c) { commandBox.setText(c.shown); });
    ScreenReader reader(session, synth, mainText);
    PieceCursor cursor(session.voicing());
    // A plain unit with an aside, then a unit that begins with the markup header.
    for (const char* unit : {"He said (quietly) hello.", "#VELKO#<<eo>>Saluton c^"})
        cursor.speakUnit(QString::fromUtf8(unit),
                         [&](const SynthCommand& c) { reader.speakPart(c); });
    // Plain pieces get the window's pitch of 50 and the aside 30; the markup piece gets neither.
    // Spaces at the ends of pieces are gone, and "c^" reaches the program as "cx".
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "-p", "50", "He said"},
                                               {"-v", "en", "-p", "30", "quietly)"},
                                               {"-v", "en", "-p", "50", "hello."},
                                               {"-v", "eo", "Saluton cx"}}));
    // The session's voice code follows the last tag of the markup unit.
    EXPECT_EQ(session.voiceCode(), QStringLiteral("eo"));
    EXPECT_EQ(commandBox.text(), QStringLiteral(" -v eo \"Saluton cx\""));
}
