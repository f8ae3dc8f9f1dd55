/*
 * Turns velko-export's arguments into an ExportCommandLine: Help or Version, an Error with a
 * one-line reason, or an Export request whose voice, numbers, split, format and rules are checked.
 * An option takes "--name=value" or the next argument as its value, "--" ends the options, and
 * exactly two operands, INPUT and OUTPUT, are required. Without --split, OUTPUT's extension
 * chooses the format. exportUsage fills the help text with the real ranges, voices and formats.
 * applyExportRequest carries a parsed request into a ReadingSession and picks its voice.
 */
#include "reader/ExportCommandLine.h"

#include "engine/LanguageTable.h"
#include "platform/SoundFormat.h"
#include "reader/ReadingSession.h"
#include "reader/RulesFile.h"

namespace {
using Action = ExportCommandLine::Action;

// The reason passes through oneLine, so a value holding a line break cannot spread the message
// over several lines.
ExportCommandLine error(const QString& why) {
    ExportCommandLine c;
    c.action = Action::Error;
    c.error = oneLine(why);
    return c;
}

// A whole number within bounds, written in decimal digits alone.
std::optional<int> number(const QString& text, int low, int high) {
    // At most nine digits keeps toInt within int. Only ASCII digits are accepted, so "+5", "-1", "
    // 5" and "5.0" are refused, while "0175" gives 175.
    if (text.isEmpty() || text.size() > 9) return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    const int n = text.toInt();
    if (n < low || n > high) return std::nullopt;
    return n;
}

// Codes are read up to the first empty one, and entries after it never match. An empty voice is
// never known.
bool knownVoice(const QString& voice, std::span<const QString> codes) {
    for (const QString& code : codes) {
        if (code.isEmpty()) return false;
        if (code == voice) return true;
    }
    return false;
}

// Lists the same codes knownVoice accepts: those before the first empty one.
QString knownVoices(std::span<const QString> codes) {
    QStringList list;
    for (const QString& code : codes) {
        if (code.isEmpty()) break;
        list.append(code);
    }
    return list.join(QStringLiteral(", "));
}
} // namespace

// Newline, CR and tab become "\n", "\r" and "\t". Other C0 controls, DEL, U+2028, U+2029 and
// U+0085 become "\x" plus at least two hex digits: 0x01 gives "\x01" and U+2028 gives "\x2028".
QString oneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator ||
                 c == QChar::ParagraphSeparator || c == u'\x85')
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

ExportCommandLine parseExportCommandLine(const QStringList& args,
                                         std::span<const QString> voiceCodes) {
    // This first pass runs before any check, so "--bogus --help" still shows the help. Only exact
    // words count, and after "--" they are operands.
    for (const QString& a : args) {
        if (a == u"--") break;
        if (a == u"--help" || a == u"-h") return {Action::Help, {}, {}};
        if (a == u"--version") return {Action::Version, {}, {}};
    }
    ExportCommandLine c;
    c.action = Action::Export;
    ExportRequest& r = c.request;
    QStringList operands;
    std::optional<SoundFormat> format; // --format's
    QString formatName;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // A lone "-" and anything after "--" are operands, in any position among the options.
        if (optionsEnded || !a.startsWith(u'-') || a == u"-") {
            operands.append(a);
            continue;
        }
        if (a == u"--") {
            optionsEnded = true;
            continue;
        }
        // "--voice=eo" splits at the first "=". Without "=", the next argument is the value even
        // if it starts with "-", so "--voice --pitch" takes "--pitch" as the voice. A repeated
        // option keeps its last value.
        const qsizetype eq = a.indexOf(u'=');
        const QString name = eq < 0 ? a : a.left(eq);
        // Short options other than -h are unknown: "-v" gives "unknown option -v".
        if (name != u"--voice" && name != u"--pitch" && name != u"--speed" && name != u"--jobs" &&
            name != u"--split" && name != u"--format" && name != u"--rules")
            return error(QStringLiteral("unknown option %1").arg(name));
        QString value;
        if (eq >= 0) {
            value = a.mid(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return error(QStringLiteral("%1 needs a value").arg(name));
        }
        if (name == u"--voice") {
            if (!knownVoice(value, voiceCodes))
                return error(QStringLiteral("unknown voice \"%1\" (known: %2)")
                                 .arg(value, knownVoices(voiceCodes)));
            r.voice = value;
            continue;
        }
        if (name == u"--rules") {
            // "--rules=" is refused here rather than read as the default rules.
            if (value.isEmpty()) return error(QStringLiteral("--rules needs a file"));
            r.rules = value;
            continue;
        }
        if (name == u"--split") {
            if (value != u"chapters")
                return error(QStringLiteral("--split takes \"chapters\", not \"%1\"").arg(value));
            r.split = true;
            continue;
        }
        if (name == u"--format") {
            // The name as typed is kept for the mismatch message below.
            format = soundFormatNamed(value);
            if (!format)
                return error(QStringLiteral("unknown format \"%1\" (known: %2)")
                                 .arg(value, soundFormatNames()));
            formatName = value;
            continue;
        }
        // Only --pitch, --speed and --jobs reach here. Each gets its own bounds, and --jobs runs
        // from 1, so "--jobs 0" is refused. The same chain below picks the field to store.
        const int low = name == u"--pitch" ? minPitch : name == u"--speed" ? minSpeed : 1;
        const int high = name == u"--pitch" ? maxPitch : name == u"--speed" ? maxSpeed : maxJobs;
        const std::optional<int> n = number(value, low, high);
        if (!n)
            return error(QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
                             .arg(name)
                             .arg(low)
                             .arg(high)
                             .arg(value));
        (name == u"--pitch" ? r.pitch : name == u"--speed" ? r.speed : r.jobs) = *n;
    }
    // Too few operands gets one message; too many names the third one.
    if (operands.size() != 2)
        return error(operands.size() < 2
                         ? QStringLiteral("an INPUT and an OUTPUT file are needed")
                         : QStringLiteral("unexpected argument %1").arg(operands[2]));
    r.input = operands[0];
    r.output = operands[1];
    // A split OUTPUT is a folder, so its name does not choose the format: --format, or MP3 by
    // default.
    if (r.split) {
        r.format = format.value_or(SoundFormat::Mp3);
        return c;
    }
    // Without --split the format comes from OUTPUT's name. A --format is accepted only when it
    // agrees, so "out.mp3 --format flac" is refused while "out.mp3 --format mp3" passes.
    const std::optional<SoundFormat> named = soundFormatFor(r.output);
    if (!named) return error(unknownFormatMessage(r.output));
    if (format && *format != *named)
        return error(QStringLiteral("--format %1 does not match %2: without --split, OUTPUT's "
                                    "extension chooses the format")
                         .arg(formatName, r.output));
    r.format = *named;
    return c;
}

