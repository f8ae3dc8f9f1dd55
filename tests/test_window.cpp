/*
 * Checks the main window as FormTest builds it: the title, scroll bars, captions, control places
 * and tab order, and the menus. It also checks the exit sequence, which stops the reader, has the
 * synthesizer say "Bye" and ends the program. A second form is started against a lock that is
 * already held, and a start-up is made with no synthesizer found. The fake synthesizer runs as a
 * separate process and logs its arguments, so tests wait for the log before comparing it.
 */
#include "app/settings.h"
#include "platform/SingleInstance.h"
#include "support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using WindowTest = FormTest;

TEST_F(WindowTest, StartsInEnglishAtDefaultPitchAndSpeed) {
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral(" VELKO  Ver. 2.0     language:(en) English  pitch:50  speed:175"));
    EXPECT_EQ(form->voiceCode, QStringLiteral("en"));
    EXPECT_EQ(shell->state.pitchValue, QStringLiteral("50"));
    EXPECT_EQ(shell->state.speedValue, QStringLiteral("175"));
    // The bars start at the same values that the state holds as text.
    EXPECT_EQ(form->HScrollP->value(), 50);
    EXPECT_EQ(form->HScrollS->value(), 175);
    EXPECT_EQ(shell->state.mainWindow, form.get());
    EXPECT_EQ(shell->state.enginePath, fake::path());
    EXPECT_TRUE(form->fileName.isEmpty());
    for (QLineEdit* box : {form->Text2, form->Text3, form->Text4, form->Text5})
        EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(form->Text1->toPlainText().isEmpty());
}

TEST_F(WindowTest, LanguageMenuShowsCaptionsAndTitleShowsLabels) {
    ASSERT_EQ(form->gengo.size(), 35);
    // The menu caption and the label in the title are separate strings; only the label reaches the
    // title.
    EXPECT_EQ(form->gengo[2]->text(), QStringLiteral("(eo) Esperanato"));
    struct Case {
        int item;
        const char* code;
        const char* label;
    } cases[] = {{2, "eo", "(eo) Esperanto"},
                 {16, "it", "(it) Italian"},
                 {19, "lv", "(lv) Latvian"},
                 {24, "pt-pt", "(pt-pt) Portuguese - European"},
                 {0, "en", "(en) English"}};
    for (const Case& c : cases) {
        form->gengo[c.item]->trigger();
        EXPECT_EQ(form->voiceCode, QString::fromUtf8(c.code));
        EXPECT_EQ(form->voiceLabel, QString::fromUtf8(c.label));
        // Changing the voice leaves the pitch and speed parts of the title untouched.
        EXPECT_EQ(form->windowTitle(), composeTitle(QString::fromUtf8(c.label), "50", "175"));
    }
}

TEST_F(WindowTest, BarsWriteSignPaddedValues) {
    form->HScrollP->setValue(60);
    // A value written by a bar gets a leading space for its sign, unlike the "50" set at start-up.
    EXPECT_EQ(shell->state.pitchValue, QStringLiteral(" 60"));
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral(" VELKO  Ver. 2.0     language:(en) English  pitch: 60  speed:175"));
    form->HScrollP->setValue(0);
    EXPECT_EQ(shell->state.pitchValue, QStringLiteral(" 0"));
    // setValue clamps to the bar's maximum, so 99 is what gets written.
    form->HScrollP->setValue(150); // beyond the range: the bar stops at 99
    EXPECT_EQ(shell->state.pitchValue, QStringLiteral(" 99"));
    // The speed is moved away first because setting it to 175 when it is already 175 emits no
    // change, and nothing would be written.
    form->HScrollS->setValue(250);
    form->HScrollS->setValue(175);
    EXPECT_EQ(shell->state.speedValue, QStringLiteral(" 175"));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("  speed: 175")));
}

TEST_F(WindowTest, BarsStepByOne) {
    for (QScrollBar* bar : {form->HScrollP, form->HScrollS}) {
        EXPECT_EQ(bar->singleStep(), 1);
        EXPECT_EQ(bar->pageStep(), 1);
    }
    EXPECT_EQ(form->HScrollP->minimum(), 0);
    EXPECT_EQ(form->HScrollP->maximum(), 99);
    EXPECT_EQ(form->HScrollS->minimum(), 100);
    EXPECT_EQ(form->HScrollS->maximum(), 250);
    // The page step is 1, so a page step moves the value by one, from 175 to 176.
    form->HScrollS->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(shell->state.speedValue, QStringLiteral(" 176"));
}

