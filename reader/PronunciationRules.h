#pragma once
#include "engine/SynthCommand.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <vector>

// One entry of the user's pronunciation dictionary: where the text holds `written`, `spoken` is
// said in its place.
struct PronunciationRule {
    enum class Kind {
        Word,     // the written form as a whole word: not inside a longer word
        Anywhere, // the written form wherever it stands, inside words too
        Pattern,  // a regular expression (PCRE); \1 to \9 in the spoken form are its groups
    };
    QString written;
    QString spoken;
    Kind kind = Kind::Word;
    bool caseSensitive = false;
    QString voice = {}; // a voice code ("eo"), or empty for every voice
    bool operator==(const PronunciationRule&) const = default;
};

// Why `rule` cannot be used (an empty written form, a pattern that does not compile or that
// matches an empty text, a written form the file would read as a comment), in the user's
// language; empty when it can.
QString ruleProblem(const PronunciationRule& rule);

// The rules of a dictionary, ready to be applied: the rules of each voice (its own first, then
// those for every voice, each group in the user's order) compiled into regular expressions of
// a few hundred rules each, an alternative a rule, which are tried together from each place:
// a text is gone through once by each, not once by each rule. Where several
// rules could match at one place, the first of them wins; the text a rule put in is not matched
// again. The written forms of words and of "anywhere" rules match their Esperanto letters in
// either writing, as the box holds them in the x-system: "ĉu" matches "cxu" and "ĉu", and so does
// a rule written "cxu". Patterns are matched as written. A rule with a problem (ruleProblem) is
// left out. Made once, it is only read: it may be shared between threads.
class PronunciationRules {
public:
    PronunciationRules() = default;
    explicit PronunciationRules(QList<PronunciationRule> rules);

    const QList<PronunciationRule>& rules() const { return rules_; }
    bool isEmpty() const { return matchers_.empty(); }

    // `text` with the rules of the voice specification `voice` (its voice name: "eo", "en-us";
    // a rule for "en" is also one for "en-us" and "en+f2") applied. `replaced`, when given, gets
    // the stretches the rules put in, in order, in the new text's positions.
    QString apply(const QString& text, const QString& voice,
                  QList<SpokenSpan>* replaced = nullptr) const;

private:
    struct Alternative {
        qsizetype rule = 0; // its index in rules_
        int group = 0;      // the capture group the whole alternative is
        int captures = 0;   // a pattern's own groups, numbered from group + 1
    };
    // One regular expression of a run of the rules in order: an expression may only grow so
    // large, so many rules take several, tried together.
    struct Chunk {
        QRegularExpression expression;
        std::vector<Alternative> alternatives;
    };
    struct Matcher {
        QString voice; // empty: the rules for every voice alone
        std::vector<Chunk> chunks;
    };
    // The chunks of the rules `rules` (indices into rules_, in order) from `from` to `to`, added
    // to `out`: one, or, when that does not compile, those of each half.
    void addChunks(const std::vector<qsizetype>& rules, size_t from, size_t to,
                   std::vector<Chunk>& out) const;
    Matcher compile(const QString& voice) const;
    const Matcher* matcherFor(const QString& voice) const;

    QList<PronunciationRule> rules_;
    std::vector<Matcher> matchers_;
};
