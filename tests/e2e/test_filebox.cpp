// The file-name box on the real X server: the keys it speaks, and a file whose name holds a quote
// and a space.
#include "e2e.h"

#include <algorithm>

TEST_F(E2E, DeleteInTheFileNameBoxSpeaksNothing) {
    ASSERT_TRUE(startVelko());
    app->click(place::Text2);
    app->type(QStringLiteral("ab"));
    ASSERT_TRUE(waitForLog(2));
    app->key({QStringLiteral("Home"), QStringLiteral("Delete")});
    // Echoes are not waited for and may finish in any order. "c" is started after whatever Delete
    // did, so once its echo is logged and every synthesizer has ended, nothing else may be there.
    app->type(QStringLiteral("c"));
    ASSERT_TRUE(waitUntil([&] { return log().contains(englishEcho(QStringLiteral("c"))); }));
    ASSERT_TRUE(waitUntilSpoken());
    QList<Args> heard = log();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard,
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
