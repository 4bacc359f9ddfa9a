// Entry of the signature module, looked up by name when the first release is checked.

#include "updates/signature_module.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QByteArray>

#include <memory>

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Accepts a public key as PEM text, or as base64 of either the 32 raw Ed25519 bytes or a DER key
// structure. Base64 decoding is strict: a line break inside the text makes it fail. Any failure
// gives a null key.
KeyPtr parseKey(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    if (trimmed.contains("-----BEGIN")) {
        // The BIO reads trimmed in place without copying it, so trimmed must stay alive until the
        // key is parsed.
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
    // d2i_PUBKEY moves the pointer it is given, hence a separate p. This branch accepts other key
    // types too, so the caller has to check the type.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    return KeyPtr(d2i_PUBKEY(nullptr, &p, long(bytes.size())), &EVP_PKEY_free);
}

}  // namespace

extern "C" Q_DECL_EXPORT int velkaro_check_ed25519_signature(const char* key, long keyLength,
                                                             const unsigned char* signature, long signatureLength,
                                                             const unsigned char* message, long messageLength) {
    using namespace velkaro::updates;
    const KeyPtr parsed = parseKey(QByteArray(key, keyLength));
    if (!parsed || EVP_PKEY_get_id(parsed.get()) != EVP_PKEY_ED25519) return SignatureKeyNotEd25519;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes the message itself, so no digest is named and the whole message goes in one
    // call. OpenSSL may return 0 or a negative value on failure, so just 1 counts as valid; a
    // failed context allocation ends as SignatureMismatch.
    const bool valid = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, parsed.get()) == 1 &&
                       EVP_DigestVerify(ctx.get(), signature, size_t(signatureLength), message,
                                        size_t(messageLength)) == 1;
    return valid ? SignatureValid : SignatureMismatch;
}
