#pragma once

// Photos chosen from the gallery in this session. A photo value that is not a web address is opened
// as a local file only when it is one of these or lies in the application's own data or cache folders:
// a path that arrived from the backend or another device is never read from elsewhere on this disk.

#include <QString>
#include <QUrl>

namespace velkaro {

void rememberPickedPhoto(const QString& path);
bool isPickedPhoto(const QString& path);
void forgetPickedPhotosForTesting();

// Where a photo value is shown from: an http(s) address as it is, a file picked this session or one
// inside the application's data or cache folders as a file URL, anything else (none, empty, a foreign
// path) as nothing.
QUrl photoSource(const QString& value);
bool isWebAddress(const QString& value);

// A photo picked from the gallery as it goes up: read with its orientation applied, scaled down to fit
// the limits (keeping its proportions; 0 leaves that side free), written as a JPEG of the given quality
// into the temporary folder and remembered as picked. Whatever was picked, a JPEG goes up: its name says
// ".jpg", so the bucket serves it as image/jpeg. `error` is set instead of `path` when the file cannot
// be read or written.
struct PhotoLimits {
    int maxWidth = 1024;
    int maxHeight = 1024;
    int quality = 85;
};
struct PickedPhoto {
    QString path;
    QString error;
};
PickedPhoto reencodePickedPhoto(const QString& localFile, PhotoLimits limits = {});

}  // namespace velkaro
