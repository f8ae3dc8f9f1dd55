#include "WindowSupport.h"

#include <QFile>

namespace {
class CommandBoxTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        QObject::connect(synth.get(), &SynthDriver::processStarted, form.get(),
                         [this](const Launch& launch) {
                             started.append(launch);
                             focusWhileWaiting.append(ui->hasFocus(Box::Main));
                         });
    }
    // Enter pressed in the command box.
    void pressEnter() {
        ui->focus(Box::Command);
        ui->key(Box::Command, Qt::Key_Return);
    }

    QList<Launch> started; // as the synthesizer got them
    QList<bool> focusWhileWaiting;
};
} // namespace

TEST_F(CommandBoxTest, EnterWithAnEmptyBoxRunsTheBareSynthesizer) {
    ui->setText(Box::Command, QString());
    fake::setSpeakMs(100);
    pressEnter();
    EXPECT_EQ(started, QList<Launch>{Launch{}});
    EXPECT_EQ(synth->waitingCount(), 0); // the wait lasted until the process ended
    EXPECT_TRUE(ui->hasFocus(Box::Main));
}

TEST_F(CommandBoxTest, TypedTextRunsAsTyped) {
    struct Case {
        const char* typed;
        QStringList args;
    } cases[] = {
        {"-v eo -s 120 \"Saluton mondo\"", {"-v", "eo", "-s", "120", "Saluton mondo"}},
        {"-v en \"hello   world", {"-v", "en", "hello   world"}},
        {"-q -f \"a file.txt\" \"\"", {"-q", "-f", "a file.txt", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui->setText(Box::Command, QString());
        // Ordinary keys reach the box.
        ui->type(Box::Command, QString::fromUtf8(c.typed));
        ASSERT_EQ(ui->text(Box::Command), QString::fromUtf8(c.typed));
        fake::clearLog();
        started.clear();
        focusWhileWaiting.clear();
        pressEnter();
        EXPECT_EQ(fake::log(), QList<QStringList>{c.args});
        EXPECT_EQ(ui->text(Box::Command), QString::fromUtf8(c.typed));
        EXPECT_EQ(focusWhileWaiting, QList<bool>{true});
        EXPECT_TRUE(ui->hasFocus(Box::Main));
    }
}

TEST_F(CommandBoxTest, EnterRightAfterAPhraseRepeatsIt) {
    ui->moveBar(Bar::Speed, 200);
    ui->chooseLanguage(2);
    // One unit, read through the markup and aside reader and the phrase cleaning.
    ui->setText(Box::Main, QStringLiteral("Ec^ \"bone\"\r\nfine"));
    ui->press(Button::Speak);
    pressEnter();
    const QList<QStringList> log = fake::log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], (QStringList{"-v", "eo", "-p", "50", "-s", "200", "Ecx  bone \r\nfine"}));
    EXPECT_EQ(log[1], log[0]);
}

// No text in the box reaches a shell, and none ends the program.
TEST_F(CommandBoxTest, HostileTextIsOnlyArguments) {
    const QString marker = tmp.filePath(QStringLiteral("touched"));
    const QStringList words = {";",
                               "touch",
                               marker,
                               "&&",
                               "touch",
                               marker + u'|',
                               "$(touch",
                               marker + u')',
                               "`touch",
                               marker + u'`',
                               QStringLiteral("\x01\x1b"),
                               QString(100000, u'y')};
    ui->setText(Box::Command, words.join(u' ') + QStringLiteral("\t\"unclosed   tail"));
    pressEnter();
    // Every word arrives as an argument of its own; the synthesizer speaks the first that is no
    // option, which the stand-in logs last.
    const QStringList heard = words.mid(1) + QStringList{"unclosed   tail", words.first()};
    EXPECT_EQ(fake::log(), QList<QStringList>{heard});
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(dialogs.ended);
}

// One argument beyond what the system takes would make the start fail; the box reports it and
// the program goes on.
TEST_F(CommandBoxTest, ArgumentTooLongForTheSystemIsReported) {
    ui->setText(Box::Command, QStringLiteral("-v eo \"") + QString(100000, QChar(0x109)) + u'"');
    pressEnter();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_FALSE(dialogs.ended);
    EXPECT_TRUE(ui->hasFocus(Box::Main));

    // The program is still there for the next command.
    dialogs.messages.clear();
    ui->setText(Box::Command, QStringLiteral("-v eo saluton"));
    pressEnter();
    EXPECT_EQ(fake::log(), (QList<QStringList>{{"-v", "eo", "saluton"}}));
}
