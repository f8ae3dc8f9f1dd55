// The global key where the compositor keeps the keyboard (Wayland): asked of the desktop portal's
// global shortcuts. Here a bus of the test's own with a stand-in portal on a connection of its
// own, answering as the portal does: each call's reply names a Request object, whose Response
// signal tells how it went.
#include "CoreSupport.h"
#include "PrivateBus.h"
#include "StandInPortal.h"

#include <QEventLoop>
#include <QTimer>

namespace {
using namespace standin;
PrivateBus privateBus;

class PortalShortcutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { privateBus = PrivateBus::start(); }
    static void TearDownTestSuite() { privateBus.stop(); }
    void SetUp() override {
        VELKO_NEEDS(!privateBus.address.isEmpty(), privateBus.error.toStdString());
    }
    void TearDown() override {
        portal_.reset();
        connections_.closeAll();
    }
    // A connection of its own to the test's bus, as another program has.
    QDBusConnection connection(const QString& address = privateBus.address) {
        return connections_.open(address);
    }
    // The stand-in portal, offered on a connection of its own.
    StandInPortal& offerPortal() {
        QDBusConnection bus = connection();
        portal_ = std::make_unique<StandInPortal>(bus);
        EXPECT_TRUE(bus.registerVirtualObject(desktop, portal_.get(), QDBusConnection::SubPath));
        EXPECT_TRUE(bus.registerService(service));
        return *portal_;
    }

    // VELKO's side, on a connection of its own, and what it told.
    struct Key {
        explicit Key(QDBusConnection bus) : shortcut(std::move(bus)) {
            QObject::connect(&shortcut, &PortalShortcut::answered,
                             [this](PortalShortcut::Outcome o) { answers.append(o); });
            QObject::connect(&shortcut, &PortalShortcut::pressed, [this] { ++presses; });
        }
        // Binds `key` and waits for the answer.
        bool bindAndWait(QKeyCombination key) {
            const qsizetype before = answers.size();
            shortcut.bind(key, QStringLiteral("Read the selection"));
            return serveEventsUntil([&] { return answers.size() > before; });
        }
        PortalShortcut shortcut;
        QList<PortalShortcut::Outcome> answers;
        int presses = 0;
    };

private:
    BusConnections connections_;
    std::unique_ptr<StandInPortal> portal_;
};

using Outcome = PortalShortcut::Outcome;
const QKeyCombination ctrlAltS(Qt::ControlModifier | Qt::AltModifier, Qt::Key_S);
const QKeyCombination metaF9(Qt::MetaModifier, Qt::Key_F9);

