/*
 * Reads and writes the pronunciation file. parseRules splits the bytes into lines, skips comments,
 * decodes each line as UTF-8 and hands it to ruleOfLine, which checks the field count, kind, case
 * and voice and finally asks ruleProblem. A bad line becomes a numbered problem while the other
 * lines are still read. formatRules writes every field out, defaults included. readRulesFile and
 * writeRulesFile wrap these with file access, and the writer goes through QSaveFile so the old
 * file stays until the commit.
 */
#include "reader/RulesFile.h"

#include "reader/SavedSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// The order must match PronunciationRule::Kind: the index found is cast to Kind when parsing, and
// the Kind is used as an index when formatting.
const QString kindNames[] = {QStringLiteral("word"), QStringLiteral("anywhere"),
                             QStringLiteral("pattern")};

// The rule a line holds, or nullopt with the reason in `why`.
std::optional<PronunciationRule> ruleOfLine(const QString& line, QString* why) {
    // Empty fields are kept, so "a\tb\t" has three fields, and its empty kind is rejected rather
    // than taken as the default.
    const QStringList fields = line.split(u'\t');
    if (fields.size() < 2 || fields.size() > 5) {
        *why = QCoreApplication::translate(
            "RulesFile", "a rule is written, a tab and spoken, then up to three fields more");
        return std::nullopt;
    }
    PronunciationRule rule;
    rule.written = fields[0];
    rule.spoken = fields[1];
    if (fields.size() > 2) {
        const auto kind = std::find(std::begin(kindNames), std::end(kindNames), fields[2]);
        if (kind == std::end(kindNames)) {
            *why = QCoreApplication::translate("RulesFile",
                                               "the kind \"%1\" is none of word, anywhere, pattern")
                       .arg(fields[2]);
            return std::nullopt;
        }
        rule.kind = PronunciationRule::Kind(kind - std::begin(kindNames));
    }
    if (fields.size() > 3) {
        if (fields[3] != u"case" && fields[3] != u"nocase") {
            *why = QCoreApplication::translate("RulesFile",
                                               "the case \"%1\" is neither case nor nocase")
                       .arg(fields[3]);
            return std::nullopt;
        }
        rule.caseSensitive = fields[3] == u"case";
    }
    // A missing voice field or "*" leaves the voice empty, meaning every voice; an explicitly
    // empty field is an error, not "every voice".
    if (fields.size() > 4 && fields[4] != u"*") {
        if (fields[4].isEmpty() || fields[4].contains(u' ')) {
            *why = QCoreApplication::translate("RulesFile", "the voice \"%1\" is not a voice code")
                       .arg(fields[4]);
            return std::nullopt;
        }
        rule.voice = fields[4];
    }
    *why = ruleProblem(rule);
    if (!why->isEmpty()) return std::nullopt;
    return rule;
}
} // namespace

RulesRead parseRules(const QByteArray& bytes) {
    RulesRead read;
    // A file ending in a newline yields a final empty element, which is skipped below like any
    // blank line.
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray raw = lines[n];
        if (raw.endsWith('\r')) raw.chop(1);
        // A byte order mark may begin the file.
        if (n == 0 && raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
        // The comment test runs on the raw bytes, so a "#" line is skipped even when it is not
        // valid UTF-8.
        if (raw.isEmpty() || raw.startsWith('#')) continue;
        // A fresh stateless decoder for each line, so hasError reports only this line and one bad
        // line cannot spoil the next.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = utf8(raw);
        QString why;
        std::optional<PronunciationRule> rule;
        if (utf8.hasError())
            why = QCoreApplication::translate("RulesFile", "it is not UTF-8 text");
        else
            rule = ruleOfLine(line, &why);
        if (rule)
            read.rules.append(*rule);
        else
            read.problems.append(
                QCoreApplication::translate("RulesFile", "Line %1: %2").arg(n + 1).arg(why));
    }
    return read;
}

QByteArray formatRules(const QList<PronunciationRule>& rules) {
    QByteArray out;
    for (const PronunciationRule& r : rules) {
        const QStringList fields{r.written, r.spoken, kindNames[int(r.kind)],
                                 r.caseSensitive ? QStringLiteral("case")
                                                 : QStringLiteral("nocase"),
                                 r.voice.isEmpty() ? QStringLiteral("*") : r.voice};
        out += fields.join(u'\t').toUtf8() + '\n';
    }
    return out;
}

RulesRead readRulesFile(const QString& path, QString* error) {
    QFile file(path);
    // A missing file gives an empty result and leaves `error` untouched.
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    return parseRules(file.readAll());
}

bool writeRulesFile(const QString& path, const QList<PronunciationRule>& rules, QString* error) {
    // The result of mkpath is not checked; a folder that cannot be made shows up as the open below
    // failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The steps short-circuit in order, and errorString tells of the one that failed; an
    // uncommitted QSaveFile discards its temporary file, so the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(formatRules(rules)) < 0 || !file.commit()) {
        if (error) *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

QString rulesFileBeside(const QString& settingsPath) {
    // For example, "/cfg/velko.conf" gives "/cfg/pronunciation.txt".
    return QFileInfo(settingsPath).dir().filePath(QStringLiteral("pronunciation.txt"));
}

QString userRulesFile() {
    return rulesFileBeside(SavedSettings::userFile());
}
