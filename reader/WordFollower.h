#pragma once
#include "engine/SynthCommand.h"
#include "engine/SynthRequest.h"
#include "reader/WordPlaces.h"

#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class SoundPlayer;
class SynthWorkers;
class WorkerSynthesis;

// Reads the pieces of units through libespeak-ng, each in a copy of its voice's process
// (SynthWorkers, so its samples are the program's), and plays their sound itself through a
// SoundPlayer, telling each word as the sound card plays it, in the box's positions. Pieces are
// synthesized one after another in the order they are queued, the next while the one before it
// plays, and their sound joins without a seam. A piece the library turns down (or fails) is read
// through `processPath` in its turn, once everything before it has been heard. Use it from the
// thread that owns the workers and the player.
class WordFollower : public QObject {
    Q_OBJECT
public:
    using ProcessPath = std::function<void(const SynthCommand&)>;
    WordFollower(SynthWorkers& workers, SoundPlayer& player, ProcessPath processPath,
                 QObject* parent = nullptr);
    ~WordFollower() override;

    // Whether the library can speak the piece exactly as the program would; the others go
    // through the process path.
    static bool takes(const SynthCommand& command) {
        return command.endsWithText && synthRequestFor(command.args).has_value();
    }

    // Has the voice of pieces with these options (the text left out) loaded ahead, so that the
    // first of them sounds at once.
    void prepare(const QStringList& options);
    // The pieces queued next are those of this unit, which begins at `start` in the box.
    void beginUnit(const QString& unit, int start);
    // Queues the piece after the others; its synthesis starts once the one before it has ended.
    // False, with nothing queued, when the library does not take it.
    bool queue(const SynthCommand& command);
    // Pieces queued whose sound has not all been heard (the one being heard among them).
    int pending() const { return int(pieces_.size()); }
    // Serves events until at most `count` pieces are pending, reading turned-down pieces through
    // the process path as their turn comes, or until stop().
    void waitPending(int count);
    // Silences at once, forgets every piece queued and ends their syntheses; a wait returns.
    void stop();

signals:
    // The first sound of the unit that begins at `start` is heard.
    void unitHeard(int start, int length);
    // The word at `start` (in the box) is heard from now on.
    void wordHeard(int start, int length);
    // The sound could not be played (no sound server, or it went away): every piece not heard
    // whole is read through the process path in its turn, the one that broke off from its start.
    void failed(const QString& reason);
    // A piece has been heard whole or turned down, or everything stopped: a wait looks again.
    void progressed();

private:
    struct Unit {
        WordPlaces places;
        int start = 0;
        int length = 0;
    };
    struct Piece {
        SynthCommand command;
        SynthRequest request;
        std::shared_ptr<Unit> unit;
        bool firstOfUnit = false;
        bool started = false;
        bool synthesized = false; // all its sound is queued in the player
        bool turnedDown = false;  // the process path reads it
        int rate = 0;             // of its sound, once the synthesis has told it
        std::unique_ptr<WorkerSynthesis> synthesis;
    };
    // What a mark stands for when it is heard.
    struct Event {
        enum class Kind { UnitStart, Word, PieceEnd } kind;
        TextSpan span;
    };

    // Starts the synthesis of the first piece not started, when none is under way and every
    // piece before it has its sound queued.
    void startNext();
    void readSynthesis();
    void heard(qint64 id);
    void soundFailed(const QString& reason);
    void endSyntheses();
    qint64 addEvent(Event event);

    SynthWorkers& workers_;
    SoundPlayer& player_;
    ProcessPath processPath_;
    std::shared_ptr<Unit> unit_; // the unit of the pieces queued next
    bool unitBegun_ = false;     // no piece of unit_ queued yet
    std::deque<Piece> pieces_;
    std::map<qint64, Event> events_;
    qint64 nextId_ = 0;
    quint64 generation_ = 0; // counts stop(), so that a wait ends
};
