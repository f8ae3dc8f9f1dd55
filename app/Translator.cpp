#include "app/Translator.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {
// The translation installed last; a translator takes itself out of the application as it goes.
std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

bool installTranslator(const QLocale& locale) {
    installed().reset();
    auto translator = std::make_unique<QTranslator>();
    // velko_eo.qm, velko_en.qm, ... among the program's resources.
    if (!translator->load(locale, QStringLiteral("velko"), QStringLiteral("_"),
                          QStringLiteral(":/i18n")))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}
