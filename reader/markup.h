#pragma once
#include "engine/EngineState.h"

#include <QString>
#include <functional>

// Speaks one piece in a voice specification and returns when it has been spoken.
using Speaker = std::function<void(const QString& piece, const QString& voice)>;

// Speaks one reading unit piece by piece. A unit beginning with the markup header "#VELKO#"
// turns markup mode on (asideMode 1); in markup mode tags between "<<" and ">>" choose voices and
// define one-character aliases, otherwise brackets mark asides. `voice` is the window's current
// voice: every complete tag sets it to the voice last chosen by a tag.
void tagSpeak(EngineState& state, const QString& unit, QString& voice, const Speaker& speak);

// Speaks a plain unit: "(" or "<" opens an aside, ")" or ">" closes it; an aside is spoken with
// " -p 30" after the voice and asideMode 1, which stays on when the aside does not close.
void asideSpeak(EngineState& state, const QString& unit, QString& voice, const Speaker& speak);

// A marked-up text starts afresh: out of markup mode and any aside, and no aliases.
void resetMarkup(EngineState& state);
