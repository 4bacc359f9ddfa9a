#pragma once

// Photos chosen from the gallery in this session. A photo value that is not a web address is opened
// as a local file only when it is one of these or lies in the application's own data or cache folders:
// a path that arrived from the backend or another device is never read from elsewhere on this disk.

#include <QString>
#include <QUrl>

namespace velkaro::inventory {

void rememberPickedPhoto(const QString& path);
bool isPickedPhoto(const QString& path);
void forgetPickedPhotosForTesting();

// Where a photo value is shown from: an http(s) address as it is, a file picked this session or one
// inside the application's data or cache folders as a file URL, anything else (none, empty, a foreign
// path) as nothing.
QUrl photoSource(const QString& value);
bool isWebAddress(const QString& value);

}  // namespace velkaro::inventory
