/*
 * Builds the piece's command, shows it in the command box, then blocks in the driver until the
 * piece is spoken.
 */
#include "engine/PhraseSpeaker.h"

#include "engine/SynthDriver.h"
#include "platform/TextView.h"

void PhraseSpeaker::speakPart(const QString& text, const QString& voice, AsideMode asideMode) {
    const std::optional<SynthCommand> command = phraseCommand(text, voice, asideMode, settings_);
    if (!command) return;
    commandBox_.setText(command->shown);
    driver_.runWait(*command);
}
