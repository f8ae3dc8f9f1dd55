#include "engine/phrase.h"

#include "engine/Fshellsub.h"
#include "engine/commandline.h"
#include "platform/Dialogs.h"
#include "platform/TextView.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

extern char** environ;

QString trimSpaces(QStringView s) {
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.sliced(from, to - from).toString();
}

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
// The voice specification as it goes on the command line. Its double quotes must pair up, or the
// quotes around the text would no longer enclose it; and an empty one must stay an argument of
// its own, or the synthesizer would take the next word for the voice name ("" is its default).
QString voiceArgument(const QString& voice) {
    QString v = voice;
    if (v.count(u'"') % 2 != 0) v[v.lastIndexOf(u'"')] = u' ';
    // Separators alone (spaces, tabs, line breaks from a tag) make no argument either.
    if (splitArguments(v).isEmpty()) return QStringLiteral("\"\"");
    return v;
}
} // namespace

std::optional<PhraseLine> phraseLine(const QString& text, const QString& voice, int asideMode,
                                     const QString& pitchValue, const QString& speedValue) {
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
    // " -" becomes two spaces, so no word inside the text looks like an option. A hyphen turned
    // into a space may itself start the next " -".
    for (qsizetype i = 0; i + 1 < body.size(); ++i)
        if (body[i] == u' ' && body[i + 1] == u'-') body[i + 1] = u' ';
    // What is left of a leading run of hyphens ("--x") would still make the synthesizer take the
    // text for an option.
    for (qsizetype i = 0; i < body.size() && body[i] == u'-'; ++i)
        body[i] = u' ';

    PhraseLine line;
    line.options = QStringLiteral(" -v ") + voiceArgument(voice);
    if (asideMode == 0) line.options += QStringLiteral(" -p ") + pitchValue;
    if (!speedValue.isEmpty() && speedValue != u"175")
        line.options += QStringLiteral(" -s ") + speedValue;
    line.body = body;
    return line;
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

void Fshellsub::speakPart(const QString& text, const QString& voice) {
    const std::optional<PhraseLine> line =
        phraseLine(text, voice, state.asideMode, state.pitchValue, state.speedValue);
    if (!line) return;
    const QString optionPart = line->optionPart();
    if (state.mainWindow) state.mainWindow->text4().setText(optionPart);
    const QByteArray body = line->body.toUtf8();
    if (body.size() > maxBodyArgumentBytes) {
        // Without a text argument the synthesizer reads its text from standard input.
        runWait(state.enginePath + u' ' + line->options, &body);
        return;
    }
    runWait(state.enginePath + u' ' + optionPart);
}

void runCommandBox(Fshellsub& shell, Dialogs& dialogs) {
    EngineState& st = shell.state;
    if (!st.mainWindow) return;
    const QString typed = st.mainWindow->text4().text();
    shell.focus1();
    const QString command = st.enginePath + u' ' + typed;
    if (argumentsFit(commandArguments(command, st.enginePath)))
        shell.runWait(command);
    else
        dialogs.message(QString::fromLocal8Bit(std::strerror(E2BIG)));
    shell.focus1();
}
