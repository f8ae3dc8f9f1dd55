#pragma once
#include "engine/SpeechSettings.h"
#include "engine/SynthCommand.h"
#include "platform/Trim.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A text prepared for the Esperanto voice: a caret after c, g, h, i, s or u becomes "x" (the
// x-system), minus signs become the word "minuso" unless the text holds a "---" rule, and double
// quotes become spaces.
QString espPrep(const QString& s);

// Whether the window's pitch goes with a piece. Plain text adds it; in markup mode and while an
// aside is spoken the voice specification carries its own (or none).
enum class AsideMode : int { Plain = 0, OwnPitch = 1 };

// What a piece's text is spoken as, once cleaned: the text with the user's pronunciation rules
// applied, and the stretches they put in (in the new text's positions).
using TextRewrite = std::function<QString(const QString& text, QList<SpokenSpan>* replaced)>;

// The command that speaks `text` in the voice specification `voice`, or nullopt when the piece
// has nothing worth speaking (empty, spaces, one line break, quotes, one control character).
// The text is cleaned so that it is one argument, the last, and never an option; then
// `rewrite`, when given, changes it (what it puts in is cleaned the same way, and a piece it
// leaves without anything to speak is nullopt). The speed is left out while it is still the
// start-up text "175".
std::optional<SynthCommand> phraseCommand(const QString& text, const QString& voice,
                                          AsideMode asideMode, const SpeechSettings& settings,
                                          const TextRewrite& rewrite = {});

// Whether the system accepts `args` for a new process: no argument beyond 128 KiB, and all of
// them, with the environment, within the system's overall limit.
bool argumentsFit(const QStringList& args);
