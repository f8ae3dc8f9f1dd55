// Bad inputs and failing synthesizers, one row each with the outcome expected: a clear message or
// a sound result, the text in the window kept, and the user's files never written.
#include "WindowSupport.h"
#include "platform/NumberText.h"

#include "engine/LanguageTable.h"
#include "sources/ChunkReader.h"
#include "sources/LineReader.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// What the user's folder holds: for every entry its kind, size, time of last change and, for
// ordinary files of a readable size, a digest of the content.
QMap<QString, QString> snapshot(const QString& dir) {
    QMap<QString, QString> state;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        QString entry = QStringLiteral("%1 %2 %3.%4")
                            .arg(st.st_mode)
                            .arg(st.st_size)
                            .arg(st.st_mtim.tv_sec)
                            .arg(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode) && st.st_size <= (64 << 20)) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                entry +=
                    u' ' +
                    QString::fromLatin1(
                        QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
        }
        state.insert(path, entry);
    }
    return state;
}

// Opens the FIFO for writing once `ms` have passed without being called off, which frees a reader
// blocked in opening it. Records whether that was needed.
class FifoWatch {
public:
    FifoWatch(const QString& fifo, int ms)
        : thread_([this, path = QFile::encodeName(fifo), ms] {
              std::unique_lock lock(m_);
              if (cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; }))
                  return;
              struct stat st {};
              if (::stat(path.constData(), &st) != 0 || !S_ISFIFO(st.st_mode)) return;
              const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) {
                  freed = true;
                  ::close(fd);
              }
          }) {}
    ~FifoWatch() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    std::atomic<bool> freed{false};

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

const QString keptText = QStringLiteral("The user's own text.");

class BadInputTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        user = tmp.filePath(QStringLiteral("user"));
        ASSERT_TRUE(QDir().mkpath(user));
    }

    QString file(const QString& name, const QByteArray& content) {
        const QString path = user + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    // Loads `path` by one of the three routes that take a file name from the user.
    enum Route { FileButton, FileBox, SpeakFile };
    void load(Route route, const QString& path) {
        switch (route) {
        case FileButton:
            dialogs.openFileAnswers.push_back(path);
            ui->press(Button::File);
            break;
        case FileBox:
            ui->setText(Box::FileName, path);
            ui->focus(Box::FileName);
            ui->key(Box::FileName, Qt::Key_Return);
            break;
        case SpeakFile:
            ui->setFileName(path);
            ui->press(Button::SpeakFile);
            break;
        }
    }

    QString user; // the user's folder
};

const char* routeName(int r) {
    static const char* const names[] = {"File", "Enter in the file-name box", "Speak[File]"};
    return names[r];
}
} // namespace

