/*
 * Drives the search menu's items over a table of scenarios. Each scenario sets the main box's
 * text, its selection and the remembered search word, then runs steps. Each step chooses one item
 * and checks the selection afterwards. For Find it also checks the input box's call, the new
 * remembered word and the focus; for the other items it checks that the word and the focus stay.
 * Find matches without regard to case, while Forward and Backward match case, as the first two
 * scenarios show.
 */
#include "WindowSupport.h"

#include <vector>

namespace {
// The values double as the item index passed to chooseSearch, so Other (3) stands for an item past
// the three search items.
enum Action { Find = 0, Forward = 1, Backward = 2, Other = 3 };

struct Step {
    Action action;
    const char* answer; // what the input box returns to Find (nullptr: cancelled)
    int start, length;  // the selection afterwards
};

struct Scenario {
    const char* name;
    const char* text; // UTF-8
    // The selection before the first step.
    int start, length;
    const char* searchText; // before the first step
    std::vector<Step> steps;
    int messages; // "見つかりません" shown this many times
};
} // namespace

class SearchTest : public FormTest {};

TEST_F(SearchTest, MenuItemsSelectOccurrences) {
    // In "line breaks count as two", each \r\n takes two positions, so "two" sits at 5, 9 and 14
    // in "one\r\ntwo two\r\ntwo". A Forward that finds nothing keeps the selection (6,2 stays
    // 6,2), while a Backward that finds nothing leaves an empty selection at its start (0,2
    // becomes 0,0).
    const Scenario scenarios[] = {
        {"find ignores case, forward does not",
         "Saluton! saluton.",
         0,
         0,
         "",
         {{Find, "saluton", 0, 7}, {Forward, nullptr, 9, 7}, {Forward, nullptr, 9, 7}},
         0},
        {"capitals",
         "Saluton! saluton.",
         0,
         0,
         "",
         {{Find, "SALUTON", 0, 7}, {Forward, nullptr, 0, 7}},
         0},
        {"stepping through",
         "ab ab ab",
         0,
         0,
         "",
         {{Find, "ab", 0, 2},
          {Forward, nullptr, 3, 2},
          {Forward, nullptr, 6, 2},
          {Forward, nullptr, 6, 2},
          {Backward, nullptr, 3, 2},
          {Backward, nullptr, 0, 2},
          {Backward, nullptr, 0, 0},
          {Find, "ab", 0, 2}},
         0},
        {"one character before the caret is not before it",
         "aa",
         1,
         1,
         "a",
         {{Backward, nullptr, 1, 0}},
         0},
        {"backward at 1", "ab ab", 1, 0, "ab", {{Backward, nullptr, 1, 0}}, 0},
        {"backward at 0", "ab ab", 0, 2, "ab", {{Backward, nullptr, 0, 0}}, 0},
        {"forward at the end", "ab ab", 5, 0, "ab", {{Forward, nullptr, 5, 0}}, 0},
        {"not found", "abc", 1, 1, "", {{Find, "zz", 1, 1}}, 1},
        {"cancelled, then nothing to step to",
         "ab ab",
         3,
         1,
         "ab",
         {{Find, nullptr, 3, 1}, {Forward, nullptr, 3, 1}, {Backward, nullptr, 3, 1}},
         0},
        {"no word yet",
         "ab ab",
         3,
         1,
         "",
         {{Forward, nullptr, 3, 1}, {Backward, nullptr, 3, 1}},
         0},
        {"line breaks count as two",
         "one\r\ntwo two\r\ntwo",
         0,
         0,
         "",
         {{Find, "two", 5, 3},
          {Forward, nullptr, 9, 3},
          {Forward, nullptr, 14, 3},
          {Backward, nullptr, 9, 3},
          {Backward, nullptr, 5, 3}},
         0},
        {"other items do nothing", "ab ab", 3, 2, "ab", {{Other, nullptr, 3, 2}}, 0},
    };
    const QString prompt = QStringLiteral("Enter a word to seach for");
    for (const Scenario& s : scenarios) {
        // Cleared for each scenario, so that the message count at its end and the input calls
        // belong to it alone.
        dialogs.messages.clear();
        dialogs.inputCalls.clear();
        ui->setSearchText(QString::fromUtf8(s.searchText));
        TextView& box = ui->view(Box::Main);
        box.setText(QString::fromUtf8(s.text));
        box.setSelStart(s.start);
        box.setSelLength(s.length);
        for (const Step& step : s.steps) {
            // Taken before the item runs: Find must offer it as the input box's default, and the
            // other items must leave it unchanged.
            const QString before = ui->searchText();
            if (step.action == Find) {
                // A null QString stands for a cancelled input box. A cancelled Find still empties
                // the remembered word, so later Forward and Backward steps have nothing to step
                // to.
                dialogs.inputAnswers = {step.answer ? QString::fromUtf8(step.answer) : QString()};
            }
            // Moving the focus away first lets the checks below tell whether the item moved it.
            ui->focus(Box::FileName); // Find moves the focus; the other items leave it
            ui->chooseSearch(step.action);
            const std::string where = std::string(s.name) + " / " + std::to_string(step.action);
            EXPECT_EQ(box.selStart(), step.start) << where;
            EXPECT_EQ(box.selLength(), step.length) << where;
            if (step.action == Find) {
                ASSERT_FALSE(dialogs.inputCalls.isEmpty()) << where;
                EXPECT_EQ(dialogs.inputCalls.last(),
                          (QStringList{prompt, QStringLiteral("VELKO"), before}))
                    << where;
                EXPECT_EQ(ui->searchText(),
                          step.answer ? QString::fromUtf8(step.answer) : QString())
                    << where;
                EXPECT_TRUE(ui->hasFocus(Box::Main)) << where;
            } else {
                EXPECT_TRUE(ui->hasFocus(Box::FileName)) << where;
                EXPECT_EQ(ui->searchText(), before) << where;
            }
        }
        // QStringList(n, s) holds n copies of the not-found message, so a scenario with 0 expects
        // none to have been shown.
        EXPECT_EQ(dialogs.messages, QStringList(s.messages, QString::fromUtf8("見つかりません")))
            << s.name;
    }
}
