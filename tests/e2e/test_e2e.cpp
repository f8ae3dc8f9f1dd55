// The real program under an X server of its own, driven by mouse and keyboard, with the
// stand-in synthesizer compiled in as its only synthesizer location.
#include "e2e.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <csignal>

namespace {
// How far a colour is from another, channel by channel.
int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Share of the pixels of `area` that differ from `background`.
double drawnShare(const QImage& image, QRect area, QRgb background) {
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (distance(image.pixel(x, y), background) > 12) ++drawn;
    return double(drawn) / double(area.width() * area.height());
}
} // namespace

TEST_F(E2E, StartsCentredWithItsTitleControlsAndNoCloseOrMaximize) {
    ASSERT_TRUE(startVelko());
    EXPECT_EQ(app->title(), startTitle);

    // The client area has the layout's size and the window is centred on the 1024 x 768 screen
    // (the frame's title bar shifts it down a little).
    const QRect g = app->geometry();
    EXPECT_EQ(g.width(), place::client.width());
    EXPECT_GT(app->menuBarHeight(), 10);
    EXPECT_LE(std::abs(g.center().x() - 512), 4) << g.x();
    EXPECT_LE(std::abs(g.center().y() - 384), 24) << g.y();

    // The window asks the window manager for no close and no maximize: the Motif hints list
    // the functions it allows (flag 1), and neither close (32) nor maximize (16) is among them.
    const RunResult hints = run(QStringLiteral("xprop"),
                                {QStringLiteral("-id"), app->windowId(), QStringLiteral("32c"),
                                 QStringLiteral("_MOTIF_WM_HINTS")},
                                env);
    ASSERT_TRUE(hints.ok()) << hints.err.constData();
    const QStringList fields =
        QString::fromUtf8(hints.out).section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    ASSERT_GE(fields.size(), 2) << hints.out.constData();
    const uint flags = fields[0].trimmed().toUInt(nullptr, 0);
    const uint functions = fields[1].trimmed().toUInt(nullptr, 0);
    EXPECT_TRUE(flags & 1u);
    EXPECT_FALSE(functions & 32u) << "close is offered";
    EXPECT_FALSE(functions & 16u) << "maximize is offered";

    // The screenshot stays with the build as an artifact.
    QDir().mkpath(artifactDir());
    const QString shot = artifactDir() + QStringLiteral("/startup.png");
    QFile::remove(shot);
    const RunResult grab =
        run(QStringLiteral("import"),
            {QStringLiteral("-window"), app->windowId(), QStringLiteral("png:") + shot}, env);
    ASSERT_TRUE(grab.ok()) << grab.err.constData();
    QImage image(shot);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), g.size());

    // Each control is drawn where the layout puts it, and the strip just around it is bare
    // window background.
    const QRgb background = image.pixel(app->inWindow(QRect(705, 60, 1, 1)).topLeft());
    struct Control {
        const char* name;
        QRect place;
    } controls[] = {{"Exit", place::Command1},     {"Speak[Screen]", place::speak},
                    {"Paste", place::pst},         {"Pause", place::Command6},
                    {"Text1", place::Text1},       {"Text4", place::Text4},
                    {"pitch bar", place::HScrollP}};
    for (const Control& c : controls) {
        const QRect inside = app->inWindow(c.place).adjusted(2, 2, -2, -2);
        EXPECT_GT(drawnShare(image, inside, background), 0.05) << c.name;
        const QRect around = app->inWindow(c.place).adjusted(-3, -3, 3, 3);
        for (const QRect& strip : {QRect(around.left(), around.top(), around.width(), 2),
                                   QRect(around.left(), around.bottom() - 1, around.width(), 2),
                                   QRect(around.left(), around.top(), 2, around.height()),
                                   QRect(around.right() - 1, around.top(), 2, around.height())})
            EXPECT_LT(drawnShare(image, strip, background), 0.02) << c.name;
    }
}

