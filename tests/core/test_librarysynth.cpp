// Speech from libespeak-ng in place of the espeak-ng program: which argument lists the library
// takes and what it makes of them, the stream that carries its output between processes, and
// its samples, which must be those of the program for the same arguments, byte for byte.
#include "CoreSupport.h"
#include "Processes.h"
#include "SynthRecorder.h"
#include "engine/SynthRequest.h"
#include "engine/SynthStream.h"
#include "engine/SynthWorkers.h"
#include "engine/WavStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The settings of a request that differ from those of a list with no option, as "name=value"
// words in the order of the fields, then its text.
QString described(const SynthRequest& r) {
    const SynthRequest plain;
    QStringList words;
    auto add = [&](const char* name, const QString& value) {
        words.append(QString::fromLatin1(name) + u'=' + value);
    };
    auto number = [&](const char* name, const std::optional<int>& v) {
        if (v) add(name, QString::number(*v));
    };
    if (r.voice != plain.voice) add("voice", QString::fromUtf8(r.voice));
    number("rate", r.rate);
    number("volume", r.volume);
    number("pitch", r.pitch);
    number("gap", r.wordGap);
    number("capitals", r.capitals);
    number("line", r.lineLength);
    if (r.punctuation == SynthRequest::Punctuation::All) add("punct", QStringLiteral("all"));
    if (r.punctuation == SynthRequest::Punctuation::Listed)
        add("punct", QString::fromUtf8(r.punctuationList));
    if (r.encoding != plain.encoding) add("encoding", QString::number(int(r.encoding)));
    if (r.ssml) words.append(QStringLiteral("ssml"));
    if (!r.endPause) words.append(QStringLiteral("no-end-pause"));
    add("text", QString::fromUtf8(r.text));
    return words.join(u' ');
}
} // namespace

