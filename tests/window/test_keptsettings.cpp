// The voice, pitch and speed the user chose are kept over a restart of the window; the very
// first start is the design's, and a damaged settings file gives the defaults for what is
// damaged.
#include "WindowSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
class KeptSettingsTest : public FormTest {
protected:
    void restartWith(const QByteArray& file) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsPath()).path()));
        QFile settings(settingsPath());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(file);
        settings.close();
        restart({fake::path()});
    }
    // What Speak[File] runs for a file: it leaves out the start-up pitch "50" and speed "175".
    QStringList speakFileArguments() {
        const QString path = tmp.filePath(QStringLiteral("story.txt"));
        ui->setFileName(path);
        fake::clearLog();
        ui->press(Button::SpeakFile);
        EXPECT_TRUE(fake::waitForLog(1));
        return fake::log().value(0);
    }
};
} // namespace

TEST_F(KeptSettingsTest, TheFirstStartIsTheDesignsAndWritesNothing) {
    EXPECT_EQ(ui->title(),
              QStringLiteral(" VELKO  Ver. 2.0     language:(en) English  pitch:50  speed:175"));
    EXPECT_EQ(ui->barValue(Bar::Pitch), 50);
    EXPECT_EQ(ui->barValue(Bar::Speed), 175);
    EXPECT_EQ(speakFileArguments(),
              (QStringList{"-v", "en", "-f", tmp.filePath(QStringLiteral("story.txt"))}));
    restart({fake::path()});
    EXPECT_FALSE(QFile::exists(settingsPath()));
    EXPECT_TRUE(ui->title().endsWith(QStringLiteral("pitch:50  speed:175")));
}

TEST_F(KeptSettingsTest, TheChosenVoicePitchAndSpeedAreKeptOverARestart) {
    ui->chooseLanguage(2);
    ui->moveBar(Bar::Pitch, 60);
    ui->moveBar(Bar::Speed, 200);
    restart({fake::path()});
    EXPECT_EQ(ui->voiceCode(), QStringLiteral("eo"));
    EXPECT_EQ(ui->barValue(Bar::Pitch), 60);
    EXPECT_EQ(ui->barValue(Bar::Speed), 200);
    EXPECT_EQ(
        ui->title(),
        QStringLiteral(" VELKO  Ver. 2.0     language:(eo) Esperanto  pitch: 60  speed: 200"));
    ui->setText(Box::Main, QStringLiteral("Saluton."));
    ui->press(Button::Speak);
    ASSERT_TRUE(fake::waitForLog(1));
    EXPECT_EQ(fake::log().first().mid(0, 6), (QStringList{"-v", "eo", "-p", "60", "-s", "200"}));
    // A later choice replaces the kept one; the first row of the menu is kept too.
    ui->chooseLanguage(0);
    restart({fake::path()});
    EXPECT_EQ(ui->voiceCode(), QStringLiteral("en"));
    EXPECT_EQ(ui->barValue(Bar::Pitch), 60);
}

// A kept pitch of 50 and speed of 175 are values a bar was moved to, not the start-up texts.
TEST_F(KeptSettingsTest, AKeptValueIsTakenAsAMovedBarGivesIt) {
    ui->moveBar(Bar::Pitch, 51);
    ui->moveBar(Bar::Pitch, 50);
    ui->moveBar(Bar::Speed, 176);
    ui->moveBar(Bar::Speed, 175);
    restart({fake::path()});
    EXPECT_TRUE(ui->title().endsWith(QStringLiteral("pitch: 50  speed: 175")))
        << ui->title().toStdString();
    EXPECT_EQ(speakFileArguments(), (QStringList{"-v", "en", "-p", "50", "-s", "175", "-f",
                                                 tmp.filePath(QStringLiteral("story.txt"))}));
}

TEST_F(KeptSettingsTest, ExitWritesAChoiceStillWaiting) {
    ui->moveBar(Bar::Pitch, 70);
    ui->chooseExit();
    ASSERT_TRUE(dialogs.ended);
    // Read while the window is still there: nothing else has written it.
    EXPECT_EQ(SavedSettings(settingsPath()).pitch(), 70);
}

