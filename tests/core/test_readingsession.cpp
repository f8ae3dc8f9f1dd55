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

// A document's language is looked for in every row of the table, English's first row included;
// its name's voice comes first; with neither, the voice stays. The status line is told once which
// voice reads a document that names no language or one without a voice.
TEST(ReadingSession, ADocumentsLanguageChoosesAmongAllTheVoices) {
    enum class Notice { None, NoLanguage, NoVoice };
    const struct Case {
        int startRow; // 12 is German, 2 Esperanto
        const char* path;
        const char* language;
        const char* voice;
        Notice notice;
    } cases[] = {
        {12, "/books/guide.epub", "en", "en", Notice::None},
        {12, "/books/guide.epub", "en-GB", "en", Notice::None},
        {12, "/books/guide.epub", "EN-us", "en-us", Notice::None},
        {2, "/books/livro.epub", "pt-BR", "pt", Notice::None},
        {2, "/books/livro.epub", "pt_PT", "pt-pt", Notice::None},
        {12, "/books/libro.epub", "eo", "eo", Notice::None},
        {2, "/books/buch.odt", "de-AT", "de", Notice::None},
        // The name asks first; a name's "en" asks for nothing.
        {12, "/books/story_eo.epub", "en", "eo", Notice::None},
        {12, "/books/story_en.epub", "en", "en", Notice::None},
        // Nothing asked: the voice stays and is named.
        {12, "/books/notes.md", "", "de", Notice::NoLanguage},
        {2, "/books/notes.html", "  ", "eo", Notice::NoLanguage},
        {12, "/books/notes_eo.md", "", "eo", Notice::None},
        // A language without a voice is named, whatever reads it.
        {2, "/books/hon.epub", "ja", "eo", Notice::NoVoice},
        {12, "/books/kniga_eo.fb2", "ru", "eo", Notice::NoVoice},
    };
    for (const Case& c : cases) {
        ReadingSession session;
        session.chooseLanguage(c.startRow);
        const QString notice =
            session.takeDocumentVoice(QString::fromUtf8(c.path), QString::fromUtf8(c.language));
        EXPECT_EQ(session.voiceCode(), QString::fromUtf8(c.voice)) << c.path << " " << c.language;
        switch (c.notice) {
        case Notice::None:
            EXPECT_TRUE(notice.isEmpty()) << c.path << ": " << notice.toStdString();
            break;
        case Notice::NoLanguage:
            EXPECT_TRUE(notice.contains(u"names no language") &&
                        notice.contains(session.voiceLabel()))
                << notice.toStdString();
            break;
        case Notice::NoVoice:
            EXPECT_TRUE(notice.contains(u"has no voice") &&
                        notice.contains(QString::fromUtf8(c.language)) &&
                        notice.contains(session.voiceLabel()))
                << notice.toStdString();
            break;
        }
    }
}
