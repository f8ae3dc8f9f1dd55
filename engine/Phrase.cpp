#include "engine/Phrase.h"

#include "engine/CommandLine.h"

#include <cstring>
#include <unistd.h>

extern char** environ;

QString espPrep(const QString& text) {
    QString s = text;
    // The letters are told apart on a lower-case copy of the same length, so "C^" becomes "Cx".
    // Each caret is marked as seen in the copy, so a caret never counts as the letter before the
    // next one ("c^^" gives "cx^").
    QString low = text;
    for (QChar& c : low)
        c = c.toLower();
    for (qsizetype p = 0; p < low.size(); ++p) {
        if (low[p] != u'^') continue;
        if (p > 0 && QStringView(u"cghisu").contains(low[p - 1])) s[p] = u'x';
        low[p] = u'x';
    }

    // A "---" marks a rule or a dash run, not numbers: such texts keep their hyphens.
    if (!s.contains(u"---")) {
        if (s.startsWith(u'-')) s.prepend(u' ');
        // Each " -" becomes " minuso "; the space that ends the word may start the next " -".
        QString out;
        out.reserve(s.size());
        for (QChar c : std::as_const(s)) {
            if (c == u'-' && out.endsWith(u' ')) {
                out.chop(1);
                out += u" minuso ";
            } else {
                out += c;
            }
        }
        s = out;
    }

    s.replace(u'"', u' ');
    return s;
}

namespace {
// Hyphens that would make the synthesizer take the text, or a word in it, for an option become
// spaces: what is left of a leading run ("--x"), and one after a space (a hyphen turned into a
// space may itself start the next " -"). The text keeps its length.
void unhyphen(QString& body) {
    for (qsizetype i = 0; i < body.size() && body[i] == u'-'; ++i)
        body[i] = u' ';
    for (qsizetype i = 0; i + 1 < body.size(); ++i)
        if (body[i] == u' ' && body[i + 1] == u'-') body[i + 1] = u' ';
}
} // namespace

std::optional<SynthCommand> phraseCommand(const QString& text, const QString& voice,
                                          AsideMode asideMode, const SpeechSettings& settings,
                                          const TextRewrite& rewrite) {
    const QString trimmed = trimSpaces(text);
    if (trimmed.isEmpty() || trimmed == u"\r\n") return std::nullopt;

    QString body = trimmed;
    body.replace(u'"', u' ');
    // An argument ends at a NUL on its way to the synthesizer: the rest would go unspoken.
    body.replace(QChar(0), u' ');
    if (trimSpaces(body).isEmpty()) return std::nullopt;
    if (body.size() == 1 && body[0] < u' ') return std::nullopt;

    if (voice.startsWith(u"eo")) body = espPrep(body);
    if (body.startsWith(u'-')) body.remove(0, 1);
    unhyphen(body);

    QList<SpokenSpan> replaced;
    if (rewrite) {
        QString rewritten = rewrite(body, &replaced);
        if (!replaced.isEmpty()) {
            // What a rule put in is one argument and never an option either, and each stretch
            // keeps its place: the cleaning changes no length.
            rewritten.replace(u'"', u' ');
            rewritten.replace(QChar(0), u' ');
            unhyphen(rewritten);
            if (trimSpaces(rewritten).isEmpty()) return std::nullopt;
            body = rewritten;
        }
    }

    SynthCommand c;
    c << voiceOption(voice);
    if (asideMode == AsideMode::Plain) c << pitchOption(settings.pitchValue);
    if (!settings.speedValue.isEmpty() && settings.speedValue != u"175")
        c << speedOption(settings.speedValue);
    c << ShownArguments{{body}, u' ' + quoted(body)};
    c.endsWithText = true;
    c.replaced = std::move(replaced);
    return c;
}

bool argumentsFit(const QStringList& args) {
    constexpr qsizetype maxArgument = 128 * 1024 - 1; // one argument, without its ending NUL
    qsizetype total = 4096;                           // the program's path and some room to spare
    for (const QString& a : args) {
        const qsizetype bytes = a.toLocal8Bit().size();
        if (bytes > maxArgument) return false;
        total += bytes + 1 + qsizetype(sizeof(char*));
    }
    for (char** e = environ; e && *e; ++e)
        total += qsizetype(std::strlen(*e)) + 1 + sizeof(char*);
    const long limit = ::sysconf(_SC_ARG_MAX);
    return limit <= 0 || total <= limit;
}
