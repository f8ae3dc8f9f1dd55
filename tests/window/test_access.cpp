// The window as a screen reader and the keyboard alone use it: what each control is called and
// what it does, the labels tied to their controls, the keys that reach Speak[Screen] and Pause,
// Enter on a focused button, and a focus that goes round every control and shows.
#include "WindowSupport.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>

namespace {
const QStringList hi = {"-v", "en", "-p", "50", "Hi."};

class AccessTest : public FormTest {
protected:
    // Every control Tab reaches, in the layout's order. (The bytes left are information only.)
    QList<QWidget*> tabOrder() const {
        return {ui->widget(Box::Main),     ui->widget(Button::Paste), ui->widget(Button::Speak),
                ui->widget(Button::File),  ui->widget(Box::FileName), ui->widget(Button::SpeakFile),
                ui->widget(Button::Pause), ui->widget(Button::Exit),  ui->widget(Box::Size),
                ui->widget(Box::Command),  ui->widget(Bar::Pitch),    ui->widget(Bar::Speed),
                ui->widget(Button::Next)};
    }
};
} // namespace

TEST_F(AccessTest, EveryControlSaysWhatItIsAndWhatItDoesWhereItsNameDoesNot) {
    struct Case {
        QWidget* control;
        QAccessible::Role role;
        const char* name;
        const char* description; // also the tooltip
    } cases[] = {
        // Short: a screen reader says the description each time the control gets the focus.
        {ui->widget(Box::Main), QAccessible::EditableText, "Text to read",
         "The text to read aloud."},
        {ui->widget(Button::Paste), QAccessible::Button, "Paste",
         "Replaces the text with the clipboard's, ĉ written as cx."},
        {ui->widget(Button::Speak), QAccessible::Button, "Speak[Screen] ",
         "Reads aloud from the caret; while reading, skips a sentence. Keys: F5, Ctrl+Enter."},
        {ui->widget(Button::File), QAccessible::Button, "File", "Opens a text file."},
        {ui->widget(Box::FileName), QAccessible::EditableText, "File name",
         "Typed keys are spoken. Enter loads the file named here."},
        {ui->widget(Button::SpeakFile), QAccessible::Button, "Speak[File] ",
         "Reads the whole file aloud."},
        {ui->widget(Button::Pause), QAccessible::Button, "Pause",
         "Stops the reading; Speak goes on from there. Key: Esc."},
        {ui->widget(Button::Exit), QAccessible::Button, "Exit", ""},
        {ui->widget(Box::Size), QAccessible::EditableText, "Size", "Characters in the text."},
        {ui->widget(Box::Command), QAccessible::EditableText, "Command line",
         "The last piece's command. Enter runs it."},
        {ui->widget(Bar::Pitch), QAccessible::ScrollBar, "Pitch", "0 to 99."},
        {ui->widget(Bar::Speed), QAccessible::ScrollBar, "Speed", "100 to 250 words a minute."},
        {ui->widget(Button::Next), QAccessible::Button, "Next", "Loads the next part of the file."},
        {ui->widget(Box::BytesLeft), QAccessible::EditableText, "Bytes left",
         "Bytes of the file not loaded yet."},
        {ui->widget(Label::Size), QAccessible::StaticText, "size", ""},
        {ui->widget(Label::Pitch), QAccessible::StaticText, "pitch", ""},
        {ui->widget(Label::Speed), QAccessible::StaticText, "speed", ""},
    };
    for (const Case& c : cases) {
        const FormDriver::Accessible seen = ui->accessible(c.control);
        EXPECT_EQ(seen.role, c.role) << c.name;
        EXPECT_EQ(seen.name, QString::fromUtf8(c.name));
        EXPECT_EQ(seen.description, QString::fromUtf8(c.description)) << c.name;
        EXPECT_EQ(ui->toolTip(c.control), QString::fromUtf8(c.description)) << c.name;
    }
}

// Expects: the bytes left, information that nothing types into, are out of the Tab order (where
// Orca said only "tab" of them) and read-only, and keep their name for a screen reader's review.
TEST_F(AccessTest, TheBytesLeftAreReadOnlyInformationOutOfTheTabOrder) {
    auto* box = qobject_cast<QLineEdit*>(ui->widget(Box::BytesLeft));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_FALSE(box->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(box->focusPolicy() & Qt::ClickFocus) << "the mouse can still copy the number";
    EXPECT_EQ(ui->accessible(box).name, QStringLiteral("Bytes left"));
    // From the last control Tab reaches, on to the first, past the bytes left.
    ui->focus(Button::Next);
    ui->pressKey(Qt::Key_Tab);
    EXPECT_EQ(ui->focused(), ui->widget(Box::Main));
    ui->pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(ui->focused(), ui->widget(Button::Next));
}

TEST_F(AccessTest, EachLabelIsTiedToTheBoxOrBarBesideIt) {
    struct Case {
        Label label;
        QWidget* control;
    } cases[] = {{Label::Size, ui->widget(Box::Size)},
                 {Label::Pitch, ui->widget(Bar::Pitch)},
                 {Label::Speed, ui->widget(Bar::Speed)}};
    for (const Case& c : cases) {
        QWidget* label = ui->widget(c.label);
        EXPECT_EQ(ui->related(label, QAccessible::Labelled), QList<QObject*>{c.control})
            << ui->caption(c.label).toStdString();
        EXPECT_EQ(ui->related(c.control, QAccessible::Label), QList<QObject*>{label})
            << ui->caption(c.label).toStdString();
    }
}

TEST_F(AccessTest, CtrlEnterAndF5StartAReadingWhereverTheFocusIs) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* focus;
    } cases[] = {
        {"F5 in the text", Qt::Key_F5, Qt::NoModifier, ui->widget(Box::Main)},
        {"Ctrl+Return in the text", Qt::Key_Return, Qt::ControlModifier, ui->widget(Box::Main)},
        {"Ctrl+keypad Enter in the text", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier,
         ui->widget(Box::Main)},
        {"F5 on the pitch bar", Qt::Key_F5, Qt::NoModifier, ui->widget(Bar::Pitch)},
        {"F5 on Exit", Qt::Key_F5, Qt::NoModifier, ui->widget(Button::Exit)},
        // Not the box's own Enter: the command line is not run, the file not loaded.
        {"Ctrl+Return in the command box", Qt::Key_Return, Qt::ControlModifier,
         ui->widget(Box::Command)},
        {"Ctrl+Return in the file-name box", Qt::Key_Return, Qt::ControlModifier,
         ui->widget(Box::FileName)},
        {"Ctrl+Return on Paste", Qt::Key_Return, Qt::ControlModifier, ui->widget(Button::Paste)},
    };
    ui->setText(Box::Command, QStringLiteral("-v eo Saluton"));
    ui->setText(Box::FileName, tmp.filePath(QStringLiteral("nowhere.txt")));
    for (const Case& c : cases) {
        fake::clearLog();
        ui->setText(Box::Main, QStringLiteral("Hi."));
        c.focus->setFocus(Qt::TabFocusReason);
        ui->pressKey(c.key, c.modifiers);
        EXPECT_EQ(fake::log(), QList<QStringList>{hi}) << c.what;
        EXPECT_EQ(ui->text(Box::Main), QStringLiteral("Hi.")) << c.what;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'|').toStdString();
    EXPECT_FALSE(dialogs.ended);
}

