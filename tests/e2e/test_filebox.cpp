// The file-name box on the real X server: the keys it speaks, and a file whose name holds a quote
// and a space.
#include "e2e.h"

#include <algorithm>

// Keys that type nothing into the file-name box speak nothing: Delete, though X11 gives it the
// text U+007F, and keys pressed with Ctrl, though X11 gives Ctrl+1 the text "1", Ctrl+, a comma
// and Ctrl+H a backspace. Echoes are not waited for and may finish in any order. "c" is typed
// after them, so once its echo is logged and every synthesizer has ended, nothing else may be
// there.
TEST_F(E2E, KeysThatTypeNothingInTheFileNameBoxSpeakNothing) {
    ASSERT_TRUE(startVelko());
    app->click(place::Text2);
    app->type(QStringLiteral("ab"));
    ASSERT_TRUE(waitForLog(2));
    app->key({QStringLiteral("Home"), QStringLiteral("Delete"), QStringLiteral("ctrl+1"),
              QStringLiteral("ctrl+comma"), QStringLiteral("ctrl+h")});
    app->type(QStringLiteral("c"));
    ASSERT_TRUE(waitUntil([&] { return log().contains(englishEcho(QStringLiteral("c"))); }));
    ASSERT_TRUE(waitUntilSpoken());
    QList<Args> heard = log();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard,
              (QList<Args>{englishEcho(QStringLiteral("a")), englishEcho(QStringLiteral("b")),
                           englishEcho(QStringLiteral("c"))}));
    EXPECT_EQ(app->boxText(place::Text2), QStringLiteral("cb"));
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
