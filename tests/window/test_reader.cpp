// Reading the main text through the window: the units spoken and selected in turn, Pause, Stop,
// markup, texts edited during a reading and texts with nothing to say.
#include "ReaderTest.h"

TEST_F(ReaderTest, SpeaksUnitByUnitWithEachSelectedWhileSpoken) {
    setText(QStringLiteral("Hello. Dr. Who is here! Next"));
    setMarkupState();
    press(Button::Speak);
    ASSERT_EQ(heard.size(), 3);
    struct Expected {
        QString text;
        int selStart, selLength;
        QString selected;
    } expected[] = {
        {QStringLiteral("Hello."), 0, 7, QStringLiteral("Hello. ")},
        {QStringLiteral("Dr. Who is here!"), 7, 17, QStringLiteral("Dr. Who is here! ")},
        {QStringLiteral("Next"), 24, 4, QStringLiteral("Next")},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(heard[i].text(), expected[i].text) << i;
        EXPECT_EQ(heard[i].args.first(), u"-v") << i;
        EXPECT_EQ(heard[i].args.at(1), u"en") << i;
        EXPECT_EQ(heard[i].selStart, expected[i].selStart) << i;
        EXPECT_EQ(heard[i].selLength, expected[i].selLength) << i;
        EXPECT_EQ(heard[i].selected, expected[i].selected) << i;
        // The focus stays on the button pressed: the reader shows the unit without it.
        EXPECT_FALSE(heard[i].focus) << i;
    }
    // Once the reading is over, the text has it.
    EXPECT_TRUE(ui->hasFocus(Box::Main));
    EXPECT_EQ(ui->text(Box::Size), u" 28");
    EXPECT_EQ(ui->view(Box::Main).selStart(), 0);
    EXPECT_EQ(ui->view(Box::Main).selLength(), 0);
    EXPECT_EQ(ui->session().readBusy(), false);
    EXPECT_EQ(ui->session().stopFlag(), StopFlag::Reading);
    EXPECT_TRUE(markupStateReset());
}

TEST_F(ReaderTest, LineBreaksCountAsTwoCharacters) {
    // The first unit ends with the CR; the LF begins the second, whose selection still ends
    // where that unit ends.
    setText(QStringLiteral("Why?") + crlf + QStringLiteral("Because. Next") + crlf + crlf +
            QStringLiteral("Title"));
    press(Button::Speak);
    EXPECT_EQ(ui->text(Box::Size), u" 28");
    ASSERT_EQ(heard.size(), 4);
    EXPECT_EQ(heard[0].text(), QStringLiteral("Why?\r"));
    EXPECT_EQ(heard[0].selected, QStringLiteral("Why?") + paragraph);
    EXPECT_EQ(heard[1].text(), QStringLiteral("\nBecause."));
    EXPECT_EQ(heard[1].selected, QStringLiteral("Because. "));
    EXPECT_EQ(heard[2].text(), QStringLiteral("Next\r\n\r\n"));
    EXPECT_EQ(heard[2].selStart, 15);
    EXPECT_EQ(heard[2].selLength, 8);
    EXPECT_EQ(heard[2].selected, QStringLiteral("Next") + paragraph + paragraph);
    EXPECT_EQ(heard[3].text(), QStringLiteral("Title"));
    EXPECT_EQ(heard[3].selStart, 23);
}

TEST_F(ReaderTest, CaretAtTheEndReadsNothingAndGoesToTheTop) {
    setText(QStringLiteral("One. Two."));
    ui->view(Box::Main).setSelStart(9);
    setMarkupState();
    press(Button::Speak);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(ui->view(Box::Main).selStart(), 0);
    EXPECT_TRUE(markupStateKept());
    EXPECT_EQ(ui->session().readBusy(), false);

    // The next press reads from the top, and so starts the markup afresh.
    press(Button::Speak);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("One."), QStringLiteral("Two.")}));
    EXPECT_TRUE(markupStateReset());
}

TEST_F(ReaderTest, ReadsFromTheStartOfASelection) {
    setText(QStringLiteral("One. Two. Three."));
    ui->view(Box::Main).setSelStart(5);
    ui->view(Box::Main).setSelLength(7);
    setMarkupState();
    press(Button::Speak);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Two."), QStringLiteral("Three.")}));
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard[0].selStart, 5);
    EXPECT_EQ(heard[0].selLength, 5);
    EXPECT_TRUE(markupStateKept());
    EXPECT_EQ(ui->view(Box::Main).selStart(), 0);
}

