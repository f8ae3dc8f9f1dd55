#pragma once
// When two recorded voices sound at once: the stretches of a recording that hold sound, and the
// share of one voice's sound during which the other sounds too. Plain C++ over Qt Core.
#include <QList>
#include <QtGlobal>

// A stretch of time, in seconds from the start of a recording: [start, end).
struct Interval {
    double start = 0;
    double end = 0;
    friend bool operator==(const Interval&, const Interval&) = default;
};

// A sample louder than this (out of 32767, about 1 %) is sound; a null sink's silence is 0.
constexpr int soundThreshold = 330;

// The stretches of `samples` (one channel, `rate` samples a second) that hold sound: the frames of
// `frameMs` milliseconds whose loudest sample passes `threshold`, neighbouring
// frames joined. A pause between two words is silence.
QList<Interval> soundIntervals(const QList<qint16>& samples, int rate,
                               int threshold = soundThreshold, int frameMs = 10);

// The share, from 0 to 1, of the time covered by `sound` during which `other` covers it too; 0 when
// `sound` covers no time. Both lists are in order and their stretches do not overlap each other.
double overlapShare(const QList<Interval>& sound, const QList<Interval>& other);

// The time covered by `intervals`, in seconds.
double totalSeconds(const QList<Interval>& intervals);
