#pragma once
#include "engine/SpeechExport.h"
#include "reader/markup.h"

#include <deque>

// The pieces that a reading of `text` from the top speaks, in order, as the synthesizer's
// commands: the reader's units, each through the markup and aside reader and the phrase
// preparation, with the voice, pitch and speed given. The plan starts from copies of the markup
// state and the voice, with the markup state reset as a reading from the top resets it (the last
// tag's voice stays); what it changes in them stays in the plan. It cuts its text one unit at a
// time, as the pieces are asked for.
class SpeechPlan {
public:
    SpeechPlan(QString text, const MarkupState& markup, QString voice, SpeechSettings settings);

    // The next piece, or nullopt after the last.
    std::optional<ExportPiece> next();
    qsizetype length() const { return text_.size(); }

private:
    QString text_;
    MarkupState markup_;
    QString voice_;
    SpeechSettings settings_;
    qsizetype pos_ = 0;
    std::deque<ExportPiece> ready_;
};