TEST_F(WindowTest, ControlsHaveTheirCaptionsPlacesAndFocusOrder) {
    struct Button {
        QPushButton* button;
        const char* caption;
        QRect place;
    } buttons[] = {
        {form->pst, "Paste", {8, 64, 51, 25}},
        {form->speak, "Speak[Screen] ", {72, 64, 97, 25}},
        {form->Command5, "File", {8, 16, 49, 25}},
        {form->flspeak, "Speak[File] ", {400, 16, 81, 25}},
        {form->Command6, "Pause", {296, 64, 57, 25}},
        {form->Command1, "Exit", {648, 16, 49, 25}},
        {form->CommandNxt, "Next", {568, 16, 57, 25}},
    };
    for (const Button& b : buttons) {
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->geometry(), b.place) << b.caption;
    }
    EXPECT_EQ(form->Text1->geometry(), QRect(8, 104, 689, 265));
    EXPECT_EQ(form->Text4->geometry(), QRect(8, 392, 697, 21));
    EXPECT_EQ(form->Labelsz->text(), QStringLiteral("size"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("pitch"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("speed"));
    EXPECT_TRUE(form->Text3->alignment() & Qt::AlignRight);
    EXPECT_TRUE(form->Text5->alignment() & Qt::AlignRight);
    // Every control lies inside the client area.
    for (QWidget* w : form->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(form->centralWidget()->rect().contains(w->geometry()));

    QWidget* expected[] = {form->Text1,      form->pst,     form->speak,    form->Command5,
                           form->Text2,      form->flspeak, form->Command6, form->Command1,
                           form->Text3,      form->Text4,   form->HScrollP, form->HScrollS,
                           form->CommandNxt, form->Text5};
    // Tab moves from each control to the next (the chain also holds the controls' own parts).
    const QSet<QWidget*> controls(std::begin(expected), std::end(expected));
    // Widgets not in `controls`, such as a control's own inner parts, are skipped, so only the
    // order of the listed controls is compared.
    for (std::size_t i = 0; i + 1 < std::size(expected); ++i) {
        QWidget* next = expected[i]->nextInFocusChain();
        while (!controls.contains(next))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, expected[i + 1]) << i;
    }
    // Tab in the text box moves the focus instead of typing a tab.
    EXPECT_TRUE(form->Text1->tabChangesFocus());
}

TEST_F(WindowTest, MenusAndFrame) {
    const QList<QAction*> bar = form->menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("Exit (&X)"));
    // Exit has no menu of its own; it acts as soon as it is chosen.
    EXPECT_EQ(bar[0]->menu(), nullptr); // a command on the bar itself
    EXPECT_EQ(bar[1]->text(), QStringLiteral("&Language"));
    EXPECT_EQ(bar[2]->text(), QStringLiteral("&Search"));
    ASSERT_EQ(form->kenfk.size(), 3);
    EXPECT_EQ(form->kenfk[0]->text(), QStringLiteral("Find"));
    EXPECT_EQ(form->kenfk[1]->text(), QStringLiteral("Forward"));
    EXPECT_EQ(form->kenfk[2]->text(), QStringLiteral("backward"));
    const Qt::WindowFlags flags = form->windowFlags();
    // The window offers no close or maximize button, only minimize.
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
}

TEST_F(WindowTest, ExitStopsTheReaderSaysByeInEnglishAndEnds) {
    // Voice, pitch and speed are all changed first, to show that the farewell ignores them.
    form->gengo[2]->trigger();
    form->HScrollP->setValue(70);
    form->HScrollS->setValue(220);
    form->owari->trigger();
    EXPECT_EQ(shell->state.stopFlag, 1);
    EXPECT_TRUE(dialogs.ended);
    // The synthesizer runs as a separate process, so the test waits until its call has been
    // logged.
    ASSERT_TRUE(fake::waitForLog(1));
    // "Bye" is spoken with only "-v en", with no pitch or speed given.
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "Bye"}}));
}

