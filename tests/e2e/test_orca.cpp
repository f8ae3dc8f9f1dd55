// The real program with the Orca screen reader running, as a blind user meets it: what Orca says
// while the program reads aloud, where the keyboard's focus goes, and which changes of state the
// user hears. One Orca serves the whole suite (it takes seconds to start); each test starts the
// program afresh.
#include "OrcaSession.h"
#include "atspi.h"
#include "e2e.h"
#include "soundoverlap.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {
// About thirty seconds of English at the start-up speed.
const QString thirtySeconds = QStringLiteral(
    "The reader speaks one sentence at a time. Each sentence is selected while it is spoken. A "
    "blind user hears the program and the screen reader together. That makes both of them hard "
    "to follow. The program should speak alone while it reads. The screen reader should stay "
    "quiet during the reading. Short changes of state are still worth hearing. A voice chosen "
    "from the menu is one of them. Pausing the reading is another one. The end of the reading is "
    "a third. A saved file is a fourth. A word that was not found is the last.");

// How long an announcement may take to be said: Orca speaks it within a second or two.
constexpr int announceMs = 8000;

QRegularExpression said(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// What Orca said, one utterance a line, for failure messages.
std::string listed(const QList<Utterance>& utterances) {
    QStringList lines;
    for (const Utterance& u : utterances)
        lines.append(u.at.toString(QStringLiteral("HH:mm:ss.zzz ")) + u.text);
    return lines.join(u'\n').toStdString();
}
} // namespace

class ScreenReader : public E2E {
public:
    static void SetUpTestSuite() {
        if (!xSession()) {
            orcaError = xSessionError();
            return;
        }
        folder = std::make_unique<QTemporaryDir>();
        // E2E_KEEP keeps Orca's debug file, settings and recordings for a look afterwards.
        if (qEnvironmentVariableIsSet("E2E_KEEP")) {
            folder->setAutoRemove(false);
            std::printf("Orca's folder: %s\n", qPrintable(folder->path()));
        }
        auto session = std::make_unique<OrcaSession>();
        if (session->start(xSession()->env(), folder->path(), &orcaError))
            orca = std::move(session);
    }
    static void TearDownTestSuite() {
        orca.reset();
        folder.reset();
    }

protected:
    void SetUp() override {
        E2E::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(orca, nullptr) << "Orca did not start: " << orcaError.toStdString();
        env = orca->programEnv(env);
    }

