#include "reader/WordPlaces.h"

#include <algorithm>

namespace {
// Whether the piece's character `p` can be the unit's `u` as the piece was made of it.
bool standsFor(QChar p, QChar u) {
    if (p == u) return true;
    if (p == u'x') return u == u'^';
    if (p == u' ') return u == u'"' || u == QChar(0) || u == u'-';
    return false;
}

const QString minusWord = QStringLiteral("minuso");
} // namespace

void WordPlaces::beginPiece(const QString& text) {
    codePoints_.clear();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isLowSurrogate() || i == 0 || !text[i - 1].isHighSurrogate())
            codePoints_.push_back(int(i));
    places_.assign(size_t(text.size()), -1);
    ownPlace_.assign(size_t(text.size()), false);

    const qsizetype n = unit_.size();
    // The first of the unit's positions from `u` on where the piece's next `k` characters stand.
    auto find = [&](qsizetype p, qsizetype u, qsizetype k) -> qsizetype {
        k = std::min(k, text.size() - p);
        for (qsizetype v = u; v + k <= n; ++v) {
            qsizetype j = 0;
            while (j < k && standsFor(text[p + j], unit_[v + j]))
                ++j;
            if (j == k) return v;
        }
        return -1;
    };
    qsizetype u = from_;
    for (qsizetype p = 0; p < text.size();) {
        // A minus sign read out: the whole word stands for it.
        if (u < n && unit_[u] == u'-' && QStringView(text).sliced(p).startsWith(minusWord)) {
            for (qsizetype j = 0; j < minusWord.size(); ++j) {
                places_[size_t(p + j)] = int(u);
                ownPlace_[size_t(p + j)] = true;
            }
            p += minusWord.size();
            ++u;
            continue;
        }
        if (u < n && standsFor(text[p], unit_[u])) {
            places_[size_t(p)] = int(u++);
            ownPlace_[size_t(p)] = true;
            ++p;
            continue;
        }
        // A space put in stands where it was put; anything else the unit holds further on, past
        // what was left out of the piece (a tag, a bracket, a space), where the next few
        // characters stand together, else where it stands alone.
        qsizetype v = text[p] == u' ' ? -1 : find(p, u, 4);
        if (v < 0 && text[p] != u' ') v = find(p, u, 1);
        if (v < 0) {
            places_[size_t(p)] = int(u);
            ++p;
            continue;
        }
        u = v;
    }
    from_ = u;
}

std::optional<TextSpan> WordPlaces::place(int textPosition, int length) const {
    const qsizetype first = qsizetype(textPosition) - 1;
    if (first < 0 || first >= qsizetype(codePoints_.size()) || length <= 0) return std::nullopt;
    const qsizetype last = std::min<qsizetype>(first + length, qsizetype(codePoints_.size()));
    const size_t from = size_t(codePoints_[size_t(first)]);
    const size_t to =
        last < qsizetype(codePoints_.size()) ? size_t(codePoints_[size_t(last)]) : places_.size();
    int start = -1, end = -1;
    for (size_t i = from; i < to; ++i) {
        if (!ownPlace_[i]) continue;
        if (start < 0) start = places_[i];
        end = places_[i] + 1;
    }
    if (start < 0) return std::nullopt;
    return TextSpan{start, end - start};
}
