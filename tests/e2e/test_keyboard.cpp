// The real program driven from the keyboard alone (the order Tab visits the controls in, the
// shortcuts, Enter on buttons), and started on a screen too small for it.
#include "e2e.h"

namespace {
const QString hi = QStringLiteral("Hi.");
} // namespace

TEST_F(E2E, EscPausesAReadingAndF5GoesOnFromTheSentenceItStopped) {
    holdPieces();
    ASSERT_TRUE(startVelko());
    typeIntoText1(QStringLiteral("One. Two. Three."));
    app->key({QStringLiteral("F5")});
    ASSERT_TRUE(waitForLog(1)); // "One." is being spoken, and is held
    app->key({QStringLiteral("Escape")});
    // The held piece ends only when it is stopped, and the reading with it.
    ASSERT_TRUE(waitUntilSpoken()) << "Esc did not stop the piece";
    // Paused: the next Speak reads "One." again (a reading still running would go on with
    // "Two." instead).
    app->key({QStringLiteral("F5")});
    ASSERT_TRUE(waitForLog(2));
    EXPECT_EQ(log(), (QList<Args>{phrase("en", "50", QStringLiteral("One.")),
                                  phrase("en", "50", QStringLiteral("One."))}));
}

TEST_F(E2E, CtrlEnterAndF5StartAReading) {
    ASSERT_TRUE(startVelko());
    typeIntoText1(hi);
    const char* const keys[] = {"ctrl+Return", "F5", "ctrl+KP_Enter"};
    qsizetype heard = 0;
    for (const char* keyName : keys) {
        app->key({QString::fromLatin1(keyName)});
        ASSERT_TRUE(waitForLog(++heard)) << keyName;
        EXPECT_EQ(log().constLast(), phrase("en", "50", hi)) << keyName;
        ASSERT_TRUE(waitUntilSpoken()) << keyName;
    }
    EXPECT_EQ(log().size(), 3);
}

TEST_F(E2E, EnterOnAFocusedButtonPressesIt) {
    ASSERT_TRUE(startVelko());
    typeIntoText1(hi);
    // From the text, Tab reaches Paste, then Speak[Screen].
    app->key({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")});
    ASSERT_TRUE(waitForLog(1));
    EXPECT_EQ(log(), QList<Args>{phrase("en", "50", hi)});
    ASSERT_TRUE(waitUntilSpoken());

    // The reading has put the focus back into the text; seven Tabs on is Exit.
    QStringList toExit(7, QStringLiteral("Tab"));
    toExit.append(QStringLiteral("KP_Enter"));
    app->key(toExit);
    ASSERT_TRUE(app->process().waitForEnd(10000)) << "Enter on Exit did not end the program";
    EXPECT_EQ(app->process().exitCode(), 0);
}

TEST_F(E2E, EscInTheFindBoxCancelsItAndLeavesTheWindowAlone) {
    ASSERT_TRUE(startVelko());
    typeIntoText1(QStringLiteral("Saluton! Mi diras saluton."));
    const auto openFind = [&] {
        app->key({QStringLiteral("alt+s"), QStringLiteral("Return")});
        return app->waitForBox();
    };
    const QString first = openFind();
    ASSERT_FALSE(first.isEmpty()) << "no input box";
    app->type(QStringLiteral("saluton"), first);
    app->key({QStringLiteral("Return")}, first);
    ASSERT_EQ(app->copied(), QStringLiteral("Saluton"));

    // Esc is the box's own: it closes the box. Pause, had Esc reached the window, would have
    // put the caret at the start of the selection.
    const QString second = openFind();
    ASSERT_FALSE(second.isEmpty()) << "no input box";
    app->key({QStringLiteral("Escape")}, second);
    EXPECT_TRUE(waitUntil([&] { return app->shownBoxes().isEmpty(); }));
    EXPECT_EQ(app->copied(), QStringLiteral("Saluton"));
}

TEST_F(E2E, AtAScaleOfTwoTheWindowStartsWithItsTopLeftOnTheScreen) {
    // A screen of 1280 x 1024 pixels, which at a scale of 2 is narrower than the window.
    XSession large;
    QString error;
    ASSERT_TRUE(large.start(&error, QSize(1280, 1024))) << error.toStdString();
    env.insert(QStringLiteral("DISPLAY"), large.display());
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    ASSERT_TRUE(startVelko());

    const QRect g = app->geometry();
    EXPECT_EQ(g.width(), 2 * place::client.width()); // the scale took effect
    // The frame around the window: left, right, top and bottom.
    const RunResult frame =
        run(QStringLiteral("xprop"),
            {QStringLiteral("-id"), app->windowId(), QStringLiteral("_NET_FRAME_EXTENTS")}, env);
    ASSERT_TRUE(frame.ok()) << frame.err.constData();
    const QStringList sides =
        QString::fromUtf8(frame.out).section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    ASSERT_EQ(sides.size(), 4) << frame.out.constData();
    const QPoint frameTopLeft =
        g.topLeft() - QPoint(sides[0].trimmed().toInt(), sides[2].trimmed().toInt());
    EXPECT_GE(frameTopLeft.x(), 0) << frame.out.constData();
    EXPECT_GE(frameTopLeft.y(), 0) << frame.out.constData();
    // The menu bar's first entry, "E&xit", is there to be clicked.
    const int menuBar = g.height() - 2 * place::client.height();
    app->clickWindow(QPoint(20, menuBar / 2));
    ASSERT_TRUE(app->process().waitForEnd(10000));
    EXPECT_EQ(app->process().exitCode(), 0);
}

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
    // command box, pitch bar, speed bar, Next (the bytes-left box is passed over).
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

    // The bytes left are information, out of the round: Tab from Next comes back to the text.
    tabFromText1(13);
    EXPECT_TRUE(typedShowsIn(QStringLiteral("55"), place::Text1)) << "past the bytes-left box";

    // Exit last: it ends the program.
    tabFromText1(7);
    app->key({QStringLiteral("space")});
    EXPECT_TRUE(app->process().waitForEnd(10000)) << "Exit";
}
