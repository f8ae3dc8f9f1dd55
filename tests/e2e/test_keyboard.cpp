// The window from the keyboard: the order Tab visits the controls in, the keys of the file-name
// box, and a file whose name holds a quote and a space.
#include "e2e.h"

#include <QFile>

class TabOrder : public E2E {
protected:
    // Puts the focus into the main text box, the caret at its start (where reading starts), and
    // presses Tab `presses` times.
    void tabFromText1(int presses) {
        app->click(place::Text1);
        app->key(QStringList{QStringLiteral("ctrl+Home")} +
                 QStringList(presses, QStringLiteral("Tab")));
    }
    // Types `text` where the focus is, and waits until the box at `place` shows it.
    bool typedShowsIn(const QString& text, QRect place) {
        app->type(text);
        return waitUntil([&] { return app->boxText(place).contains(text); }, 5000);
    }
};

TEST_F(TabOrder, TabVisitsTheControlsInTheLayoutsOrderBarsIncluded) {
    ASSERT_TRUE(startVelko());
    ClipboardOwner other;
    ASSERT_TRUE(other.own(env, QStringLiteral("gluo")));
    // main text, Paste, Speak[Screen], File, file-name box, Speak[File], Pause, Exit, size box,
    // command box, pitch bar, speed bar, Next, bytes-left box.
    tabFromText1(1);
    app->key({QStringLiteral("space")});
    EXPECT_TRUE(
        waitUntil([&] { return app->boxText(place::Text1) == QStringLiteral("gluo"); }, 5000))
        << "Paste";

    tabFromText1(2);
    app->key({QStringLiteral("space")});
    EXPECT_TRUE(waitForLog(1)) << "Speak[Screen]";
    EXPECT_EQ(log().value(0), phrase("en", "50", QStringLiteral("gluo")));

    tabFromText1(3);
    app->key({QStringLiteral("space")});
    const QString dialog = app->waitForWindow(QStringLiteral("^Open$"));
    EXPECT_FALSE(dialog.isEmpty()) << "File";
    if (!dialog.isEmpty()) app->key({QStringLiteral("Escape")}, dialog);

    tabFromText1(4);
    app->type(QStringLiteral("q"));
    EXPECT_TRUE(waitForLog(2)) << "file-name box";
    EXPECT_EQ(log().value(1), englishEcho(QStringLiteral("q")));

    tabFromText1(8);
    EXPECT_TRUE(typedShowsIn(QStringLiteral("77"), place::Text3)) << "size box";
    tabFromText1(9);
    EXPECT_TRUE(typedShowsIn(QStringLiteral("zz"), place::Text4)) << "command box";

    tabFromText1(10);
    app->key({QStringLiteral("Right")});
    EXPECT_TRUE(waitUntil([&] { return app->title().contains(QStringLiteral("pitch: 51")); }, 5000))
        << "pitch bar: " << app->title().toStdString();
    tabFromText1(11);
    app->key({QStringLiteral("Right")});
    EXPECT_TRUE(
        waitUntil([&] { return app->title().contains(QStringLiteral("speed: 176")); }, 5000))
        << "speed bar: " << app->title().toStdString();

    tabFromText1(13);
    EXPECT_TRUE(typedShowsIn(QStringLiteral("55"), place::Text5)) << "bytes-left box";

    // Exit last: it ends the program.
    tabFromText1(7);
    app->key({QStringLiteral("space")});
    EXPECT_TRUE(app->process().waitForEnd(10000)) << "Exit";
}

TEST_F(E2E, DeleteInTheFileNameBoxSpeaksNothing) {
    ASSERT_TRUE(startVelko());
    app->click(place::Text2);
    app->type(QStringLiteral("ab"));
    ASSERT_TRUE(waitForLog(2));
    app->key({QStringLiteral("Home"), QStringLiteral("Delete")});
    // "c" is echoed after whatever Delete did: once its echo is there, nothing else may be.
    app->type(QStringLiteral("c"));
    ASSERT_TRUE(waitUntil([&] { return log().contains(englishEcho(QStringLiteral("c"))); }));
    EXPECT_EQ(log(),
              (QList<Args>{englishEcho(QStringLiteral("a")), englishEcho(QStringLiteral("b")),
                           englishEcho(QStringLiteral("c"))}));
}

TEST_F(E2E, SpeakFileHandsANameWithAQuoteAndASpaceToTheSynthesizerAsOneArgument) {
    ASSERT_TRUE(startVelko());
    const QString path = writeFile(QStringLiteral("a\"b c.txt"), "Saluton.\r\n");
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(typeIntoFileNameBox(path));
    app->key({QStringLiteral("Return")});
    ASSERT_EQ(app->boxText(place::Text1), QStringLiteral("Saluton.\n"));
    app->click(place::flspeak);
    ASSERT_TRUE(waitForLog(path.size() + 1)) << "nothing reached the synthesizer";
    EXPECT_EQ(log().constLast(),
              (Args{QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("-f"), path}));
}
