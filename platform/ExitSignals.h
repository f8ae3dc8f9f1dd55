#pragma once
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the event loop, so that the program is ended
// by its own exit sequence rather than torn down in the middle of anything.
class ExitSignals : public QObject {
    Q_OBJECT
public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

signals:
    void requested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
