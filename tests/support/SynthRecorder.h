#pragma once
#include "engine/SynthStream.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <span>

// Everything a stream handed on, in its order.
struct Recorder : SynthOutput {
    QList<int> rates;
    QByteArray samples; // little-endian, as the program writes them
    qint64 count = 0;
    QList<SynthWord> words;
    QList<qint64> samplesBeforeWord; // how many samples had come before each word
    void begin(int rate) override { rates.append(rate); }
    void sound(std::span<const qint16> s) override {
        for (qint16 v : s) {
            char b[2];
            qToLittleEndian(v, b);
            samples.append(b, 2);
        }
        count += qint64(s.size());
    }
    void word(const SynthWord& w) override {
        words.append(w);
        samplesBeforeWord.append(count);
    }
};
