#pragma once
#include <QString>

// Whether the sound server (`server` as PULSE_SERVER takes it; empty for the desktop's own)
// answers within `timeoutMs`: a connection made and closed at once, starting no server. False
// with the reason in `why`. A program that has no sound server to play through reads on in
// silence, so a reading asks this once before it begins.
bool soundServerAnswers(const QString& server, int timeoutMs, QString* why);
