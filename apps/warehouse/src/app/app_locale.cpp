/*
 * Sets Russian as the default locale on each call and installs Qt's own translations. Once both
 * catalogs have loaded, later calls skip them.
 */
#include "app/app_locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velkaro {

bool installRussianLocale() {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    static bool loaded = false;
    if (loaded) return true;
    bool all = true;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalog : {"qtbase", "qtdeclarative"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        // For qtbase this tries names such as qtbase_ru_RU.qm, then the shorter qtbase_ru.qm.
        if (translator->load(russian, QLatin1String(catalog), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(translator);
        } else {
            all = false;
            delete translator;
        }
    }
    loaded = all;
    return all;
}

}  // namespace velkaro
