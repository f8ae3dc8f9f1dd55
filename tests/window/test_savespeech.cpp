// "&Audio" > "Save speech as…": the speech of the main box, or of its selection, saved as the
// reader would read it, with a progress box to cancel it, a message when it fails, and the
// reader left alone meanwhile. The stand-in synthesizer's sound spells the texts it was given.
#include "WindowSupport.h"

#include <QDir>
#include <QFile>

namespace {
class SaveSpeechTest : public FormTest {
protected:
    QString at(const char* name) const { return tmp.filePath(QString::fromUtf8(name)); }
    // Chooses the item and answers the dialog with `path`.
    void saveAs(const QString& path) {
        dialogs.saveFileAnswers.push_back(path);
        ui->chooseSaveSpeech();
    }
    // Waits until the save's progress box has gone.
    bool saved() {
        return serveEventsUntil([this] {
            return !dialogs.progressBoxes.isEmpty() && !dialogs.progressBoxes.last()->open;
        });
    }
    // The files of the test's folder but the window's lock.
    QStringList files() const {
        QStringList all = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        all.removeAll(QStringLiteral("velko.lock"));
        return all;
    }
};
} // namespace

TEST_F(SaveSpeechTest, TheAudioMenuOffersSaveSpeechAsWithCtrlS) {
    EXPECT_EQ(ui->menuBarEntries().last(), QStringLiteral("&Audio >"));
    EXPECT_EQ(
        ui->audioCaptions(),
        (QStringList{QString::fromUtf8("Save speech as…\tCtrl+S"),
                     QString::fromUtf8("Save &chapters as…"), QString::fromUtf8("&Pronunciation…"),
                     QString(), QStringLiteral("Screen &reader in use >"),
                     QStringLiteral("Speak &typed keys"), QStringLiteral("&Follow each word"),
                     QString(), QString::fromUtf8("Global &key…"),
                     QStringLiteral("Keep in the tray when &window closes")}));
    ui->setText(Box::Main, QStringLiteral("Hello."));
    ui->pressSaveSpeechKeys();
    EXPECT_EQ(dialogs.saveFileCalls, QStringList{QString::fromUtf8(
                                         "Save speech as…|Sound|*.wav *.flac *.ogg *.opus *.mp3")});
    // Cancelled: nothing is started and nothing written.
    EXPECT_TRUE(dialogs.progressBoxes.isEmpty());
    EXPECT_TRUE(fake::log().isEmpty());
    EXPECT_EQ(files(), QStringList{});
}

TEST_F(SaveSpeechTest, SavesTheSelectionOrElseTheWholeTextInTheWindowsVoice) {
    ui->chooseLanguage(2); // (eo)
    ui->moveBar(Bar::Pitch, 60);
    struct Case {
        const char* what;
        int selStart, selLength;
        const char* spoken;
        const char* status;
    } cases[] = {
        // Each piece as the reader speaks it: trimmed, the aside on its own.
        {"the whole text", 0, 0, "Unu.Dutri)kvar.Kvin.", "Saved to s.wav"},
        {"the selection", 5, 14, "Dutri)kvar.", "Saved the selection to s.wav"},
        {"a caret alone", 9, 0, "Unu.Dutri)kvar.Kvin.", "Saved to s.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::clearLog();
        ui->setText(Box::Main, QStringLiteral("Unu. Du (tri) kvar. Kvin."));
        ui->view(Box::Main).setSelStart(c.selStart);
        ui->view(Box::Main).setSelLength(c.selLength);
        const QString path = at("s.wav");
        saveAs(path);
        ASSERT_TRUE(saved());
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
        EXPECT_EQ(fakeSpoken(readSound(path).samples), QString::fromUtf8(c.spoken));
        EXPECT_TRUE(ui->saveSpeechEnabled());
        EXPECT_EQ(ui->status(), QString::fromUtf8(c.status));
    }
    // The pieces as the reader builds them: the voice, the bar's pitch, the aside at 30.
    const QList<QStringList> log = fake::log();
    ASSERT_EQ(log.size(), 5);
    EXPECT_TRUE(log.contains(
        QStringList{"--stdout", "--phonout=/dev/null", "-v", "eo", "-p", "60", "Unu."}));
    EXPECT_TRUE(log.contains(
        QStringList{"--stdout", "--phonout=/dev/null", "-v", "eo", "-p", "30", "tri)"}));
    EXPECT_EQ(files(), QStringList{QStringLiteral("s.wav")});
}

TEST_F(SaveSpeechTest, TheWindowsOwnVoiceAndMarkupStayAsTheyWere) {
    ui->markup().tagVoice = QStringLiteral("fr");
    ui->setText(Box::Main, QStringLiteral("#VELKO#<<a=de>><<a>>Eins. <<sv>>Tre."));
    saveAs(at("m.wav"));
    ASSERT_TRUE(saved());
    EXPECT_EQ(fakeSpoken(readSound(at("m.wav")).samples), QStringLiteral("Eins.Tre."));
    // The processes start in order but may log in any order.
    QList<QStringList> log = fake::log();
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (QList<QStringList>{{"--stdout", "--phonout=/dev/null", "-v", "de", "Eins."},
                                       {"--stdout", "--phonout=/dev/null", "-v", "sv", "Tre."}}));
    EXPECT_EQ(ui->voiceCode(), QStringLiteral("en"));
    EXPECT_EQ(ui->markup().tagVoice, QStringLiteral("fr"));
    EXPECT_TRUE(ui->markup().aliasNames[0].isEmpty());
    EXPECT_EQ(ui->markup().asideMode, AsideMode::Plain);
}

