/*
 * These tests drive the main window through the FormTest fixture and its FormDriver `ui`. They
 * cover the start-up state, title, bars, layout and focus order, menus, exiting, and failed
 * start-ups. Most tests use the window the fixture has already loaded. The StartUp tests, and
 * those checking a second instance, build their own velkoForm with ScriptedDialogs and a
 * SynthDriver and call Form_Load with a StartupConfig. What reached the synthesizer is read from
 * fake::log, one argument list per command. fake::waitForLog waits until the log holds a given
 * count.
 */
#include "WindowSupport.h"
#include "engine/LanguageTable.h"

#include <QFile>
#include <QTest>
#include <QTimer>

using WindowTest = FormTest;

TEST_F(WindowTest, StartsInEnglishAtDefaultPitchAndSpeed) {
    EXPECT_EQ(ui->title(),
              QStringLiteral(" VELKO  Ver. 2.0     language:(en) English  pitch:50  speed:175"));
    EXPECT_EQ(ui->voiceCode(), QStringLiteral("en"));
    EXPECT_EQ(ui->barValue(Bar::Pitch), 50);
    EXPECT_EQ(ui->barValue(Bar::Speed), 175);
    EXPECT_EQ(synth->enginePath(), fake::path());
    EXPECT_TRUE(ui->fileName().isEmpty());
    for (Box box : {Box::Main, Box::FileName, Box::Size, Box::Command, Box::BytesLeft})
        EXPECT_TRUE(ui->text(box).isEmpty());
    // The start-up texts: the pitch is written, the speed, still the synthesizer's own, is not.
    ui->setText(Box::Main, QStringLiteral("Hi"));
    ui->press(Button::Speak);
    // The whole argument list is compared, so any extra option, such as a speed, would fail the
    // check.
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "-p", "50", "Hi"}}));
}

// A synthesizer stands ready for the likeliest next piece: plain text in the settings just
// chosen, or the options of the piece just spoken.
TEST_F(WindowTest, ASynthesizerStandsReadyForTheLikeliestNextPiece) {
    // Events are served until readyArguments() holds exactly one list, equal to args.
    const auto readyWith = [](const QStringList& args) {
        return serveEventsUntil([&] { return readyArguments() == QList<QStringList>{args}; });
    };
    EXPECT_TRUE(readyWith({"-v", "en", "-p", "50", "--stdin"}));
    ui->chooseLanguage(2);
    ui->moveBar(Bar::Pitch, 60);
    EXPECT_TRUE(readyWith({"-v", "eo", "-p", "60", "--stdin"}));
    ui->setText(Box::Main, QStringLiteral("Saluton (mondo)"));
    ui->press(Button::Speak);
    EXPECT_TRUE(readyWith({"-v", "eo", "-p", "30", "--stdin"}));
}

