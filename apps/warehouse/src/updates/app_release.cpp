#include "updates/app_release.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>
#include <memory>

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

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

KeyPtr parseKey(const QString& text) {
    const QByteArray trimmed = text.trimmed().toLatin1();
    if (trimmed.contains("-----BEGIN")) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(trimmed.constData(), int(trimmed.size())),
                                                      &BIO_free);
        return KeyPtr(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    }
    const auto decoded = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return KeyPtr(nullptr, &EVP_PKEY_free);
    const QByteArray& bytes = *decoded;
    if (bytes.size() == 32)
        return KeyPtr(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                  reinterpret_cast<const unsigned char*>(bytes.constData()), 32),
                      &EVP_PKEY_free);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    return KeyPtr(d2i_PUBKEY(nullptr, &p, long(bytes.size())), &EVP_PKEY_free);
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
    const KeyPtr key = parseKey(publicKey);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return QStringLiteral("the release public key is not an Ed25519 public key");
    const auto decoded = QByteArray::fromBase64Encoding(r.signature, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray signature = decoded ? *decoded : QByteArray();
    if (signature.size() != 64) return QStringLiteral("the release has no signature");

    const QByteArray manifest = releaseManifest(r);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const bool valid =
        ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         size_t(signature.size()), reinterpret_cast<const unsigned char*>(manifest.constData()),
                         size_t(manifest.size())) == 1;
    return valid ? QString() : QStringLiteral("the release's signature does not match its manifest");
}

}  // namespace velkaro::updates
