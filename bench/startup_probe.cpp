// Linked into the start-up benchmark's copy of the program and into the bare window program. At
// the first expose of a window, once the painting that the expose starts is done, it prints the
// monotonic clock in nanoseconds ("shown_ns N") and ends the process at once: the parent that
// started the process knows when it did, so it gets the time from start to window shown.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
class ShownProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed()) {
                seen_ = true;
                // The widgets paint while the expose is delivered; a zero timer runs after that.
                QTimer::singleShot(0, this, &ShownProbe::report);
            }
        }
        return false;
    }

private:
    static void report() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        std::printf("shown_ns %lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
        std::fflush(stdout);
        // Nothing else of the program runs: no exit sequence, no synthesizer.
        _exit(0);
    }

    bool seen_ = false;
};

void installProbe() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new ShownProbe(app));
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
