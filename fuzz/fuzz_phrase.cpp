// Phrase cleaning and the command it makes, whatever the text and the voice specification
// (which markup tags take from the text itself): the command box shows exactly what is run,
// the spoken text is the last argument and never an option, the synthesizer never writes a
// file, nothing is said for a piece with nothing to say, and the text spoken is the piece with
// only the promised changes. The Esperanto preparation changes only carets, minus signs and
// quotes, in the promised way.
#include "engine/CommandLine.h"
#include "engine/Phrase.h"
#include "fuzz/fuzzcheck.h"

namespace {
// Whether a piece has nothing to say: nothing but spaces or exactly one line break once the
// spaces around it are gone; nothing but spaces once quotes and NULs count as spaces too; or
// exactly one control character.
bool nothingToSay(const QString& text) {
    const QString t = trimSpaces(text);
    if (t.isEmpty() || t == u"\r\n") return true;
    QString b = t;
    for (QChar& c : b)
        if (c == u'"' || c == QChar(0)) c = u' ';
    return trimSpaces(b).isEmpty() || (b.size() == 1 && b[0] < u' ');
}

// Checks that `prep` is `text` prepared for Esperanto: walking both together, each character of
// the text stands in the preparation as itself, a quote as a space, a caret after c, g, h, i, s
// or u (of either case) as "x", and, unless the text holds "---", a minus sign that starts the
// text or follows a space (or a minus sign already spoken) as the word "minuso".
void checkEspPrep(const QString& text, const QString& prep) {
    const bool minusWords = !text.contains(u"---");
    qsizetype at = 0; // position in prep
    bool afterSpace = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        QString want(c);
        if (c == u'"') want = QStringLiteral(" ");
        if (c == u'^' && i > 0 && QStringView(u"cghisuCGHISU").contains(text[i - 1]))
            want = QStringLiteral("x");
        const bool word = c == u'-' && minusWords && (i == 0 || afterSpace);
        if (word) want = i == 0 ? QStringLiteral(" minuso ") : QStringLiteral("minuso ");
        FUZZ_CHECK(QStringView(prep).sliced(at).startsWith(want));
        at += want.size();
        afterSpace = word || c == u' ';
    }
    FUZZ_CHECK(at == prep.size());
}

// The text spoken for a piece, as the cleaning promises: spaces around it trimmed, quotes and
// NULs as spaces, prepared for Esperanto in an "eo" voice, a first minus sign dropped, and every
// minus sign that would start a word (after a space, or leading) turned into a space.
QString spokenText(const QString& text, const QString& voice) {
    QString t = trimSpaces(text);
    for (QChar& c : t)
        if (c == u'"' || c == QChar(0)) c = u' ';
    if (voice.startsWith(u"eo")) t = espPrep(t);
    if (t.startsWith(u'-')) t.remove(0, 1);
    QString out;
    for (QChar c : std::as_const(t))
        out += c == u'-' && (out.isEmpty() || out.endsWith(u' ')) ? QChar(u' ') : c;
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const int flags = in.choice();
    const SpeechSettings settings{pitchChoice(flags >> 1), speedChoice(flags >> 3)};
    const AsideMode asideMode = flags & 1 ? AsideMode::OwnPitch : AsideMode::Plain;
    const QString voice = QString::fromUtf8(in.field());
    const QString text = fuzzText(in.rest());

    checkEspPrep(text, espPrep(text));

    const std::optional<SynthCommand> command = phraseCommand(text, voice, asideMode, settings);
    FUZZ_CHECK(command.has_value() != nothingToSay(text));
    if (!command) return 0;
    const QStringList& args = command->args;
    // Enter in the command box runs exactly what was spoken.
    FUZZ_CHECK(splitArguments(command->shown) == args);
    FUZZ_CHECK(command->endsWithText);
    const QString& body = args.last();
    FUZZ_CHECK(body == spokenText(text, voice));
    FUZZ_CHECK(!looksLikeOption(body) && !body.startsWith(u'-'));
    FUZZ_CHECK(!body.contains(u'"') && !body.contains(QChar(0)));
    // A voice name comes right after "-v", never an option, so "-v" takes nothing else.
    FUZZ_CHECK(args.size() >= 3 && args[0] == u"-v" && !args[1].startsWith(u'-'));
    FUZZ_CHECK(!synthesizerWouldWrite(args));
    // The window's pitch goes with plain text only.
    if (asideMode == AsideMode::Plain) {
        FUZZ_CHECK(args.size() >= 4);
    }
    return 0;
}