TEST_F(WindowTest, LanguageMenuShowsCaptionsAndTitleShowsLabels) {
    const QStringList captions = ui->languageCaptions();
    // The Language menu has 35 items. Captions come from the menu, while labels come from the
    // voice table.
    ASSERT_EQ(captions.size(), 35);
    EXPECT_EQ(captions[2], QStringLiteral("(eo) Esperanato"));
    struct Case {
        int item;
        const char* code;
        const char* label;
    } cases[] = {{2, "eo", "(eo) Esperanto"},
                 {16, "it", "(it) Italian"},
                 {19, "lv", "(lv) Latvian"},
                 {24, "pt-pt", "(pt-pt) Portuguese - European"},
                 {0, "en", "(en) English"}};
    // The last case is item 0, so the window ends in English.
    for (const Case& c : cases) {
        ui->chooseLanguage(c.item);
        EXPECT_EQ(ui->voiceCode(), QString::fromUtf8(c.code));
        EXPECT_EQ(ui->voiceLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(ui->title(), " VELKO  Ver. 2.0     language:" + QString::fromUtf8(c.label) +
                                   "  pitch:50  speed:175");
    }
}

TEST_F(WindowTest, BarsWriteSignPaddedValues) {
    // The title shows each setting as it is written on the command line.
    ui->moveBar(Bar::Pitch, 60);
    // Once the bar has moved, the value is written with a leading space, as " 60". The start-up
    // title wrote "pitch:50" without one.
    EXPECT_EQ(ui->title(),
              QStringLiteral(" VELKO  Ver. 2.0     language:(en) English  pitch: 60  speed:175"));
    ui->moveBar(Bar::Pitch, 0);
    EXPECT_TRUE(ui->title().contains(QStringLiteral("  pitch: 0  "))) << ui->title().toStdString();
    ui->moveBar(Bar::Pitch, 150); // beyond the range: the bar stops at 99
    EXPECT_TRUE(ui->title().contains(QStringLiteral("  pitch: 99  "))) << ui->title().toStdString();
    // Moving to 250 first makes 175 a real change, so it is written in the padded form " 175".
    ui->moveBar(Bar::Speed, 250);
    ui->moveBar(Bar::Speed, 175);
    EXPECT_TRUE(ui->title().endsWith(QStringLiteral("  speed: 175")));
}

// Page steps move the bars by one, just as single steps do. Pitch runs from 0 to 99 and speed from
// 100 to 250. Each case starts from the value the case before it left.
TEST_F(WindowTest, BarsStepByOne) {
    struct Case {
        Bar bar;
        QAbstractSlider::SliderAction action;
        int value;
    } cases[] = {
        {Bar::Pitch, QAbstractSlider::SliderSingleStepAdd, 51},
        {Bar::Pitch, QAbstractSlider::SliderPageStepSub, 50},
        {Bar::Pitch, QAbstractSlider::SliderToMinimum, 0},
        {Bar::Pitch, QAbstractSlider::SliderToMaximum, 99},
        {Bar::Speed, QAbstractSlider::SliderPageStepAdd, 176},
        {Bar::Speed, QAbstractSlider::SliderSingleStepSub, 175},
        {Bar::Speed, QAbstractSlider::SliderToMinimum, 100},
        {Bar::Speed, QAbstractSlider::SliderToMaximum, 250},
    };
    for (const Case& c : cases) {
        ui->stepBar(c.bar, c.action);
        EXPECT_EQ(ui->barValue(c.bar), c.value) << c.action;
    }
    EXPECT_TRUE(ui->title().endsWith(QStringLiteral("pitch: 99  speed: 250")));
}

TEST_F(WindowTest, ControlsHaveTheirCaptionsPlacesAndFocusOrder) {
    struct Place {
        Button button;
        const char* caption;
        QRect place;
    } buttons[] = {
        {Button::Paste, "Paste", {8, 64, 51, 25}},
        {Button::Speak, "Speak[Screen] ", {72, 64, 97, 25}},
        {Button::File, "File", {8, 16, 49, 25}},
        {Button::SpeakFile, "Speak[File] ", {400, 16, 81, 25}},
        {Button::Pause, "Pause", {296, 64, 57, 25}},
        {Button::Exit, "Exit", {648, 16, 49, 25}},
        {Button::Next, "Next", {568, 16, 57, 25}},
    };
    for (const Place& b : buttons) {
        EXPECT_EQ(ui->caption(b.button), QString::fromUtf8(b.caption));
        EXPECT_EQ(ui->widget(b.button)->geometry(), b.place) << b.caption;
    }
    EXPECT_EQ(ui->widget(Box::Main)->geometry(), QRect(8, 104, 689, 265));
    EXPECT_EQ(ui->widget(Box::Command)->geometry(), QRect(8, 392, 697, 21));
    EXPECT_EQ(ui->caption(Label::Size), QStringLiteral("size"));
    EXPECT_EQ(ui->caption(Label::Pitch), QStringLiteral("pitch"));
    EXPECT_EQ(ui->caption(Label::Speed), QStringLiteral("speed"));
    EXPECT_TRUE(ui->alignment(Box::Size) & Qt::AlignRight);
    EXPECT_TRUE(ui->alignment(Box::BytesLeft) & Qt::AlignRight);
    // Every control lies inside the client area.
    for (QWidget* w : form->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(form->centralWidget()->rect().contains(w->geometry()));

    // Tab moves from each control to the next, the bars included, and past the bytes left (which
    // are information only) round to the text.
    QWidget* expected[] = {
        ui->widget(Box::Main),     ui->widget(Button::Paste), ui->widget(Button::Speak),
        ui->widget(Button::File),  ui->widget(Box::FileName), ui->widget(Button::SpeakFile),
        ui->widget(Button::Pause), ui->widget(Button::Exit),  ui->widget(Box::Size),
        ui->widget(Box::Command),  ui->widget(Bar::Pitch),    ui->widget(Bar::Speed),
        ui->widget(Button::Next),  ui->widget(Box::Main)};
    ui->focus(Box::Main);
    // There are 14 widgets, so 13 presses of Tab walk the cycle. The last press must land back on
    // the main text.
    for (std::size_t i = 1; i < std::size(expected); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << i;
    }
    // Arrow keys move a focused bar by one.
    ui->focus(Box::Main);
    // Ten presses of Tab from the text reach the pitch bar, which is entry 10 of the expected
    // order.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ui->widget(Bar::Pitch));
    struct Step {
        Qt::Key key;
        int change;
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Up, 1}, {Qt::Key_Left, -1}, {Qt::Key_Down, -1}};
    for (const Step& step : steps) {
        const int before = ui->barValue(Bar::Pitch);
        QTest::keyClick(ui->widget(Bar::Pitch), step.key);
        EXPECT_EQ(ui->barValue(Bar::Pitch), before + step.change) << step.key;
    }
}

// The window can be minimized, but it shows no close or maximize button.
TEST_F(WindowTest, MenusAndFrame) {
    // "Exit (&X)" is a command on the bar itself; the others open menus (" >").
    EXPECT_EQ(ui->menuBarEntries(),
              (QStringList{"Exit (&X)", "&File >", "&Language >", "&Search >", "&Audio >"}));
    EXPECT_EQ(ui->searchCaptions(), (QStringList{"Find", "Forward", "backward"}));
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
}

// Esperanto, pitch 70 and speed 220 are all set first. Bye must still go out with only "-v en",
// without pitch or speed options.
TEST_F(WindowTest, ExitStopsTheReaderSaysByeInEnglishAndEnds) {
    ui->chooseLanguage(2);
    ui->moveBar(Bar::Pitch, 70);
    ui->moveBar(Bar::Speed, 220);
    ui->chooseExit();
    EXPECT_EQ(ui->session().stopFlag(), StopFlag::Stop);
    EXPECT_TRUE(dialogs.ended);
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "Bye"}}));
}

