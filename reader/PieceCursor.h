#pragma once
#include "engine/SpeechSettings.h"
#include "engine/SynthCommand.h"
#include "reader/Markup.h"
#include "reader/PronunciationRules.h"

#include <QString>
#include <deque>
#include <functional>
#include <limits>
#include <memory>

// What the pieces of a reading are made with: the voice (which markup tags change as they are
// read), the pitch and speed, what the markup and aside reader keeps from unit to unit, and the
// user's pronunciation rules (none when null), which every piece's text goes through in its own
// voice.
struct Voicing {
    QString voice;
    SpeechSettings settings;
    MarkupState markup;
    std::shared_ptr<const PronunciationRules> rules;
};

// The one way from a text to the synthesizer's commands, used by the reader and by saving alike:
// (text, position) gives the unit that starts there, and a unit gives the commands of its pieces
// in order, each built when its turn comes with the voice and settings of that moment, so that a
// voice or setting changed while a piece is spoken applies from the next piece on.
class PieceCursor {
public:
    // `voicing` is the live one of a reading, or a copy for a save; it must outlive the cursor.
    explicit PieceCursor(Voicing& voicing) : voicing_(voicing) {}

    // Where the unit that starts at `pos` ends: its length, the character after its cut
    // included (fewer at the end of the text).
    static qsizetype unitLength(QStringView text, qsizetype pos);

    // Hands the commands of the unit's pieces to `piece` one by one, in order; `piece` returns
    // when the piece has been spoken (or stored). Pieces with nothing to speak are skipped.
    void speakUnit(const QString& unit, const std::function<void(const SynthCommand&)>& piece);

    // A reading from the top starts a marked-up text afresh.
    void startFromTop() { voicing_.markup.reset(); }

private:
    Voicing& voicing_;
};

// The pieces of a whole text read from the top, one at a time, as a save takes them: its own
// copy of a voicing, with the markup reset as a reading from the top resets it (the last tag's
// voice stays), and a cursor over it. It cuts its text one unit at a time, as the pieces are
// asked for.
class PiecesFromTop {
public:
    PiecesFromTop(QString text, Voicing voicing);
    PiecesFromTop(const PiecesFromTop&) = delete;
    PiecesFromTop& operator=(const PiecesFromTop&) = delete;

    // The next piece, or nullopt after the last. With `end`, the text is cut as if it ended
    // there: no unit reaches past it, and nullopt comes once the pieces before it are given; the
    // next call with a later end goes on from there.
    std::optional<ExportPiece> next(qsizetype end = std::numeric_limits<qsizetype>::max());
    qsizetype length() const { return text_.size(); }

private:
    QString text_;
    Voicing voicing_;
    PieceCursor cursor_{voicing_};
    qsizetype pos_ = 0;
    std::deque<ExportPiece> ready_;
};
