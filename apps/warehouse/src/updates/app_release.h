#pragma once

// One release of the program as the backend lists it (table app_versions), and the check that its
// publisher signed it. What is signed is the manifest: platform, build number, version, the
// installer's SHA-256 and size, one per line. The download address is not signed (a release may move);
// the file it gives is checked against the signed hash and size instead.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velkaro::updates {

struct AppRelease {
    QString platform;
    qint64 buildNumber = 0;  // a missing value counts as 0
    QString version;
    QString downloadUrl;  // empty when the row has none
    std::optional<QString> releaseNotes;
    bool forceUpdate = false;
    QByteArray sha256;     // the installer's SHA-256 as lowercase hex
    qint64 sizeBytes = 0;  // the installer's size
    QByteArray signature;  // Ed25519 signature of the manifest, base64

    static AppRelease fromJson(const QJsonObject& row);
};

// The signed text of a release:
//   velkaro-release 1\nplatform=windows\nbuild_number=151\nversion=3.0.50\nsha256=<hex>\nsize_bytes=<n>\n
QByteArray releaseManifest(const AppRelease& release);

// Empty when the release's manifest carries a valid Ed25519 signature by `publicKey`; otherwise why
// not (for the log). The key is the base64 of its DER form (`openssl pkey -pubout -outform DER`), the
// base64 of the 32 raw key bytes, or PEM text.
QString releaseSignatureProblem(const AppRelease& release, const QString& publicKey);

}  // namespace velkaro::updates
