// Word mode with the real espeak-ng: each piece spoken by the library in a copy of its voice
// process and played through a sound server of the test's own (a null sink), each word told as
// the sink plays it.
#include "CoreSupport.h"
#include "NullSinkServer.h"
#include "Processes.h"
#include "engine/SynthDriver.h"
#include "engine/SynthWorkers.h"
#include "platform/SoundPlayer.h"
#include "reader/PieceCursor.h"
#include "reader/ScreenReader.h"
#include "reader/WordFollower.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <memory>
#include <unistd.h>

namespace {
struct Told {
    QStringList words;     // as the box holds them
    QList<int> unitStarts; // of the units heard
    QStringList sequence;  // the words, each unit's start told as "|" before them
    QStringList processPath;
    QStringList failures; // of the sound
};

class WordFollowerTest : public RealEspeakTest {
protected:
    void SetUp() override {
        RealEspeakTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QString error;
        VELKO_NEEDS(server_.start(&error), "a sound server: " + error.toStdString());
        player_ = std::make_unique<SoundPlayer>(nullptr, SoundPlayerOptions{server_.address()});
        follower_ =
            std::make_unique<WordFollower>(workers_, *player_, [this](const SynthCommand& c) {
                told_.processPath.append(c.text());
            });
        QObject::connect(follower_.get(), &WordFollower::wordHeard, [this](int start, int length) {
            told_.words.append(box_.mid(start, length));
            told_.sequence.append(box_.mid(start, length));
        });
        QObject::connect(follower_.get(), &WordFollower::unitHeard, [this](int start, int) {
            told_.unitStarts.append(start);
            told_.sequence.append(QStringLiteral("|"));
        });
        QObject::connect(follower_.get(), &WordFollower::failed,
                         [this](const QString& reason) { told_.failures.append(reason); });
    }
    void TearDown() override {
        EXPECT_EQ(told_.failures, QStringList()) << "the sound played throughout";
    }

    // Queues the pieces of the unit at `start` of the box as the reader cuts them, in `voice`.
    void queueUnit(int start, int length, const QString& voice,
                   const QList<PronunciationRule>& rules = {}) {
        const QString unit = box_.mid(start, length);
        Voicing voicing{voice, {}, {}, std::make_shared<const PronunciationRules>(rules)};
        PieceCursor cursor(voicing);
        follower_->beginUnit(unit, start);
        cursor.speakUnit(unit, [this](const SynthCommand& c) { EXPECT_TRUE(follower_->queue(c)); });
    }

    NullSinkServer server_;
    SynthWorkers workers_;
    std::unique_ptr<SoundPlayer> player_;
    std::unique_ptr<WordFollower> follower_;
    QString box_;
    Told told_;
};
} // namespace

TEST_F(WordFollowerTest, TheWordsOfASentenceAreHeardInOrderNoneSkipped) {
    box_ = QStringLiteral(
        "Antaŭe. La ĉielo brilas (tre hele) super ŝia verda kampo.\r\nC^u vi vidas?");
    const int second = int(box_.indexOf(u"La"));
    const int third = int(box_.indexOf(u"C^u"));
    queueUnit(second, third - second, QStringLiteral("eo"));
    queueUnit(third, int(box_.size()) - third, QStringLiteral("eo"));
    follower_->waitPending(0);
    // The letters beyond ASCII count one each, as the library counts them.
    EXPECT_EQ(told_.words, (QStringList{"La", "ĉielo", "brilas", "tre", "hele", "super", "ŝia",
                                        "verda", "kampo", "C^u", "vi", "vidas"}));
    EXPECT_EQ(told_.unitStarts, (QList<int>{second, third}));
    // Each unit is told before its first word, which it would otherwise clear at once.
    EXPECT_EQ(told_.sequence, (QStringList{"|", "La", "ĉielo", "brilas", "tre", "hele", "super",
                                           "ŝia", "verda", "kampo", "|", "C^u", "vi", "vidas"}));
    EXPECT_TRUE(told_.processPath.isEmpty());
}

TEST_F(WordFollowerTest, ThePreparedVoiceHasAServerWaitingBeforeItsFirstPiece) {
    follower_->prepare({"-v", "eo", "-p", "50"});
    // Before any piece: the voice process, and below it the server that will speak the piece.
    const auto copyWaits = [] {
        const QList<qint64> children = childrenOf(::getpid());
        return std::any_of(children.begin(), children.end(),
                           [](qint64 c) { return childrenOf(c).size() == 1; });
    };
    QElapsedTimer t;
    t.start();
    while (!copyWaits() && t.elapsed() < 60000)
        QThread::msleep(10);
    EXPECT_TRUE(copyWaits());
    box_ = QStringLiteral("Saluton, amiko.");
    queueUnit(0, int(box_.size()), QStringLiteral("eo"));
    follower_->waitPending(0);
    EXPECT_EQ(told_.words, (QStringList{"Saluton", "amiko"}));
}