// Serves events for a while: time enough for a loop of requests to show, were there one.
void serveAWhile() {
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

// The Response may come before the call's reply: it is listened for on the path the portal will
// use before the call is made.
TEST_F(PortalShortcutTest, TheKeyIsBoundOnASessionOfItsOwnWithItsTrigger) {
    StandInPortal& portal = offerPortal();
    for (const bool beforeReply : {false, true}) {
        portal.answerBeforeReply = beforeReply;
        portal.calls.clear();
        portal.bound.clear();
        portal.options.clear();
        {
            Key key(connection());
            ASSERT_TRUE(key.bindAndWait(ctrlAltS)) << beforeReply;
            EXPECT_EQ(key.answers, QList<Outcome>{Outcome::Bound});
        }
        // Its end closes the session.
        ASSERT_TRUE(serveEventsUntil([&] { return portal.calls.size() == 3; }));
        EXPECT_EQ(portal.calls,
                  (QStringList{QStringLiteral("CreateSession"), QStringLiteral("BindShortcuts"),
                               QStringLiteral("Close")}));
        EXPECT_EQ(portal.closed.last(), portal.sessions.last());
        ASSERT_EQ(portal.bound.size(), 1);
        EXPECT_EQ(portal.bound[0].session, portal.sessions.last());
        EXPECT_EQ(portal.bound[0].id, QStringLiteral("read-selection"));
        EXPECT_EQ(portal.bound[0].properties.value(QStringLiteral("preferred_trigger")),
                  QStringLiteral("CTRL+ALT+s"));
        EXPECT_EQ(portal.bound[0].properties.value(QStringLiteral("description")),
                  QStringLiteral("Read the selection"));
        // Each request had a token of its own.
        ASSERT_EQ(portal.options.size(), 2);
        EXPECT_NE(portal.options[0].value(QStringLiteral("handle_token")),
                  portal.options[1].value(QStringLiteral("handle_token")));
    }
}

// The Response may come as soon as the portal has the call, even before a caller of another
// thread or program has read the reply: the bus takes the caller's match for it first.
TEST_F(PortalShortcutTest, EachResponseIsListenedForBeforeItsCall) {
    StandInPortal& portal = offerPortal();
    BusMonitor monitor;
    QString error;
    ASSERT_TRUE(monitor.start(privateBus.address, &error)) << error.toStdString();
    Key key(connection());
    ASSERT_TRUE(key.bindAndWait(ctrlAltS));
    ASSERT_EQ(key.answers, QList<Outcome>{Outcome::Bound});
    ASSERT_TRUE(monitor.readUntil("member=BindShortcuts"));
    ASSERT_EQ(portal.requests.size(), 2);
    const char* const calls[] = {"member=CreateSession", "member=BindShortcuts"};
    for (int i = 0; i < 2; ++i) {
        const qsizetype match =
            monitor.printed.indexOf(QStringLiteral("path='%1'").arg(portal.requests[i]).toUtf8());
        EXPECT_GE(match, 0) << calls[i];
        EXPECT_LT(match, monitor.printed.indexOf(calls[i])) << calls[i];
    }
}

TEST_F(PortalShortcutTest, TheShortcutsActivationIsAPress) {
    StandInPortal& portal = offerPortal();
    Key key(connection());
    ASSERT_TRUE(key.bindAndWait(ctrlAltS));
    const QString session = portal.sessions.last();
    // Another shortcut, and another session's: not VELKO's key.
    portal.activate(session, QStringLiteral("other"));
    portal.activate(desktop + QStringLiteral("/session/1_99/other"),
                    QStringLiteral("read-selection"));
    portal.activate(session, QStringLiteral("read-selection"));
    ASSERT_TRUE(serveEventsUntil([&] { return key.presses > 0; }));
    // The signals come in order: the two before were passed over.
    EXPECT_EQ(key.presses, 1);
    portal.activate(session, QStringLiteral("read-selection"));
    ASSERT_TRUE(serveEventsUntil([&] { return key.presses > 1; }));
    EXPECT_EQ(key.presses, 2);
}

// The user's "no" in the desktop's dialog (1) or a failure there (2), at either step: told once,
// and not asked for again; a session whose shortcut was refused is closed.
TEST_F(PortalShortcutTest, ARefusalIsToldOnceAndNotAskedAgain) {
    StandInPortal& portal = offerPortal();
    const QString create = QStringLiteral("CreateSession"), bind = QStringLiteral("BindShortcuts"),
                  close = QStringLiteral("Close");
    struct Case {
        uint create, bind;
        QStringList calls;
    } const cases[] = {
        {1, 0, {create}},
        {2, 0, {create}},
        {0, 1, {create, bind, close}},
        {0, 2, {create, bind, close}},
    };
    for (const Case& c : cases) {
        portal.createAnswer = c.create;
        portal.bindAnswer = c.bind;
        portal.calls.clear();
        portal.closed.clear();
        {
            Key key(connection());
            ASSERT_TRUE(key.bindAndWait(ctrlAltS));
            serveAWhile();
            EXPECT_EQ(key.answers, QList<Outcome>{Outcome::Refused}) << c.create << c.bind;
        }
        serveAWhile();
        EXPECT_EQ(portal.calls, c.calls) << c.create << c.bind;
        if (c.create == 0) {
            EXPECT_EQ(portal.closed, QStringList{portal.sessions.last()});
        }
    }
}

// No portal on the bus, one without global shortcuts, no bus at all: told once, at once.
TEST_F(PortalShortcutTest, WithoutThePortalsShortcutsNoKeyCanBeHad) {
    {
        Key key(connection());
        ASSERT_TRUE(key.bindAndWait(ctrlAltS));
        serveAWhile();
        EXPECT_EQ(key.answers, QList<Outcome>{Outcome::NoPortal}) << "no portal";
    }
    {
        const QDBusConnection none = connection(QStringLiteral("unix:path=/nonexistent/bus"));
        ASSERT_FALSE(none.isConnected());
        Key key(none);
        ASSERT_TRUE(key.bindAndWait(ctrlAltS));
        serveAWhile();
        EXPECT_EQ(key.answers, QList<Outcome>{Outcome::NoPortal}) << "no bus";
    }
    StandInPortal& portal = offerPortal();
    portal.version = 0;
    Key key(connection());
    ASSERT_TRUE(key.bindAndWait(ctrlAltS));
    serveAWhile();
    EXPECT_EQ(key.answers, QList<Outcome>{Outcome::NoPortal}) << "a portal without shortcuts";
    EXPECT_TRUE(portal.calls.isEmpty());
}

TEST_F(PortalShortcutTest, AKeyWithoutATriggerIsToldAndNothingIsAsked) {
    StandInPortal& portal = offerPortal();
    Key key(connection());
    ASSERT_TRUE(key.bindAndWait(QKeyCombination(Qt::ControlModifier, Qt::Key_VolumeUp)));
    EXPECT_EQ(key.answers, QList<Outcome>{Outcome::NotAKey});
    serveAWhile();
    EXPECT_TRUE(portal.calls.isEmpty());
}

// A new key closes the session of the old one and binds anew; the old session's activations are
// no longer presses. "No key" closes the session.
TEST_F(PortalShortcutTest, AChangedKeyClosesTheOldSessionAndBindsAnew) {
    StandInPortal& portal = offerPortal();
    Key key(connection());
    ASSERT_TRUE(key.bindAndWait(ctrlAltS));
    const QString first = portal.sessions.last();
    ASSERT_TRUE(key.bindAndWait(metaF9));
    EXPECT_EQ(key.answers, (QList<Outcome>{Outcome::Bound, Outcome::Bound}));
    ASSERT_EQ(portal.sessions.size(), 2);
    const QString second = portal.sessions.last();
    EXPECT_NE(first, second);
    EXPECT_EQ(portal.closed, QStringList{first});
    ASSERT_EQ(portal.bound.size(), 2);
    EXPECT_EQ(portal.bound[1].session, second);
    EXPECT_EQ(portal.bound[1].properties.value(QStringLiteral("preferred_trigger")),
              QStringLiteral("LOGO+F9"));
    portal.activate(first, QStringLiteral("read-selection"));
    portal.activate(second, QStringLiteral("read-selection"));
    ASSERT_TRUE(serveEventsUntil([&] { return key.presses > 0; }));
    EXPECT_EQ(key.presses, 1);

    key.shortcut.release();
    ASSERT_TRUE(serveEventsUntil([&] { return portal.closed.size() > 1; }));
    EXPECT_EQ(portal.closed, (QStringList{first, second}));
    portal.activate(second, QStringLiteral("read-selection"));
    serveAWhile();
    EXPECT_EQ(key.presses, 1);
}

// A key changed while the desktop still asks about the one before: the earlier answer, when it
// comes, is not told, and the session it made is closed.
TEST_F(PortalShortcutTest, AKeyChangedBeforeTheAnswerLeavesNoSessionBehind) {
    StandInPortal& portal = offerPortal();
    portal.holdAnswers = true;
    Key key(connection());
    key.shortcut.bind(ctrlAltS, QStringLiteral("Read the selection"));
    ASSERT_TRUE(serveEventsUntil([&] { return !portal.calls.isEmpty(); }));
    portal.holdAnswers = false;
    ASSERT_TRUE(key.bindAndWait(metaF9));
    EXPECT_EQ(key.answers, QList<Outcome>{Outcome::Bound});
    const QString current = portal.sessions.last();
    portal.answerHeld();
    ASSERT_TRUE(serveEventsUntil([&] { return !portal.closed.isEmpty(); }));
    serveAWhile();
    ASSERT_EQ(portal.sessions.size(), 2);
    EXPECT_EQ(portal.closed, QStringList{portal.sessions.first()});
    EXPECT_NE(portal.sessions.first(), current);
    EXPECT_EQ(key.answers, QList<Outcome>{Outcome::Bound});
    ASSERT_EQ(portal.bound.size(), 1);
    EXPECT_EQ(portal.bound[0].session, current);
}
