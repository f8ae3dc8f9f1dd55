/*
 * Cuts a text into units and turns each unit into synthesizer commands, one piece at a time.
 * PiecesFromTop drives a PieceCursor over its own copy of a Voicing and queues each piece with the
 * text position just past its unit.
 */
#include "reader/PieceCursor.h"

#include "engine/Phrase.h"
#include "reader/UnitCut.h"

qsizetype PieceCursor::unitLength(QStringView text, qsizetype pos) {
    return ::unitLength(cutUnit(text, pos), pos);
}

void PieceCursor::speakUnit(const QString& unit,
                            const std::function<void(const SynthCommand&)>& piece) {
    // Each piece takes the aside mode, voice and settings of the moment it is spoken in.
    tagSpeak(voicing_.markup, unit, voicing_.voice,
             [this, &piece](const QString& text, const QString& voice) {
                 // Stays empty when there are no rules or the rules are empty. The lambda keeps a
                 // raw pointer to the rules and a reference to `voice`, so it is only good during
                 // this callback.
                 TextRewrite rewrite;
                 if (voicing_.rules && !voicing_.rules->isEmpty())
                     rewrite = [rules = voicing_.rules.get(), &voice](const QString& t,
                                                                      QList<SpokenSpan>* replaced) {
                         return rules->apply(t, voice, replaced);
                     };
                 // A nullopt here means the piece has nothing to speak, and it is dropped.
                 if (const std::optional<SynthCommand> command = phraseCommand(
                         text, voice, voicing_.markup.asideMode, voicing_.settings, rewrite))
                     piece(*command);
             });
}

PiecesFromTop::PiecesFromTop(QString text, Voicing voicing)
    : text_(std::move(text)), voicing_(std::move(voicing)) {
    cursor_.startFromTop();
}

std::optional<ExportPiece> PiecesFromTop::next(qsizetype end) {
    // With end = -3 nothing is read, and with an end past the text the whole text is read.
    const QStringView text = QStringView(text_).first(std::clamp<qsizetype>(end, 0, text_.size()));
    // A unit may speak nothing (spaces, a lone tag): cut on until one does or the text ends.
    while (ready_.empty() && pos_ < text.size()) {
        const qsizetype len = PieceCursor::unitLength(text, pos_);
        // The min keeps the slice inside the view when the unit's length runs past a shortened
        // end.
        const QString unit = text.sliced(pos_, std::min(len, text.size() - pos_)).toString();
        pos_ = std::min(pos_ + len, text.size());
        // pos_ has already moved past the unit, so each of its pieces carries the position where
        // the unit ends.
        cursor_.speakUnit(unit, [this](const SynthCommand& c) { ready_.push_back({c, pos_}); });
    }
    if (ready_.empty()) return std::nullopt;
    ExportPiece piece = std::move(ready_.front());
    ready_.pop_front();
    return piece;
}