// Files that cannot be read as text, or only oddly, through each route that takes a file name:
// a clear message or a sound text, never a hang, and the folder exactly as it was.
TEST_F(BadInputTest, FilesAreReportedOrReadSoundlyAndNeverWritten) {
    QByteArray binary; // every byte but the line ends
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') binary += char(b);
    // Not UTF-8, so Windows-1252: ASCII and Latin-1 keep their codes, the bytes 80 to 9F are
    // these characters (the five the code page leaves undefined keep their own code).
    const QString high =
        QStringLiteral("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ");
    QString cp1252;
    for (int b = 0; b < 256; ++b) {
        if (b == '\r' || b == '\n') continue;
        cp1252 += b >= 0x80 && b < 0xA0 ? high[b - 0x80] : QChar(char16_t(b));
    }
    // The chunked reader makes a NUL a space; the line reader takes the bytes as they are.
    const QString binaryText = QStringLiteral(" ") + cp1252.mid(1);
    const QString binaryLine = cp1252 + QStringLiteral("\r\n");
    const QByteArray saluton = "Saluton.\r\n";

    struct Outcome {
        QString message; // a part of the one message shown; empty when none may be shown
        QString text;    // Text1 afterwards
        bool run = true;
    };
    const Outcome kept{QString(), keptText};
    auto refused = [](const char* part) { return Outcome{QString::fromUtf8(part), keptText}; };
    auto shows = [](const QString& text) { return Outcome{QString(), text}; };
    struct Case {
        const char* what;
        std::function<QString()> make; // creates the input, gives its path
        Outcome outcome[3];            // by route: File, Enter in the box, Speak[File]
    } cases[] = {
        {"a directory",
         [&] {
             QDir().mkpath(user + QStringLiteral("/folder.txt"));
             return user + QStringLiteral("/folder.txt");
         },
         {refused("directory"), refused("directory"), kept}},
        {"a path with a missing folder",
         [&] { return user + QStringLiteral("/no such folder/a.txt"); },
         {refused("No such file or directory"), refused("No such file or directory"), kept}},
        {"a FIFO",
         [&] {
             const QString path = user + QStringLiteral("/pipe.txt");
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             return path;
         },
         {refused("regular file"), refused("regular file"), kept}},
        {"a binary file",
         [&] { return file(QStringLiteral("binary.txt"), binary); },
         {shows(binaryText), shows(binaryLine), kept}},
        {"an empty file",
         [&] { return file(QStringLiteral("empty.txt"), QByteArray()); },
         {shows(QString()), shows(QString()), kept}},
        // Zeros without a line end: a chunk stops at chunkMaxBytes. The line reader stops at
        // lineByteLimit (checked below); the window would take far too long to lay out a line of
        // that many control characters.
        {"a 3 GB sparse file",
         [&] {
             const QString path = user + QStringLiteral("/huge.txt");
             QFile f(path);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(3) << 30));
             return path;
         },
         {shows(QString(chunkMaxBytes, u' ')), Outcome{QString(), QString(), false}, kept}},
        {"a name with spaces",
         [&] { return file(QStringLiteral("my story.txt"), saluton); },
         {shows(QString::fromLatin1(saluton)), shows(QString::fromLatin1(saluton)), kept}},
        {"a name with a line break",
         [&] { return file(QStringLiteral("two\nlines.txt"), saluton); },
         {shows(QString::fromLatin1(saluton)), shows(QString::fromLatin1(saluton)), kept}},
        {"a name with Esperanto letters",
         [&] { return file(QStringLiteral("ĉu ŝi ĝojas.txt"), saluton); },
         {shows(QString::fromLatin1(saluton)), shows(QString::fromLatin1(saluton)), kept}},
        // The name reaches the synthesizer whole: nothing in it becomes an option ("-w" would
        // write a file).
        {"a name with double quotes",
         [&] { return file(QStringLiteral("odd\" -w \"out.txt"), saluton); },
         {shows(QString::fromLatin1(saluton)), shows(QString::fromLatin1(saluton)), kept}},
    };
    for (const Case& c : cases) {
        const QString path = c.make();
        for (int route = FileButton; route <= SpeakFile; ++route) {
            SCOPED_TRACE(std::string(c.what) + ", " + routeName(route));
            const Outcome& want = c.outcome[route];
            if (!want.run) continue;
            ui->setText(Box::Main, keptText);
            ui->setText(Box::FileName, QString());
            dialogs.messages.clear();
            fake::clearLog();
            const QMap<QString, QString> before = snapshot(user);
            {
                FifoWatch watch(path, 5000);
                load(Route(route), path);
                EXPECT_FALSE(watch.freed) << "opening it blocked the window";
            }
            if (want.message.isEmpty()) {
                EXPECT_EQ(dialogs.messages, QStringList());
            } else {
                EXPECT_EQ(dialogs.messages.size(), 1);
                for (const QString& m : std::as_const(dialogs.messages))
                    EXPECT_TRUE(m.contains(want.message)) << m.toStdString();
            }
            if (route == SpeakFile) {
                // The synthesizer gets the name whole, or is not started at all.
                const QList<QStringList> runs = fake::log();
                if (want.message.isEmpty()) {
                    ASSERT_EQ(runs.size(), 1);
                    EXPECT_EQ(runs[0].mid(runs[0].size() - 2),
                              (QStringList{QStringLiteral("-f"), path}));
                } else {
                    EXPECT_EQ(runs, QList<QStringList>());
                }
            }
            EXPECT_EQ(ui->text(Box::Main), want.text);
            if (want.message.isEmpty() && route != SpeakFile) {
                EXPECT_EQ(ui->text(Box::Size), signPadded(ui->view(Box::Main).length()));
            }
            EXPECT_EQ(snapshot(user), before);
        }
    }
    EXPECT_EQ(childProcesses(), QList<int>());
}

// A file of any size without line ends is read in bounded steps: by File a chunk at a time, with
// Next for the rest; by the line reader up to lineByteLimit bytes of its one line.
TEST_F(BadInputTest, AHugeFileWithoutLineEndsIsReadInBoundedSteps) {
    const QString path = user + QStringLiteral("/huge.txt");
    const qint64 size = qint64(3) << 30;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(size));
    }
    const QMap<QString, QString> before = snapshot(user);

    dialogs.openFileAnswers.push_back(path);
    ui->press(Button::File);
    EXPECT_EQ(ui->view(Box::Main).length(), chunkMaxBytes);
    EXPECT_TRUE(ui->shown(Button::Next));
    EXPECT_EQ(ui->text(Box::BytesLeft), signPadded(size - chunkMaxBytes));
    ui->press(Button::Next);
    EXPECT_EQ(ui->view(Box::Main).length(), chunkMaxBytes);
    EXPECT_EQ(ui->text(Box::BytesLeft), signPadded(size - 2 * chunkMaxBytes));
    EXPECT_TRUE(ui->shown(Button::Next));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const LineText read = readTextLines(f);
    EXPECT_EQ(read.text.size(), lineByteLimit + 2);
    EXPECT_TRUE(read.limitReached);
    EXPECT_LT(f.pos(), 2 * lineByteLimit);
    EXPECT_EQ(snapshot(user), before);
}

