#include "reader/speechplan.h"

#include "reader/unitcut.h"

SpeechPlan::SpeechPlan(QString text, const MarkupState& markup, QString voice,
                       SpeechSettings settings)
    : text_(std::move(text)), markup_(markup), voice_(std::move(voice)),
      settings_(std::move(settings)) {
    markup_.reset();
}

std::optional<ExportPiece> SpeechPlan::next() {
    // A unit may speak nothing (spaces, a lone tag): cut on until one does or the text ends.
    while (ready_.empty() && pos_ < text_.size()) {
        const qsizetype len = unitLength(cutUnit(text_, pos_), pos_);
        const QString unit = text_.mid(pos_, len);
        pos_ = std::min(pos_ + len, text_.size());
        // Each piece takes the aside mode of the moment it is spoken in, as the reader's does.
        tagSpeak(markup_, unit, voice_, [this](const QString& piece, const QString& voice) {
            if (std::optional<SynthCommand> c =
                    phraseCommand(piece, voice, markup_.asideMode, settings_))
                ready_.push_back({std::move(*c), pos_});
        });
    }
    if (ready_.empty()) return std::nullopt;
    ExportPiece piece = std::move(ready_.front());
    ready_.pop_front();
    return piece;
}