    // Starts `program` as a user would under Orca (its accessibility is on because a screen
    // reader is) and waits until Orca has presented its window.
    bool startUnderOrca(const QString& program = QStringLiteral(VELKO_E2E_PATH)) {
        const qsizetype from = orca->said().size();
        app = std::make_unique<Velko>(env);
        if (!startProgram(*app, program)) return false;
        const bool found = orca->waitForSaid(said(QStringLiteral("VELKO  Ver\\. ")), from) >= 0;
        EXPECT_TRUE(found) << "Orca never presented the window; it said:\n"
                           << listed(orca->said().mid(from));
        return found;
    }
    // Reads thirty seconds aloud in the real program with its interface in `lang` and measures
    // how much of its sound Orca speaks over.
    void expectOrcaQuietDuringAReading(const QString& lang, const QString& language) {
        env.insert(QStringLiteral("LANG"), lang);
        env.insert(QStringLiteral("LANGUAGE"), language);
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        ASSERT_TRUE(startUnderOrca(QStringLiteral(VELKO_PATH)));
        pasteIntoText1(thirtySeconds);
        QString error;
        ASSERT_TRUE(orca->startRecording(&error)) << error.toStdString();
        // What Orca has to say about the window and the paste is said before the reading starts.
        ASSERT_TRUE(orca->waitUntilQuiet(OrcaSession::Sink::Reader, 1500));
        const qsizetype start = orca->recording().program.size();
        app->key({QStringLiteral("F5")});
        // The reading has ended once the program has sounded, has been silent for two seconds since
        // (longer than between two sentences) and no synthesizer of it is at work.
        const qint64 pid = app->process().pid();
        ASSERT_TRUE(waitUntil([&] { return !orca->quiet(OrcaSession::Sink::Program, 1000); }))
            << "the program made no sound";
        ASSERT_TRUE(waitUntil(
            [&] {
                return orca->quiet(OrcaSession::Sink::Program, 2000) &&
                       busyChildrenOf(pid).isEmpty();
            },
            120000));
        orca->stopRecording();

        const Recording& heard = orca->recording();
        const QList<Interval> program = soundIntervals(heard.program.mid(start), heard.rate);
        const QList<Interval> reader = soundIntervals(heard.reader.mid(start), heard.rate);
        const double share = overlapShare(program, reader);
        std::printf(
            "%s: the program sounded for %.1f s; Orca spoke during %.1f s of it (%.0f %%), and "
            "for %.1f s in all.\n",
            qPrintable(language), totalSeconds(program), share * totalSeconds(program), 100 * share,
            totalSeconds(reader));
        RecordProperty("overlap_percent_" + language.toStdString(), int(100 * share + 0.5));
        ASSERT_GT(totalSeconds(program), 15.0) << "the text was not read";
        EXPECT_LE(share, 0.05) << "Orca spoke during " << int(100 * share + 0.5)
                               << " % of the reading's sound; it said:\n"
                               << listed(orca->said());
    }
    // Puts `text` into the text box as the Paste button does, the caret at its start. (Typed,
    // every key would be echoed by Orca, which falls behind.)
    void pasteIntoText1(const QString& text) {
        ClipboardOwner owner;
        ASSERT_TRUE(owner.own(env, text));
        app->click(place::pst);
    }
    // A modifier held around a key, slowly. A typed key reaches the program only once Orca has
    // seen it, while a shortcut (Alt+L) acts at once: quickly, Alt alone comes after the menu
    // opened, and closes it.
    void chord(const QString& modifier, const QString& key) {
        app->activate();
        xdotool(env, {QStringLiteral("keydown"), modifier});
        pause(300);
        xdotool(env, {QStringLiteral("key"), key});
        pause(300);
        xdotool(env, {QStringLiteral("keyup"), modifier});
    }
    // Keys to whatever has the keyboard (an open menu), without activating the main window.
    void keysToFocus(const QStringList& keys) {
        xdotool(env, QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                 QStringLiteral("100")} +
                         keys);
    }

    static std::unique_ptr<QTemporaryDir> folder;
    static std::unique_ptr<OrcaSession> orca;
    static QString orcaError;
};

std::unique_ptr<QTemporaryDir> ScreenReader::folder;
std::unique_ptr<OrcaSession> ScreenReader::orca;
QString ScreenReader::orcaError;

// Expects: Orca speaks during at most 5 % of the time the program's reading sounds, with nothing
// set on the accessibility bus: the program finds Orca listening. (Orca reads out the unit the
// program selects, and the one before as "unselected", over the program's voice.)
TEST_F(ScreenReader, OrcaStaysQuietWhileTheProgramReadsAloudInEnglish) {
    expectOrcaQuietDuringAReading(QStringLiteral("en_US.UTF-8"), QStringLiteral("en"));
}

TEST_F(ScreenReader, OrcaStaysQuietWhileTheProgramReadsAloudInEsperanto) {
    expectOrcaQuietDuringAReading(QStringLiteral("eo.UTF-8"), QStringLiteral("eo"));
}

