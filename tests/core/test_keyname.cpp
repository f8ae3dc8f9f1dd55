/*
 * Checks the spoken name keyName gives a typed key: signs get a word, the 26 ASCII capitals are
 * prefixed with "capital, ", and any other key, including non-ASCII letters given as UTF-8, comes
 * back unchanged.
 */
#include "sources/KeyName.h"

#include <gtest/gtest.h>

TEST(KeyName, NamesSignsAndCapitalsAndPassesTheRestOn) {
    struct Case {
        const char* key;
        const char* name;
    } cases[] = {
        {"\\", "back slash"},
        {"_", "underscore"},
        {"^", "circumflex"},
        {",", "comma"},
        {".", "dot"},
        {";", "semi colon"},
        {" ", "space"},
        {"<", "less than"},
        {">", "grater than"},
        {"(", "left paren"},
        {")", "right paren"},
        {"\"", "quote"},
        {"|", "vertical bar"},
        {"[", "bracket"},
        {"]", "bracket"},
        {"{", "brace"},
        {"}", "brace"},
        {"'", "single quotation mark"},
        {"?", "question mark"},
        {"`", "grave mark"},
        {"A", "capital, A"},
        {"Z", "capital, Z"},
        {"M", "capital, M"},
        // Only the 26 capital ASCII letters are announced as capitals.
        {"a", "a"},
        {"z", "z"},
        {"@", "@"},               // just before A
        {"\xc3\x89", "\xc3\x89"}, // É
        {"\xc4\x88", "\xc4\x88"}, // Ĉ
        {"5", "5"},
        {"!", "!"},
        {"%", "%"},
        {"~", "~"},
        {"-", "-"},
        {":", ":"},
    };
    // The key's bytes are printed with a failing case, so a sign that reads alike, such as each
    // bracket or brace pair, can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(keyName(QString::fromUtf8(c.key)), QString::fromUtf8(c.name)) << c.key;
}
