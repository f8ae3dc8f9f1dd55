#include "app/velkoForm.h"
#include "engine/SynthDriver.h"
#include "platform/ExitSignals.h"
#include "platform/SingleInstance.h"
#include "platform/widgets/QtDialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELKO"));
    QtDialogs dialogs;
    SynthDriver driver(dialogs);
    velkoForm form(driver, dialogs);
    dialogs.setParent(&form);

    StartupConfig config;
    config.engineLocations = QString::fromUtf8(VELKO_ENGINE_LOCATIONS).split(u';');
    config.lockPath = SingleInstance::defaultLockPath();
    if (!form.Form_Load(config)) return 1;

    ExitSignals signals_;
    QObject::connect(&signals_, &ExitSignals::requested, &form, &velkoForm::Form_Terminate);
    form.show();
    return app.exec();
}
