#include "screens/inventory/picked_photos.h"

#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace velkaro::inventory {

namespace {

QSet<QString>& picked() {
    static QSet<QString> paths;
    return paths;
}

QString canonical(const QString& path) {
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

bool insideAppFolders(const QString& path) {
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty()) return false;
    for (auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation,
                          QStandardPaths::CacheLocation}) {
        const QString dir = QFileInfo(QStandardPaths::writableLocation(location)).canonicalFilePath();
        if (!dir.isEmpty() && file.startsWith(dir + QLatin1Char('/'))) return true;
    }
    return false;
}

}  // namespace

void rememberPickedPhoto(const QString& path) {
    picked().insert(canonical(path));
}

bool isPickedPhoto(const QString& path) {
    return !path.isEmpty() && picked().contains(canonical(path));
}

void forgetPickedPhotosForTesting() {
    picked().clear();
}

bool isWebAddress(const QString& value) {
    return value.startsWith(QLatin1String("http://")) || value.startsWith(QLatin1String("https://"));
}

QUrl photoSource(const QString& value) {
    if (isWebAddress(value)) return QUrl(value);
    if (isPickedPhoto(value)) return QUrl::fromLocalFile(canonical(value));
    if (insideAppFolders(value)) return QUrl::fromLocalFile(QFileInfo(value).canonicalFilePath());
    return {};
}

}  // namespace velkaro::inventory
