/*
 * Searches the main text box for a word: choice 0 asks for the word and finds its first
 * occurrence, choices 1 and 2 look forward or backward from the selection start with the last
 * word. A match is selected and remembered as the program's selection, which a save does not treat
 * as the user's.
 */
#include "app/velkoForm.h"

#include "platform/Dialogs.h"
#include "reader/TextSearch.h"

void velkoForm::kenfk_Click(int Index) {
    TextView& box = *mainView_;
    // A reference, so the word typed at choice 0 is kept for later forward and backward searches.
    QString& word = searchText_;
    std::optional<Selection> found;
    switch (Index) {
    case 0:
        box.setFocus();
        word = dialogs_.input(tr("Enter a word to seach for"), QStringLiteral("VELKO"), word);
        if (!word.isEmpty()) {
            found = findFirst(box.text(), word);
            if (!found) dialogs_.message(tr("見つかりません"));
        }
        break;
    case 1:
        found = findForward(box.text(), box.selStart(), word);
        break;
    case 2:
        found = findBackward(box.text(), box.selStart(), word);
        break;
    default:
        return;
    }
    if (found) {
        box.setSelStart(found->start);
        // A zero-length match only moves the selection start.
        if (found->length > 0) box.setSelLength(found->length);
        // Selected by the program, not by the user: a save takes the whole text still.
        foundSelection_ = ReadingSession::Range{box.selStart(), box.selLength()};
    }
    if (Index == 0) reader_->focus1();
}
