/*
 * Decides which local files a photo value may be opened from, and prepares chosen photos for
 * upload. One process-wide set holds the canonical paths of picked files; remembering and looking
 * up both go through the same path normalisation, so different spellings of one file match.
 * reencodePickedPhoto adds its own output to that set, which lets photoSource show the result
 * afterwards.
 */
#include "screens/common/picked_photos.h"

#include "common/ids.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QStandardPaths>

namespace velkaro {

namespace {

QSet<QString>& picked() {
    static QSet<QString> paths;
    return paths;
}

// canonicalFilePath is empty for a file that does not exist, so the absolute path stands in and a
// missing file still gets a usable key.
QString canonical(const QString& path) {
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

// Symbolic links and ".." are resolved before the comparison, so a path cannot merely look as if
// it lies inside. The added slash keeps a folder "/data/app" from matching "/data/app2/x.jpg".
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

PickedPhoto reencodePickedPhoto(const QString& localFile, PhotoLimits limits) {
    QImageReader reader(localFile);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return {{}, reader.errorString()};
    // A limit of 0 becomes the image's own side. With 1024 x 1024, a 4000 x 3000 photo becomes
    // 1024 x 768; a smaller one is never enlarged.
    const int maxWidth = limits.maxWidth > 0 ? limits.maxWidth : image.width();
    const int maxHeight = limits.maxHeight > 0 ? limits.maxHeight : image.height();
    if (image.width() > maxWidth || image.height() > maxHeight)
        image = image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/velkaro-photos");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + newUuid() + QStringLiteral(".jpg");
    if (!image.convertToFormat(QImage::Format_RGB32).save(path, "JPEG", limits.quality))
        return {{}, QStringLiteral("не удалось сохранить изображение")};
    rememberPickedPhoto(path);
    return {path, {}};
}

}  // namespace velkaro