TEST_F(SaveSpeechTest, TheProgressBoxShowsHowFarItIsAndItsCancelLeavesNothing) {
    fake::hold(true);
    ui->setText(Box::Main, QStringLiteral("One. Two. Three."));
    saveAs(at("p.wav"));
    ASSERT_TRUE(fake::waitForLog(2));
    ASSERT_EQ(dialogs.progressBoxes.size(), 1);
    const std::shared_ptr<ScriptedProgress> box = dialogs.progressBoxes.first();
    EXPECT_TRUE(box->open);
    EXPECT_EQ(box->label, QStringLiteral("Saving the speech as p.wav"));
    EXPECT_FALSE(ui->saveSpeechEnabled());
    fake::release(QStringLiteral("One."));
    ASSERT_TRUE(serveEventsUntil([&] { return !box->values.isEmpty(); }));
    EXPECT_EQ(box->values, QList<int>{312});

    box->cancel();
    EXPECT_FALSE(box->open);
    EXPECT_TRUE(ui->saveSpeechEnabled());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(files(), QStringList{});
    EXPECT_TRUE(
        serveEventsUntil([] { return fake::pidsSpeaking(QStringLiteral("Two.")).isEmpty(); }));

    // Saved to the end, the box has shown every piece's share.
    fake::hold(false);
    saveAs(at("p.wav"));
    ASSERT_TRUE(saved());
    EXPECT_EQ(dialogs.progressBoxes.last()->values, (QList<int>{312, 625, 1000}));
    EXPECT_EQ(files(), QStringList{QStringLiteral("p.wav")});
}

// Expects: right after a search, the word it found and selected is not what is saved: the whole
// text is, and the status line says so.
TEST_F(SaveSpeechTest, AWordTheSearchSelectedIsNotTakenForTheUsersSelection) {
    ui->setText(Box::Main, QStringLiteral("Unu. Du kvar. Kvin."));
    dialogs.inputAnswers.push_back(QStringLiteral("kvar"));
    ui->chooseSearch(0);
    ASSERT_EQ(ui->view(Box::Main).selLength(), 4);
    saveAs(at("f.wav"));
    ASSERT_TRUE(saved());
    EXPECT_EQ(fakeSpoken(readSound(at("f.wav")).samples), QStringLiteral("Unu.Du kvar.Kvin."));
    EXPECT_EQ(ui->status(), u"Saved to f.wav");
    // A selection the user makes afterwards is saved alone.
    ui->view(Box::Main).setSelStart(5);
    ui->view(Box::Main).setSelLength(8);
    saveAs(at("f.wav"));
    ASSERT_TRUE(saved());
    EXPECT_EQ(fakeSpoken(readSound(at("f.wav")).samples), QStringLiteral("Du kvar."));
    EXPECT_EQ(ui->status(), u"Saved the selection to f.wav");
}