TEST(SynthRequest, ListsThatTheProgramReadsAsOptionsAndATextBecomeTheirRequest) {
    const QString longVoice = QStringLiteral("x").repeated(50);
    struct Case {
        QStringList args;
        QString request;
    } cases[] = {
        // The reader's pieces and asides.
        {{"-v", "eo", "-p", "50", "-s", "200", "Saluton."},
         "voice=eo rate=200 pitch=50 text=Saluton."},
        {{"-v", "en", "-p", "30", "very quietly)"}, "pitch=30 text=very quietly)"},
        // Voices written by markup with options after them.
        {{"-v", "de", "-s", "120", "-p", "50", "Hi."}, "voice=de rate=120 pitch=50 text=Hi."},
        {{"-v", "en", "-a", "20", "Hi."}, "volume=20 text=Hi."},
        {{"-v", "de", "-g", "5", "-k", "10", "-l", "20", "Hallo."},
         "voice=de gap=5 capitals=10 line=20 text=Hallo."},
        {{"-v", "en", "--punct", "Hi, you."}, "punct=all text=Hi, you."},
        {{"-v", "en", "--punct=,.", "Hi, you."}, "punct=,. text=Hi, you."},
        {{"--punct=" + QStringLiteral(",").repeated(120), "Hi."},
         "punct=" + QStringLiteral(",").repeated(99) + " text=Hi."},
        {{"--punct=,", "--punct", "Hi."}, "punct=all text=Hi."},
        {{"-v", "en", "-b", "1", "Hi."}, "encoding=1 text=Hi."},
        {{"-b", "x", "Hi."}, "encoding=2 text=Hi."},
        {{"-b", "9", "Hi."}, "encoding=2 text=Hi."},
        {{"-m", "-z", "<speak>Hi</speak>"}, "ssml no-end-pause text=<speak>Hi</speak>"},
        // Options grouped and values joined to them, as getopt reads them.
        {{"-mz", "-vde", "-p40", "Hi."}, "voice=de pitch=40 ssml no-end-pause text=Hi."},
        {{"-mvde", "Hi."}, "voice=de ssml text=Hi."},
        // The last of an option wins; numbers read as atoi reads them; a setting the program
        // leaves alone (a speed of 0, a negative volume) is not set.
        {{"-v", "en", "-s", "120", "-p", "50", "-s", "200", "Hi."}, "rate=200 pitch=50 text=Hi."},
        {{"-s", "200", "-s", "0", "-l", "0", "Hi."}, "text=Hi."},
        {{"-p", "5x", "-a", "-5", "-g", "abc", "Hi."}, "pitch=5 gap=0 text=Hi."},
        // The voice: the program's default for an empty name, at most 39 bytes of a long one.
        {{"-v", "", "Hi."}, "text=Hi."},
        {{"-v", longVoice, "Hi."}, "voice=" + longVoice.left(39) + " text=Hi."},
        // The text as the program receives it: UTF-8, ended at a NUL, "-" and "" as words.
        {{"-v", "eo", QString::fromUtf8("Ĉu?")}, QString::fromUtf8("voice=eo text=Ĉu?")},
        {{"-v", "eo", QStringLiteral("Hi") + QChar(0) + QStringLiteral("there")},
         "voice=eo text=Hi"},
        {{"-v", "eo", "-"}, "voice=eo text=-"},
        {{"-v", "eo", ""}, "voice=eo text="},
        {{"Hi."}, "text=Hi."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').left(80).toStdString());
        const std::optional<SynthRequest> r = synthRequestFor(c.args);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(described(*r), c.request);
    }
}

TEST(SynthRequest, ListsTheLibraryCannotBeSureToSpeakAsTheProgramAreRefused) {
    const QList<QStringList> refused = {
        {},
        // Options the library path does not take: files, standard input, phonemes, quiet,
        // a device, help, the end of options, and any long option but --punct.
        {"-f", "story.txt", "Hi."},
        {"-v", "en", "--stdin", "Hi."},
        {"-w", "out.wav", "Hi."},
        {"-x", "Hi."},
        {"-X", "Hi."},
        {"-q", "Hi."},
        {"-mq", "Hi."},
        {"-d", "default", "Hi."},
        {"-h", "Hi."},
        {"--", "Hi."},
        {"--pun", "Hi."},
        {"--punctuation", "Hi."},
        {"--phonout=/dev/null", "Hi."},
        {"--stdout", "Hi."},
        {"-y", "Hi."},
        // A word before the text; "-" and "" are words too.
        {"-v", "en", "extra", "Hi."},
        {"-v", "en", "-", "Hi."},
        {"", "Hi."},
        // No text: an option takes it as its value, or it is an option itself.
        {"-v", "en"},
        {"-v", "en", "-p", "Hi."},
        {"-v", "en", "-Hi."},
        {"-v", "en", "--"},
        // Encodings whose text the program would read as wide characters, or flags beyond.
        {"-b", "3", "Hi."},
        {"-b", "4", "Hi."},
        {"-b", "1", "-b", "2", "Hi."},
        {"-b", "-1", "Hi."},
    };
    for (const QStringList& args : refused) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        EXPECT_FALSE(synthRequestFor(args).has_value());
    }
}

namespace {
// A piece spoken by SynthWorkers, read to the end of its stream.
struct Spoken {
    SynthStream::State state = SynthStream::State::Failed;
    Recorder out;
};
// The stream on `fd` read to its end.
Spoken readToTheEnd(int fd) {
    Spoken s;
    if (fd < 0) return s;
    SynthStream stream;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !stream.feed(QByteArrayView(buffer, n), s.out)) break;
    }
    ::close(fd);
    s.state = stream.state();
    return s;
}
Spoken speakWith(SynthWorkers& workers, const SynthRequest& request) {
    return readToTheEnd(workers.start(request));
}

// The samples of the program's WAV stream for these arguments (and this standard input).
QByteArray programSamples(const QStringList& args, int* rate = nullptr,
                          const QByteArray& input = {}) {
    QProcess p;
    p.start(realEspeak, args + QStringList{QStringLiteral("--stdout")});
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return "(the program failed)";
    WavStream wav;
    QByteArray samples;
    wav.feed(p.readAllStandardOutput(), samples);
    if (rate && wav.format()) *rate = wav.format()->sampleRate;
    return samples;
}

using LibrarySynthTest = RealEspeakTest;
} // namespace

