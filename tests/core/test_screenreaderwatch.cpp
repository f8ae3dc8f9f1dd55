// Which listeners on the accessibility bus make a screen reader: the events the AT-SPI registry
// tells of, as Orca and other tools register them.
#include "CoreSupport.h"
#include "platform/ScreenReaderWatch.h"

TEST(ScreenReaderWatch, AListenerThatFollowsTheCaretIsAScreenReader) {
    const struct {
        const char* what;
        QStringList events;
        bool screenReader;
    } cases[] = {
        {"Orca, as the registry names its events",
         {"Focus::", "Object:TextCaretMoved:", "Object:StateChanged:Focused", "Window:Activate:"},
         true},
        {"the caret in the toolkit's spelling", {"object:text-caret-moved"}, true},
        {"the caret of one kind", {"object:text-caret-moved:detail"}, true},
        {"a tool watching the focus and the selection",
         {"Object:StateChanged:Focused", "Object:TextSelectionChanged:"},
         false},
        {"a tool watching the windows", {"Window:Activate:", "Window:Create:"}, false},
        {"a name that only begins alike", {"Object:TextChanged:Insert"}, false},
        {"nobody listening", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenReaderListens(c.events), c.screenReader) << c.what;
}
