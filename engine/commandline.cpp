/*
 * Splits command-line text into arguments and strips the synthesizer's file-writing options from a
 * voice specification. withoutFileWriting splits with splitArguments, sorts each argument with
 * fileWriting, and rebuilds the kept ones with quotedIfNeeded, so that splitting the result again
 * gives the same arguments.
 */
#include "engine/commandline.h"

namespace {
bool separates(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
} // namespace

QStringList splitArguments(QStringView tail) {
    QStringList args;
    QString current;
    bool inArgument = false; // something, possibly an empty quoted stretch, has been seen
    bool quoted = false;
    for (QChar c : tail) {
        if (c == u'"') {
            // A quote inside a word joins its parts: ab"c d"e gives the one argument abc de.
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && separates(c)) {
            if (inArgument) {
                args.append(current);
                current.clear();
                inArgument = false;
            }
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (inArgument) args.append(current);
    return args;
}

QStringList commandArguments(const QString& command, const QString& enginePath) {
    QStringView tail(command);
    // Without the path at its start, the whole command is split.
    if (!enginePath.isEmpty() && tail.startsWith(enginePath)) tail = tail.mid(enginePath.size());
    return splitArguments(tail);
}

namespace {
// Short options of the synthesizer that take a value; the rest of their argument is that value.
bool takesValue(QChar c) {
    return QStringView(u"abdfgklpsvw").contains(c);
}

// Long options that write files. The synthesizer accepts any unambiguous beginning of a long
// option's name, so a name is matched as a beginning too.
bool writesFiles(QStringView name) {
    static const char16_t* const writing[] = {u"phonout",         u"split",
                                              u"compile",         u"compile-debug",
                                              u"compile-mbrola",  u"compile-intonations",
                                              u"compile-phonemes"};
    if (name.isEmpty()) return false;
    for (const char16_t* w : writing)
        if (QStringView(w).startsWith(name)) return true;
    return false;
}

enum class Writing { No, Alone, WithNext };

Writing fileWriting(const QString& arg) {
    if (arg.startsWith(u"--")) {
        const QStringView rest = QStringView(arg).mid(2);
        const qsizetype eq = rest.indexOf(u'=');
        const QStringView name = eq < 0 ? rest : rest.left(eq);
        if (!writesFiles(name)) return Writing::No;
        // Only a --phonout without "=" takes its file from the next argument; --phonout=x, --split
        // and the compile options are dropped alone.
        return eq < 0 && QStringView(u"phonout").startsWith(name) ? Writing::WithNext
                                                                  : Writing::Alone;
    }
    if (arg.size() < 2 || arg[0] != u'-') return Writing::No;
    for (qsizetype i = 1; i < arg.size(); ++i) {
        // Scanning a group of short options: -qw takes the next argument as its file and -wout.wav
        // carries it, while in -sw the s takes w as its value, so nothing is written.
        if (arg[i] == u'w') return i + 1 == arg.size() ? Writing::WithNext : Writing::Alone;
        if (takesValue(arg[i])) return Writing::No;
    }
    return Writing::No;
}

QString quotedIfNeeded(const QString& arg) {
    for (QChar c : arg)
        if (separates(c)) return u'"' + arg + u'"';
    // An empty argument becomes a pair of quotes so it survives the rejoin.
    return arg.isEmpty() ? QStringLiteral("\"\"") : arg;
}
} // namespace

QString withoutFileWriting(const QString& voiceSpec) {
    const QStringList args = splitArguments(voiceSpec);
    QStringList kept;
    bool removed = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const Writing w = fileWriting(args[i]);
        if (w == Writing::No) {
            kept.append(quotedIfNeeded(args[i]));
            continue;
        }
        removed = true;
        // Skips the file name that follows; at the end of the list this only ends the loop.
        if (w == Writing::WithNext) ++i;
    }
    // With nothing removed the specification comes back exactly, spacing and quoting included.
    return removed ? kept.join(u' ') : voiceSpec;
}