// Expects: during a reading, Tab from the text reaches Pause, and the focus stays there when the
// reader goes on to the next unit. (The reader puts the focus back into the text at every unit.)
TEST_F(ScreenReader, DuringAReadingTabReachesPauseAndTheFocusStaysThere) {
    holdPieces();
    ASSERT_TRUE(startUnderOrca());
    AccessibleEventListener listener;
    QString error;
    ASSERT_TRUE(listener.start(env, &error)) << error.toStdString();
    const auto focused = [&] {
        QStringList names;
        for (const AccessibleEvent& e : listener.events())
            if (e.kind == u"focus") names.append(e.name);
        return names;
    };
    pasteIntoText1(QStringLiteral("One. Two. Three."));
    app->key({QStringLiteral("F5")});
    ASSERT_TRUE(waitForLog(1));

    // From the text: Paste, Speak[Screen], File, the file name, Speak[File], Pause.
    for (int i = 0; i < 6; ++i)
        app->key({QStringLiteral("Tab")});
    ASSERT_TRUE(waitUntil([&] { return focused().endsWith(QStringLiteral("Pause")); }))
        << focused().join(u'|').toStdString();
    const qsizetype atPause = focused().size();
    release(QStringLiteral("One."));
    ASSERT_TRUE(waitForLog(2)) << "the reader did not go on to the next unit";
    // The next Tab shows where the focus was: Exit follows Pause; Paste follows the text.
    app->key({QStringLiteral("Tab")});
    ASSERT_TRUE(waitUntil([&] {
        const QStringList after = focused().mid(atPause);
        return after.contains(QStringLiteral("Exit")) || after.contains(QStringLiteral("Paste"));
    })) << focused().join(u'|').toStdString();
    EXPECT_EQ(focused().mid(atPause), QStringList{QStringLiteral("Exit")})
        << "the focus left Pause when the reader went on";
}

// Expects: Space pressed in the text during a reading leaves the text as it was. (The unit being
// read is selected in the text, and a typed key replaces a selection.)
TEST_F(ScreenReader, SpaceInTheTextDuringAReadingLeavesTheTextAsItWas) {
    holdPieces();
    ASSERT_TRUE(startUnderOrca());
    const QString text = QStringLiteral("One. Two. Three.");
    pasteIntoText1(text);
    app->key({QStringLiteral("F5")});
    ASSERT_TRUE(waitForLog(1));
    const qsizetype before = orca->said().size();
    app->key({QStringLiteral("space")});
    // A typed key reaches the program only once Orca has seen it, but a shortcut (Esc, Pause) acts
    // at once. Tab goes the way Space went: once the next control has the focus, Space has been
    // handled.
    app->key({QStringLiteral("Tab")});
    ASSERT_GE(orca->waitForSaid(said(QStringLiteral("^Paste")), before), 0)
        << listed(orca->said().mid(before));
    app->key({QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntilSpoken());
    EXPECT_EQ(app->boxText(place::Text1), text);
}

// Expects: a voice chosen from the Language menu is announced by Orca (something it says after
// Enter names the voice, "Esperanto").
TEST_F(ScreenReader, AVoiceChosenFromTheLanguageMenuIsAnnounced) {
    ASSERT_TRUE(startUnderOrca());
    const qsizetype from = orca->said().size();
    chord(QStringLiteral("alt"), QStringLiteral("l"));
    // The menu is open once Orca presents its first entry; the third is "(eo) Esperanto".
    ASSERT_GE(orca->waitForSaid(said(QStringLiteral("^\\(en\\) English")), from), 0)
        << listed(orca->said().mid(from));
    keysToFocus({QStringLiteral("Down"), QStringLiteral("Down")});
    ASSERT_GE(orca->waitForSaid(said(QStringLiteral("^\\(eo\\) Esperanto")), from), 0)
        << listed(orca->said().mid(from));
    const qsizetype chosen = orca->said().size();
    keysToFocus({QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return app->title().contains(u"(eo) Esperanto"); }))
        << app->title().toStdString();
    EXPECT_GE(orca->waitForSaid(said(QStringLiteral("Esperanto")), chosen, announceMs), 0)
        << "Orca said after the choice:\n"
        << listed(orca->said().mid(chosen));
}

