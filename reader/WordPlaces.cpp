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

void WordPlaces::beginPiece(const QString& text, const QList<SpokenSpan>& replaced) {
    codePoints_.clear();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isLowSurrogate() || i == 0 || !text[i - 1].isHighSurrogate())
            codePoints_.push_back(int(i));
    places_.assign(size_t(text.size()), -1);
    placeEnds_.assign(size_t(text.size()), -1);
    ownPlace_.assign(size_t(text.size()), false);

    // The piece as it was before the rules, each stretch they put in back as it was written;
    // `from[i]` is where that text's character i comes from in the piece (a character of a
    // written form: -1 - the stretch's index).
    QString written;
    std::vector<int> from;
    qsizetype done = 0;
    for (qsizetype k = 0; k < replaced.size(); ++k) {
        const SpokenSpan& span = replaced[k];
        for (; done < span.start && done < text.size(); ++done) {
            written += text[done];
            from.push_back(int(done));
        }
        written += span.written;
        from.insert(from.end(), size_t(span.written.size()), int(-1 - k));
        done = span.start + span.length;
    }
    for (; done < text.size(); ++done) {
        written += text[done];
        from.push_back(int(done));
    }

    std::vector<int> places;
    std::vector<bool> own;
    lay(written, places, own);
    // Each character of the piece stands where its own does, one a rule put in where the whole
    // written form does.
    for (size_t i = 0; i < from.size(); ++i) {
        if (!own[i]) continue;
        const int origin = from[i];
        const qsizetype first = origin >= 0 ? origin : replaced[-1 - origin].start;
        const qsizetype end = origin >= 0 ? origin + 1 : first + replaced[-1 - origin].length;
        for (size_t at = size_t(first); at < size_t(end); ++at) {
            places_[at] = ownPlace_[at] ? std::min(places_[at], places[i]) : places[i];
            placeEnds_[at] = std::max(placeEnds_[at], places[i] + 1);
            ownPlace_[at] = true;
        }
    }
}

void WordPlaces::lay(const QString& text, std::vector<int>& places, std::vector<bool>& own) {
    places.assign(size_t(text.size()), -1);
    own.assign(size_t(text.size()), false);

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
                places[size_t(p + j)] = int(u);
                own[size_t(p + j)] = true;
            }
            p += minusWord.size();
            ++u;
            continue;
        }
        if (u < n && standsFor(text[p], unit_[u])) {
            places[size_t(p)] = int(u++);
            own[size_t(p)] = true;
            ++p;
            continue;
        }
        // A space put in stands where it was put; anything else the unit holds further on, past
        // what was left out of the piece (a tag, a bracket, a space), where the next few
        // characters stand together, else where it stands alone.
        qsizetype v = text[p] == u' ' ? -1 : find(p, u, 4);
        if (v < 0 && text[p] != u' ') v = find(p, u, 1);
        if (v < 0) {
            places[size_t(p)] = int(u);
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
        if (start < 0 || places_[i] < start) start = places_[i];
        end = std::max(end, placeEnds_[i]);
    }
    if (start < 0) return std::nullopt;
    return TextSpan{start, end - start};
}
