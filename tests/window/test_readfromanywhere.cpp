// Reading from anywhere through the window: the global key's press reads the selection (here,
// where the platform has no selection, the clipboard) and pauses a reading; the key chosen in its
// dialog from the keyboard and kept over a restart; the tray's items and the choice to keep the
// window in the tray when it closes, off at first and kept.
#include "WindowSupport.h"
#include "app/GlobalKeyDialog.h"
#include "platform/widgets/Clipboard.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
class ReadFromAnywhereTest : public FormTest {
protected:
    // The global key's dialog, opened from the menu, the focus in its key box.
    KeyCaptureBox* openKeyDialog() {
        QWidget* dialog = ui->chooseGlobalKey();
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* box = dialog->findChild<KeyCaptureBox*>();
        EXPECT_NE(box, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), box);
        return box;
    }
    // A key pressed wherever the focus is, as a user's key.
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    }
    // `act` runs once, inside the reading, after its first piece has begun.
    void duringFirstPiece(std::function<void()> act) {
        QObject::connect(
            synth.get(), &SynthDriver::processStarted, form.get(),
            [this, act] {
                QTimer::singleShot(0, form.get(), [act] {
                    ASSERT_TRUE(fake::waitForLog(1));
                    act();
                });
            },
            Qt::SingleShotConnection);
    }
    static QKeyCombination ctrlAlt(Qt::Key k) {
        return QKeyCombination(Qt::ControlModifier | Qt::AltModifier, k);
    }
};
} // namespace

TEST_F(ReadFromAnywhereTest, APressReadsTheSelectionFromTheTopInTheXSystem) {
    ui->setText(Box::Main, QStringLiteral("Old text. Still old."));
    setClipboardText(QString::fromUtf8("Ĉu vi aŭdas? Jes."));
    ui->pressGlobalKey();
    ASSERT_TRUE(fake::waitForLog(2));
    EXPECT_EQ(ui->text(Box::Main), QStringLiteral("Cxu vi auxdas? Jes."));
    EXPECT_EQ(fake::log().at(0).last(), QStringLiteral("Cxu vi auxdas?"));
    EXPECT_EQ(fake::log().at(1).last(), QStringLiteral("Jes."));
}

TEST_F(ReadFromAnywhereTest, ASecondPressPausesTheReadingAndAThirdReadsTheSelectionAgain) {
    fake::hold();
    setClipboardText(QStringLiteral("One. Two. Three."));
    // The reading runs inside the first press; the second comes while its first piece speaks.
    duringFirstPiece([this] { ui->pressGlobalKey(); });
    ui->pressGlobalKey();
    EXPECT_EQ(ui->session().state(), ReadingState::Paused);
    EXPECT_EQ(fake::log().size(), 1);
    EXPECT_EQ(ui->status(), QStringLiteral("Paused"));
    // Paused, a press reads the selection again, from its top.
    fake::hold(false);
    ui->pressGlobalKey();
    ASSERT_TRUE(fake::waitForLog(4));
    EXPECT_EQ(fake::log().at(1).last(), QStringLiteral("One."));
    EXPECT_EQ(fake::log().at(3).last(), QStringLiteral("Three."));
}

TEST_F(ReadFromAnywhereTest, NothingSelectedIsSaidAndNothingRead) {
    ui->setText(Box::Main, QStringLiteral("Kept."));
    for (const QString& blank : {QString(), QStringLiteral(" \n ")}) {
        setClipboardText(blank);
        ui->pressGlobalKey();
        EXPECT_EQ(ui->status(), QStringLiteral("Nothing is selected.")) << blank.size();
    }
    QTest::qWait(200);
    EXPECT_TRUE(fake::log().isEmpty());
    EXPECT_EQ(ui->text(Box::Main), QStringLiteral("Kept."));
}

TEST_F(ReadFromAnywhereTest, TheKeyIsChosenFromTheKeyboardAndKeptOverARestart) {
    EXPECT_EQ(ui->globalKey(), ctrlAlt(Qt::Key_S)); // the first start's
    KeyCaptureBox* box = openKeyDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Ctrl+Alt+S"));
    // A plain letter is not a global key; the key with Ctrl and Shift is.
    key(Qt::Key_R);
    EXPECT_EQ(box->text(), QStringLiteral("Ctrl+Alt+S"));
    key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box->text(), QStringLiteral("Ctrl+Shift+R"));
    key(Qt::Key_Return); // OK
    EXPECT_EQ(ui->globalKey(), QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R));
    EXPECT_EQ(ui->status(), QStringLiteral("Global key: Ctrl+Shift+R"));
    restart({fake::path()});
    EXPECT_EQ(ui->globalKey(), QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R));

    // "No key": Tab leaves the box for the button, Space presses it, Enter there is OK.
    box = openKeyDialog();
    ASSERT_TRUE(box);
    key(Qt::Key_Tab);
    auto* none = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), QStringLiteral("&No key"));
    key(Qt::Key_Space);
    EXPECT_EQ(box->text(), QStringLiteral("No key"));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), box);
    key(Qt::Key_Return);
    EXPECT_EQ(ui->globalKey(), std::nullopt);
    restart({fake::path()});
    EXPECT_EQ(ui->globalKey(), std::nullopt);

    // Esc forgets the key pressed.
    box = openKeyDialog();
    ASSERT_TRUE(box);
    key(Qt::Key_F9);
    EXPECT_EQ(box->text(), QStringLiteral("F9"));
    key(Qt::Key_Escape);
    EXPECT_EQ(ui->globalKey(), std::nullopt);
    restart({fake::path()});
    EXPECT_EQ(ui->globalKey(), std::nullopt);
}