// Expects: Pause (Esc) during a reading is announced by Orca (something it says afterwards holds
// the word "paused").
TEST_F(ScreenReader, PauseIsAnnounced) {
    holdPieces();
    ASSERT_TRUE(startUnderOrca());
    pasteIntoText1(QStringLiteral("One. Two."));
    app->key({QStringLiteral("F5")});
    ASSERT_TRUE(waitForLog(1));
    const qsizetype before = orca->said().size();
    app->key({QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntilSpoken());
    EXPECT_GE(orca->waitForSaid(said(QStringLiteral("\\bpaused\\b")), before, announceMs), 0)
        << "Orca said after Esc:\n"
        << listed(orca->said().mid(before));
}

// Expects: a key typed into the file-name box is spoken once: by the program (its own echo) or by
// Orca (its key echo), not by both.
TEST_F(ScreenReader, AKeyTypedIntoTheFileNameBoxIsSpokenOnce) {
    const qsizetype from = orca->said().size();
    ASSERT_TRUE(startUnderOrca());
    // From the text, where the program starts: Paste, Speak[Screen], File, the file name. (Orca
    // keeps quiet about a control the mouse puts the focus in.)
    for (int i = 0; i < 4; ++i)
        app->key({QStringLiteral("Tab")});
    ASSERT_GE(orca->waitForSaid(said(QStringLiteral("^File name")), from), 0)
        << listed(orca->said().mid(from));
    const qsizetype before = orca->said().size();
    const qsizetype logged = log().size();
    app->type(QStringLiteral("k"));
    // Tab leaves the box. Typed keys are handled in order: once Orca presents the next control, it
    // has handled "k", and so has the program, whose echo has ended once nothing of it is at work.
    app->key({QStringLiteral("Tab")});
    ASSERT_GE(orca->waitForSaid(said(QStringLiteral("^Speak\\[File\\]")), before), 0)
        << listed(orca->said().mid(before));
    ASSERT_TRUE(waitUntilSpoken());

    const bool programSaid = log().mid(logged).contains(englishEcho(QStringLiteral("k")));
    const QList<Utterance> orcaSaid = orca->said().mid(before);
    const bool readerSaid = std::any_of(orcaSaid.begin(), orcaSaid.end(), [](const Utterance& u) {
        return u.text.trimmed() == QStringLiteral("k");
    });
    EXPECT_EQ(int(programSaid) + int(readerSaid), 1)
        << "the program " << (programSaid ? "said" : "did not say") << " \"k\"; Orca said:\n"
        << listed(orcaSaid);
}

// Expects: a save is announced: its progress box and the box's Cancel button as it opens, and
// "Saved to" with the file's name at its end, however long it took.
TEST_F(ScreenReader, ASaveIsAnnouncedFromItsProgressBoxToItsEnd) {
    // A few seconds of saving: the stand-in takes its time over each piece.
    env.insert(QStringLiteral("FAKE_ESPEAK_MS"), QStringLiteral("2000"));
    ASSERT_TRUE(startUnderOrca());
    pasteIntoText1(thirtySeconds);
    QString error;
    ASSERT_TRUE(orca->startRecording(&error)) << error.toStdString();
    const qsizetype from = orca->said().size();
    app->key({QStringLiteral("ctrl+s")});
    const QString dialog = app->waitForWindow(QStringLiteral("^Save speech as"));
    ASSERT_FALSE(dialog.isEmpty()) << "no save dialog";
    app->type(tmp.filePath(QStringLiteral("s.wav")), dialog);
    // Orca has caught up with the keys typed (each sets the dialog's completion going).
    ASSERT_TRUE(orca->waitUntilQuiet(OrcaSession::Sink::Reader, 2000, 60000));
    app->key({QStringLiteral("Return")}, dialog);
    const qsizetype box =
        orca->waitForSaid(said(QStringLiteral("Saving the speech as s\\.wav")), from, 60000);
    EXPECT_GE(box, 0) << listed(orca->said().mid(from));
    EXPECT_GE(orca->waitForSaid(said(QStringLiteral("\\bCancel\\b")), from, announceMs), 0)
        << listed(orca->said().mid(from));
    // The progress, said at least once before the end.
    EXPECT_GE(
        orca->waitForSaid(said(QStringLiteral("^(notification )?Saving: \\d+ %")), from, 120000), 0)
        << listed(orca->said().mid(from));
    EXPECT_GE(orca->waitForSaid(said(QStringLiteral("Saved to s\\.wav")), from, 120000), 0)
        << listed(orca->said().mid(from));
    if (qEnvironmentVariableIsSet("E2E_KEEP"))
        std::printf("Orca said during the save:\n%s\n", listed(orca->said().mid(from)).c_str());
}

// Expects: the Chapters dialog is presented by its title, "Chapters", then by its current item,
// the chapter where the text stands, before any key is pressed; its items as the keys move
// through them; and a chapter chosen from it is announced once. (Qt tells a list's current item
// only when it changes while the list has the focus: Orca said "list with 3 items" alone.)
TEST_F(ScreenReader, TheChaptersDialogIsPresentedByItsTitleAndAChoiceIsAnnouncedOnce) {
    const QString path = writeFile(QStringLiteral("libro.md"),
                                   "# Alpha\n\nUnu.\n\n# Beta\n\nDu.\n\n# Gamma\n\nTri.\n");
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(startUnderOrca());
    QString error;
    ASSERT_TRUE(orca->startRecording(&error)) << error.toStdString();
    app->click(place::Command5);
    const QString open = app->waitForWindow(QStringLiteral("^Open$"));
    ASSERT_FALSE(open.isEmpty()) << "no file dialog";
    app->type(path, open);
    // Orca has caught up with the keys typed (each sets the dialog's completion going), and
    // then with the document shown.
    ASSERT_TRUE(orca->waitUntilQuiet(OrcaSession::Sink::Reader, 2000, 60000));
    app->key({QStringLiteral("Return")}, open);
    ASSERT_TRUE(waitUntil([&] { return app->boxText(place::Text1).contains(u"Alpha"); }, 30000));
    ASSERT_TRUE(orca->waitUntilQuiet(OrcaSession::Sink::Reader, 2000, 60000));
    const qsizetype from = orca->said().size();
    chord(QStringLiteral("ctrl"), QStringLiteral("t"));
    const qsizetype title = orca->waitForSaid(said(QStringLiteral("^Chapters\\b")), from);
    ASSERT_GE(title, 0) << listed(orca->said().mid(from));
    // The current item, said as the dialog opens: the first chapter, where the text starts.
    ASSERT_GE(orca->waitForSaid(said(QStringLiteral("^Alpha\\b")), title, announceMs), 0)
        << listed(orca->said().mid(from));
    keysToFocus({QStringLiteral("Down")});
    ASSERT_GE(orca->waitForSaid(said(QStringLiteral("^Beta\\b")), from, announceMs), 0)
        << listed(orca->said().mid(from));
    const qsizetype chosen = orca->said().size();
    keysToFocus({QStringLiteral("Return")});
    // (The box's text is read only at the end: reading it selects it all, and so moves the caret
    // away from the chapter chosen.) Whatever Orca says of the window it comes back to (the text it
    // shows, in which the chapter's heading is), the chapter's name is said once.
    pause(announceMs);
    const QList<Utterance> after = orca->said().mid(chosen);
    const auto beta = std::count_if(after.begin(), after.end(), [](const Utterance& u) {
        return said(QStringLiteral("^(notification )?Beta\\.?$"))
            .match(u.text.trimmed())
            .hasMatch();
    });
    EXPECT_EQ(beta, 1) << listed(after);

    // Opened again, it starts at the chapter chosen.
    ASSERT_TRUE(orca->waitUntilQuiet(OrcaSession::Sink::Reader, 2000, 60000));
    const qsizetype again = orca->said().size();
    chord(QStringLiteral("ctrl"), QStringLiteral("t"));
    const qsizetype reopened = orca->waitForSaid(said(QStringLiteral("^Chapters\\b")), again);
    ASSERT_GE(reopened, 0) << listed(orca->said().mid(again));
    EXPECT_GE(orca->waitForSaid(said(QStringLiteral("^Beta\\b")), reopened, announceMs), 0)
        << listed(orca->said().mid(again));
    keysToFocus({QStringLiteral("Escape")});
    EXPECT_TRUE(waitUntil([&] { return app->boxText(place::Text1).contains(u"Beta"); }));
}
