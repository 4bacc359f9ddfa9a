#include "updates/app_release.h"

#include "app/program_module.h"
#include "updates/signature_module.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace velkaro::updates {

namespace {

// A number column as PostgREST gives it: a JSON number, or a string for big or exact types.
qint64 wholeNumber(const QJsonValue& v) {
    double d = 0;
    if (v.isDouble()) d = v.toDouble();
    else if (v.isString()) d = v.toString().toDouble();
    if (!std::isfinite(d)) return 0;
    return static_cast<qint64>(std::trunc(d));
}

// A field of the manifest is one line of printable text, so no value can pass for another field.
bool isLineText(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

}  // namespace

AppRelease AppRelease::fromJson(const QJsonObject& row) {
    AppRelease r;
    r.platform = row.value("platform").toString();
    r.buildNumber = wholeNumber(row.value("build_number"));
    r.version = row.value("version").toString();
    r.downloadUrl = row.value("download_url").toString();
    const QJsonValue notes = row.value("release_notes");
    if (notes.isString()) r.releaseNotes = notes.toString();
    r.forceUpdate = row.value("force_update").toBool(false);
    r.sha256 = row.value("sha256").toString().trimmed().toLower().toLatin1();
    r.sizeBytes = wholeNumber(row.value("size_bytes"));
    r.signature = row.value("signature").toString().trimmed().toLatin1();
    return r;
}

QByteArray releaseManifest(const AppRelease& r) {
    return "velkaro-release 1\nplatform=" + r.platform.toUtf8() +
           "\nbuild_number=" + QByteArray::number(r.buildNumber) + "\nversion=" + r.version.toUtf8() +
           "\nsha256=" + r.sha256 + "\nsize_bytes=" + QByteArray::number(r.sizeBytes) + "\n";
}

QString releaseSignatureProblem(const AppRelease& r, const QString& publicKey) {
    if (publicKey.trimmed().isEmpty()) return QStringLiteral("no release public key is configured");
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex.match(QString::fromLatin1(r.sha256)).hasMatch()) return QStringLiteral("the release has no SHA-256");
    if (r.sizeBytes <= 0) return QStringLiteral("the release has no size");
    if (!isLineText(r.platform) || !isLineText(r.version))
        return QStringLiteral("the release's platform or version is not one line of text");
    const auto decoded = QByteArray::fromBase64Encoding(r.signature, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray signature = decoded ? *decoded : QByteArray();
    // The key is checked before the signature is looked at, as a wrong key is the publisher's fault.
    const auto check = programModuleEntry<SignatureCheckEntry>(programModulePath(QStringLiteral("signature")),
                                                               kSignatureCheckEntry);
    // Without the module nothing can be proven: the release is refused, as an unsigned one is.
    if (!check) return QStringLiteral("the release's signature cannot be checked: the signature module is missing");
    const QByteArray key = publicKey.trimmed().toLatin1();
    const QByteArray manifest = releaseManifest(r);
    const int outcome = check(key.constData(), long(key.size()),
                              reinterpret_cast<const unsigned char*>(signature.constData()), long(signature.size()),
                              reinterpret_cast<const unsigned char*>(manifest.constData()), long(manifest.size()));
    if (outcome == SignatureKeyNotEd25519)
        return QStringLiteral("the release public key is not an Ed25519 public key");
    if (signature.size() != 64) return QStringLiteral("the release has no signature");
    const bool valid = outcome == SignatureValid;
    return valid ? QString() : QStringLiteral("the release's signature does not match its manifest");
}

}  // namespace velkaro::updates
