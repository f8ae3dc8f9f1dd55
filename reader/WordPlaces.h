#pragma once
#include "engine/SynthCommand.h"

#include <QString>
#include <optional>
#include <vector>

// A stretch of a text: its first character (0-based) and its length, in the text's positions.
struct TextSpan {
    int start = 0;
    int length = 0;
    bool operator==(const TextSpan&) const = default;
};

// Finds in a unit, as the box holds it (every line break CR LF), the words the synthesizer tells
// of in the texts of the unit's pieces. The pieces of a unit are stretches of it in order, with
// what markup and asides take away between them (tags, brackets, the header, spaces at their
// ends), and each is changed on its way to the synthesizer: quotes and NULs become spaces, the
// x-system's caret an "x", a minus sign the word "minuso", hyphens that would read as options
// spaces. So each piece is laid over the unit from where the one before it ended, character for
// character; what the piece puts in has no place of its own and counts as the place it was put
// in at. What a pronunciation rule put in is laid over the unit as the written form it replaced:
// a word heard in it is the written word.
class WordPlaces {
public:
    explicit WordPlaces(QString unit) : unit_(std::move(unit)) {}

    // The words told next are in this piece: `text` is the synthesizer's text argument, and
    // `replaced` the stretches of it that rules put in.
    void beginPiece(const QString& text, const QList<SpokenSpan>& replaced = {});
    // Where the word told at `textPosition` (its first character in the piece's text, counted in
    // code points from 1, as the synthesizer counts) for `length` code points stands in the unit;
    // nullopt when none of its characters comes from the unit.
    std::optional<TextSpan> place(int textPosition, int length) const;

private:
    // Lays `text` over the unit from from_ on: the unit's position of each of its UTF-16 units
    // (-1 for none), and whether it stands for one of the unit's own characters.
    void lay(const QString& text, std::vector<int>& places, std::vector<bool>& own);

    QString unit_;
    qsizetype from_ = 0;          // where the next piece is looked for in the unit
    std::vector<int> codePoints_; // the UTF-16 index in the piece of each of its code points
    // The unit's stretch each UTF-16 unit of the piece stands at ([first, end), first -1 for
    // none), and whether it stands for some of the unit's own characters.
    std::vector<int> places_;
    std::vector<int> placeEnds_;
    std::vector<bool> ownPlace_;
};
