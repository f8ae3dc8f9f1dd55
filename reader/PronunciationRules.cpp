#include "reader/PronunciationRules.h"

#include "sources/EsperantoLetters.h"

#include <QCoreApplication>
#include <algorithm>

namespace {
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

const QString notWordBefore = QStringLiteral("(?<![\\p{L}\\p{N}\\p{M}_])");
const QString notWordAfter = QStringLiteral("(?![\\p{L}\\p{N}\\p{M}_])");

// `c` as a literal of an expression: ASCII punctuation escaped; every other character, letters
// beyond ASCII and surrogate halves included, stands for itself.
void appendLiteral(QString& out, QChar c) {
    if (c.unicode() < 128 && !c.isLetterOrNumber() && c != u'_') out += u'\\';
    if (c == QChar(0))
        out += u'0';
    else
        out += c;
}

// The written form of a word or "anywhere" rule as an expression, each Esperanto letter (ĉ or
// cx, Ĉ, Cx or CX) matching both of its writings.
QString writtenExpression(const QString& written) {
    QString out;
    for (qsizetype i = 0; i < written.size();) {
        const QChar c = written[i];
        char base = xSystemBase(c.unicode());
        qsizetype used = 1;
        if (!base && c.unicode() < 128 && QStringView(u"cghjsuCGHJSU").contains(c) &&
            i + 1 < written.size() && (written[i + 1] == u'x' || written[i + 1] == u'X')) {
            base = char(c.toLatin1());
            used = 2;
        }
        if (!base) {
            appendLiteral(out, c);
            ++i;
            continue;
        }
        const bool upper = base >= 'A' && base <= 'Z';
        char16_t letter = 0;
        for (const EsperantoLetter& l : esperantoLetters)
            if (l.base == base) letter = l.letter;
        out += QStringLiteral("(?:") + QChar(letter) + u'|' + QChar::fromLatin1(base) +
               (upper ? QStringLiteral("[xX])") : QStringLiteral("x)"));
        i += used;
    }
    return out;
}

// A pattern moved into a larger expression whose groups before it are `offset`: its numbered
// back references (\1, \g1, \g{1}) follow its groups. Character classes and \Q…\E are copied
// as they are.
QString shiftedReferences(const QString& pattern, int offset) {
    QString out;
    const qsizetype n = pattern.size();
    auto digitsFrom = [&](qsizetype i) {
        qsizetype j = i;
        while (j < n && pattern[j].isDigit())
            ++j;
        return j;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        if (c == u'[') {
            // A class ends at the first ']' not escaped and not its first member.
            qsizetype j = i + 1;
            if (j < n && pattern[j] == u'^') ++j;
            if (j < n && pattern[j] == u']') ++j;
            while (j < n && pattern[j] != u']')
                j += pattern[j] == u'\\' ? 2 : 1;
            j = std::min(j + 1, n);
            out += QStringView(pattern).sliced(i, j - i);
            i = j;
            continue;
        }
        if (c != u'\\' || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        const QChar e = pattern[i + 1];
        if (e == u'Q') {
            const qsizetype end = pattern.indexOf(QStringLiteral("\\E"), i + 2);
            const qsizetype j = end < 0 ? n : end + 2;
            out += QStringView(pattern).sliced(i, j - i);
            i = j;
            continue;
        }
        qsizetype from = -1, to = -1, next = -1;
        if (e.isDigit() && e != u'0') {
            from = i + 1;
            to = next = digitsFrom(from);
        } else if (e == u'g' && i + 2 < n && pattern[i + 2].isDigit()) {
            from = i + 2;
            to = next = digitsFrom(from);
        } else if (e == u'g' && i + 3 < n && pattern[i + 2] == u'{' && pattern[i + 3].isDigit()) {
            from = i + 3;
            to = digitsFrom(from);
            next = to < n && pattern[to] == u'}' ? to + 1 : -1;
        }
        if (next < 0) {
            out += QStringView(pattern).sliced(i, 2);
            i += 2;
            continue;
        }
        const int number = QStringView(pattern).sliced(from, to - from).toInt();
        out += QStringLiteral("\\g{%1}").arg(number + offset);
        i = next;
    }
    return out;
}

// The spoken form of a pattern rule for one match: \1 to \9 its groups, \0 the whole match, a
// doubled backslash one backslash.
QString expandSpoken(const QString& spoken, const QRegularExpressionMatch& match, int group,
                     int captures) {
    if (!spoken.contains(u'\\')) return spoken;
    QString out;
    for (qsizetype i = 0; i < spoken.size(); ++i) {
        const QChar c = spoken[i];
        if (c != u'\\' || i + 1 >= spoken.size()) {
            out += c;
            continue;
        }
        const QChar e = spoken[i + 1];
        if (e.isDigit()) {
            const int number = e.digitValue();
            if (number <= captures) out += match.captured(group + number);
            ++i;
        } else if (e == u'\\') {
            out += e;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Whether rules for the voice `ruleVoice` are for the voice named `name`: the same name, or one
// it is a variant or a region of ("en" for "en-us" and "en+f2").
bool voiceApplies(const QString& ruleVoice, const QString& name) {
    if (ruleVoice.isEmpty() || name == ruleVoice) return true;
    return name.startsWith(ruleVoice) && name.size() > ruleVoice.size() &&
           (name[ruleVoice.size()] == u'-' || name[ruleVoice.size()] == u'+');
}
} // namespace

QString ruleProblem(const PronunciationRule& rule) {
    if (rule.written.isEmpty())
        return QCoreApplication::translate("PronunciationRules", "The written form is empty.");
    if (rule.written.startsWith(u'#'))
        return QCoreApplication::translate(
            "PronunciationRules",
            "The written form may not begin with \"#\", which marks a comment in the "
            "file (as a pattern, write \"\\#\").");
    for (const QString* form : {&rule.written, &rule.spoken, &rule.voice})
        if (form->contains(u'\t') || form->contains(u'\n') || form->contains(u'\r'))
            return QCoreApplication::translate("PronunciationRules",
                                               "A rule may not hold a tab or a line break.");
    if (rule.kind != PronunciationRule::Kind::Pattern) return {};
    const QRegularExpression expression(rule.written,
                                        QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid())
        return QCoreApplication::translate("PronunciationRules",
                                           "The pattern does not compile: %1 (at character %2).")
            .arg(expression.errorString())
            .arg(expression.patternErrorOffset() + 1);
    if (expression.match(QString()).hasMatch())
        return QCoreApplication::translate(
            "PronunciationRules",
            "The pattern matches an empty text: it would be said everywhere.");
    return {};
}

PronunciationRules::PronunciationRules(QList<PronunciationRule> rules) : rules_(std::move(rules)) {
    for (PronunciationRule& r : rules_)
        r.voice = r.voice.toLower();
    // One matcher for the rules for every voice, and one for each voice that has rules of its own.
    QStringList voices{QString()};
    for (const PronunciationRule& r : std::as_const(rules_))
        if (!voices.contains(r.voice) && ruleProblem(r).isEmpty()) voices.append(r.voice);
    for (const QString& voice : std::as_const(voices)) {
        Matcher m = compile(voice);
        if (!m.chunks.empty()) matchers_.push_back(std::move(m));
    }
}

PronunciationRules::Matcher PronunciationRules::compile(const QString& voice) const {
    Matcher m;
    m.voice = voice;
    // The voice's own rules first (those of the voices it is a variant or region of included),
    // then those for every voice.
    std::vector<qsizetype> order;
    for (const bool own : {true, false})
        for (qsizetype i = 0; i < rules_.size(); ++i) {
            const PronunciationRule& r = rules_[i];
            if (own == !r.voice.isEmpty() && voiceApplies(r.voice, voice) &&
                ruleProblem(r).isEmpty())
                order.push_back(i);
        }
    // A compiled expression may take at most 64 K code units: a chunk stays well below that.
    constexpr size_t maxRules = 200;
    constexpr qsizetype maxLength = 12000;
    size_t from = 0;
    qsizetype length = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        length += rules_[order[k]].written.size() * 4 + 80;
        if (k + 1 == order.size() || k + 1 - from >= maxRules || length > maxLength) {
            addChunks(order, from, k + 1, m.chunks);
            from = k + 1;
            length = 0;
        }
    }
    return m;
}

void PronunciationRules::addChunks(const std::vector<qsizetype>& rules, size_t from, size_t to,
                                   std::vector<Chunk>& out) const {
    Chunk c;
    QString expression;
    int groups = 0;
    for (size_t k = from; k < to; ++k) {
        const PronunciationRule& r = rules_[rules[k]];
        Alternative a{rules[k], ++groups, 0};
        QString body;
        if (r.kind == PronunciationRule::Kind::Pattern) {
            a.captures =
                QRegularExpression(r.written, QRegularExpression::UseUnicodePropertiesOption)
                    .captureCount();
            body = shiftedReferences(r.written, a.group);
            groups += a.captures;
        } else {
            body = writtenExpression(r.written);
            if (r.kind == PronunciationRule::Kind::Word) {
                if (isWordChar(r.written.front())) body.prepend(notWordBefore);
                if (isWordChar(r.written.back())) body.append(notWordAfter);
            }
        }
        if (!expression.isEmpty()) expression += u'|';
        expression += (r.caseSensitive ? QStringLiteral("((?-i:") : QStringLiteral("((?i:")) +
                      body + QStringLiteral("))");
        c.alternatives.push_back(a);
    }
    c.expression = QRegularExpression(expression, QRegularExpression::UseUnicodePropertiesOption);
    c.expression.optimize();
    if (c.expression.isValid()) {
        out.push_back(std::move(c));
    } else if (to - from > 1) {
        // Patterns that compile alone may not together (a group's name taken twice), or the
        // chunk is too large: each half on its own.
        addChunks(rules, from, from + (to - from) / 2, out);
        addChunks(rules, from + (to - from) / 2, to, out);
    } else {
        qWarning("pronunciation rule \"%s\" not used: %s", qPrintable(rules_[rules[from]].written),
                 qPrintable(c.expression.errorString()));
    }
}

const PronunciationRules::Matcher* PronunciationRules::matcherFor(const QString& voice) const {
    const QStringList args = voiceArguments(voice);
    const QString name = args.isEmpty() ? QString() : args.first().toLower();
    // The voices that apply are prefixes of one another: the longest has them all.
    const Matcher* best = nullptr;
    for (const Matcher& m : matchers_)
        if (voiceApplies(m.voice, name) && (!best || m.voice.size() > best->voice.size()))
            best = &m;
    return best;
}

QString PronunciationRules::apply(const QString& text, const QString& voice,
                                  QList<SpokenSpan>* replaced) const {
    const Matcher* m = matcherFor(voice);
    if (!m || m->chunks.empty()) return text;
    // Each chunk's next match from where the text is not replaced yet; the leftmost wins, and
    // at one place the earlier chunk, whose rules come first.
    std::vector<QRegularExpressionMatch> next(m->chunks.size());
    std::vector<bool> none(m->chunks.size(), false);
    QString out;
    qsizetype done = 0;
    bool changed = false;
    for (;;) {
        size_t best = m->chunks.size();
        for (size_t c = 0; c < m->chunks.size(); ++c) {
            if (none[c]) continue;
            QRegularExpressionMatch& match = next[c];
            qsizetype from = done;
            while (!match.hasMatch() || match.capturedStart() < done ||
                   match.capturedLength() == 0) {
                if (from > text.size()) break;
                match = m->chunks[c].expression.match(text, from);
                if (!match.hasMatch()) break;
                from = match.capturedStart() + 1;
            }
            if (!match.hasMatch() || match.capturedLength() == 0) {
                none[c] = true;
                continue;
            }
            if (best == m->chunks.size() || match.capturedStart() < next[best].capturedStart())
                best = c;
        }
        if (best == m->chunks.size()) break;
        const QRegularExpressionMatch& match = next[best];
        const std::vector<Alternative>& alternatives = m->chunks[best].alternatives;
        // The alternative that matched holds the last group captured: those of the alternatives
        // tried before it are unset again.
        const int last = match.lastCapturedIndex();
        const auto a = std::prev(
            std::upper_bound(alternatives.begin(), alternatives.end(), last,
                             [](int group, const Alternative& alt) { return group < alt.group; }));
        const PronunciationRule& rule = rules_[a->rule];
        const QString spoken = rule.kind == PronunciationRule::Kind::Pattern
                                   ? expandSpoken(rule.spoken, match, a->group, a->captures)
                                   : rule.spoken;
        out += QStringView(text).sliced(done, match.capturedStart() - done);
        if (replaced) replaced->append({int(out.size()), int(spoken.size()), match.captured()});
        out += spoken;
        done = match.capturedEnd();
        changed = true;
    }
    if (!changed) return text;
    out += QStringView(text).sliced(done);
    return out;
}