TEST_F(KeptSettingsTest, AVoiceAFileNameAskedForIsNotKept) {
    const QString path = tmp.filePath(QStringLiteral("rakonto_eo.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Saluton.\r\n");
    file.close();
    dialogs.openFileAnswers.push_back(path);
    ui->press(Button::File);
    ASSERT_EQ(ui->voiceCode(), QStringLiteral("eo"));
    restart({fake::path()});
    EXPECT_EQ(ui->voiceCode(), QStringLiteral("en"));
}

TEST_F(KeptSettingsTest, ADamagedFileGivesTheDefaultsForWhatIsDamaged) {
    struct Case {
        const char* name;
        QByteArray file;
        const char* titleEnd; // from the label on
        int pitchBar, speedBar;
    } const cases[] = {
        {"whole", "[speech]\nvoice=de\npitch=10\nspeed=250\n", "(de) German  pitch: 10  speed: 250",
         10, 250},
        {"garbage", QByteArrayLiteral("\xff\xfe\x00[speech]\x01\nvoice=\xc3\n"),
         "(en) English  pitch:50  speed:175", 50, 175},
        {"out of range", "[speech]\nvoice=eo\npitch=150\nspeed=-3\n",
         "(eo) Esperanto  pitch:50  speed:175", 50, 175},
        {"unknown voice", "[speech]\nvoice=tlh\npitch=0\n", "(en) English  pitch: 0  speed:175", 0,
         175},
        {"wrong types", "[speech]\nvoice=eo, de\npitch=@Rect(1 2 3 4)\nspeed=true\n",
         "(en) English  pitch:50  speed:175", 50, 175},
    };
    for (const Case& c : cases) {
        restartWith(c.file);
        EXPECT_TRUE(ui->title().endsWith(QString::fromUtf8(c.titleEnd)))
            << c.name << ": " << ui->title().toStdString();
        EXPECT_EQ(ui->barValue(Bar::Pitch), c.pitchBar) << c.name;
        EXPECT_EQ(ui->barValue(Bar::Speed), c.speedBar) << c.name;
    }
}

TEST_F(KeptSettingsTest, FollowingEachWordIsKeptOverARestartAndOtherSynthesizersReadAsBefore) {
    EXPECT_FALSE(ui->followWordsChecked());
    ui->chooseFollowWords(true);
    restart({fake::path()});
    EXPECT_TRUE(ui->followWordsChecked());
    // The stand-in synthesizer is not the library's program: every piece goes to it.
    ui->setText(Box::Main, QStringLiteral("Unu. Du."));
    ui->press(Button::Speak);
    ASSERT_TRUE(fake::waitForLog(2));
    EXPECT_EQ(fake::log().value(0).last(), QStringLiteral("Unu."));
    EXPECT_EQ(fake::log().value(1).last(), QStringLiteral("Du."));
    ui->chooseFollowWords(false);
    restart({fake::path()});
    EXPECT_FALSE(ui->followWordsChecked());
}

TEST_F(KeptSettingsTest, TheScreenReaderChoiceIsKeptOverARestartInItsThreeStates) {
    EXPECT_EQ(ui->screenReaderCaptions(), (QStringList{"&Automatic *", "&Yes", "&No"}));
    ui->chooseScreenReaderInUse(true);
    restart({fake::path()});
    EXPECT_EQ(ui->screenReaderCaptions(), (QStringList{"&Automatic", "&Yes *", "&No"}));
    EXPECT_TRUE(ui->screenReaderMode());
    ui->chooseScreenReaderInUse(false);
    restart({fake::path()});
    EXPECT_EQ(ui->screenReaderCaptions(), (QStringList{"&Automatic", "&Yes", "&No *"}));
    EXPECT_FALSE(ui->screenReaderMode());
    ui->chooseScreenReaderAutomatic();
    restart({fake::path()});
    EXPECT_EQ(ui->screenReaderCaptions(), (QStringList{"&Automatic *", "&Yes", "&No"}));
}

// Where the settings and the places cannot be written (here a file stands where each folder
// would be made), the status line says so: the choices and the reading go on, not kept.
TEST_F(KeptSettingsTest, SettingsAndPlacesThatCannotBeWrittenAreSaidInTheStatusLine) {
    const QString plain = fixture(QStringLiteral("plain"), "x");
    fixture(QStringLiteral("settings"), "x");
    const QByteArray stateHome = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", plain.toLocal8Bit());
    restart({fake::path()});
    ui->moveBar(Bar::Pitch, 60);
    EXPECT_TRUE(serveEventsUntil([&] { return !ui->status().isEmpty(); }));
    EXPECT_EQ(ui->status(), QStringLiteral("Settings are not kept: %1 cannot be made")
                                .arg(tmp.filePath(QStringLiteral("settings"))));
    EXPECT_EQ(ui->barValue(Bar::Pitch), 60);

    dialogs.openFileAnswers.push_back(fixture(QStringLiteral("story.txt"), "Saluton.\r\n"));
    ui->press(Button::File);
    EXPECT_EQ(ui->status(),
              QStringLiteral("Places are not kept: %1/velko cannot be made").arg(plain));
    EXPECT_EQ(ui->text(Box::Main), QStringLiteral("Saluton.\r\n"));
    qputenv("XDG_STATE_HOME", stateHome);
}
