// The markup and aside interpreter, fed unit by unit as the reader cuts them: every piece spoken
// is a part of its unit, in order; the alias table stays gap-free; and the command of each piece,
// with the voice a tag chose, shows what is run, has the piece as its last argument, never an
// option, and never makes the synthesizer write a file, however the tags are written.
#include "engine/CommandLine.h"
#include "engine/Phrase.h"
#include "fuzz/fuzzcheck.h"
#include "reader/Markup.h"
#include "reader/UnitCut.h"

namespace {
// Records what is spoken and checks each piece against the unit being read.
struct Recorder {
    const MarkupState* state = nullptr;
    QString unit;
    qsizetype from = 0; // where the next piece may begin
    SpeechSettings settings;

    void speak(const QString& piece, const QString& voice) {
        const qsizetype at = unit.indexOf(piece, from);
        FUZZ_CHECK(at >= 0);
        from = at + piece.size();

        const std::optional<SynthCommand> command =
            phraseCommand(piece, voice, state->asideMode, settings);
        if (!command) return;
        FUZZ_CHECK(splitArguments(command->shown) == command->args);
        FUZZ_CHECK(command->endsWithText && !command->args.last().startsWith(u'-'));
        FUZZ_CHECK(!synthesizerWouldWrite(command->args));
        // The window keeps the voice of the last tag, and Speak[File] uses it too.
        const SynthCommand file =
            fileSpeakCommand(voice, settings.pitchValue, settings.speedValue, QStringLiteral("x"));
        FUZZ_CHECK(splitArguments(file.shown) == file.args);
        FUZZ_CHECK(!synthesizerWouldWrite(file.args.first(file.args.size() - 2)));
    }
};

void checkAliases(const MarkupState& st) {
    bool free = false;
    for (int k = 0; k < MarkupState::aliasSlots; ++k) {
        if (st.aliasNames[k].isEmpty())
            free = true;
        else
            FUZZ_CHECK(!free); // used slots run from 0 without a gap
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const int flags = in.choice();
    const QString text = fuzzText(in.rest());

    MarkupState st;
    Recorder rec;
    rec.state = &st;
    rec.settings = {pitchChoice(flags), speedChoice(flags >> 3)};
    const Speaker speaker = [&rec](const QString& piece, const QString& voice) {
        rec.speak(piece, voice);
    };
    QString voice = QStringLiteral("en");

    // Two readings of the text: the first from the top, the second resumed halfway, which keeps
    // the markup state of the first.
    for (int reading = 0; reading < 2; ++reading) {
        qsizetype pos = reading == 0 ? 0 : text.size() / 2;
        if (pos == 0) st.reset();
        while (pos < text.size()) {
            const qsizetype length = unitLength(cutUnit(text, pos), pos);
            rec.unit = text.mid(pos, length);
            rec.from = 0;
            tagSpeak(st, rec.unit, voice, speaker);
            checkAliases(st);
            pos += length;
        }
    }
    return 0;
}
