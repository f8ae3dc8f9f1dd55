// The user's choices kept from one start to the next: how a kept value is read back, what a
// damaged file gives, and when a change reaches the file.
#include "CoreSupport.h"
#include "reader/SavedSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

namespace {
// The three values a SavedSettings gives back, each empty when the file holds no usable one; the
// defaulted == compares all three, so one EXPECT_EQ checks a whole file.
struct Kept {
    std::optional<int> languageRow, pitch, speed;
    bool operator==(const Kept&) const = default;
};

// googletest finds this printer through the argument's namespace and uses it when an expectation
// on a Kept fails; an empty value shows as "-", so {2, none, 200} prints "2 - 200 ".
void PrintTo(const Kept& k, std::ostream* os) {
    const auto show = [os](std::optional<int> v) { *os << (v ? std::to_string(*v) : "-") << ' '; };
    show(k.languageRow);
    show(k.pitch);
    show(k.speed);
}

// Reads through a fresh SavedSettings, as the next start would, so a test sees what reached the
// file rather than what one object holds in memory.
Kept keptIn(const QString& path) {
    const SavedSettings saved(path);
    return {saved.languageRow(), saved.pitch(), saved.speed()};
}

// Truncate makes each write replace the whole file left by the previous case; a failed open
// returns from this helper only, and the test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each test gets its own temporary folder, removed with it, so no two tests share a file.
class SavedSettingsTest : public ::testing::Test {
protected:
    QString path() const { return tmp.filePath(QStringLiteral("velko.conf")); }
    QTemporaryDir tmp;
};
} // namespace

// With bounds 0 and 99, only plain decimal text (a leading plus allowed) or an integer variant
// inside the bounds is read: "100" lies above 99 and gives nothing, "+7" gives 7, and a double
// such as 60.0 gives nothing even when whole.
TEST(KeptValues, AWholeNumberIsReadOnlyWhenItIsWholeAndInRange) {
    struct Case {
        QVariant value;
        std::optional<int> read;
    } const cases[] = {
        {QStringLiteral("60"), 60},
        {QStringLiteral("0"), 0},
        {QStringLiteral("99"), 99},
        {QStringLiteral("+7"), 7},
        {60, 60},
        {qlonglong(99), 99},
        {QStringLiteral("100"), std::nullopt}, // beyond the range
        {QStringLiteral("-1"), std::nullopt},
        {-1, std::nullopt},
        {QStringLiteral("99999999999999999999999"), std::nullopt}, // too large to hold
        {QStringLiteral("60.5"), std::nullopt},
        {60.0, std::nullopt},
        {QStringLiteral("6O"), std::nullopt},
        {QStringLiteral("0x3c"), std::nullopt},
        {QStringLiteral("1e1"), std::nullopt},
        {QString(), std::nullopt},
        {QStringList{"60", "70"}, std::nullopt},
        {true, std::nullopt},
        {QRect(1, 2, 3, 4), std::nullopt},
        {QVariant(), std::nullopt},
    };
    // The value's text goes into the failure message to name the case.
    for (const Case& c : cases)
        EXPECT_EQ(keptWholeNumber(c.value, 0, 99), c.read) << c.value.toString().toStdString();
}

