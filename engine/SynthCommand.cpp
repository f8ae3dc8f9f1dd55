#include "engine/SynthCommand.h"

#include "engine/commandline.h"

QString withoutStrayQuote(const QString& voice) {
    QString v = voice;
    while (endsQuoted(v))
        v[v.lastIndexOf(u'"')] = u' ';
    return v;
}

QStringList voiceArguments(const QString& voice) {
    QStringList args = withoutFileWriting(splitArguments(withoutStrayQuote(voice)));
    if (args.isEmpty() || args.first().startsWith(u'-')) args.prepend(QString());
    return args;
}

QString voiceShown(const QString& voice, const QStringList& args) {
    const QString v = withoutStrayQuote(voice);
    return splitArguments(v) == args ? v : joinArguments(args);
}

QString settingArgument(const QString& value) {
    return value.trimmed();
}

QString settingShown(const QString& value) {
    const QString arg = settingArgument(value);
    return splitArguments(value) == QStringList{arg} ? value : quoteArgument(arg);
}

SynthCommand fileSpeakCommand(const QString& voice, const QString& pitchValue,
                              const QString& speedValue, const QString& path) {
    SynthCommand c;
    const QStringList voiceArgs = voiceArguments(voice);
    c.args = QStringList{QStringLiteral("-v")} + voiceArgs;
    c.shown = QStringLiteral(" -v ") + voiceShown(voice, voiceArgs);
    if (pitchValue != u"50") {
        c.args << QStringLiteral("-p") << settingArgument(pitchValue);
        c.shown += QStringLiteral(" -p ") + settingShown(pitchValue) + u' ';
    }
    if (speedValue != u"175") {
        c.args << QStringLiteral("-s") << settingArgument(speedValue);
        c.shown += QStringLiteral(" -s ") + settingShown(speedValue);
    }
    c.args << QStringLiteral("-f") << path;
    c.shown += QStringLiteral(" -f ") + quoteArgument(path);
    return c;
}

SynthCommand echoCommand(const QString& text, const QString& voice) {
    SynthCommand c;
    c.args = {QStringLiteral("-v"), voice, text};
    c.shown = QStringLiteral(" -v ") + quoteArgument(voice) + u' ' + quoted(text);
    c.endsWithText = true;
    return c;
}
