#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>

// What another program asks of the running VELKO.
struct ReadingRequest {
    enum class Kind { Speak, Read, Pause };
    Kind kind = Kind::Speak;
    QString argument; // Speak: the text; Read: the file's absolute path; Pause: nothing
    bool operator==(const ReadingRequest&) const = default;
};

// Where other programs find VELKO on the session bus.
inline constexpr char readingBusService[] = "org.velko.Velko";
inline constexpr char readingBusPath[] = "/";
inline constexpr char readingBusInterface[] = "org.velko.Velko";

// The service other programs call on the session bus: Speak(s), Read(s) (an absolute path) and
// Pause(), and the signal StateChanged(s) that tells how the reading stands ("reading",
// "paused", "stopped", "idle"). Every call is answered at once; what it asks for is told
// afterwards through asked(), from the event loop, so that a reading (which serves events while
// it waits for the synthesizer) never holds the caller's answer back.
class ReadingBus : public QObject {
    Q_OBJECT
public:
    explicit ReadingBus(QObject* parent = nullptr);
    ~ReadingBus() override;

    // Offers the service on `bus`: the object, then the name. False, with the reason in `error`,
    // when the bus is not there or another program holds the name.
    bool offer(QDBusConnection bus, QString* error);
    // Tells other programs how the reading stands.
    void tellState(const QString& state);

signals:
    // What a caller asked for, once its call has been answered.
    void asked(const ReadingRequest& request);

private:
    friend class ReadingBusAdaptor;
    void queue(const ReadingRequest& request);

    class ReadingBusAdaptor* adaptor_ = nullptr; // the interface as the bus shows it; a child
    QString connection_; // the connection the service is offered on; empty before
};

// How handing a request over went.
struct HandOver {
    enum class Outcome {
        Delivered,   // the running VELKO took it
        NoneRunning, // no VELKO runs: this program may become it
        Failed,      // one runs but could not be reached (`error` says why)
    };
    Outcome outcome = Outcome::Failed;
    QString error;
};

// Hands `request` to the VELKO that offers the service on `bus`. When none offers it and
// `instanceRuns` (another instance holds the lock, so it is starting), waits up to `waitMs` for
// the service to appear. Events are served while it waits for the answer.
HandOver handOverReading(QDBusConnection bus, const ReadingRequest& request, bool instanceRuns,
                         int waitMs);
