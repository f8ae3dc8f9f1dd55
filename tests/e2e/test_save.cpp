// The program as built for use, with the real espeak-ng, saving its speech through the menu's
// shortcut and the file dialog, as a user would. Saving needs no sound server.
#include "e2e.h"

#include <QFile>
#include <QFileInfo>
#include <sndfile.h>

TEST_F(E2E, CtrlSWithATypedFileNameWritesASoundFile) {
    app = std::make_unique<Velko>(env);
    ASSERT_TRUE(startProgram(*app, QStringLiteral(VELKO_PATH)));
    typeIntoText1(QStringLiteral("Saluton. The quick brown fox jumps over the lazy dog."));
    app->key({QStringLiteral("ctrl+s")});
    const QString dialog = app->waitForWindow(QStringLiteral("^Save speech as"));
    ASSERT_FALSE(dialog.isEmpty()) << "no save dialog";

    // The file name box of the dialog has the focus: a whole path typed there is taken as it is.
    const QString path = tmp.filePath(QStringLiteral("typed.flac"));
    app->type(path, dialog);
    app->key({QStringLiteral("Return")}, dialog);
    // The file takes its name once complete.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(path); }, 60000)) << "nothing saved";

    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_EQ(info.samplerate, 22050);
    // Two sentences of speech last a few seconds.
    EXPECT_GT(double(info.frames) / info.samplerate, 2.0);
    EXPECT_LT(double(info.frames) / info.samplerate, 15.0);
    EXPECT_TRUE(app->process().running());
}