TEST_F(ReaderTest, PauseKeepsTheUnitAndTheNextPressReadsItAgain) {
    fake::setSpeakMs(10000); // each unit speaks until it is stopped
    setText(QStringLiteral("One. Two. Three."));
    whileSpoken = [this](const Heard& h) {
        if (h.text() == u"Two.") {
            press(Button::Pause);
        } else if (h.text() == u"One.") {
            synth->stopSpeak();
        }
    };
    press(Button::Speak);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("One."), QStringLiteral("Two.")}));
    EXPECT_EQ(ui->session().stopFlag(), StopFlag::Paused);
    EXPECT_EQ(ui->session().readBusy(), false);
    EXPECT_EQ(ui->view(Box::Main).selStart(), 5);
    EXPECT_EQ(ui->view(Box::Main).selLength(), 0);

    // Resumed away from the top, the reading keeps the markup state.
    heard.clear();
    setMarkupState();
    fake::setSpeakMs(0);
    whileSpoken = nullptr;
    press(Button::Speak);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Two."), QStringLiteral("Three.")}));
    EXPECT_TRUE(markupStateKept());
    EXPECT_EQ(ui->view(Box::Main).selStart(), 0);
}

TEST_F(ReaderTest, SecondPressCutsThePieceAndTheReadingGoesOn) {
    fake::setSpeakMs(10000);
    setText(QStringLiteral("One. Two. Three."));
    ui->setText(Box::Size, QStringLiteral("x"));
    bool pressed = false;
    bool busyInside = false;
    whileSpoken = [&](const Heard&) {
        if (pressed) return;
        pressed = true;
        fake::setSpeakMs(0);
        ui->setText(Box::Size, QString());
        press(Button::Speak); // stops "One." and returns at once
        busyInside = ui->session().readBusy();
    };
    press(Button::Speak);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(ui->text(Box::Size), u" 16");
    // The nested press started nothing of its own: every unit is spoken once, in order.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("One."), QStringLiteral("Two."),
                                    QStringLiteral("Three.")}));
    EXPECT_EQ(ui->view(Box::Main).selStart(), 0);
    EXPECT_EQ(ui->session().readBusy(), false);
}

TEST_F(ReaderTest, PauseDuringAnAsideUnitStillSpeaksTheRestOfTheUnit) {
    fake::setSpeakMs(10000);
    setText(QStringLiteral("Start. He said (quietly) hello. Next one."));
    whileSpoken = [this](const Heard& h) {
        if (h.text() == u"He said")
            press(Button::Pause);
        else
            synth->stopSpeak();
    };
    press(Button::Speak);
    ASSERT_EQ(texts(), (QStringList{QStringLiteral("Start."), QStringLiteral("He said"),
                                    QStringLiteral("quietly)"), QStringLiteral("hello.")}));
    EXPECT_EQ(heard[2].args.mid(0, 3),
              (QStringList{QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("-p")}));
    EXPECT_EQ(heard[2].args.at(3), u"30");
    EXPECT_EQ(ui->view(Box::Main).selStart(), 7);

    heard.clear();
    fake::setSpeakMs(0);
    whileSpoken = nullptr;
    press(Button::Speak);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("He said"), QStringLiteral("quietly)"),
                                    QStringLiteral("hello."), QStringLiteral("Next one.")}));
}

TEST_F(ReaderTest, ExitStopsTheReadingBeforeTheNextUnit) {
    fake::setSpeakMs(10000);
    setText(QStringLiteral("One. Two. Three."));
    whileSpoken = [this](const Heard& h) {
        if (h.text() == u"Two.") {
            fake::setSpeakMs(0); // for the farewell
            press(Button::Exit);
        }
        synth->stopSpeak();
    };
    press(Button::Speak);
    EXPECT_TRUE(dialogs.ended);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("One."), QStringLiteral("Two.")}));
    EXPECT_EQ(ui->session().stopFlag(), StopFlag::Stop);
    EXPECT_EQ(ui->session().readBusy(), false);
    EXPECT_EQ(ui->view(Box::Main).selStart(), 0);
}

TEST_F(ReaderTest, EveryReadingFromTheTopStartsTheMarkupAfresh) {
    // Were the alias defined at the end of the first reading kept, the second would speak "x"
    // in French.
    setText(QStringLiteral("#VELKO#<<en>>One <<a>>x <<a=fr>>Two."));
    press(Button::Speak);
    press(Button::Speak);
    ASSERT_EQ(heard.size(), 6);
    for (const Heard& h : heard)
        EXPECT_EQ(h.args.mid(0, 2), (QStringList{QStringLiteral("-v"), QStringLiteral("en")}))
            << h.text().toStdString();
    EXPECT_EQ(texts().mid(3), texts().mid(0, 3));
    EXPECT_EQ(ui->voiceCode(), u"en");
}