TEST_F(WindowTest, ExitButtonAndWindowCloseRunTheSameSequence) {
    ui->press(Button::Exit);
    EXPECT_TRUE(dialogs.ended);
    ASSERT_TRUE(fake::waitForLog(1));
    // The flag is reset and the log cleared, so what follows checks only what closing the window
    // did.
    dialogs.ended = false;
    fake::clearLog();
    ui->close();
    EXPECT_TRUE(dialogs.ended);
    EXPECT_EQ(ui->session().stopFlag(), StopFlag::Stop);
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "Bye"}}));
}

TEST_F(WindowTest, ExitWhileSpeakingCutsThePieceShort) {
    // Held pieces only end when something stops them, so the exit must happen while runWait is
    // still waiting.
    fake::hold(); // the piece speaks until something ends it
    bool exited = false;
    QObject::connect(synth.get(), &SynthDriver::processStarted, form.get(), [&] {
        // A zero timer runs the exit from the event loop, after the process has started. A failed
        // ASSERT inside it returns only from this lambda.
        QTimer::singleShot(0, form.get(), [&] {
            ASSERT_TRUE(fake::waitForLog(1)); // the piece has begun
            ui->chooseExit();
            exited = true;
        });
    });
    synth->runWait(commandOf({"-v", "en", "a long piece"}));
    EXPECT_TRUE(exited);
    EXPECT_TRUE(dialogs.ended);
    // Two entries: the held piece first, then Bye.
    ASSERT_TRUE(fake::waitForLog(2)) << fake::log().size();
    EXPECT_EQ(fake::log().last(), (QStringList{"-v", "en", "Bye"}));
}