TEST_F(WordFollowerTest, AWordARuleReplacedIsHeardOnTheWrittenWord) {
    box_ = QStringLiteral("Dro Zamenhof kaj UEA venis.");
    queueUnit(0, int(box_.size()), QStringLiteral("eo"),
              {{"Dro", "doktoro"}, {"UEA", "universala esperanto-asocio"}});
    follower_->waitPending(0);
    // The library tells of the words it speaks; each is shown on what the box holds for it.
    EXPECT_EQ(told_.words.first(), "Dro");
    EXPECT_EQ(told_.words.mid(1, 2), (QStringList{"Zamenhof", "kaj"}));
    EXPECT_GE(told_.words.count("UEA"), 2);
    EXPECT_EQ(told_.words.last(), "venis");
    EXPECT_EQ(told_.words.count("Dro"), 1);
    EXPECT_TRUE(told_.processPath.isEmpty());
}

TEST_F(WordFollowerTest, APieceTheLibraryTurnsDownIsReadByTheProcessPathInItsTurn) {
    box_ = QStringLiteral("Unu du. Tri kvar.");
    follower_->beginUnit(box_, 0);
    // A voice the library cannot load: the program is left to speak it (and say so).
    SynthCommand unknown;
    unknown.args = QStringList{"-v", "qqq", "Tri kvar."};
    unknown.endsWithText = true;
    queueUnit(0, 8, QStringLiteral("eo"));
    ASSERT_TRUE(follower_->queue(unknown));
    queueUnit(8, 10, QStringLiteral("eo"));
    QStringList wordsBeforeProcessPath;
    QObject::connect(follower_.get(), &WordFollower::wordHeard, [&] {
        if (told_.processPath.isEmpty()) wordsBeforeProcessPath = told_.words;
    });
    follower_->waitPending(0);
    EXPECT_EQ(told_.processPath, QStringList{"Tri kvar."});
    EXPECT_EQ(wordsBeforeProcessPath, (QStringList{"Unu", "du"}));
    EXPECT_EQ(told_.words, (QStringList{"Unu", "du", "Tri", "kvar"}));
}

TEST_F(WordFollowerTest, APieceWhoseArgumentsTheLibraryDoesNotTakeIsNotQueued) {
    SynthCommand quiet;
    quiet.args = QStringList{"-q", "Saluton."};
    quiet.endsWithText = true;
    EXPECT_FALSE(WordFollower::takes(quiet));
    EXPECT_FALSE(follower_->queue(quiet));
    EXPECT_EQ(follower_->pending(), 0);
}

TEST_F(WordFollowerTest, StopEndsTheWaitAndNoWordOfWhatWasQueuedIsToldAfterIt) {
    box_ = QStringLiteral("Unu du tri kvar kvin ses sep ok naŭ dek. Fino.");
    const int last = int(box_.indexOf(u"Fino"));
    queueUnit(0, last, QStringLiteral("eo"));
    QObject::connect(follower_.get(), &WordFollower::wordHeard, [this](int start, int) {
        if (box_.mid(start, 3) == u"du ") follower_->stop();
    });
    follower_->waitPending(0);
    EXPECT_EQ(follower_->pending(), 0);
    const QStringList atStop = told_.words;
    EXPECT_EQ(atStop, (QStringList{"Unu", "du"}));
    // A later unit is heard whole, and nothing of the stopped one among it.
    queueUnit(last, int(box_.size()) - last, QStringLiteral("eo"));
    follower_->waitPending(0);
    EXPECT_EQ(told_.words, atStop + QStringList{"Fino"});
}

namespace {
// A box that keeps every word mark and every unit selected, in order.
struct MarkLog : MemoryTextView {
    QStringList words;
    QStringList units;
    void setMark(Mark mark, int start, int length) override {
        MemoryTextView::setMark(mark, start, length);
        if (mark == Mark::Word && length > 0) words.append(text().mid(start, length));
    }
    void setSelLength(int len) override {
        MemoryTextView::setSelLength(len);
        if (len > 0) units.append(text().mid(selStart(), len));
    }
};

// The screen reader with word following, reading a box.
class WordModeTest : public WordFollowerTest {
protected:
    void SetUp() override {
        WordFollowerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(driver_.findEngine({realEspeak}));
        session_.chooseLanguage(0);
        session_.voicing().voice = QStringLiteral("eo");
        reader_.setWordFollower(follower_.get());
    }
    // Does `act` once the word at the start of `words` is heard.
    void whenHeard(const QString& words, const std::function<void()>& act) {
        QObject::connect(follower_.get(), &WordFollower::wordHeard,
                         [this, words, act](int at, int) {
                             if (box_.text().mid(at, words.size()) == words) act();
                         });
    }
    SynthDriver driver_;
    ReadingSession session_;
    MarkLog box_;
    ScreenReader reader_{session_, driver_, box_};
};
} // namespace

