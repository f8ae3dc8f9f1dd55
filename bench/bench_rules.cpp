// Pronunciation rules: what 10 000 of them cost each piece of a reading, beside the same pieces
// made without rules, and what reading them in (compiling the matchers) costs once.
// Usage: bench_rules [rounds, 3 by default]. Machine-readable figures are the lines "@ key value".
#include "median.h"
#include "reader/PieceCursor.h"
#include "sentences.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int ruleCount = 10000;

// Made-up words that do not occur in the sentences, most of them whole-word rules for every
// voice, some for the voice read in, some matched anywhere, some patterns; and a few that do
// occur, so that the pieces are changed as a user's rules change them.
QList<PronunciationRule> manyRules() {
    using Kind = PronunciationRule::Kind;
    QList<PronunciationRule> rules;
    for (int i = 0; i < ruleCount - 4; ++i) {
        const QString word = QStringLiteral("zq%1vort").arg(i);
        const Kind kind = i % 20 == 0 ? Kind::Anywhere : i % 50 == 1 ? Kind::Pattern : Kind::Word;
        const QString written = kind == Kind::Pattern ? word + QStringLiteral("(\\d+)") : word;
        rules.append({written, QStringLiteral("vorto"), kind, i % 3 == 0,
                      i % 4 == 0 ? QStringLiteral("en") : QString()});
    }
    rules.append({QStringLiteral("train"), QStringLiteral("trane")});
    rules.append(
        {QStringLiteral("dog"), QStringLiteral("doggy"), Kind::Word, false, QStringLiteral("en")});
    rules.append({QStringLiteral("(\\d+) years"), QStringLiteral("\\1 winters"), Kind::Pattern});
    rules.append({QStringLiteral("ph"), QStringLiteral("f"), Kind::Anywhere});
    return rules;
}

// The time each piece of `text` takes to be made, read from the top, in µs.
double perPiece(const QString& text, const std::shared_ptr<const PronunciationRules>& rules,
                int* pieces) {
    Voicing voicing{QStringLiteral("en"), {}, {}, rules};
    QElapsedTimer clock;
    clock.start();
    PiecesFromTop all(text, voicing);
    int n = 0;
    while (all.next())
        ++n;
    *pieces = n;
    return double(clock.nsecsElapsed()) / 1000.0 / n;
}
} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QString text;
    for (int copy = 0; copy < 4; ++copy)
        for (const char* s : sentences)
            text += QString::fromUtf8(s) + u' ';

    std::vector<double> compileMs, withUs, withoutUs;
    int pieces = 0;
    const QList<PronunciationRule> rules = manyRules();
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        const auto compiled = std::make_shared<const PronunciationRules>(rules);
        compileMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The two take turns, so that the machine's moods fall on both.
        withoutUs.push_back(perPiece(text, nullptr, &pieces));
        withUs.push_back(perPiece(text, compiled, &pieces));
        std::printf("round %d: compile %.1f ms, a piece %.1f us with %d rules, %.1f us without\n",
                    r + 1, compileMs.back(), withUs.back(), ruleCount, withoutUs.back());
    }
    const double with = median(withUs), without = median(withoutUs);
    std::printf("@ rules_count %d\n@ rules_pieces %d\n", ruleCount, pieces);
    std::printf("@ rules_compile_ms %.1f\n", median(compileMs));
    std::printf("@ rules_piece_us %.1f\n@ rules_piece_plain_us %.1f\n", with, without);
    std::printf("@ rules_piece_extra_us %.1f\n", with - without);
    return 0;
}
