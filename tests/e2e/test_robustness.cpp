// The program under what the X server and the desktop do to it: an empty clipboard, a clipboard
// manager, a window killed by the server, line breaks typed with Shift+Enter, the file dialog.
#include "e2e.h"

#include <QDir>
#include <QFile>

TEST_F(E2E, PasteAndCtrlVWithNothingOnTheClipboardInsertNothingAndTheProgramGoesOn) {
    // A fresh server: no client has ever owned the clipboard.
    ASSERT_TRUE(useOwnServer());
    ASSERT_TRUE(startVelko());
    ASSERT_FALSE(selectionOwned(env, "CLIPBOARD"));
    typeIntoText1(QStringLiteral("old text"));
    app->click(place::pst);
    // Paste emptied the box and left the caret in it; Ctrl+V there pastes nothing either.
    app->type(QStringLiteral("Saluton."));
    app->key({QStringLiteral("ctrl+v")});
    app->type(QStringLiteral(" Bone."));
    // Reading starts at the caret.
    app->key({QStringLiteral("ctrl+Home")});
    app->click(place::speak);
    ASSERT_TRUE(waitForLog(2)) << (app->process().crashed() ? "the program crashed" : "");
    EXPECT_EQ(log(), (QList<Args>{phrase("en", "50", QStringLiteral("Saluton.")),
                                  phrase("en", "50", QStringLiteral("Bone."))}));
    ASSERT_TRUE(waitUntilSpoken());
    EXPECT_EQ(app->boxText(place::Text3), QStringLiteral(" 14"));
    EXPECT_TRUE(app->process().running());
    EXPECT_EQ(app->title(), startTitle);
}

TEST_F(E2E, TheClipboardRewrittenByPasteStaysWithTheClipboardManagerAfterExit) {
    // The clipboard manager of the MATE settings daemon takes the freedesktop hand-over
    // (CLIPBOARD_MANAGER, SAVE_TARGETS) and nothing else: what it keeps, the program handed it.
    // Its other parts would set up a desktop (fonts, scaling, keys), so a settings file of the
    // test's own turns them off; it needs a session bus and gets a server of its own.
    ASSERT_TRUE(useOwnServer());
    const QString config = tmp.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/glib-2.0/settings")));
    {
        QFile settings(config + QStringLiteral("/glib-2.0/settings/keyfile"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        for (const char* part :
             {"a11y-keyboard", "a11y-settings", "background", "datetime", "housekeeping",
              "keybindings", "keyboard", "media-keys", "mouse", "mpris", "rfkill", "smartcard",
              "sound", "typing-break", "xrandr", "xrdb", "xsettings"})
            settings.write(QByteArray("[org/mate/settings-daemon/plugins/") + part +
                           "]\nactive=false\n");
    }
    QProcessEnvironment managerEnv = env;
    managerEnv.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    managerEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    Child manager;
    QString error;
    ASSERT_TRUE(manager.start(QStringLiteral("dbus-run-session"),
                              {QStringLiteral("--"), QStringLiteral("mate-settings-daemon")},
                              managerEnv, &error))
        << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return selectionOwned(env, "CLIPBOARD_MANAGER"); }))
        << "no clipboard manager came up";

    ASSERT_TRUE(startVelko());
    ClipboardOwner other;
    ASSERT_TRUE(other.own(env, QStringLiteral("ĉu ŝi venas?")));
    app->click(place::pst);
    const QString rewritten = QStringLiteral("cxu sxi venas?");
    ASSERT_TRUE(waitUntil([&] { return clipboardText(env) == rewritten; }))
        << clipboardText(env).toStdString();
    app->click(place::Command1);
    ASSERT_TRUE(app->process().waitForEnd(10000));
    EXPECT_FALSE(app->process().crashed());
    EXPECT_EQ(app->process().exitCode(), 0);
    // The manager owns the clipboard once the program is gone.
    EXPECT_TRUE(waitUntil([&] { return clipboardText(env) == rewritten; }, 5000))
        << clipboardText(env).toStdString();
    EXPECT_TRUE(waitForLog(1));
    EXPECT_EQ(log(), QList<Args>{bye});
}

TEST_F(E2E, ASynthesizerEndsWithTheProgramWhenTheServerKillsTheWindow) {
    // Qt ends the program with exit() once its display is gone; a leak check at that exit would
    // list what Qt's own libraries (D-Bus, fontconfig) still hold, which says nothing of VELKO.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    // Every piece "speaks" for a minute.
    ASSERT_TRUE(startVelko(60000));
    typeIntoText1(QStringLiteral("One. Two."));
    app->click(place::speak);
    ASSERT_TRUE(waitForLog(1));
    const QList<qint64> speaking = busyChildrenOf(app->process().pid());
    ASSERT_EQ(speaking.size(), 1);
    // The synthesizer kept ready for the next piece, waiting for a text, must end as well.
    const QList<qint64> all = childrenOf(app->process().pid());
    const RunResult kill =
        run(QStringLiteral("xkill"), {QStringLiteral("-id"), app->windowId()}, env);
    ASSERT_TRUE(kill.ok()) << kill.err.constData();
    ASSERT_TRUE(app->process().waitForEnd(10000));
    EXPECT_TRUE(waitUntil([&] { return processEnded(speaking[0]); }, 10000))
        << "the synthesizer goes on speaking";
    for (qint64 child : all)
        EXPECT_TRUE(waitUntil([&] { return processEnded(child); }, 10000))
            << "a synthesizer outlives the program";
    EXPECT_EQ(log(), QList<Args>{phrase("en", "50", QStringLiteral("One."))});
}

TEST_F(E2E, ALineBreakTypedWithShiftEnterCountsAsTwoCharacters) {
    ASSERT_TRUE(startVelko());
    app->click(place::Text1);
    app->type(QStringLiteral("ab"));
    app->key({QStringLiteral("shift+Return")});
    app->type(QStringLiteral("cd"));
    // Reading starts at the caret.
    app->key({QStringLiteral("ctrl+Home")});
    app->click(place::speak);
    // The last piece holds "cd"; once it is spoken the reading is over.
    ASSERT_TRUE(waitUntil(
        [&] { return !log().isEmpty() && log().constLast().constLast().contains(u"cd"); }));
    ASSERT_TRUE(waitUntilSpoken());
    EXPECT_EQ(app->boxText(place::Text3), QStringLiteral(" 6"));
}

TEST_F(E2E, ANameTypedIntoTheFileDialogThatDoesNotExistIsReportedWithItsPath) {
    ASSERT_TRUE(startVelko());
    app->click(place::Command5);
    const QString dialog = app->waitForWindow(QStringLiteral("^Open$"));
    ASSERT_FALSE(dialog.isEmpty()) << "no file dialog";
    const QString path = tmp.filePath(QStringLiteral("nenio.txt"));
    app->type(path, dialog);
    app->key({QStringLiteral("Return")}, dialog);
    // The dialog takes the name, and the box that reports what opening it said follows.
    const QString box = app->waitForBox();
    ASSERT_FALSE(box.isEmpty()) << "no message box";
    const QString text = app->messageText(box);
    EXPECT_TRUE(text.startsWith(path + u':')) << text.toStdString();
    EXPECT_GT(text.size(), path.size() + 1) << "the reason is missing";
    app->key({QStringLiteral("Return")}, box);
    EXPECT_TRUE(app->process().running());
}
