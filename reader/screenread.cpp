#include "engine/Fshellsub.h"
#include "platform/TextView.h"
#include "reader/markup.h"
#include "reader/unitcut.h"

void Fshellsub::screenRead(FormLink& window, QString& voice) {
    // A press of "Speak[Screen] " during a reading only cut the piece short; the reading that is
    // already in progress goes on.
    if (state.readBusy == 1) return;
    state.readBusy = 1;
    state.stopFlag = 0;
    TextView& box = window.text1();
    qsizetype pos = box.selStart();
    // Reading from the top starts a marked-up text afresh.
    if (pos == 0) resetMarkup(state);
    box.setSelStart(int(pos));
    box.setFocus();
    if (box.selStart() >= box.length()) box.setSelStart(0);

    while (pos < box.length() && state.stopFlag == 0) {
        // The text is taken afresh for every unit: an edit made while a unit was spoken counts
        // from the next unit on, at the same character position.
        QString unit;
        qsizetype len = 0;
        {
            const QString text = box.text();
            len = unitLength(cutUnit(text, pos), pos);
            box.setSelStart(int(pos));
            box.setSelLength(int(len));
            unit = text.mid(pos, len);
        }
        // The selection shows only while the box has the focus.
        box.setFocus();
        tagSpeak(unit, voice);
        pos += len;
    }
    // After Pause the caret stays where Pause put it.
    if (state.stopFlag != 9) box.setSelStart(0);
    state.readBusy = 0;
}
