// The file-name box on the real X server: the keys it speaks, and a file whose name holds a quote
// and a space.
#include "e2e.h"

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
