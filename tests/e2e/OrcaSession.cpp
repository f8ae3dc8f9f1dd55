#include "OrcaSession.h"

#include "soundoverlap.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace {
// Every process of the session carries this mark, so that none outlives it.
const QString sessionMark = QStringLiteral("VELKO_E2E_ORCA");
const QString readerSink = QStringLiteral("orca");
// The sinks are the two channels of one null sink, so that one recorder takes both on one clock.
const QString desktopSink = QStringLiteral("velko_e2e_desktop");
constexpr int recordingRate = 16000;

// Orca's settings: its defaults, as a user who never changed them has them. With the file there,
// Orca takes this for a later start and asks nothing.
const char settings[] = R"({"general": {},
 "profiles": {"default": {"profile": ["Default", "default"]}},
 "pronunciations": {}, "keybindings": {}}
)";
// Loaded by Orca at start-up: its debug file is written line by line, not in blocks, so that what
// it says can be read as it says it.
const char customizations[] = R"(import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
)";

bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Orca's debug lines begin with the time of day, as "12:34:56.789012 - ".
bool beginsRecord(const QByteArray& log, qsizetype at) {
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d+ - "));
    return stamp.match(QString::fromLatin1(log.mid(at, 18))).hasMatch();
}

// Where the last record of the whole lines of `log` begins (0 when it is the first).
qsizetype lastRecordStart(const QByteArray& log) {
    qsizetype end = log.lastIndexOf('\n');
    while (end > 0) {
        const qsizetype start = log.lastIndexOf('\n', end - 1) + 1;
        if (beginsRecord(log, start)) return start;
        end = start - 1;
    }
    return 0;
}

// A record's body is the text in quotes followed by the voice Orca spoke it in, as
// "Paused.'{'established': False}" or "k ' voice=system{...}": the text ends at the quote after
// which only that follows.
QString utteranceText(const QString& body) {
    static const QRegularExpression voice(QStringLiteral("^(?: voice=[^\\s{]+)? ?\\{.*\\}$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (qsizetype quote = body.lastIndexOf(u'\''); quote >= 0;
         quote = quote > 0 ? body.lastIndexOf(u'\'', quote - 1) : -1)
        if (voice.match(body.mid(quote + 1)).hasMatch()) return body.left(quote);
    return body;
}
} // namespace

QList<Utterance> speechOutput(const QByteArray& debugLog) {
    static const QRegularExpression head(
        QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d)\\d* - SPEECH OUTPUT: '(.*)$"));
    // Orca indents the further lines of a text by 18 spaces, the width of the time.
    const QString indent(18, u' ');
    QList<Utterance> said;
    bool open = false;
    QTime at;
    QString body;
    const auto close = [&] {
        if (open) said.append({at, utteranceText(body)});
        open = false;
    };
    for (const QByteArray& raw : debugLog.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (open && line.startsWith(indent)) {
            body += u'\n' + line.mid(indent.size());
            continue;
        }
        close();
        const QRegularExpressionMatch m = head.match(line);
        if (!m.hasMatch()) continue;
        open = true;
        at = QTime::fromString(m.captured(1), QStringLiteral("HH:mm:ss.zzz"));
        body = m.captured(2);
    }
    close();
    return said;
}

bool OrcaSession::start(const QProcessEnvironment& base, const QString& folder, QString* error) {
    folder_ = folder;
    env_ = base;
    // A home and XDG folders of its own: Orca's settings, speech-dispatcher's socket and
    // configuration, and nothing of the user's.
    const QString home = folder + QStringLiteral("/home");
    const QString runtime = folder + QStringLiteral("/run");
    for (const QString& dir : {home, runtime})
        if (!QDir().mkpath(dir)) {
            if (error) *error = QStringLiteral("cannot make ") + dir;
            return false;
        }
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env_.insert(QStringLiteral("HOME"), home);
    env_.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env_.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env_.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Settings live in memory: nothing reaches a settings daemon or the user's settings.
    env_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env_.insert(sessionMark, folder);

    // The buses as a desktop starts them: nothing is set on the accessibility bus, which is
    // what Orca started by hand finds.
    if (!bus_.start(env_, error)) return false;
    env_ = bus_.env(env_);
    return startSound(error) && startOrca(error);
}

bool OrcaSession::startSound(QString* error) {
    const QString remap = QStringLiteral("module-remap-sink sink_name=%1 master=") + desktopSink +
                          QStringLiteral(" channels=1 master_channel_map=%2 channel_map=mono "
                                         "remix=no");
    return startSoundServer(
        sound_, env_, folder_ + QStringLiteral("/sound"),
        {QStringLiteral("module-null-sink sink_name=") + desktopSink +
             QStringLiteral(" channels=2 channel_map=front-left,front-right"),
         remap.arg(QString::fromLatin1(programSink), QStringLiteral("front-left")),
         remap.arg(readerSink, QStringLiteral("front-right"))},
        error);
}

