// Phrase cleaning and the command line it makes: the spoken text reaches the synthesizer as
// exactly one argument, the last, and never as an option, whatever the text and the voice
// specification (which markup tags take from the text itself). The Esperanto preparation loses
// no letter and leaves no double quote.
#include "engine/commandline.h"
#include "engine/phrase.h"
#include "fuzz/fuzzcheck.h"

namespace {
// Characters the Esperanto preparation may write or rewrite.
bool prepared(QChar c) {
    return QStringView(u"^x\" -minuso").contains(c);
}

QString others(const QString& s) {
    QString out;
    for (QChar c : s)
        if (!prepared(c)) out += c;
    return out;
}

// What a piece is once the phrase speaker has nothing to say: spaces, quotes, one line break or
// one control character.
bool nothingToSay(const QString& text) {
    QString left;
    for (QChar c : text)
        if (c != u' ' && c != u'"' && c != QChar(0)) left += c;
    return left.isEmpty() || left == u"\r\n" || (left.size() == 1 && left[0] < u' ');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const int flags = in.choice();
    const QString enginePath = enginePathChoice(flags >> 4);
    const QString pitch = pitchChoice(flags >> 1);
    const QString speed = speedChoice(flags >> 3);
    const int asideMode = flags & 1;
    const QString voice = QString::fromUtf8(in.field());
    const QString text = fuzzText(in.rest());

    const QString prep = espPrep(text);
    FUZZ_CHECK(!prep.contains(u'"'));
    FUZZ_CHECK(others(prep) == others(text));
    if (!text.contains(u'^') && !text.contains(u'-') && !text.contains(u'"'))
        FUZZ_CHECK(prep == text);

    const std::optional<PhraseLine> line = phraseLine(text, voice, asideMode, pitch, speed);
    if (!line) {
        FUZZ_CHECK(nothingToSay(text));
        return 0;
    }
    const QString& body = line->body;
    FUZZ_CHECK(!body.contains(u'"'));
    FUZZ_CHECK(!body.startsWith(u'-'));
    // A NUL would end the argument early on its way through the system.
    FUZZ_CHECK(!body.contains(QChar(0)));

    // The command run, split as the driver splits it: the options alone, then the body as one
    // more argument. Without the body (handed over on standard input) the options stay the same.
    const QStringList options = commandArguments(enginePath + u' ' + line->options, enginePath);
    const QStringList all = commandArguments(enginePath + u' ' + line->optionPart(), enginePath);
    FUZZ_CHECK(all.size() == options.size() + 1);
    FUZZ_CHECK(all.mid(0, options.size()) == options);
    FUZZ_CHECK(all.last() == body);
    // The voice comes right after "-v" and is never lost, even when empty.
    FUZZ_CHECK(options.size() >= 2 && options[0] == u"-v");
    return 0;
}