TEST_F(WindowTest, ASecondInstanceIsRefusedAndTheFirstKeepsItsState) {
    ui->chooseLanguage(2);
    ScriptedDialogs secondDialogs;
    SynthDriver secondSynth;
    velkoForm second(secondSynth, secondDialogs);
    StartupConfig config;
    config.engineLocations = {fake::path()};
    config.lockPath = lockPath(); // the first window's lock
    // The refusal shows one message and ends the second program. The first window keeps Esperanto
    // and is not ended.
    EXPECT_FALSE(second.Form_Load(config));
    EXPECT_EQ(secondDialogs.messages, QStringList{QStringLiteral("running")});
    EXPECT_TRUE(secondDialogs.ended);
    EXPECT_TRUE(secondSynth.enginePath().isEmpty()); // nothing else of the start-up ran
    EXPECT_EQ(ui->voiceCode(), QStringLiteral("eo"));
    EXPECT_FALSE(dialogs.ended);
}

TEST_F(WindowTest, ALockFileThatCannotBeMadeIsReportedAndEndsTheProgram) {
    ScriptedDialogs secondDialogs;
    SynthDriver secondSynth;
    velkoForm second(secondSynth, secondDialogs);
    StartupConfig config;
    config.engineLocations = {fake::path()};
    // The folder does not exist, so the lock file cannot be created. The system's error text is
    // the whole message.
    config.lockPath = tmp.filePath(QStringLiteral("no such folder/velko.lock"));
    EXPECT_FALSE(second.Form_Load(config));
    EXPECT_EQ(secondDialogs.messages, QStringList{QStringLiteral("No such file or directory")});
    EXPECT_TRUE(secondDialogs.ended);
    EXPECT_TRUE(secondSynth.enginePath().isEmpty());
}

TEST(StartUp, WithoutASynthesizerTheWindowIsNeverReady) {
    QTemporaryDir tmp;
    ScriptedDialogs dialogs;
    SynthDriver synth;
    velkoForm form(synth, dialogs);
    StartupConfig config;
    config.engineLocations = {QStringLiteral("/nonexistent/espeak-ng"),
                              QStringLiteral("/nonexistent/espeak")};
    config.lockPath = tmp.filePath(QStringLiteral("velko.lock"));
    // Neither location exists. The single message names the last location tried.
    EXPECT_FALSE(form.Form_Load(config));
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("No such file or directory /nonexistent/espeak")});
    EXPECT_TRUE(dialogs.ended);
}

TEST(StartUp, ASynthesizerThatCannotStartEndsTheProgramSayingWhy) {
    // A file that opens for reading, so that it is found, but cannot be run.
    QTemporaryDir tmp;
    // An empty file is written and closed: it exists, so start-up finds it, but it cannot be run.
    const QString notProgram = tmp.filePath(QStringLiteral("espeak-ng"));
    QFile f(notProgram);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ScriptedDialogs dialogs;
    SynthDriver synth;
    velkoForm form(synth, dialogs);
    StartupConfig config;
    config.engineLocations = {notProgram};
    config.lockPath = tmp.filePath(QStringLiteral("velko.lock"));
    // Loading succeeds, so the failure only shows when Speak tries to start the program. The
    // program then ends with code 1.
    ASSERT_TRUE(form.Form_Load(config));
    FormDriver ui(form);
    ui.setText(Box::Main, QStringLiteral("Saluton."));
    ui.press(Button::Speak);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Permission denied")});
    EXPECT_TRUE(dialogs.ended);
    EXPECT_EQ(dialogs.endCode, 1);
}
