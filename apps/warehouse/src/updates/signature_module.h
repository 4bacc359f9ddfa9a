#pragma once

// What passes between the release check and its signature module (data/signature beside the program),
// which holds the cryptography library, loaded at the first release checked rather than at every start.
// Only plain bytes cross.

namespace velkaro::updates {

// The outcome of checking `signature` over `message` with the public key `key` (PEM, base64 of the
// 32 raw bytes, or base64 of DER).
enum SignatureCheck : int { SignatureValid = 0, SignatureKeyNotEd25519 = 1, SignatureMismatch = 2 };

using SignatureCheckEntry = int (*)(const char* key, long keyLength, const unsigned char* signature,
                                    long signatureLength, const unsigned char* message, long messageLength);
inline constexpr char kSignatureCheckEntry[] = "velkaro_check_ed25519_signature";

}  // namespace velkaro::updates