TEST_F(LibrarySynthTest, EveryPieceIsTheProgramsSoundByteForByteAlsoAfterOthers) {
    const QString esperanto = QStringLiteral("Saluton, kara amiko. Cxu vi fartas bone hodiaux?");
    // Over 100 000 bytes, the size from which the program gets its text on standard input.
    const QString large =
        QStringLiteral("Unu, du.") + QString(100000, u' ') + QStringLiteral("Tri.");
    const QList<QStringList> pieces = {
        {"-v", "eo", "-p", "50", esperanto},
        {"-v", "en", "-p", "50", "Hello there, this is the first piece of speech."},
        {"-v", "eo", "-p", "50", esperanto}, // after another voice, as if alone
        {"-v", "eo", "-p", "50", esperanto}, // after itself
        {"-v", "eo", "-p", "70", "-s", "220", "La suno brilas super la maro."},
        {"-v", "de", "-p", "50", "-s", "150", "Guten Tag, wie geht es Ihnen?"},
        {"-v", "en", "-p", "30", "very quietly)"},
        {"-v", "en", "-s", "120", "-p", "50", "Good day to you."},
        {"-v", "en", "-a", "20", "A quiet voice."},
        {"-v", "en", "-g", "5", "Words with gaps between them."},
        {"-v", "en", "-k", "10", "Capitals Like These."},
        {"-v", "en", "-l", "20", "A short line\nand a line after it."},
        {"-v", "en", "--punct", "Hi, you; there!"},
        {"-v", "en", "--punct=;", "Hi, you; there!"},
        {"-v", "en", "-b", "1", QString::fromUtf8("Naïve café.")},
        {"-v", "en", "-m", "<speak>Hello <break time=\"300ms\"/> there.</speak>"},
        {"-v", "en", "-z", "No pause at the end."},
        {"-v", "en", ""},
        {"-v", "eo", "-p", "50", large},
    };
    SynthWorkers workers;
    for (const QStringList& args : pieces) {
        SCOPED_TRACE(args.join(u' ').left(80).toStdString());
        const std::optional<SynthRequest> request = synthRequestFor(args);
        ASSERT_TRUE(request.has_value());
        const Spoken spoken = speakWith(workers, *request);
        EXPECT_EQ(spoken.state, SynthStream::State::Spoken);
        int rate = 0;
        const QByteArray expected = programSamples(args, &rate);
        EXPECT_EQ(spoken.out.rates, QList<int>{rate});
        EXPECT_EQ(spoken.out.samples.size(), expected.size());
        EXPECT_TRUE(spoken.out.samples == expected) << "the samples differ";
    }
    // Over 100 000 bytes the program reads the text from standard input: the same sound.
    EXPECT_TRUE(programSamples({"-v", "eo", "-p", "50", "--stdin"}, nullptr, large.toUtf8()) ==
                programSamples({"-v", "eo", "-p", "50", large}));
}

TEST_F(LibrarySynthTest, EachWordComesAmongTheSamplesWhereItBegins) {
    SynthWorkers workers;
    const Spoken spoken =
        speakWith(workers, *synthRequestFor({"-v", "eo", "Saluton, kara amiko. Jes."}));
    ASSERT_EQ(spoken.state, SynthStream::State::Spoken);
    ASSERT_EQ(spoken.out.words.size(), 4);
    // Positions and lengths in characters from 1, as the library counts them.
    QList<std::pair<int, int>> places;
    for (const SynthWord& w : spoken.out.words)
        places.append({w.textPosition, w.length});
    EXPECT_EQ(places, (QList<std::pair<int, int>>{{1, 7}, {10, 4}, {15, 5}, {22, 3}}));
    for (qsizetype i = 0; i < spoken.out.words.size(); ++i) {
        const SynthWord& w = spoken.out.words[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(spoken.out.samplesBeforeWord[i], w.sample);
        EXPECT_EQ(w.audioMs, int(w.sample * 1000 / 22050));
        if (i > 0) {
            EXPECT_GT(w.sample, spoken.out.words[i - 1].sample);
        }
    }
    EXPECT_LT(spoken.out.words.last().sample, spoken.out.count);
}

TEST_F(LibrarySynthTest, AVoiceTheLibraryCannotLoadIsDeclinedWithoutASound) {
    SynthWorkers workers;
    const Spoken spoken = speakWith(workers, *synthRequestFor({"-v", "qqq", "Hi."}));
    EXPECT_EQ(spoken.state, SynthStream::State::Declined);
    EXPECT_TRUE(spoken.out.samples.isEmpty());
    // The program makes nothing of it either.
    QProcess p;
    p.start(realEspeak, {"-v", "qqq", "--stdout", "Hi."});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    // Another voice still speaks.
    EXPECT_EQ(speakWith(workers, *synthRequestFor({"-v", "en", "Hi."})).state,
              SynthStream::State::Spoken);
}

TEST_F(LibrarySynthTest, MoreVoicesThanAreKeptAtATimeStillSpeakEveryPieceSentToThem) {
    // Every piece is sent before any is read: the voice processes sent away to make room for
    // others still have pieces to fork copies for.
    const QList<QStringList> pieces = {
        {"-v", "eo", "Unu."},    {"-v", "en", "Two."},   {"-v", "de", "Drei."},
        {"-v", "fr", "Quatre."}, {"-v", "es", "Cinco."}, {"-v", "eo", "Ses."},
    };
    ASSERT_GT(pieces.size(), qsizetype(SynthWorkers::maxVoices) + 1);
    SynthWorkers workers;
    QList<int> fds;
    for (const QStringList& args : pieces)
        fds.append(workers.start(*synthRequestFor(args)));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i].join(u' ').toStdString());
        const Spoken spoken = readToTheEnd(fds[i]);
        EXPECT_EQ(spoken.state, SynthStream::State::Spoken);
        EXPECT_TRUE(spoken.out.samples == programSamples(pieces[i]));
    }
}