bool OrcaSession::startOrca(QString* error) {
    const QString prefs = env_.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/orca");
    if (!QDir().mkpath(prefs) ||
        !writeText(prefs + QStringLiteral("/user-settings.conf"), settings) ||
        !writeText(prefs + QStringLiteral("/orca-customizations.py"), customizations)) {
        if (error) *error = QStringLiteral("cannot write Orca's settings in ") + prefs;
        return false;
    }
    debugPath_ = folder_ + QStringLiteral("/orca-debug.out");
    QProcessEnvironment orcaEnv = env_;
    // speech-dispatcher, which Orca starts, plays into the sink this names.
    orcaEnv.insert(QStringLiteral("PULSE_SINK"), readerSink);
    // Started as a user starts it, in a process namespace of its own: Orca refuses to start
    // while another Orca of this user runs (it looks for one by name among the processes it sees),
    // and this one never meets the user's own. The namespace ends with unshare, speech-dispatcher
    // and all.
    QStringList args = {QStringLiteral("--pid"), QStringLiteral("--fork"),
                        QStringLiteral("--mount-proc"), QStringLiteral("--kill-child")};
    // Without root, a user namespace that keeps the user's id (the buses know it by that id).
    if (::geteuid() != 0) args.prepend(QStringLiteral("--map-current-user"));
    args << QStringLiteral("orca") << QStringLiteral("--debug-file") << debugPath_;
    if (!orca_.start(QStringLiteral("unshare"), args, orcaEnv, error)) return false;
    // Up once it has greeted ("Screen reader on"), which also shows that its speech works.
    if (waitUntil([&] { return !said().isEmpty() || !orca_.running(); }, 60000) &&
        !said().isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("Orca did not speak: ") +
                 QString::fromUtf8(orca_.readOutput()).trimmed();
    return false;
}

void OrcaSession::stop() {
    recorder_.stop();
    // Orca does not end on SIGTERM while it waits for events; the mark ends it, speech-dispatcher
    // (which runs on its own once started), the sound server and the buses.
    if (!folder_.isEmpty()) endProcessesMarked(sessionMark, folder_);
    orca_.stop();
    sound_.stop();
}

QProcessEnvironment OrcaSession::programEnv(const QProcessEnvironment& base) const {
    QProcessEnvironment e = bus_.env(base);
    e.insert(QStringLiteral("PULSE_SERVER"), env_.value(QStringLiteral("PULSE_SERVER")));
    e.insert(QStringLiteral("PULSE_SINK"), QString::fromLatin1(programSink));
    return e;
}

QList<Utterance> OrcaSession::said() {
    QFile file(debugPath_);
    if (file.open(QIODevice::ReadOnly) && file.seek(debugRead_)) {
        const QByteArray more = file.readAll();
        debugRead_ += more.size();
        debugPending_ += more;
    }
    // Whole records only: the last one may still grow, and is read once the next begins.
    const qsizetype complete = lastRecordStart(debugPending_);
    if (complete > 0) {
        said_ += speechOutput(debugPending_.left(complete));
        debugPending_.remove(0, complete);
    }
    return said_;
}

qsizetype OrcaSession::waitForSaid(const QRegularExpression& pattern, qsizetype from,
                                   int timeoutMs) {
    qsizetype found = -1;
    waitUntil(
        [&] {
            const QList<Utterance> all = said();
            for (qsizetype i = from; i < all.size() && found < 0; ++i)
                if (pattern.match(all[i].text).hasMatch()) found = i;
            return found >= 0;
        },
        timeoutMs);
    return found;
}

bool OrcaSession::startRecording(QString* error) {
    stopRecording();
    static int count = 0;
    recordingPath_ = folder_ + QStringLiteral("/recording-%1.raw").arg(++count);
    recordingRead_ = 0;
    recording_ = {recordingRate, {}, {}};
    // Small fragments: the recording is read while it grows.
    if (!recorder_.start(QStringLiteral("parec"),
                         {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                          QStringLiteral("--rate=%1").arg(recordingRate),
                          QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=50"),
                          QStringLiteral("--device=") + desktopSink + QStringLiteral(".monitor")},
                         env_, error, recordingPath_))
        return false;
    if (waitUntil([&] { return !recording().program.isEmpty() || !recorder_.running(); }) &&
        recorder_.running())
        return true;
    if (error) *error = QStringLiteral("parec recorded nothing");
    return false;
}

const Recording& OrcaSession::recording() {
    QFile file(recordingPath_);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(recordingRead_)) return recording_;
    const QByteArray more = file.readAll();
    // Whole frames only: a left and a right sample, little-endian.
    const qsizetype frames = more.size() / 4;
    const auto* bytes = reinterpret_cast<const unsigned char*>(more.constData());
    for (qsizetype f = 0; f < frames; ++f) {
        const unsigned char* frame = bytes + 4 * f;
        recording_.program.append(qint16(frame[0] | frame[1] << 8));
        recording_.reader.append(qint16(frame[2] | frame[3] << 8));
    }
    recordingRead_ += 4 * frames;
    return recording_;
}

void OrcaSession::stopRecording() {
    if (!recorder_.running()) return;
    recorder_.stop();
    recording();
}

bool OrcaSession::quiet(Sink sink, int quietMs) {
    const Recording& r = recording();
    const QList<qint16>& samples = sink == Sink::Program ? r.program : r.reader;
    const qsizetype span = qsizetype(r.rate) * quietMs / 1000;
    return samples.size() >= span &&
           std::none_of(samples.end() - span, samples.end(),
                        [](qint16 s) { return std::abs(int(s)) > soundThreshold; });
}

bool OrcaSession::waitUntilQuiet(Sink sink, int quietMs, int timeoutMs) {
    return waitUntil([&] { return quiet(sink, quietMs); }, timeoutMs);
}
