/*
 * Synthesizes queued pieces one at a time through worker processes and plays their sound with
 * numbered marks; each mark the player hears is looked up in the event table and told as a unit's
 * start, a word or a piece's end. startNext() starts the first piece not started once the one
 * before it is synthesized, and readSynthesis() turns each read into samples and marks for the
 * player. A piece's heard end takes it off the front of the deque. waitPending() runs nested event
 * loops woken by progressed(), and stop() raises the generation so every wait returns.
 */
#include "reader/WordFollower.h"

#include "engine/SynthWorkers.h"
#include "engine/WorkerSynthesis.h"
#include "platform/SoundPlayer.h"

#include <QEventLoop>

namespace {
// What one read of a synthesis brings: its samples, with a mark where each word begins.
struct Block : SynthOutput {
    // A reference to the piece's rate, so that a rate told in one read is kept for the later reads
    // of the same synthesis.
    int& rate;
    std::vector<qint16> samples;
    std::vector<SoundMark> marks;
    std::function<std::optional<qint64>(const SynthWord&)> markFor;

    explicit Block(int& r) : rate(r) {}
    void begin(int sampleRate) override { rate = sampleRate; }
    void sound(std::span<const qint16> s) override {
        samples.insert(samples.end(), s.begin(), s.end());
    }
    void word(const SynthWord& w) override {
        // The mark sits at the number of samples gathered so far, where the word's sound begins in
        // this block; a word with no place in the box gets none.
        if (const std::optional<qint64> id = markFor(w))
            marks.push_back({qint64(samples.size()), *id});
    }
};
} // namespace

WordFollower::WordFollower(SynthWorkers& workers, SoundPlayer& player, ProcessPath processPath,
                           QObject* parent)
    : QObject(parent), workers_(workers), player_(player), processPath_(std::move(processPath)) {
    connect(&player_, &SoundPlayer::markHeard, this, &WordFollower::heard);
    connect(&player_, &SoundPlayer::failed, this, &WordFollower::soundFailed);
}

WordFollower::~WordFollower() {
    stop();
}

void WordFollower::beginUnit(const QString& unit, int start) {
    unit_ = std::make_shared<Unit>(Unit{WordPlaces(unit), start, int(unit.size())});
    unitBegun_ = true;
}

void WordFollower::prepare(const QStringList& options) {
    // Any text stands for the piece's: the voice is what is wanted.
    if (const std::optional<SynthRequest> r = synthRequestFor(options + QStringList{"."}))
        workers_.warm(r->voice);
}

bool WordFollower::queue(const SynthCommand& command) {
    std::optional<SynthRequest> request =
        command.endsWithText ? synthRequestFor(command.args) : std::nullopt;
    if (!request) return false;
    // A piece queued without beginUnit() becomes its own unit, starting at 0, made from its text.
    if (!unit_) beginUnit(command.text(), 0);
    Piece piece;
    piece.command = command;
    piece.request = std::move(*request);
    piece.unit = unit_;
    // Only the first piece after beginUnit() is the first of its unit; the flag is cleared for the
    // pieces after it.
    piece.firstOfUnit = std::exchange(unitBegun_, false);
    pieces_.push_back(std::move(piece));
    startNext();
    return true;
}

qint64 WordFollower::addEvent(Event event) {
    events_.emplace(nextId_, event);
    return nextId_++;
}

void WordFollower::startNext() {
    for (Piece& p : pieces_) {
        // Nothing is synthesized past a piece the process path reads: its sound would come first.
        if (p.turnedDown || (p.started && !p.synthesized)) return;
        if (p.started) continue;
        p.started = true;
        p.unit->places.beginPiece(p.command.text(), p.command.replaced);
        const int fd = workers_.start(p.request);
        if (fd < 0) {
            p.turnedDown = true;
            emit progressed();
            return;
        }
        p.synthesis = std::make_unique<WorkerSynthesis>(fd, p.command.text());
        connect(p.synthesis.get(), &PieceSynthesis::changed, this, &WordFollower::readSynthesis);
        return;
    }
}