// Only a bool or the words true and false are read; "False" counts, while "yes", "1" and the
// integer 1 give nothing.
TEST(KeptValues, AFlagIsTrueOrFalse) {
    struct Case {
        QVariant value;
        std::optional<bool> read;
    } const cases[] = {
        {true, true},
        {false, false},
        {QStringLiteral("true"), true},
        {QStringLiteral("False"), false},
        {QStringLiteral("yes"), std::nullopt},
        {QStringLiteral("1"), std::nullopt},
        {1, std::nullopt},
        {QString(), std::nullopt},
        {QStringList{"true"}, std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keptFlag(c.value), c.read) << c.value.toString().toStdString();
}

// The code must match a row exactly: "eo" is row 2, but "EO", " eo" and the number 2 give nothing,
// and the empty text is no voice.
TEST(KeptValues, AVoiceIsARowOfTheLanguageTable) {
    struct Case {
        QVariant value;
        std::optional<int> row;
    } const cases[] = {
        {QStringLiteral("en"), 0}, // the first row too
        {QStringLiteral("eo"), 2},
        {QStringLiteral("pt-pt"), 24},
        {QStringLiteral("cy"), 34},
        {QStringLiteral("EO"), std::nullopt},
        {QStringLiteral(" eo"), std::nullopt},
        {QStringLiteral("xx"), std::nullopt},
        {QString(), std::nullopt}, // the table's empty end row is no voice
        {QStringLiteral("(eo) Esperanto"), std::nullopt},
        {QStringList{"eo"}, std::nullopt},
        {2, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keptLanguageRow(c.value), c.row) << c.value.toString().toStdString();
}

// With no file every value is empty, and reading alone creates no file.
TEST_F(SavedSettingsTest, NoFileKeepsNothing) {
    EXPECT_EQ(keptIn(path()), Kept{});
    EXPECT_FALSE(QFile::exists(path())); // reading makes no file
}

// The same object reads its changes back at once, and the later setPitch(0) replaces 60; zero is a
// kept value, not an empty one. After flush nothing is pending, and a fresh read finds all three.
TEST_F(SavedSettingsTest, ChoicesAreReadBackAtOnceAndByTheNextStart) {
    {
        SavedSettings saved(path());
        saved.setLanguageRow(2);
        saved.setPitch(60);
        saved.setSpeed(175);
        saved.setPitch(0); // the last change counts
        EXPECT_EQ((Kept{saved.languageRow(), saved.pitch(), saved.speed()}), (Kept{2, 0, 175}));
        saved.flush();
        EXPECT_FALSE(saved.pending());
    }
    EXPECT_EQ(keptIn(path()), (Kept{2, 0, 175}));
    // The voice goes into the file as its code.
    EXPECT_EQ(QSettings(path(), QSettings::IniFormat).value("speech/voice"), QStringLiteral("eo"));
}

// The write waits: just after the two changes the file has no speed, and once events are served
// until nothing is pending, only the last value, 201, is there.
TEST_F(SavedSettingsTest, AChangeIsWrittenOnceTheChoicesAreStill) {
    SavedSettings saved(path());
    saved.setSpeed(200);
    saved.setSpeed(201);
    EXPECT_TRUE(saved.pending());
    EXPECT_EQ(keptIn(path()).speed, std::nullopt);
    EXPECT_TRUE(serveEventsUntil([&] { return !saved.pending(); }));
    EXPECT_EQ(keptIn(path()).speed, 201);
}

// Destroying the object writes a change that is still pending.
TEST_F(SavedSettingsTest, WhatIsStillWaitingIsWrittenWhenTheSettingsGo) {
    {
        SavedSettings saved(path());
        saved.setPitch(33);
        EXPECT_TRUE(saved.pending());
    }
    EXPECT_EQ(keptIn(path()).pitch, 33);
}

// Each damaged value gives its default, and only it.
TEST_F(SavedSettingsTest, ADamagedFileGivesTheDefaultsForWhatIsDamaged) {
    // Each case pairs the bytes of a file with what should be read from it; a damaged value leaves
    // the others in the same file readable.
    struct Case {
        const char* name;
        QByteArray file;
        Kept kept;
    } const cases[] = {
        {"whole", "[speech]\nvoice=eo\npitch=60\nspeed=200\n", {2, 60, 200}},
        {"empty", "", {}},
        {"garbage", QByteArrayLiteral("\x01\xff\xfe[[[\n=\n\x00\x80 pitch=60"), {}},
        {"out of range", "[speech]\nvoice=eo\npitch=100\nspeed=99\n", {2, {}, {}}},
        {"unknown voice", "[speech]\nvoice=klingon\npitch=60\n", {{}, 60, {}}},
        {"not numbers", "[speech]\npitch=abc\nspeed=17.5e1\nvoice=de\n", {12, {}, {}}},
        {"lists", "[speech]\nvoice=eo, de\npitch=60, 70\nspeed=200\n", {{}, {}, 200}},
        {"other types", "[speech]\nvoice=@Rect(1 2 3 4)\npitch=@Variant(\\0\\0\\0\\x7f)\n", {}},
        {"flag", "[speech]\npitch=true\nspeed=175\n", {{}, {}, 175}},
        {"other section", "[General]\npitch=60\nvoice=eo\n", {}},
    };
    // Every case overwrites the same path, so no value from an earlier case carries over.
    for (const Case& c : cases) {
        writeFile(path(), c.file);
        EXPECT_EQ(keptIn(path()), c.kept) << c.name;
    }
}

// After a garbage file, a change yields a file holding just that change: pitch 42 and nothing
// else.
TEST_F(SavedSettingsTest, ADamagedFileIsWrittenAfreshAtTheNextChange) {
    writeFile(path(), QByteArrayLiteral("\x01\xff\xfe[[[\n=\n\x00\x80"));
    {
        SavedSettings saved(path());
        saved.setPitch(42);
    }
    EXPECT_EQ(keptIn(path()), (Kept{{}, 42, {}}));
}

// Neither path can be created, yet the chosen pitch holds in memory, and reading back afterwards
// finds nothing kept.
TEST_F(SavedSettingsTest, AFileThatCannotBeReadOrWrittenKeepsNothing) {
    // A folder where the file should be, and a file where its folder should be.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("velko.conf")));
    writeFile(tmp.filePath(QStringLiteral("plain")), "x");
    for (const QString& where : {path(), tmp.filePath(QStringLiteral("plain/velko.conf"))}) {
        {
            SavedSettings saved(where);
            saved.setPitch(60);
            EXPECT_EQ(saved.pitch(), 60); // the choice still holds while the program runs
            saved.flush();
        }
        EXPECT_EQ(keptIn(where), Kept{}) << where.toStdString();
    }
}

// The organization name is put back afterwards, and an EXPECT failure does not return early, so
// later tests keep the name they had.
TEST(SavedSettings, TheUsersFileIsVelkoConfInTheFolderOfTheOrganization) {
    const QString before = QCoreApplication::organizationName();
    QCoreApplication::setOrganizationName(QStringLiteral("velko"));
    EXPECT_TRUE(SavedSettings::userFile().endsWith(QStringLiteral("/velko/velko.conf")))
        << SavedSettings::userFile().toStdString();
    QCoreApplication::setOrganizationName(before);
}

// No choice gives empty; "maybe" gives empty too, while pitch=60 beside it shows the damage is
// confined to that one value.
TEST_F(SavedSettingsTest, FollowingEachWordIsKeptByTheNextStartADamagedValueLeavesItOff) {
    {
        SavedSettings saved(path());
        EXPECT_EQ(saved.followWords(), std::nullopt);
        saved.setFollowWords(true);
    }
    EXPECT_EQ(SavedSettings(path()).followWords(), true);
    writeFile(path(), "[speech]\nfollowWords=maybe\npitch=60\n");
    EXPECT_EQ(SavedSettings(path()).followWords(), std::nullopt);
}

// Each of the three states survives a write and a fresh read; "ON" is rejected here, unlike
// "False" for the plain flags, and an empty value also gives nothing.
TEST_F(SavedSettingsTest, TheScreenReaderChoiceIsKeptInItsThreeStatesADamagedValueIsNone) {
    for (const ScreenReaderUse use :
         {ScreenReaderUse::On, ScreenReaderUse::Off, ScreenReaderUse::Automatic}) {
        SavedSettings(path()).setScreenReaderUse(use);
        EXPECT_EQ(SavedSettings(path()).screenReaderUse(), use) << int(use);
    }
    for (const char* damaged : {"yes", "ON", "", "1"}) {
        writeFile(path(), QByteArray("[access]\nscreenReader=") + damaged + "\n");
        EXPECT_EQ(SavedSettings(path()).screenReaderUse(), std::nullopt) << damaged;
    }
}

// The global key as its portable text, an empty text being "no key", and the tray choice; a
// value of another kind is damage and gives nothing, so the default stands.
TEST_F(SavedSettingsTest, TheGlobalKeyAndTheTrayChoiceAreKeptADamagedValueIsNone) {
    {
        SavedSettings saved(path());
        EXPECT_EQ(saved.globalKey(), std::nullopt);
        EXPECT_EQ(saved.keepInTray(), std::nullopt);
        saved.setGlobalKey(QStringLiteral("Ctrl+Shift+,"));
        saved.setKeepInTray(true);
    }
    EXPECT_EQ(SavedSettings(path()).globalKey(), QStringLiteral("Ctrl+Shift+,"));
    EXPECT_EQ(SavedSettings(path()).keepInTray(), true);
    SavedSettings(path()).setGlobalKey(QString());
    EXPECT_EQ(SavedSettings(path()).globalKey(), QString());
    writeFile(path(), "[desktop]\nglobalKey=F1, F2\nkeepInTray=2\n");
    EXPECT_EQ(SavedSettings(path()).globalKey(), std::nullopt);
    EXPECT_EQ(SavedSettings(path()).keepInTray(), std::nullopt);
}

// The file is replaced by one of our own, never written through a link in its place; one that
// cannot be read is kept aside rather than written over.
TEST_F(SavedSettingsTest, ALinkIsReplacedAndAnUnreadableFileKeptAside) {
    // The link is followed for reading, so pitch 60 comes from other.conf; the write then leaves a
    // plain file at the path, and other.conf keeps its own bytes. An empty lastError means the
    // write succeeded.
    const QString other = tmp.filePath(QStringLiteral("other.conf"));
    const QByteArray kept = "[speech]\npitch=60\n";
    writeFile(other, kept);
    ASSERT_TRUE(QFile::link(other, path()));
    {
        SavedSettings saved(path());
        EXPECT_EQ(saved.pitch(), 60);
        saved.setSpeed(200);
        saved.flush();
        EXPECT_EQ(saved.lastError(), QString());
    }
    EXPECT_FALSE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(keptIn(path()), (Kept{{}, 60, 200}));
    QFile linked(other);
    ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
    EXPECT_EQ(linked.readAll(), kept);

    // The missing bracket makes the file unreadable: the new file holds only speed 150, and the
    // old bytes are moved to a ".damaged" file beside it.
    const QByteArray damaged = "[speech\npitch=60\n";
    QFile::remove(path());
    writeFile(path(), damaged);
    {
        SavedSettings saved(path());
        saved.setSpeed(150);
    }
    EXPECT_EQ(keptIn(path()), (Kept{{}, {}, 150}));
    QFile aside(path() + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    // Three files, hidden ones included: other.conf, the settings file and the file kept aside, so
    // no leftover temporary file remains.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Two windows' choices: each write keeps what the other wrote since.
TEST_F(SavedSettingsTest, EachWriteKeepsWhatAnotherWroteSince) {
    // Both objects read the file before either wrote; the second write still keeps pitch 40 from
    // the first rather than writing back the second's older view.
    SavedSettings first(path()), second(path());
    first.setPitch(40);
    first.flush();
    second.setSpeed(200);
    second.flush();
    EXPECT_EQ(keptIn(path()), (Kept{{}, 40, 200}));
}