TEST_F(LibrarySynthTest, OnlyTheProgramThatComesWithTheLibraryIsStoodFor) {
    EXPECT_TRUE(SynthWorkers::standFor(realEspeak));
    EXPECT_FALSE(SynthWorkers::standFor(fake::path()));
    EXPECT_FALSE(SynthWorkers::standFor(QStringLiteral("/nonexistent/espeak-ng")));
    EXPECT_FALSE(SynthWorkers::standFor(QString()));
}

namespace {
// The programs this process's own children run, as paths.
QStringList childPrograms() {
    QStringList programs;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs)) {
        QFile stat(proc.filePath(pid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid …", where the name may hold anything.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() < 2 || after[1].toLongLong() != ::getpid()) continue;
        programs.append(QFileInfo(proc.filePath(pid + QStringLiteral("/exe"))).canonicalFilePath());
    }
    return programs;
}
} // namespace

TEST_F(LibrarySynthTest, AVoiceProcessIsTheVoiceProgramNotACopyOfThisOne) {
    // This program may run threads: a bare copy of it would start with whatever lock one of them
    // held as it was made, and wait for it for ever. The voice process starts afresh.
    SynthWorkers workers;
    EXPECT_EQ(speakWith(workers, *synthRequestFor({"-v", "eo", "Saluton."})).state,
              SynthStream::State::Spoken);
    const QString voiceProgram = QFileInfo(SynthWorkers::voiceProgram()).canonicalFilePath();
    ASSERT_FALSE(voiceProgram.isEmpty())
        << "no voice program at " << qPrintable(SynthWorkers::voiceProgram());
    EXPECT_EQ(childPrograms(), QStringList{voiceProgram});
}

TEST_F(LibrarySynthTest, APieceWhoseReaderGoesAwayLeavesItsServerToSpeakTheNextExactly) {
    // One server speaks the voice's pieces one after another: a piece nobody reads to its end
    // stops there, and the same server speaks the next as the program does.
    SynthWorkers workers;
    const QStringList next = {"-v", "eo", "-p", "50", "Saluton, kara amiko."};
    ASSERT_EQ(speakWith(workers, *synthRequestFor(next)).state, SynthStream::State::Spoken);
    const QList<qint64> voices = childrenOf(::getpid());
    ASSERT_EQ(voices.size(), 1);
    const QList<qint64> servers = childrenOf(voices.first());
    ASSERT_EQ(servers.size(), 1);
    const int fd = workers.start(*synthRequestFor(
        {"-v", "eo", "-p", "50", QStringLiteral("Unu longa frazo post alia. ").repeated(400)}));
    ASSERT_GE(fd, 0);
    char some[4096];
    ASSERT_GT(::read(fd, some, sizeof some), 0);
    ::close(fd);
    const Spoken spoken = speakWith(workers, *synthRequestFor(next));
    EXPECT_EQ(spoken.state, SynthStream::State::Spoken);
    EXPECT_TRUE(spoken.out.samples == programSamples(next));
    EXPECT_EQ(childrenOf(voices.first()), servers);
}
