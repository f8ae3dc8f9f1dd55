// Other programs hand requests to VELKO over the session bus: here a bus of the test's own
// (dbus-daemon), the service and its callers on connections of their own, as two programs are.
#include "CoreSupport.h"
#include "PrivateBus.h"
#include "platform/ReadingBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>

namespace {
PrivateBus privateBus;

// What a listener hears of the service's signal.
class StateListener : public QObject {
    Q_OBJECT
public:
    QStringList heard;
public slots:
    void stateChanged(const QString& state) { heard.append(state); }
};

class ReadingBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { privateBus = PrivateBus::start(); }
    static void TearDownTestSuite() { privateBus.stop(); }
    void SetUp() override {
        VELKO_NEEDS(!privateBus.address.isEmpty(), privateBus.error.toStdString());
    }
    void TearDown() override { connections_.closeAll(); }
    // A connection of its own to the test's bus, as another program has.
    QDBusConnection connection(const QString& address = privateBus.address) {
        return connections_.open(address);
    }

private:
    BusConnections connections_;
};

// The service offered on a connection of its own, and every request it was asked.
struct Service {
    explicit Service(QDBusConnection bus) {
        QString error;
        offered = reading.offer(bus, &error);
        EXPECT_TRUE(offered) << error.toStdString();
        QObject::connect(&reading, &ReadingBus::asked,
                         [this](const ReadingRequest& r) { asked.append(r); });
    }
    ReadingBus reading;
    bool offered = false;
    QList<ReadingRequest> asked;
};

using Kind = ReadingRequest::Kind;
} // namespace

void PrintTo(const ReadingRequest& r, std::ostream* os) {
    *os << "{" << int(r.kind) << ", ";
    PrintTo(r.argument, os);
    *os << "}";
}

TEST_F(ReadingBusTest, EachCallReachesTheServiceAsItsRequest) {
    Service service(connection());
    const QDBusConnection caller = connection();
    const ReadingRequest requests[] = {
        {Kind::Speak, QStringLiteral("Ĉu vi aŭdas?\nJes. $(rm -rf ~) \"--pause\"")},
        {Kind::Speak, QString()},
        {Kind::Read, QStringLiteral("/tmp/a folder/story_eo.txt")},
        {Kind::Pause, QString()},
    };
    for (const ReadingRequest& r : requests) {
        const HandOver handed = handOverReading(caller, r, false, 0);
        EXPECT_EQ(handed.outcome, HandOver::Outcome::Delivered) << handed.error.toStdString();
    }
    ASSERT_TRUE(serveEventsUntil([&] { return service.asked.size() >= 4; }));
    EXPECT_EQ(service.asked, QList<ReadingRequest>(std::begin(requests), std::end(requests)));
}

// The running program's working folder is not the caller's: a relative path would name another
// file there.
TEST_F(ReadingBusTest, ARelativePathIsRefusedAndNothingIsRead) {
    Service service(connection());
    const QDBusConnection caller = connection();
    for (const QString& path : {QStringLiteral("story.txt"), QStringLiteral("../story.txt"),
                                QStringLiteral("~/story.txt")}) {
        const HandOver handed = handOverReading(caller, {Kind::Read, path}, false, 0);
        EXPECT_EQ(handed.outcome, HandOver::Outcome::Failed) << path.toStdString();
        EXPECT_TRUE(handed.error.contains(path)) << handed.error.toStdString();
    }
    // A request made after them is the first the service is asked.
    ASSERT_EQ(handOverReading(caller, {Kind::Pause, {}}, false, 0).outcome,
              HandOver::Outcome::Delivered);
    ASSERT_TRUE(serveEventsUntil([&] { return !service.asked.isEmpty(); }));
    EXPECT_EQ(service.asked, (QList<ReadingRequest>{{Kind::Pause, {}}}));
}