TEST_F(WordModeTest, EachUnitIsSelectedAndEachOfItsWordsMarkedInOrder) {
    box_.setText(QStringLiteral("Bonan tagon. Kiel vi fartas?\r\nBone, dankon."));
    reader_.screenRead();
    // The units as the reader cuts them: each with the character after its cut.
    EXPECT_EQ(box_.units, (QStringList{"Bonan tagon. ", "Kiel vi fartas?\r", "\nBone, dankon."}));
    EXPECT_EQ(box_.words,
              (QStringList{"Bonan", "tagon", "Kiel", "vi", "fartas", "Bone", "dankon"}));
    EXPECT_EQ(box_.marks[int(TextView::Mark::Word)].second, 0) << "no word marked after the end";
    EXPECT_EQ(session_.state(), ReadingState::Idle);
}

TEST_F(WordModeTest, PauseSilencesAtOnceAndKeepsTheUnit) {
    box_.setText(QStringLiteral("Unua frazo. Dua frazo estas iom pli longa ol la unua. Tria."));
    whenHeard(QStringLiteral("pli "), [this] { reader_.pause(); });
    reader_.screenRead();
    EXPECT_EQ(session_.state(), ReadingState::Paused);
    EXPECT_EQ(box_.words.last(), "pli");
    EXPECT_EQ(box_.selStart(), int(box_.text().indexOf(u"Dua")));
    EXPECT_FALSE(player_->isActive());
}

TEST_F(WordModeTest, SpeakDuringAReadingSkipsToTheNextUnit) {
    // The unit's second piece (the aside) is queued while its first is heard.
    box_.setText(QStringLiteral("Unu du (tri kvar) kvin ses sep. Ok naŭ. Dek."));
    whenHeard(QStringLiteral("du "), [this] { reader_.skip(); });
    reader_.screenRead();
    EXPECT_EQ(box_.words, (QStringList{"Unu", "du", "Ok", "naŭ", "Dek"}));
    EXPECT_EQ(box_.units, (QStringList{"Unu du (tri kvar) kvin ses sep. ", "Ok naŭ. ", "Dek."}));
    EXPECT_EQ(session_.state(), ReadingState::Idle);
}

TEST_F(WordModeTest, ASkipWhileTheNextUnitIsQueuedReadsThatUnitWhole) {
    // One piece a unit: while the first is heard, the second is already queued.
    box_.setText(QStringLiteral("Unu du tri kvar kvin. Ses sep. Ok."));
    whenHeard(QStringLiteral("kvar"), [this] { reader_.skip(); });
    reader_.screenRead();
    EXPECT_EQ(box_.words, (QStringList{"Unu", "du", "tri", "kvar", "Ses", "sep", "Ok"}));
}

TEST_F(WordModeTest, ASoundServerThatGoesAwayStopsTheReadingAtTheUnitHeard) {
    box_.setText(QStringLiteral("Unua frazo. Dua frazo estas iom pli longa ol la unua. Tria."));
    whenHeard(QStringLiteral("pli "), [this] { server_.stop(); });
    reader_.screenRead();
    // Not read on in silence to the end: stopped as Pause stops, at the unit being heard.
    EXPECT_EQ(session_.state(), ReadingState::Paused);
    EXPECT_FALSE(session_.soundLost.isEmpty());
    EXPECT_EQ(box_.selStart(), int(box_.text().indexOf(u"Dua")));
    EXPECT_FALSE(box_.units.contains(QStringLiteral("Tria.")));
    EXPECT_FALSE(told_.failures.isEmpty());
    told_.failures.clear();
}

TEST_F(RealEspeakTest, WithoutASoundServerEveryPieceIsReadByTheProcessPathInOrder) {
    QTemporaryDir nowhere;
    SoundPlayer player(nullptr, SoundPlayerOptions{QStringLiteral("unix:") +
                                                   nowhere.filePath(QStringLiteral("none"))});
    SynthWorkers workers;
    QStringList processPath, failures;
    WordFollower follower(workers, player,
                          [&](const SynthCommand& c) { processPath.append(c.text()); });
    QObject::connect(&follower, &WordFollower::failed,
                     [&](const QString& reason) { failures.append(reason); });
    follower.beginUnit(QStringLiteral("Unu. Du."), 0);
    for (const char* text : {"Unu.", "Du."})
        ASSERT_TRUE(follower.queue({{"-v", "eo", QString::fromLatin1(text)}, {}, true}));
    follower.waitPending(0);
    EXPECT_EQ(processPath, (QStringList{"Unu.", "Du."}));
    EXPECT_FALSE(failures.isEmpty());
}
