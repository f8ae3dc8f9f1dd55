#include "reader/ChapterClock.h"

ChapterClock::ChapterClock(QList<qsizetype> places) : places_(std::move(places)) {}

void ChapterClock::pieceEnded(qsizetype textEnd, qint64 frames) {
    // A unit that ends after a place holds it: the place begins where the pieces before ended.
    while (frames_.size() < places_.size() && places_[frames_.size()] < textEnd)
        frames_.append(last_);
    last_ = frames;
}

qint64 ChapterClock::frameOf(qsizetype index) const {
    return index < frames_.size() ? frames_[index] : last_;
}