// The %N slots are filled in order: the voices, pitch and speed ranges, the jobs limit, the format
// names, and the user's rules file.
QString exportUsage(std::span<const QString> voiceCodes) {
    return QStringLiteral(
               "Usage: velko-export INPUT OUTPUT [--voice CODE] [--pitch N] [--speed N] [--jobs "
               "N]\n"
               "                    [--split chapters] [--format FORMAT] [--rules FILE]\n"
               "Saves the speech of the text file or document INPUT as the sound file OUTPUT, as\n"
               "VELKO's Speak[Screen] reads it from the top (markup and asides included).\n"
               "\n"
               "  INPUT         a text file, UTF-8 or Windows-1252; a name like story_eo.txt\n"
               "                chooses the voice eo. Or a document (.epub .odt .docx .fb2\n"
               "                .fb2.zip .html .htm .xhtml .md .markdown .pdf): its text is\n"
               "                spoken as File reads it\n"
               "  OUTPUT        the sound file; its extension chooses the format:\n"
               "                .wav, .flac, .ogg (Vorbis), .opus, .mp3. A document's file is\n"
               "                tagged with its title and author, and marks where each chapter\n"
               "                begins (MP3: ID3v2 chapter frames; Ogg, Opus, FLAC: CHAPTER\n"
               "                comments; WAV: none)\n"
               "  --voice CODE  the voice, one of: %1 (default: from INPUT's name,\n"
               "                else from the document's language, else en)\n"
               "  --pitch N     %2 to %3 (default 50)\n"
               "  --speed N     %4 to %5 (default 175)\n"
               "  --jobs N      synthesizers at a time, 1 to %6 (default: one per core)\n"
               "  --split chapters\n"
               "                OUTPUT is a folder (made when missing) that gets one file a\n"
               "                chapter, \"01 title.mp3\", \"02 title.mp3\"..., tagged with its\n"
               "                title, the book's title as album, its author as artist and\n"
               "                track n/N. Text before the first chapter is a file of its own,\n"
               "                titled after the book; a book without chapters, or a text file,\n"
               "                is one file titled after it; a chapter with nothing to speak\n"
               "                gets no file. Interrupted, it removes the file it was making;\n"
               "                the files already finished stay\n"
               "  --format FORMAT\n"
               "                with --split, the files' format: %7 (default mp3);\n"
               "                without it, OUTPUT's extension chooses, and --format must agree\n"
               "  --rules FILE  the pronunciation rules to speak the text with, a file as\n"
               "                VELKO's Audio > Pronunciation... exports it (default: the\n"
               "                user's own, %8)\n"
               "  --help        this text\n"
               "  --version     the program's version\n")
        .arg(knownVoices(voiceCodes))
        .arg(minPitch)
        .arg(maxPitch)
        .arg(minSpeed)
        .arg(maxSpeed)
        .arg(maxJobs)
        .arg(soundFormatNames())
        .arg(userRulesFile());
}

// Pitch and speed always go to the session first. An explicit voice is looked up row by row until
// the table's first empty code, and a match chooses that row and returns an empty string.
// Otherwise a text file (no language given) takes its voice from INPUT's name, and a document
// defers to takeDocumentVoice, whose string is returned as is.
QString applyExportRequest(const ExportRequest& request, ReadingSession& session,
                           const std::optional<QString>& language) {
    session.setSettings({QString::number(request.pitch), QString::number(request.speed)});
    const LanguageTable& table = languageTable();
    for (int row = 0; !request.voice.isEmpty() && !table.langCodes[size_t(row)].isEmpty(); ++row)
        if (table.langCodes[size_t(row)] == request.voice) {
            session.chooseLanguage(row);
            return QString();
        }
    if (!language) {
        session.takeVoiceFromFileName(request.input);
        return QString();
    }
    return session.takeDocumentVoice(request.input, *language);
}
