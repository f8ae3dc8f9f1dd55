#pragma once
#include <QList>

// Where in a saved sound places of its text begin, learnt from the pieces as their sound ends:
// a place begins where the unit it lies in begins, which is where the sound of the last piece
// whose unit ends at or before it ends (the start, before any).
class ChapterClock {
public:
    // `places` in the text, in order.
    explicit ChapterClock(QList<qsizetype> places = {});

    // A piece whose unit ends at `textEnd` has all its sound in the file, which now holds
    // `frames`. Pieces come in order.
    void pieceEnded(qsizetype textEnd, qint64 frames);
    // The frame at which place `index` begins: once the sound is complete, a place after every
    // piece begins at its end.
    qint64 frameOf(qsizetype index) const;

private:
    QList<qsizetype> places_;
    QList<qint64> frames_; // those of the places known so far, in order
    qint64 last_ = 0;      // the sound when the last piece ended
};
