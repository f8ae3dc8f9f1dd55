/*
 * Checks the spoken names the file-name box gives for typed keys and for arrow keys moving over
 * its text. Arrow keys are tried on a MemoryTextView set up with text, caret and selection, and
 * afterwards the caret must be back where it was with nothing selected.
 */
#include "CoreSupport.h"
#include "sources/FileNameBox.h"
#include "sources/KeyCodes.h"

TEST(FileBoxNames, TypedKeys) {
    struct Case {
        int key;
        const char* name;
    } cases[] = {
        {'A', "capital, A"},  {'a', "a"}, {'_', "underscore"}, {'\'', "single quotation mark"},
        {'>', "grater than"}, {'%', "%"}, {' ', "space"},      {vk::Back, "back space"},
        {vk::Return, ""},     {'\t', ""}, {0x16, ""},          {0x109, "\u0109"},
    };
    // An empty expected name means the key gets no name, as with Return, tab and key 0x16 here.
    for (const Case& c : cases)
        EXPECT_EQ(typedKeyName(c.key), QString::fromUtf8(c.name)) << c.key;
}

TEST(FileBoxNames, ArrowKeysNameTheCharacterPassedAndLeaveTheCaret) {
    struct Case {
        const char* text;
        int caret, selection;
        int key;
        const char* name;
    } cases[] = {
        {"abc", 1, 0, vk::Right, "b"},
        {"abc", 1, 0, vk::Left, "a"},
        {"abc", 1, 0, vk::Up, "b"},
        {"abc", 1, 0, vk::Down, "a"},
        {"abc", 0, 0, vk::Left, ""},
        {"abc", 3, 0, vk::Right, ""},
        {"abc", 3, 0, vk::Left, "c"},
        {"a_C", 2, 0, vk::Left, "underscore"},
        {"a_C", 2, 0, vk::Right, "capital, C"},
        {"", 0, 0, vk::Right, ""},
        {"abc", 1, 2, vk::Right, "b"},
        {"abc", 1, 0, vk::Home, ""},
    };
    for (const Case& c : cases) {
        MemoryTextView box;
        box.setText(QString::fromLatin1(c.text));
        box.setSelStart(c.caret);
        box.setSelLength(c.selection);
        // In "abc" with the caret at 1, Right and Up name "b", the character after the caret,
        // while Left and Down name "a", the one before it; a selection of 2 changes nothing, and
        // Home names nothing.
        EXPECT_EQ(arrowKeyName(c.key, box), QString::fromUtf8(c.name)) << c.text << c.key;
        // The caret stays where it was, with nothing selected.
        EXPECT_EQ(box.selStart(), c.caret) << c.text << c.key;
        EXPECT_EQ(box.selLength(), 0) << c.text << c.key;
    }
}
