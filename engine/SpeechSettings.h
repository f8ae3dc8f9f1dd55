#pragma once
#include <QString>

// The pitch and speed settings, as text ready for the synthesizer's command line: the start-up
// literals "50" and "175", or the bars' sign-padded values (" 60").
struct SpeechSettings {
    QString pitchValue = QStringLiteral("50");
    QString speedValue = QStringLiteral("175");
};

// The ranges of the pitch and speed bars.
inline constexpr int pitchMin = 0, pitchMax = 99;
inline constexpr int speedMin = 100, speedMax = 250;
