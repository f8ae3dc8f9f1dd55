/*
 * Runs libespeak-ng synchronously in this process and turns its callbacks into the ordered
 * SynthOutput stream. speak() sets the parameters, publishes a Speaking record through the
 * file-level pointer and calls espeak_Synth. The library then calls onSynth with chunks of samples
 * and events, and onSynth splits each chunk at word positions. speak() finishes afterwards
 * whatever is still owed: the begin call, and words past the last sample.
 */
#include "engine/LibrarySynth.h"

#include <cstdio>
#include <deque>
#include <espeak-ng/espeak_ng.h>
#include <vector>

namespace {
// The synthesis under way, for the library's callback.
struct Speaking {
    SynthOutput* out = nullptr;
    int sampleRate = 0;
    bool begun = false;
    qint64 done = 0;             // samples handed on
    std::deque<SynthWord> ahead; // words whose sample has not been reached
};
// The callback receives no pointer of the caller's, so speak() sets this for one synthesis and
// clears it afterwards.
Speaking* speaking = nullptr;

int onSynth(short* wav, int count, espeak_EVENT* events) {
    Speaking* s = speaking;
    if (!s) return 0;
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        // The program takes the rate only from calls with sound: the last call has none.
        if (e->type == espeakEVENT_SAMPLERATE && wav) s->sampleRate = e->id.number;
        if (e->type == espeakEVENT_WORD)
            s->ahead.push_back({e->text_position, e->length, e->audio_position, e->sample});
    }
    // A call without samples, the library's last, still queues its words but hands nothing on.
    if (!wav) return 0;
    if (!s->begun) {
        s->out->begin(s->sampleRate);
        s->begun = true;
    }
    // Each word goes between the samples where it begins; one further on waits for them.
    qint64 from = 0;
    while (!s->ahead.empty()) {
        const qint64 at = std::max<qint64>(s->ahead.front().sample - s->done, from);
        if (at > count) break;
        if (at > from) s->out->sound({wav + from, size_t(at - from)});
        from = at;
        s->out->word(s->ahead.front());
        s->ahead.pop_front();
    }
    if (count > from) s->out->sound({wav + from, size_t(count - from)});
    s->done += count;
    // A non-zero return asks the library to stop synthesizing.
    return s->out->stopped() ? 1 : 0;
}
} // namespace

namespace LibrarySynth {

bool initialize() {
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK) return false;
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) return false;
    espeak_SetSynthCallback(onSynth);
    return true;
}

bool setVoice(const QByteArray& name) {
    if (espeak_ng_SetVoiceByName(name.constData()) == ENS_OK) return true;
    // The struct is zero-initialized, so only the language is set and the library chooses a voice
    // by that alone.
    espeak_VOICE byLanguage{};
    byLanguage.languages = name.constData();
    return espeak_ng_SetVoiceByProperties(&byLanguage) == ENS_OK;
}

void speak(const SynthRequest& r, SynthOutput& out) {
    // The program's order, and its calls.
    if (r.rate) espeak_SetParameter(espeakRATE, *r.rate, 0);
    if (r.volume) espeak_SetParameter(espeakVOLUME, *r.volume, 0);
    if (r.pitch) espeak_SetParameter(espeakPITCH, *r.pitch, 0);
    if (r.capitals) espeak_SetParameter(espeakCAPITALS, *r.capitals, 0);
    if (r.punctuation != SynthRequest::Punctuation::Default)
        espeak_SetParameter(espeakPUNCTUATION,
                            r.punctuation == SynthRequest::Punctuation::All ? espeakPUNCT_ALL
                                                                            : espeakPUNCT_SOME,
                            0);
    if (r.wordGap) espeak_SetParameter(espeakWORDGAP, *r.wordGap, 0);
    if (r.lineLength) espeak_SetParameter(espeakLINELENGTH, *r.lineLength, 0);
    if (r.punctuation == SynthRequest::Punctuation::Listed) {
        // One character for each byte, as the program copies them.
        std::vector<wchar_t> list;
        for (char c : r.punctuationList)
            list.push_back(wchar_t(c));
        list.push_back(0);
        espeak_SetPunctuationList(list.data());
    }
    espeak_SetPhonemeTrace(0, stdout);

    // espeakPHONEMES lets the text carry phoneme mnemonics between [[ and ]].
    unsigned flags = unsigned(r.encoding) | espeakPHONEMES;
    if (r.endPause) flags |= espeakENDPAUSE;
    if (r.ssml) flags |= espeakSSML;
    Speaking s;
    s.out = &out;
    // The rate is read before synthesis so that begin() has one even when no rate event comes.
    s.sampleRate = espeak_ng_GetSampleRate();
    speaking = &s;
    espeak_Synth(r.text.constData(), size_t(r.text.size()) + 1, 0, POS_CHARACTER, 0, flags, nullptr,
                 nullptr);
    espeak_ng_Synchronize();
    speaking = nullptr;
    // With no sound at all, begin() still comes once, before any word. Words left in ahead lie
    // past the last sample and follow all of it.
    if (!s.begun) out.begin(s.sampleRate);
    for (const SynthWord& w : s.ahead)
        out.word(w);
}

} // namespace LibrarySynth
