/*
 * Builds the synthesizer's argument lists together with the text the command box shows for them,
 * and decides whether a command's text goes as its last argument or on standard input.
 */
#include "engine/SynthCommand.h"

#include "engine/CommandLine.h"

// Only a text longer than maxTextArgumentBytes in UTF-8 leaves the arguments: for 150000 bytes the
// launch is options() plus "--stdin", with those bytes as input.
Launch launchFor(const SynthCommand& command) {
    if (!command.endsWithText) return {command.args, std::nullopt};
    QByteArray text = command.text().toUtf8();
    if (text.size() <= maxTextArgumentBytes) return {command.args, std::nullopt};
    return {command.options() << QStringLiteral("--stdin"), std::move(text)};
}

QStringList preparedArguments(const QStringList& options) {
    return QStringList(options) << QStringLiteral("--stdin");
}

SynthCommand& SynthCommand::operator<<(const ShownArguments& more) {
    args += more.args;
    shown += more.shown;
    return *this;
}

QString withoutStrayQuote(const QString& voice) {
    QString v = voice;
    // Each pass turns one double quote into a space, so the loop runs at most once per quote.
    while (endsQuoted(v))
        v[v.lastIndexOf(u'"')] = u' ';
    return v;
}

namespace {
ShownArguments settingOption(const char16_t* option, const QString& value) {
    const QString arg = value.trimmed();
    // The setting is shown as written only when splitting it yields exactly its trimmed value;
    // otherwise the trimmed value is shown quoted.
    const QString shown = splitArguments(value) == QStringList{arg} ? value : quoteArgument(arg);
    return {{QString::fromUtf16(option), arg}, u' ' + QString::fromUtf16(option) + u' ' + shown};
}
} // namespace

QStringList voiceArguments(const QString& voice) {
    QStringList args = withoutFileWriting(splitArguments(withoutStrayQuote(voice)));
    // An empty first argument stops "-v" from taking a following option as the voice.
    if (args.isEmpty() || args.first().startsWith(u'-')) args.prepend(QString());
    return args;
}

ShownArguments voiceOption(const QString& voice) {
    const QStringList args = voiceArguments(voice);
    const QString v = withoutStrayQuote(voice);
    const QString shown = splitArguments(v) == args ? v : joinArguments(args);
    return {QStringList{QStringLiteral("-v")} + args, QStringLiteral(" -v ") + shown};
}

ShownArguments pitchOption(const QString& value) {
    return settingOption(u"-p", value);
}

ShownArguments speedOption(const QString& value) {
    return settingOption(u"-s", value);
}

SynthCommand fileSpeakCommand(const QString& voice, const QString& pitchValue,
                              const QString& speedValue, const QString& path) {
    SynthCommand c;
    c << voiceOption(voice);
    if (pitchValue != u"50")
        c << pitchOption(pitchValue) << ShownArguments{{}, QStringLiteral(" ")};
    if (speedValue != u"175") c << speedOption(speedValue);
    // The path goes unquoted into the arguments and quoted only in what is shown.
    c << ShownArguments{{QStringLiteral("-f"), path}, QStringLiteral(" -f ") + quoteArgument(path)};
    return c;
}

SynthCommand echoCommand(const QString& text, const QString& voice) {
    SynthCommand c;
    c << ShownArguments{{QStringLiteral("-v"), voice},
                        QStringLiteral(" -v ") + quoteArgument(voice)}
      << ShownArguments{{text}, u' ' + quoted(text)};
    // Marks the last argument as the text, which options() and text() rely on.
    c.endsWithText = true;
    return c;
}
