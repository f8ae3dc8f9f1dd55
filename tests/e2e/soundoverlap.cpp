/*
 * Finds the loud stretches in 16-bit samples and measures how much of one list of stretches is
 * covered by another. soundIntervals yields ordered, non-overlapping intervals in seconds, and
 * overlapShare walks two such lists together; totalSeconds sums their lengths.
 */
#include "soundoverlap.h"

#include <algorithm>
#include <cstdlib>

QList<Interval> soundIntervals(const QList<qint16>& samples, int rate, int threshold, int frameMs) {
    QList<Interval> found;
    // At least one sample per frame. At rate 16000 and 20 ms a frame holds 320 samples, and a loud
    // frame at samples 320–640 gives 0.02–0.04 s.
    const qsizetype frame = std::max<qsizetype>(1, qsizetype(rate) * frameMs / 1000);
    for (qsizetype first = 0; first < samples.size(); first += frame) {
        const qsizetype last = std::min(samples.size(), first + frame);
        const bool loud = std::any_of(samples.begin() + first, samples.begin() + last,
                                      [&](qint16 s) { return std::abs(int(s)) > threshold; });
        if (!loud) continue;
        const double start = double(first) / rate;
        const double end = double(last) / rate;
        // Neighbouring loud frames touch (the end of one equals the start of the next), so they
        // merge into one interval; the last frame may be shorter.
        if (!found.isEmpty() && found.constLast().end >= start)
            found.last().end = end;
        else
            found.append({start, end});
    }
    return found;
}

double overlapShare(const QList<Interval>& sound, const QList<Interval>& other) {
    const double total = totalSeconds(sound);
    // An empty or zero-length list yields 0 instead of a division by zero.
    if (total <= 0) return 0;
    double shared = 0;
    // Both lists are in order: walk them together.
    qsizetype j = 0;
    for (const Interval& s : sound) {
        // j is never reset, because each later interval of sound starts no earlier. With sound
        // [0,2] and other [1,3], shared is 1 and total is 2, which gives 0.5.
        while (j < other.size() && other[j].end <= s.start)
            ++j;
        for (qsizetype k = j; k < other.size() && other[k].start < s.end; ++k)
            shared += std::min(s.end, other[k].end) - std::max(s.start, other[k].start);
    }
    return shared / total;
}

double totalSeconds(const QList<Interval>& intervals) {
    double total = 0;
    for (const Interval& i : intervals)
        total += i.end - i.start;
    return total;
}