// Synthesizers that fail in every way a process can: the reading goes on or stops as asked, the
// text is kept, no process is left behind, and the next reading works.
TEST_F(BadInputTest, FailingSynthesizersLoseNothingAndLeaveNoProcess) {
    const QString text = QStringLiteral("Unua frazo. Dua frazo. Tria frazo.");
    struct Case {
        const char* what;
        const char* mode;
        int speakMs;
        bool pause; // Pause is pressed while the first unit is spoken
        int spoken; // synthesizers started
    } cases[] = {
        {"crashes", "crash", 0, false, 3},
        {"exits at once", "", 0, false, 3},
        {"writes a lot to its output", "flood", 0, false, 3},
        {"hangs until stopped", "", 600000, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::setMode(c.mode);
        fake::setSpeakMs(c.speakMs);
        fake::clearLog();
        ui->setText(Box::Main, text);
        ui->view(Box::Main).setSelStart(0);
        bool stoppedByGuard = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stoppedByGuard = true;
            synth->stopSpeak();
        });
        const QMetaObject::Connection started =
            QObject::connect(synth.get(), &SynthDriver::processStarted, [&] {
                guard.start(20000);
                // Stopped only once it runs, so that it cannot be ended before it starts.
                if (c.pause && fake::waitForLog(1)) ui->press(Button::Pause);
            });
        ui->press(Button::Speak);
        QObject::disconnect(started);
        EXPECT_FALSE(stoppedByGuard);
        EXPECT_FALSE(ui->session().readBusy());
        EXPECT_EQ(synth->waitingCount(), 0);
        EXPECT_EQ(fake::log().size(), c.spoken);
        EXPECT_EQ(ui->text(Box::Main), text);
        EXPECT_EQ(dialogs.messages, QStringList());
        EXPECT_EQ(childProcesses(), QList<int>());

        // The program goes on working: the next reading speaks every unit.
        fake::setMode("");
        fake::setSpeakMs(0);
        fake::clearLog();
        ui->view(Box::Main).setSelStart(0);
        ui->press(Button::Speak);
        EXPECT_EQ(fake::log().size(), 3);
        EXPECT_EQ(ui->text(Box::Main), text);
    }
}

// The synthesizer removed while the program runs: the start fails, the error is shown and the
// program ends, with the text untouched until then.
TEST_F(BadInputTest, ASynthesizerRemovedWhileRunningIsReportedAndEndsTheProgram) {
    const QString copy = tmp.filePath(QStringLiteral("espeak copy"));
    ASSERT_TRUE(QFile::copy(fake::path(), copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
    restart({copy});

    const QString text = QStringLiteral("Unua frazo. Dua frazo.");
    ui->setText(Box::Main, text);
    ui->view(Box::Main).setSelStart(0);
    ASSERT_TRUE(QFile::remove(copy));
    ui->press(Button::Speak);
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages[0], QStringLiteral("No such file or directory"));
    EXPECT_TRUE(dialogs.ended);
    EXPECT_EQ(ui->text(Box::Main), text);
    EXPECT_EQ(childProcesses(), QList<int>());
}

// A clipboard of 10 MB: the letters within the walk are rewritten, and nothing of the rest is
// lost on the way into the text box.
TEST_F(BadInputTest, ATenMegabyteClipboardIsPastedWhole) {
    const QString line = QStringLiteral("Cxiuj homoj naskigxas liberaj kaj egalaj.\n");
    const QString body = line.repeated(int((10 << 20) / line.size()));
    QApplication::clipboard()->setText(QString::fromUtf8("ĉu ") + body + QString::fromUtf8("ŝi"));
    ui->press(Button::Paste);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QString shown = QStringLiteral("cxu ") + body + QString::fromUtf8("ŝi");
    shown.replace(u'\n', QStringLiteral("\r\n"));
    const QString text = ui->text(Box::Main);
    EXPECT_EQ(text.size(), shown.size());
    EXPECT_TRUE(text == shown);
}
