#pragma once
#include "engine/Phrase.h"

#include <QString>
#include <array>
#include <functional>

// What the markup and aside reader keeps from one unit to the next.
struct MarkupState {
    // OwnPitch in markup mode (switched on by the header) and while an aside is spoken.
    AsideMode asideMode = AsideMode::Plain;
    QString tagVoice; // voice specification last chosen by a tag; survives every reading
    // One-character voice aliases: slot k of both arrays is one entry; the used slots run from 0
    // without a gap and an empty name marks a free slot.
    static constexpr int aliasSlots = 101;
    std::array<QString, aliasSlots> aliasNames;
    std::array<QString, aliasSlots> aliasVoices;

    // A marked-up text starts afresh: out of markup mode and any aside, and no aliases. The last
    // tag's voice stays.
    void reset();
};

// Speaks one piece in a voice specification and returns when it has been spoken.
using Speaker = std::function<void(const QString& piece, const QString& voice)>;

// Speaks one reading unit piece by piece. A unit beginning with the markup header "#VELKO#"
// turns markup mode on; in markup mode tags between "<<" and ">>" choose voices and define
// one-character aliases, otherwise brackets mark asides. `voice` is the window's current voice:
// every complete tag sets it to the voice last chosen by a tag.
void tagSpeak(MarkupState& state, const QString& unit, QString& voice, const Speaker& speak);

// Speaks a plain unit: "(" or "<" opens an aside, ")" or ">" closes it; an aside is spoken with
// " -p 30" after the voice, in OwnPitch mode, which stays on when the aside does not close.
void asideSpeak(MarkupState& state, const QString& unit, QString& voice, const Speaker& speak);