void WordFollower::readSynthesis() {
    auto under = std::find_if(pieces_.begin(), pieces_.end(), [](const Piece& p) {
        return p.synthesis && !p.synthesized && !p.turnedDown;
    });
    if (under == pieces_.end()) return;
    Piece& p = *under;
    Block block(p.rate);
    block.markFor = [&](const SynthWord& w) -> std::optional<qint64> {
        const std::optional<TextSpan> at = p.unit->places.place(w.textPosition, w.length);
        if (!at) return std::nullopt;
        return addEvent({Event::Kind::Word, {p.unit->start + at->start, at->length}});
    };
    p.synthesis->readInto(block);
    const PieceSynthesis::State state = p.synthesis->state();
    // The unit's start is marked at the first sample of the first block with sound or marks, once,
    // so unitHeard() comes as the unit begins to sound.
    if (p.rate > 0 && p.firstOfUnit && (!block.samples.empty() || !block.marks.empty())) {
        p.firstOfUnit = false;
        block.marks.insert(block.marks.begin(), {0, addEvent({Event::Kind::UnitStart,
                                                              {p.unit->start, p.unit->length}})});
    }
    // This end mark, after the last sample, is what takes the piece off the deque when it is
    // heard.
    if (state == PieceSynthesis::State::Done && p.rate > 0)
        block.marks.push_back(
            {qint64(block.samples.size()), addEvent({Event::Kind::PieceEnd, {}})});
    if (p.rate > 0 && (!block.samples.empty() || !block.marks.empty()))
        player_.enqueue(p.rate, 1, block.samples, block.marks);
    if (state == PieceSynthesis::State::Running) return;
    // Its signal is being told: the synthesis goes once that is over.
    p.synthesis.release()->deleteLater();
    if (state == PieceSynthesis::State::Done && p.rate > 0) {
        p.synthesized = true;
    } else {
        p.turnedDown = true;
        emit progressed();
    }
    startNext();
}

void WordFollower::heard(qint64 id) {
    const auto found = events_.find(id);
    // Marks still in the player after stop() or a sound failure cleared the table are ignored.
    if (found == events_.end()) return;
    const Event event = found->second;
    events_.erase(found);
    switch (event.kind) {
    case Event::Kind::UnitStart:
        emit unitHeard(event.span.start, event.span.length);
        break;
    case Event::Kind::Word:
        emit wordHeard(event.span.start, event.span.length);
        break;
    case Event::Kind::PieceEnd:
        // Pieces play in the order queued, so the one whose end is heard is the front one.
        if (!pieces_.empty()) pieces_.pop_front();
        startNext();
        emit progressed();
        break;
    }
}

void WordFollower::soundFailed(const QString& reason) {
    player_.stop();
    events_.clear();
    endSyntheses();
    for (Piece& p : pieces_)
        p.turnedDown = true;
    emit failed(reason);
    emit progressed();
}

void WordFollower::waitPending(int count) {
    const quint64 generation = generation_;
    // For example, with three pieces pending, waitPending(1) returns once two of them are heard or
    // read, or at once after stop().
    while (generation_ == generation && pending() > count) {
        Piece& front = pieces_.front();
        if (front.turnedDown) {
            // Everything before it has been heard: the program reads it now.
            const SynthCommand command = front.command;
            if (front.firstOfUnit) emit unitHeard(front.unit->start, front.unit->length);
            // The piece is taken off before the process path runs, which may call stop(); the
            // generation check after it then ends this wait.
            pieces_.pop_front();
            processPath_(command);
            if (generation_ != generation) return;
            startNext();
            continue;
        }
        // Events are served until something that can end the wait has happened. A wait nested
        // in a handler of this one is woken by the same signal, and each looks again.
        QEventLoop loop;
        connect(this, &WordFollower::progressed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void WordFollower::stop() {
    ++generation_;
    player_.stop();
    endSyntheses();
    pieces_.clear();
    events_.clear();
    unit_.reset();
    unitBegun_ = false;
    emit progressed();
}

void WordFollower::endSyntheses() {
    for (Piece& p : pieces_)
        if (p.synthesis) {
            p.synthesis->terminate();
            // It may be telling a signal now: it goes once that is over.
            p.synthesis.release()->deleteLater();
        }
}
