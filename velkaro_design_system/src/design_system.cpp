#include "design_system.h"

#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDesign, "velkaro.design")

namespace DesignSystem {

QStringList loadFonts() {
    static QStringList loaded;  // a second call must not register the files twice
    if (!loaded.isEmpty()) return loaded;

    const QDir dir(QStringLiteral(":/velkaro/fonts"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
        if (id < 0) {
            qCWarning(lcDesign) << "[DesignSystem] cannot load font" << name;
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!loaded.contains(family)) loaded << family;
    }
    for (const char* wanted : {AppTheme::baseFontFamily, AppTypography::family})
        if (!loaded.contains(QLatin1String(wanted)))
            qCWarning(lcDesign) << "[DesignSystem] font family missing, the system font stands in:" << wanted;

    QFont base(QString::fromLatin1(AppTheme::baseFontFamily));
    base.setWeight(QFont::Normal);
    QGuiApplication::setFont(base);
    return loaded;
}

}  // namespace DesignSystem