// A reading serves events while it speaks, for as long as it speaks: the caller has its answer
// before the request is done, or it would wait for the whole reading.
TEST_F(ReadingBusTest, TheCallerIsAnsweredBeforeTheRequestIsDone) {
    Service service(connection());
    const QDBusConnection caller = connection();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(readingBusService), QString::fromLatin1(readingBusPath),
        QString::fromLatin1(readingBusInterface), QStringLiteral("Speak"));
    call << QStringLiteral("Saluton.");
    QDBusPendingCallWatcher answer(caller.asyncCall(call));
    bool answeredWhileDoing = false;
    // The request is done as a reading is: serving events until the caller has its answer (the
    // guard only ends a hang).
    QObject::connect(&service.reading, &ReadingBus::asked, [&] {
        QEventLoop loop;
        QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!answer.isFinished()) loop.exec();
        answeredWhileDoing = answer.isFinished() && !answer.isError();
    });
    ASSERT_TRUE(serveEventsUntil([&] { return !service.asked.isEmpty(); }, 120000));
    EXPECT_TRUE(answeredWhileDoing) << answer.error().message().toStdString();
}

TEST_F(ReadingBusTest, TheReadingsStateReachesAListener) {
    Service service(connection());
    QDBusConnection listening = connection();
    StateListener listener;
    ASSERT_TRUE(listening.connect(
        QString(), QString::fromLatin1(readingBusPath), QString::fromLatin1(readingBusInterface),
        QStringLiteral("StateChanged"), &listener, SLOT(stateChanged(QString))));
    // A call answered makes sure the listener's match rule is in place before the signals.
    ASSERT_EQ(handOverReading(listening, {Kind::Pause, {}}, false, 0).outcome,
              HandOver::Outcome::Delivered);
    const QStringList states = {QStringLiteral("reading"), QStringLiteral("paused"),
                                QStringLiteral("reading"), QStringLiteral("idle")};
    for (const QString& s : states)
        service.reading.tellState(s);
    ASSERT_TRUE(serveEventsUntil([&] { return listener.heard.size() >= states.size(); }));
    EXPECT_EQ(listener.heard, states);
}

TEST_F(ReadingBusTest, WithoutTheServiceARequestSaysWhetherAnInstanceRuns) {
    const QDBusConnection caller = connection();
    // Nobody runs: this program may become VELKO.
    HandOver handed = handOverReading(caller, {Kind::Speak, QStringLiteral("x")}, false, 60000);
    EXPECT_EQ(handed.outcome, HandOver::Outcome::NoneRunning);
    // An instance holds the lock but never offers the service (it runs without the bus).
    handed = handOverReading(caller, {Kind::Speak, QStringLiteral("x")}, true, 300);
    EXPECT_EQ(handed.outcome, HandOver::Outcome::Failed);
    EXPECT_TRUE(handed.error.contains(QString::fromLatin1(readingBusService)))
        << handed.error.toStdString();
}

// Two starts at once: the first holds the lock and is still starting when the second asks.
TEST_F(ReadingBusTest, ARequestWaitsForAnInstanceThatIsStarting) {
    std::unique_ptr<Service> service;
    const QDBusConnection late = connection();
    QTimer::singleShot(300, [&] { service = std::make_unique<Service>(late); });
    const HandOver handed =
        handOverReading(connection(), {Kind::Speak, QStringLiteral("Saluton.")}, true, 120000);
    EXPECT_EQ(handed.outcome, HandOver::Outcome::Delivered) << handed.error.toStdString();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(serveEventsUntil([&] { return !service->asked.isEmpty(); }));
    EXPECT_EQ(service->asked, (QList<ReadingRequest>{{Kind::Speak, QStringLiteral("Saluton.")}}));
}

TEST_F(ReadingBusTest, TheNameIsOneInstancesUntilItEnds) {
    const QDBusConnection second = connection();
    {
        Service first(connection());
        ReadingBus other;
        QString error;
        EXPECT_FALSE(other.offer(second, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    ReadingBus after;
    QString error;
    EXPECT_TRUE(after.offer(second, &error)) << error.toStdString();
}

TEST_F(ReadingBusTest, WithoutABusTheWindowWorksAloneAndACallerCannotHandOver) {
    const QDBusConnection none = connection(QStringLiteral("unix:path=/nonexistent/velko-bus"));
    ASSERT_FALSE(none.isConnected());
    ReadingBus reading;
    QString error;
    EXPECT_FALSE(reading.offer(none, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(handOverReading(none, {Kind::Pause, {}}, false, 0).outcome,
              HandOver::Outcome::NoneRunning);
    const HandOver handed = handOverReading(none, {Kind::Pause, {}}, true, 0);
    EXPECT_EQ(handed.outcome, HandOver::Outcome::Failed);
    EXPECT_FALSE(handed.error.isEmpty());
}

#include "test_readingbus.moc"