TEST_F(ReadFromAnywhereTest, TheKeysBoxIsNamedDescribedAndLabelled) {
    KeyCaptureBox* box = openKeyDialog();
    ASSERT_TRUE(box);
    const FormDriver::Accessible a = ui->accessible(box);
    EXPECT_EQ(a.name, QStringLiteral("Global key"));
    EXPECT_FALSE(a.description.isEmpty());
    const QList<QObject*> labels = ui->related(box, QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(qobject_cast<QLabel*>(labels.first())->text(),
              QStringLiteral("&Key that reads the selection of any program:"));
    EXPECT_EQ(box->window()->windowTitle(), QStringLiteral("Global key"));
    key(Qt::Key_Escape);
}

TEST_F(ReadFromAnywhereTest, TheKeepInTrayChoiceIsOffAtFirstAndKeptOverARestart) {
    EXPECT_FALSE(ui->keepInTrayChecked());
    // Off: closing runs the exit sequence, tray or not.
    ui->showTrayIcon();
    ui->close();
    EXPECT_TRUE(dialogs.ended);
    // Its "Bye" is heard before the next start, so that it is not taken for a later one.
    ASSERT_TRUE(serveEventsUntil([] { return fake::log().contains({"-v", "en", "Bye"}); }));
    fake::clearLog();
    dialogs.ended = false;
    restart({fake::path()});
    ui->chooseKeepInTray(true);
    restart({fake::path()});
    EXPECT_TRUE(ui->keepInTrayChecked());
    // On, but with no tray to go to: closing still ends the program.
    ui->close();
    EXPECT_TRUE(dialogs.ended);
    EXPECT_TRUE(serveEventsUntil([] { return fake::log().contains({"-v", "en", "Bye"}); }));
}

TEST_F(ReadFromAnywhereTest, WithTheChoiceOnClosingHidesInTheTrayAndShowBringsItBack) {
    ui->showTrayIcon();
    ui->chooseKeepInTray(true);
    ui->close();
    EXPECT_FALSE(dialogs.ended);
    EXPECT_FALSE(ui->windowShown());
    // Hidden, the tray still reads the selection.
    setClipboardText(QStringLiteral("From the tray."));
    ui->chooseTrayItem(0);
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_EQ(fake::log().first().last(), QStringLiteral("From the tray."));
    ui->chooseTrayItem(2); // Show VELKO
    EXPECT_TRUE(ui->windowShown());
    EXPECT_FALSE(dialogs.ended);
}

TEST_F(ReadFromAnywhereTest, TheTrayMenuIsNamedForTheKeyboardAndExitRunsTheExitSequence) {
    QStringList captions;
    QSet<QChar> keys;
    for (const QAction* a : ui->trayMenu()->actions()) {
        captions.append(a->text());
        const qsizetype amp = a->text().indexOf(u'&');
        ASSERT_GE(amp, 0) << a->text().toStdString();
        keys.insert(a->text().at(amp + 1).toLower());
    }
    EXPECT_EQ(captions, (QStringList{"&Read the selection", "&Pause", "&Show VELKO", "E&xit"}));
    EXPECT_EQ(keys.size(), captions.size()); // each reached by a key of its own
    fake::hold();
    setClipboardText(QStringLiteral("One. Two."));
    duringFirstPiece([this] { ui->chooseTrayItem(1); }); // Pause
    ui->chooseTrayItem(0);                               // Read the selection
    EXPECT_EQ(ui->session().state(), ReadingState::Paused);
    EXPECT_EQ(fake::log().size(), 1);
    fake::hold(false);
    ui->chooseTrayItem(3); // Exit
    EXPECT_TRUE(dialogs.ended);
    EXPECT_TRUE(serveEventsUntil([] { return fake::log().contains({"-v", "en", "Bye"}); }));
}
