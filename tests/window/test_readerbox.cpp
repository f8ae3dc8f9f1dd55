// The box and the status line while a reading runs: the unit marked rather than selected for a
// screen reader, the paused unit, nothing typed into the text changing it, what the status line
// says.
#include "ReaderTest.h"

// Expects: with a screen reader in use, the unit being read is marked, and the selection (what
// a screen reader announces) stays where the user left it. Without one, the unit is selected.
TEST_F(ReaderTest, WithAScreenReaderTheUnitIsMarkedNotSelected) {
    for (const bool screenReader : {true, false}) {
        SCOPED_TRACE(screenReader);
        heard.clear();
        ui->chooseScreenReaderInUse(screenReader);
        setText(QStringLiteral("One. Two."));
        ui->view(Box::Main).setSelStart(0);
        press(Button::Speak);
        ASSERT_EQ(texts(), (QStringList{QStringLiteral("One."), QStringLiteral("Two.")}));
        if (screenReader) {
            EXPECT_EQ(heard[1].marked, QStringList{QStringLiteral("Two.")});
            EXPECT_EQ(heard[1].selLength, 0);
            EXPECT_EQ(heard[1].selected, QString());
        } else {
            EXPECT_EQ(heard[1].marked, QStringList());
            EXPECT_EQ(heard[1].selected, QStringLiteral("Two."));
        }
        // Nothing stays marked once the reading is over.
        EXPECT_EQ(ui->markedTexts(), QStringList());
    }
}

// Expects: after Pause the unit where the reading will go on stays marked, until the next Speak.
TEST_F(ReaderTest, ThePausedUnitStaysMarked) {
    fake::setSpeakMs(10000);
    setText(QStringLiteral("One. Two. Three."));
    whileSpoken = [this](const Heard& h) {
        if (h.text() == u"Two.")
            press(Button::Pause);
        else
            synth->stopSpeak();
    };
    press(Button::Speak);
    EXPECT_EQ(ui->markedTexts(), QStringList{QStringLiteral("Two. ")});
    EXPECT_EQ(ui->status(), u"Paused");
    whileSpoken = nullptr;
    fake::setSpeakMs(0);
    press(Button::Speak);
    EXPECT_EQ(texts().last(), u"Three.");
    EXPECT_EQ(ui->markedTexts(), QStringList());
}

// Expects: no key typed into the text during a reading changes it, whether the unit being read
// is selected or marked, nor text an input method commits; a key that only moves the caret still
// does.
TEST_F(ReaderTest, KeysTypedIntoTheTextDuringAReadingChangeNothing) {
    const QString text = QStringLiteral("One. Two. Three.");
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;
        bool committed = false; // `typed` comes from an input method, not a key
    } const keys[] = {
        {Qt::Key_Space, Qt::NoModifier, " "},    {Qt::Key_A, Qt::NoModifier, "a"},
        {Qt::Key_Backspace, Qt::NoModifier, ""}, {Qt::Key_Delete, Qt::NoModifier, ""},
        {Qt::Key_Return, Qt::NoModifier, "\r"},  {Qt::Key_X, Qt::ControlModifier, ""},
        {Qt::Key_V, Qt::ControlModifier, ""},    {Qt::Key_unknown, Qt::NoModifier, "ĉu", true},
    };
    for (const bool screenReader : {false, true}) {
        for (const Key& k : keys) {
            SCOPED_TRACE(testing::Message() << screenReader << " key " << int(k.key));
            heard.clear();
            ui->chooseScreenReaderInUse(screenReader);
            setText(text);
            ui->view(Box::Main).setSelStart(0);
            whileSpoken = [&](const Heard& h) {
                if (h.text() != u"Two.") return;
                ui->focus(Box::Main);
                if (k.committed)
                    ui->commit(Box::Main, QString::fromUtf8(k.typed));
                else
                    ui->key(Box::Main, k.key, k.modifiers, QString::fromUtf8(k.typed));
            };
            press(Button::Speak);
            EXPECT_EQ(ui->text(Box::Main), text);
            EXPECT_EQ(texts().size(), 3);
        }
    }
}

// Expects: the status line says what changed: the voice chosen, Pause, the end of a reading.
TEST_F(ReaderTest, TheStatusLineSaysWhatChanged) {
    ui->chooseLanguage(2);
    EXPECT_EQ(ui->status(), QStringLiteral("Voice: %1").arg(ui->voiceLabel()));
    setText(QStringLiteral("One."));
    press(Button::Speak);
    EXPECT_EQ(ui->status(), u"Reading finished");
}