// Expects: the dialog shows what will be saved with a "Selection only" box, ticked at first only
// for a selection the user made (not a word the search found), not to be ticked without a
// selection; what is saved, and what the status line says, follow the box as the user left it.
TEST_F(SaveSpeechTest, SelectionOnlyIsTickedForTheUsersOwnSelectionAndSavesAsLeft) {
    enum class Selected { Nothing, ByHand, Found };
    enum class Tick { AsOffered, Ticked, Unticked };
    struct Case {
        const char* what;
        Selected selected;
        Tick tick;
        bool enabled, checked; // as offered
        const char* spoken;
        const char* status;
    } const cases[] = {
        {"nothing selected", Selected::Nothing, Tick::AsOffered, false, false, "Unu.Du kvar.Kvin.",
         "Saved to f.wav"},
        {"a hand selection", Selected::ByHand, Tick::AsOffered, true, true, "Du kvar.",
         "Saved the selection to f.wav"},
        {"a hand selection, unticked", Selected::ByHand, Tick::Unticked, true, true,
         "Unu.Du kvar.Kvin.", "Saved to f.wav"},
        {"a found word", Selected::Found, Tick::AsOffered, true, false, "Unu.Du kvar.Kvin.",
         "Saved to f.wav"},
        {"a found word, ticked", Selected::Found, Tick::Ticked, true, false, "kvar",
         "Saved the selection to f.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui->setText(Box::Main, QStringLiteral("Unu. Du kvar. Kvin."));
        ui->view(Box::Main).setSelStart(9);
        if (c.selected == Selected::ByHand) {
            ui->view(Box::Main).setSelStart(5);
            ui->view(Box::Main).setSelLength(8);
        } else if (c.selected == Selected::Found) {
            dialogs.inputAnswers.push_back(QStringLiteral("kvar"));
            ui->chooseSearch(0);
            ASSERT_EQ(ui->view(Box::Main).selLength(), 4);
        }
        if (c.tick != Tick::AsOffered) dialogs.saveOptionAnswers.push_back(c.tick == Tick::Ticked);
        dialogs.saveFileOptions.clear();
        saveAs(at("f.wav"));
        ASSERT_TRUE(saved());
        ASSERT_EQ(dialogs.saveFileOptions.size(), 1);
        const std::optional<SaveOption>& offered = dialogs.saveFileOptions.first();
        ASSERT_TRUE(offered.has_value());
        EXPECT_EQ(offered->text, QStringLiteral("Selection only"));
        EXPECT_EQ(offered->enabled, c.enabled);
        EXPECT_EQ(offered->checked, c.checked);
        EXPECT_EQ(fakeSpoken(readSound(at("f.wav")).samples), QString::fromUtf8(c.spoken));
        EXPECT_EQ(ui->status(), QString::fromUtf8(c.status));
    }
}

TEST_F(SaveSpeechTest, AFailureIsToldInAMessageAndLeavesNoFile) {
    QFile plain(at("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // One piece, so that a crash is that piece's.
    ui->setText(Box::Main, QStringLiteral("One."));
    struct Case {
        const char* what;
        QString path;
        const char* mode;
        QString message;
    } cases[] = {
        {"a folder that is a file", at("plain/x.wav"), "", at("plain/x.wav") + ": Not a directory"},
        {"an unknown extension", at("x.aiff"), "",
         "Unknown sound format for " + at("x.aiff") +
             ": the name must end in .wav, .flac, .ogg, .opus or .mp3"},
        {"the synthesizer crashes", at("x.wav"), "crash",
         "The synthesizer ended with signal 11 (Segmentation fault) while speaking \"One.\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        fake::setMode(c.mode);
        saveAs(c.path);
        ASSERT_TRUE(serveEventsUntil([&] { return !dialogs.messages.isEmpty(); }));
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_TRUE(dialogs.progressBoxes.isEmpty() || !dialogs.progressBoxes.last()->open);
        EXPECT_TRUE(ui->saveSpeechEnabled());
        EXPECT_EQ(files(), QStringList{QStringLiteral("plain")});
        EXPECT_FALSE(ui->status().startsWith(u"Saved")) << ui->status().toStdString();
    }
}

TEST_F(SaveSpeechTest, TheReaderReadsOnUndisturbedWhileASaveRuns) {
    fake::hold(true);
    ui->setText(Box::Main, QStringLiteral("One. Two."));
    saveAs(at("r.wav"));
    ASSERT_TRUE(fake::waitForLog(2));
    QList<qint64> savesTwo;
    ASSERT_TRUE(serveEventsUntil([&] {
        savesTwo = fake::pidsSpeaking(QStringLiteral("Two."));
        return !savesTwo.isEmpty();
    }));
    // As each piece of the reading starts, the save's "Two." is still speaking (held until the
    // reader's own "Two." lets both go): the reading's start has stopped none of the save's.
    QList<bool> saveSpeaking;
    QObject::connect(synth.get(), &SynthDriver::processStarted, [&](const Launch& launch) {
        saveSpeaking.append(
            fake::pidsSpeaking(QStringLiteral("Two.")).contains(savesTwo.constFirst()));
        fake::release(launchText(launch));
    });
    // Speak[Screen] stops what the reader speaks, never the save's processes.
    ui->press(Button::Speak);
    EXPECT_EQ(saveSpeaking, (QList<bool>{true, true}));
    ASSERT_TRUE(saved());
    const QList<QStringList> log = fake::log();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[2], (QStringList{"-v", "en", "-p", "50", "One."}));
    EXPECT_EQ(log[3], (QStringList{"-v", "en", "-p", "50", "Two."}));
    EXPECT_EQ(fakeSpoken(readSound(at("r.wav")).samples), QStringLiteral("One.Two."));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// During a reading the selection is the unit being read, the reader's, not the user's: a save
// then takes the whole text (or what the user had selected before the reading began).
TEST_F(SaveSpeechTest, SavingDuringAReadingSavesWhatTheUserChose) {
    struct Case {
        const char* what;
        int selStart, selLength; // before Speak[Screen]
        const char* spoken;
    } cases[] = {
        {"no selection", 0, 0, "One.Two.Three."},
        {"a selection", 5, 11, "Two.Three."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::clearLog();
        dialogs.progressBoxes.clear();
        ui->setText(Box::Main, QStringLiteral("One. Two. Three."));
        ui->view(Box::Main).setSelStart(c.selStart);
        ui->view(Box::Main).setSelLength(c.selLength);
        const QString path = at("r.wav");
        int pieces = 0;
        // Ctrl+S while the reader speaks its first unit, which is selected then.
        QMetaObject::Connection started =
            QObject::connect(synth.get(), &SynthDriver::processStarted, [&] {
                if (++pieces > 1) return;
                EXPECT_GT(ui->view(Box::Main).selLength(), 0);
                dialogs.saveFileAnswers.push_back(path);
                ui->pressSaveSpeechKeys();
            });
        ui->press(Button::Speak);
        QObject::disconnect(started);
        ASSERT_TRUE(saved());
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
        EXPECT_EQ(fakeSpoken(readSound(path).samples), QString::fromUtf8(c.spoken));
    }
}

TEST_F(SaveSpeechTest, ExitDuringASaveLeavesNoHalfMadeFile) {
    fake::hold(true);
    ui->setText(Box::Main, QStringLiteral("One. Two."));
    saveAs(at("e.wav"));
    ASSERT_TRUE(fake::waitForLog(2));
    // The sound is written into a file without a name where the file system has them, else into
    // a part file beside the target.
    ASSERT_LE(files().size(), 1) << "at most the part file";
    ui->chooseExit();
    EXPECT_TRUE(dialogs.ended);
    EXPECT_EQ(files(), QStringList{});
    EXPECT_TRUE(
        serveEventsUntil([] { return fake::pidsSpeaking(QStringLiteral("One.")).isEmpty(); }));
}