TEST_F(WindowTest, ExitButtonAndWindowCloseRunTheSameSequence) {
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.ended);
    ASSERT_TRUE(fake::waitForLog(1));
    // The flag and the log are reset, so the second half shows that closing the window runs the
    // whole sequence again.
    dialogs.ended = false;
    fake::clearLog();
    form->close();
    EXPECT_TRUE(dialogs.ended);
    EXPECT_EQ(shell->state.stopFlag, 1);
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "en", "Bye"}}));
}

TEST_F(WindowTest, ExitWhileSpeakingCutsThePieceShort) {
    // Every piece now takes 20 s to speak, so the time bound below only holds if Exit cuts the
    // piece short.
    fake::setSpeakMs(20000);
    bool exited = false;
    QObject::connect(shell.get(), &Fshellsub::processStarted, form.get(), [&] {
        // The zero timer runs Exit from inside runWait's event loop, while the long piece is still
        // being spoken.
        QTimer::singleShot(0, form.get(), [&] {
            ASSERT_TRUE(fake::waitForLog(1)); // the piece has begun
            form->owari->trigger();
            exited = true;
        });
    });
    QElapsedTimer clock;
    clock.start();
    shell->runWait(shell->state.enginePath + QStringLiteral(" -v en \"a long piece\""));
    EXPECT_TRUE(exited);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(dialogs.ended);
    // Two calls are logged: the cut piece, then the "Bye".
    ASSERT_TRUE(fake::waitForLog(2)) << fake::log().size();
    EXPECT_EQ(fake::log().last(), (QStringList{"-v", "en", "Bye"}));
}

TEST_F(WindowTest, ASecondInstanceIsRefusedAndTheFirstKeepsItsState) {
    form->gengo[2]->trigger();
    ScriptedDialogs secondDialogs;
    Fshellsub secondShell(secondDialogs);
    velkoForm second(secondShell, secondDialogs);
    StartupConfig config;
    config.engineLocations = {fake::path()};
    config.lockPath = tmp.filePath(QStringLiteral("velko.lock"));
    // The second form fails at the lock: it shows only "running", is ended, and never sets an
    // engine path.
    EXPECT_FALSE(second.Form_Load(config));
    EXPECT_EQ(secondDialogs.messages, QStringList{QStringLiteral("running")});
    EXPECT_TRUE(secondDialogs.ended);
    EXPECT_TRUE(secondShell.state.enginePath.isEmpty()); // nothing else of the start-up ran
    // The first form keeps its voice and is not ended by the refused start.
    EXPECT_EQ(form->voiceCode, QStringLiteral("eo"));
    EXPECT_FALSE(dialogs.ended);
}

TEST(SingleInstance, ALockLeftBehindDoesNotBlock) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("velko.lock"));
    {
        QFile stale(path); // what a crashed instance leaves: the file, without the lock
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    // Because the stale file exists without a lock held on it, the lock can still be acquired.
    SingleInstance first(path);
    EXPECT_TRUE(first.acquired());
    SingleInstance second(path);
    EXPECT_FALSE(second.acquired());
}

TEST(SingleInstance, TheLockIsFreedWhenTheInstanceEnds) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("velko.lock"));
    { SingleInstance first(path); }
    // The lock is given up when the first holder is destroyed at the end of its block.
    SingleInstance again(path);
    EXPECT_TRUE(again.acquired());
}

TEST(StartUp, WithoutASynthesizerTheWindowIsNeverReady) {
    QTemporaryDir tmp;
    ScriptedDialogs dialogs;
    Fshellsub shell(dialogs);
    velkoForm form(shell, dialogs);
    StartupConfig config;
    config.engineLocations = {QStringLiteral("/nonexistent/espeak-ng"),
                              QStringLiteral("/nonexistent/espeak")};
    config.lockPath = tmp.filePath(QStringLiteral("velko.lock"));
    // No engine location exists, so start-up fails and ends.
    EXPECT_FALSE(form.Form_Load(config));
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("No such file or directory /nonexistent/espeak")});
    EXPECT_TRUE(dialogs.ended);
}
