/*
 * Gives Fshellsub a two-argument tagSpeak that passes the unit and voice to speakPart.
 */
#include "reader/markup.h"
#include "engine/Fshellsub.h"

void Fshellsub::tagSpeak(const QString& unit, QString& voice) { speakPart(unit, voice); }
