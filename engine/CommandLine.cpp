#include "engine/CommandLine.h"

namespace {
bool separates(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Walks `text` as the command box reads it; `quoted` tells at the end whether a quoted stretch
// was left open.
QStringList split(QStringView text, bool* quoted) {
    QStringList args;
    QString current;
    bool inArgument = false; // something, possibly an empty quoted stretch, has been seen
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            inArgument = true;
            if (inQuotes && i + 1 < text.size() && text[i + 1] == u'"') {
                current.append(c);
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (!inQuotes && separates(c)) {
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
    if (quoted) *quoted = inQuotes;
    return args;
}
} // namespace

QStringList splitArguments(QStringView text) {
    return split(text, nullptr);
}

bool endsQuoted(QStringView text) {
    bool quoted = false;
    split(text, &quoted);
    return quoted;
}

QString quoted(const QString& arg) {
    QString out = QStringLiteral("\"");
    for (QChar c : arg) {
        out += c;
        if (c == u'"') out += c;
    }
    return out + u'"';
}

QString quoteArgument(const QString& arg) {
    bool plain = !arg.isEmpty();
    for (QChar c : arg)
        if (c == u'"' || separates(c)) plain = false;
    return plain ? arg : quoted(arg);
}

QString joinArguments(const QStringList& args) {
    QString out;
    for (const QString& a : args) {
        if (!out.isEmpty()) out += u' ';
        out += quoteArgument(a);
    }
    return out;
}

namespace {
// Short options of the synthesizer that take a value; the rest of their argument, or the next
// argument, is that value.
bool takesValue(QChar c) {
    return QStringView(u"abdfgklpPsvw").contains(c);
}

struct LongOption {
    const char16_t* name;
    bool writes;
    bool valueFollows; // the value may be the next argument (a required value)
};
// The synthesizer's long options. It accepts a beginning of a name when that beginning fits one
// option only, and an exact name always (so "--pho" is its own option, not "--phonout").
constexpr LongOption longOptions[] = {
    {u"help", false, false},
    {u"stdin", false, false},
    {u"compile-debug", true, false},
    {u"compile", true, false},
    {u"punct", false, false},
    {u"voices", false, false},
    {u"stdout", false, false},
    {u"split", true, false},
    {u"path", false, true},
    {u"phonout", true, true},
    {u"pho", false, false},
    {u"ipa", false, false},
    {u"version", false, false},
    {u"sep", false, false},
    {u"tie", false, false},
    {u"compile-mbrola", true, false},
    {u"compile-intonations", true, false},
    {u"compile-phonemes", true, false},
    {u"load", false, false},
    {u"ssml-break", false, true},
};

// The option a long name stands for; null when none or more than one could be meant. An
// ambiguous beginning that could mean a writing option counts as writing, to be safe.
const LongOption* longOption(QStringView name, bool* mayWrite) {
    const LongOption* found = nullptr;
    int matches = 0;
    *mayWrite = false;
    for (const LongOption& o : longOptions) {
        const QStringView full(o.name);
        if (full == name) {
            *mayWrite = o.writes;
            return &o;
        }
        if (!name.isEmpty() && full.startsWith(name)) {
            found = &o;
            ++matches;
            *mayWrite = *mayWrite || o.writes;
        }
    }
    return matches == 1 ? found : nullptr;
}

// How many arguments from `i` on make one file-writing option: 0 when args[i] is none, 1 when it
// carries its file name (or needs none), 2 when the file name is the next argument.
int fileWritingAt(const QStringList& args, qsizetype i) {
    const QString& arg = args[i];
    if (arg.startsWith(u"--")) {
        const QStringView rest = QStringView(arg).mid(2);
        const qsizetype eq = rest.indexOf(u'=');
        bool mayWrite = false;
        const LongOption* o = longOption(eq < 0 ? rest : rest.left(eq), &mayWrite);
        if (!mayWrite) return 0;
        return o && o->valueFollows && eq < 0 && i + 1 < args.size() ? 2 : 1;
    }
    if (arg.size() < 2 || arg[0] != u'-') return 0;
    for (qsizetype k = 1; k < arg.size(); ++k) {
        if (arg[k] == u'w') return k + 1 == arg.size() && i + 1 < args.size() ? 2 : 1;
        if (takesValue(arg[k])) return 0;
    }
    return 0;
}
} // namespace

bool writesFiles(const QStringList& args) {
    for (qsizetype i = 0; i < args.size(); ++i)
        if (fileWritingAt(args, i) > 0) return true;
    return false;
}

QStringList withoutFileWriting(const QStringList& args) {
    QStringList kept;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const int n = fileWritingAt(args, i);
        if (n == 0)
            kept.append(args[i]);
        else
            i += n - 1;
    }
    return kept;
}

bool readsInputAsArgument(const QStringList& options) {
    // Options that take a value, and options that stand alone, which read the same either way.
    const QStringView valued(u"abgkpsv");
    const QStringView alone(u"mz");
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& arg = options[i];
        if (arg.startsWith(u"--")) {
            if (arg == u"--punct" || arg.startsWith(u"--punct=")) continue;
            return false;
        }
        if (arg.size() < 2 || arg[0] != u'-') return false;
        for (qsizetype k = 1; k < arg.size(); ++k) {
            if (alone.contains(arg[k])) continue;
            if (!valued.contains(arg[k])) return false;
            // The rest of the argument is the value, or else the next one is.
            if (k + 1 == arg.size() && ++i >= options.size()) return false;
            break;
        }
    }
    return true;
}
