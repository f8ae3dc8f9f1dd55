// The markup and aside interpreter, fed unit by unit as the reader cuts them: every piece spoken
// is a part of its unit, in order; the alias table stays gap-free; and each piece, with the voice
// a tag chose, still reaches the synthesizer as exactly one argument that is not an option.
#include "engine/EngineState.h"
#include "engine/commandline.h"
#include "engine/phrase.h"
#include "fuzz/fuzzcheck.h"
#include "reader/markup.h"
#include "reader/unitcut.h"

namespace {
// Records what is spoken and checks each piece against the unit being read.
struct Recorder {
    const EngineState* state = nullptr;
    QString unit;
    qsizetype from = 0; // where the next piece may begin
    QString pitch, speed;

    void speak(const QString& piece, const QString& voice) {
        FUZZ_CHECK(state->asideMode == 0 || state->asideMode == 1);
        const qsizetype at = unit.indexOf(piece, from);
        FUZZ_CHECK(at >= 0);
        from = at + piece.size();

        const std::optional<PhraseLine> line =
            phraseLine(piece, voice, state->asideMode, pitch, speed);
        if (!line) return;
        const QString path = QStringLiteral("/usr/bin/espeak-ng");
        const QStringList options = commandArguments(path + u' ' + line->options, path);
        const QStringList all = commandArguments(path + u' ' + line->optionPart(), path);
        FUZZ_CHECK(all.size() == options.size() + 1 && all.last() == line->body);
        FUZZ_CHECK(!line->body.startsWith(u'-'));
    }
};

void checkAliases(const EngineState& st) {
    bool free = false;
    for (int k = 0; k < EngineState::aliasSlots; ++k) {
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

    EngineState st;
    Recorder rec;
    rec.state = &st;
    rec.pitch = pitchChoice(flags);
    rec.speed = speedChoice(flags >> 3);
    const Speaker speaker = [&rec](const QString& piece, const QString& voice) {
        rec.speak(piece, voice);
    };
    QString voice = QStringLiteral("en");

    // Two readings of the text: the first from the top, the second resumed halfway, which keeps
    // the markup state of the first.
    for (int reading = 0; reading < 2; ++reading) {
        qsizetype pos = reading == 0 ? 0 : text.size() / 2;
        if (pos == 0) resetMarkup(st);
        while (pos < text.size()) {
            const qsizetype length = unitLength(cutUnit(text, pos), pos);
            rec.unit = text.mid(pos, length);
            rec.from = 0;
            tagSpeak(st, rec.unit, voice, speaker);
            checkAliases(st);
            FUZZ_CHECK(st.asideMode == 0 || st.asideMode == 1);
            pos += length;
        }
    }
    return 0;
}