TEST_F(AccessTest, EscPausesAReadingAndCtrlEnterGoesOnFromTheSentenceItStopped) {
    fake::setSpeakMs(10000); // each piece speaks until it is stopped
    ui->setText(Box::Main, QStringLiteral("One. Two. Three."));
    QStringList heard;
    bool escPressed = false;
    QObject::connect(synth.get(), &SynthDriver::processStarted, form.get(),
                     [&](const Launch& launch) {
                         const QString text = launchText(launch);
                         heard.append(text);
                         // The focus is in the text, where the reader has put it.
                         if (text == u"Two." && !escPressed) {
                             escPressed = true;
                             ui->pressKey(Qt::Key_Escape);
                         } else {
                             synth->stopSpeak();
                         }
                     });
    ui->focus(Box::Main);
    ui->pressKey(Qt::Key_F5);
    EXPECT_EQ(heard, (QStringList{"One.", "Two."}));
    EXPECT_EQ(ui->session().stopFlag(), StopFlag::Paused);
    EXPECT_EQ(ui->view(Box::Main).selStart(), 5);

    heard.clear();
    fake::setSpeakMs(0);
    ui->pressKey(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(heard, (QStringList{"Two.", "Three."}));
}

TEST_F(AccessTest, EnterOnAFocusedButtonPressesIt) {
    // The effect first: Enter on Speak[Screen] reads the text.
    ui->setText(Box::Main, QStringLiteral("Hi."));
    ui->focus(Button::Speak);
    ui->pressKey(Qt::Key_Return);
    EXPECT_EQ(fake::log(), QList<QStringList>{hi});

    // Each button, with the main Enter or the keypad's. (Next, pressed without a file, hides
    // itself.)
    struct Case {
        Button button;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } const cases[] = {
        {Button::Paste, Qt::Key_Return, Qt::NoModifier},
        {Button::Speak, Qt::Key_Enter, Qt::KeypadModifier},
        {Button::File, Qt::Key_Return, Qt::NoModifier},
        {Button::SpeakFile, Qt::Key_Enter, Qt::KeypadModifier},
        {Button::Pause, Qt::Key_Return, Qt::NoModifier},
        {Button::Exit, Qt::Key_Enter, Qt::KeypadModifier},
        {Button::Next, Qt::Key_Return, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        QSignalSpy pressed(static_cast<QAbstractButton*>(ui->widget(c.button)),
                           &QAbstractButton::clicked);
        ui->focus(c.button);
        ui->pressKey(c.key, c.modifiers);
        EXPECT_EQ(pressed.count(), 1) << ui->caption(c.button).toStdString();
    }
    EXPECT_TRUE(dialogs.ended); // Exit was pressed

    // Enter with Ctrl is Speak[Screen]'s key, not a press of the focused button; Space still
    // presses it.
    QSignalSpy pasted(static_cast<QAbstractButton*>(ui->widget(Button::Paste)),
                      &QAbstractButton::clicked);
    ui->focus(Button::Paste);
    ui->pressKey(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pasted.count(), 0);
    ui->focus(Button::Paste);
    ui->pressKey(Qt::Key_Space);
    EXPECT_EQ(pasted.count(), 1);
}

TEST_F(AccessTest, TabAndShiftTabGoRoundEveryControlAndTheFocusShows) {
    const QList<QWidget*> order = tabOrder();
    // Tab from the last control comes round to the first.
    ui->focus(Button::Next);
    for (QWidget* control : order) {
        const QImage before = ui->look(control);
        ui->pressKey(Qt::Key_Tab);
        ASSERT_EQ(ui->focused(), control) << control->accessibleName().toStdString();
        EXPECT_NE(ui->look(control), before)
            << "the focus does not show on " << ui->accessible(control).name.toStdString();
    }
    // Shift+Tab goes back through them all, from the first round to the last.
    for (qsizetype step = 1; step <= order.size(); ++step) {
        QWidget* expected = order[(order.size() - 1 - step + order.size()) % order.size()];
        ui->pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(ui->focused(), expected) << ui->accessible(expected).name.toStdString();
    }
}