TEST_F(E2E, LanguageFromTheMenuAndBothBarsShowInTheTitleAndReachTheSynthesizer) {
    ASSERT_TRUE(startVelko());
    // The third item of "&Language", captioned "(eo) Esperanto"; the title shows its label.
    app->key({QStringLiteral("alt+l"), QStringLiteral("Down"), QStringLiteral("Down"),
              QStringLiteral("Return")});
    EXPECT_TRUE(waitUntil([&] {
        return app->title() ==
               QStringLiteral(" VELKO  Ver. 2.0     language:(eo) Esperanto  pitch:50  speed:175");
    })) << app->title().toStdString();

    // One step up on the pitch bar (its right arrow), one down on the speed bar (its left arrow).
    const QRect pitch = app->inWindow(place::HScrollP);
    const QRect speed = app->inWindow(place::HScrollS);
    app->clickWindow(QPoint(pitch.right() - 4, pitch.center().y()));
    app->clickWindow(QPoint(speed.left() + 4, speed.center().y()));
    EXPECT_TRUE(waitUntil([&] {
        return app->title() ==
               QStringLiteral(
                   " VELKO  Ver. 2.0     language:(eo) Esperanto  pitch: 51  speed: 174");
    })) << app->title().toStdString();

    typeIntoText1(QStringLiteral("Saluton."));
    app->click(place::speak);
    ASSERT_TRUE(waitForLog(1));
    EXPECT_EQ(log().constFirst(),
              (Args{QStringLiteral("-v"), QStringLiteral("eo"), QStringLiteral("-p"),
                    QStringLiteral("51"), QStringLiteral("-s"), QStringLiteral("174"),
                    QStringLiteral("Saluton.")}));
}

TEST_F(E2E, SpeakScreenReadsTheUnitsInOrder) {
    ASSERT_TRUE(startVelko());
    typeIntoText1(QStringLiteral("Hello there. How are you? Fine"));
    app->click(place::speak);
    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log(), (QList<Args>{phrase("en", "50", QStringLiteral("Hello there.")),
                                  phrase("en", "50", QStringLiteral("How are you?")),
                                  phrase("en", "50", QStringLiteral("Fine"))}));
    // The size box has the length of the text, the command box the options of the last phrase.
    ASSERT_TRUE(waitUntilSpoken());
    EXPECT_EQ(app->boxText(place::Text3), QStringLiteral(" 30"));
    EXPECT_EQ(app->boxText(place::Text4), QStringLiteral(" -v en -p 50 \"Fine\""));
}

TEST_F(E2E, PauseStopsBeforeTheNextUnitAndSpeakGoesOnWithTheInterruptedOne) {
    // Every unit speaks until the test releases it (or it is stopped).
    holdPieces();
    ASSERT_TRUE(startVelko());
    typeIntoText1(QStringLiteral("One. Two. Three."));
    app->click(place::speak);
    ASSERT_TRUE(waitForLog(1));
    release(QStringLiteral("One."));
    ASSERT_TRUE(waitForLog(2)); // "Two." is being spoken
    app->click(place::Command6);
    ASSERT_TRUE(waitUntilSpoken()) << "Pause did not stop the piece";
    // Had the reading gone on, "Three." would come next; the next Speak reads "Two." again.
    app->click(place::speak);
    ASSERT_TRUE(waitForLog(3));
    release(QStringLiteral("Two."));
    ASSERT_TRUE(waitForLog(4));
    release(QStringLiteral("Three."));
    EXPECT_EQ(log(), (QList<Args>{phrase("en", "50", QStringLiteral("One.")),
                                  phrase("en", "50", QStringLiteral("Two.")),
                                  phrase("en", "50", QStringLiteral("Two.")),
                                  phrase("en", "50", QStringLiteral("Three."))}));
}

TEST_F(E2E, SecondStartShowsABoxAndEndsWhileTheFirstGoesOn) {
    ASSERT_TRUE(startVelko());
    Velko second(env);
    QString error;
    ASSERT_TRUE(second.launch(QStringLiteral(VELKO_E2E_PATH), &error)) << error.toStdString();
    const QString box = second.waitForBox();
    ASSERT_FALSE(box.isEmpty()) << "no message box";
    second.key({QStringLiteral("Return")}, box);
    ASSERT_TRUE(second.process().waitForEnd(10000));
    EXPECT_FALSE(second.process().crashed());
    EXPECT_EQ(second.process().exitCode(), 0);

    EXPECT_TRUE(app->process().running());
    EXPECT_EQ(app->title(), startTitle);
    // The first program speaks after the second has ended: its piece is the first thing said.
    typeIntoText1(QStringLiteral("Hi."));
    app->click(place::speak);
    ASSERT_TRUE(waitForLog(1));
    EXPECT_EQ(log(), QList<Args>{phrase("en", "50", QStringLiteral("Hi."))})
        << "the second start said something";
}