TEST_F(ReaderTest, TextChangedDuringAUnitCountsFromTheNextUnit) {
    struct Case {
        const char* name;
        QString replacement; // set while "One." is spoken
        QStringList expected;
    } cases[] = {
        {"edited",
         QStringLiteral("Uno. Dos. Tres."),
         {QStringLiteral("One."), QStringLiteral("Dos."), QStringLiteral("Tres.")}},
        {"cleared", QString(), {QStringLiteral("One.")}},
        {"shorter than the reading position", QStringLiteral("Hi"), {QStringLiteral("One.")}},
        // The reading position now falls between a CR and its LF.
        {"line break inserted",
         QStringLiteral("One.") + crlf + QStringLiteral("New. Two"),
         {QStringLiteral("One."), QStringLiteral("\nNew."), QStringLiteral("Two")}},
    };
    for (const Case& c : cases) {
        heard.clear();
        setText(QStringLiteral("One. Two. Three."));
        whileSpoken = [&](const Heard& h) {
            if (h.text() == u"One.") setText(c.replacement);
        };
        press(Button::Speak);
        EXPECT_EQ(texts(), c.expected) << c.name;
        EXPECT_EQ(ui->view(Box::Main).selStart(), 0) << c.name;
        EXPECT_EQ(ui->session().readBusy(), false) << c.name;
    }
}

TEST_F(ReaderTest, TextsWithNothingToSay) {
    struct Case {
        const char* name;
        QString text;
        QStringList expected;
        QString size;
    } cases[] = {
        {"empty", QString(), {}, QStringLiteral(" 0")},
        // A paragraph break on its own is still handed over; a single line break is not.
        {"only line breaks",
         crlf + crlf + crlf,
         {QStringLiteral("\r\n\r\n")},
         QStringLiteral(" 6")},
    };
    for (const Case& c : cases) {
        heard.clear();
        setText(c.text);
        setMarkupState();
        press(Button::Speak);
        EXPECT_EQ(texts(), c.expected) << c.name;
        EXPECT_EQ(ui->text(Box::Size), c.size) << c.name;
        EXPECT_EQ(ui->view(Box::Main).selStart(), 0) << c.name;
        EXPECT_TRUE(markupStateReset()) << c.name;
        EXPECT_EQ(ui->session().readBusy(), false) << c.name;
    }
}

TEST_F(ReaderTest, HugeTextWithoutTerminatorIsOneUnitHandedOverWhole) {
    fake::setMode("stdin");
    QString text(10 * 1024 * 1024, u'a');
    for (qsizetype i = 7; i < text.size(); i += 8)
        text[i] = u' ';
    setText(text);
    press(Button::Speak);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].selStart, 0);
    EXPECT_EQ(heard[0].selLength, text.size());
    const QList<QStringList> log = fake::log();
    ASSERT_EQ(log.size(), 1);
    // The text goes in on standard input, trailing space trimmed.
    EXPECT_EQ(log[0].last(), QStringLiteral("<stdin>") + text.chopped(1));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(ui->view(Box::Main).selStart(), 0);
}

// Pause on a unit that begins with the LF of a line break: the next reading begins at that LF,
// not one character later, so the unit reads the same again (here: the header after the line
// break stays no header).
TEST_F(ReaderTest, PauseOnAUnitBeginningWithLfResumesAtThatLf) {
    fake::hold();
    setText(QStringLiteral("Why?") + crlf + QStringLiteral("#VELKO#<<fr>>Ne. Fino."));
    whileSpoken = [this](const Heard& h) {
        if (h.text() == u"Why?\r")
            fake::release(h.text());
        else
            press(Button::Pause);
    };
    press(Button::Speak);
    // The rest of the unit is still spoken; then the reading stops at the unit's start.
    ASSERT_GE(heard.size(), 2);
    EXPECT_EQ(heard[1].text(), QStringLiteral("\n#VELKO#"));
    EXPECT_EQ(ui->view(Box::Main).selStart(), 5);

    heard.clear();
    fake::hold(false);
    whileSpoken = nullptr;
    press(Button::Speak);
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard[0].text(), QStringLiteral("\n#VELKO#"));
    EXPECT_EQ(heard[0].args.mid(0, 4), (QStringList{"-v", "en", "-p", "50"}));
    EXPECT_EQ(ui->markup().asideMode, AsideMode::Plain);
}