namespace {
struct ExitWay {
    const char* name;
    void (*trigger)(Velko& app, const QProcessEnvironment& env);
};

const ExitWay exitWays[] = {
    {"menu",
     [](Velko& app, const QProcessEnvironment&) {
         // "E&xit" is the first entry of the menu bar.
         app.clickWindow(QPoint(20, app.menuBarHeight() / 2));
     }},
    {"button", [](Velko& app, const QProcessEnvironment&) { app.click(place::Command1); }},
    {"window_manager",
     [](Velko& app, const QProcessEnvironment& env) {
         run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), app.windowId()},
             env);
     }},
    {"terminate_signal",
     [](Velko& app, const QProcessEnvironment&) { ::kill(pid_t(app.process().pid()), SIGTERM); }},
};

class Exit : public E2E, public ::testing::WithParamInterface<ExitWay> {};
} // namespace

TEST_P(Exit, SaysByeInEnglishAndEnds) {
    ASSERT_TRUE(startVelko());
    // Another voice is chosen; "Bye" is English all the same.
    app->key({QStringLiteral("alt+l"), QStringLiteral("Down"), QStringLiteral("Down"),
              QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return app->title().contains(QStringLiteral("(eo)")); }));
    GetParam().trigger(*app, env);
    ASSERT_TRUE(app->process().waitForEnd(10000));
    EXPECT_FALSE(app->process().crashed());
    EXPECT_EQ(app->process().exitCode(), 0);
    EXPECT_FALSE(app->stillShown());
    // "Bye" is spoken by a synthesizer that goes on after the program.
    EXPECT_TRUE(waitForLog(1));
    EXPECT_EQ(log(), QList<Args>{bye});
}

INSTANTIATE_TEST_SUITE_P(E2E, Exit, ::testing::ValuesIn(exitWays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(E2E, ExitWhileSpeakingCutsThePieceShortAndReadsNoFurther) {
    ASSERT_TRUE(startVelko(8000));
    typeIntoText1(QStringLiteral("One. Two."));
    app->click(place::speak);
    ASSERT_TRUE(waitForLog(1));
    const QList<qint64> speaking = busyChildrenOf(app->process().pid());
    ASSERT_EQ(speaking.size(), 1);
    app->click(place::Command1);
    ASSERT_TRUE(app->process().waitForEnd(10000));
    // The piece had eight seconds to go.
    EXPECT_TRUE(waitUntil([&] { return processEnded(speaking[0]); }, 4000));
    EXPECT_TRUE(waitForLog(2));
    EXPECT_EQ(log(), (QList<Args>{phrase("en", "50", QStringLiteral("One.")), bye}));
}

namespace {
// Presses File, types `path` into the Open dialog and opens it.
bool openWithFile(Velko& app, const QString& path) {
    app.click(place::Command5);
    const QString dialog = app.waitForWindow(QStringLiteral("^Open$"));
    if (dialog.isEmpty()) return false;
    app.type(path, dialog);
    app.key({QStringLiteral("Return")}, dialog);
    return waitUntil([&] { return app.shownWindows(QStringLiteral("^Open$")).isEmpty(); }, 10000);
}
} // namespace

// Expects: the part of a file the reading reached is kept over a restart: File on the same file
// shows that part again, and Ctrl+B goes back to the first.
TEST_F(E2E, FileGoesOnWhereTheLastRunLeftTheFile) {
    QByteArray bytes;
    for (int i = 0; i < 1200; ++i)
        bytes += QStringLiteral("Linio %1 de la rakonto.\r\n").arg(i, 4, 10, QChar(u'0')).toUtf8();
    const QString path = writeFile(QStringLiteral("rakonto.txt"), bytes);
    const auto firstPart = [&] {
        return app->boxText(place::Text1).startsWith(QStringLiteral("Linio 0000"));
    };
    ASSERT_TRUE(startVelko());
    ASSERT_TRUE(openWithFile(*app, path));
    ASSERT_TRUE(waitUntil(firstPart, 5000));
    app->click(place::CommandNxt);
    ASSERT_TRUE(waitUntil([&] { return !firstPart(); }, 5000));
    const QString secondPart = app->boxText(place::Text1);
    app->click(place::Command1); // Exit
    ASSERT_TRUE(app->process().waitForEnd(10000));

    ASSERT_TRUE(startVelko());
    ASSERT_TRUE(openWithFile(*app, path));
    EXPECT_TRUE(waitUntil([&] { return app->boxText(place::Text1) == secondPart; }, 5000));
    app->key({QStringLiteral("ctrl+b")});
    EXPECT_TRUE(waitUntil(firstPart, 5000));
}
