#pragma once

// Signed program files end in a trailer: the Ed25519 signature of every byte before the
// trailer (64 bytes), the signer's public key (32 bytes) and the magic "VORTELAN-SIGN-1\n"
// (16 bytes).

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

inline constexpr int kSignatureSize = 64;
inline constexpr int kPublicKeySize = 32;
inline constexpr int kSecretKeySize = 64;
inline constexpr char kSignatureMagic[] = "VORTELAN-SIGN-1\n";
inline constexpr int kSignatureMagicSize = sizeof(kSignatureMagic) - 1;
inline constexpr int kSignatureTrailerSize = kSignatureSize + kPublicKeySize + kSignatureMagicSize;

struct SignatureTrailer {
    QByteArray signature; ///< 64 bytes
    QByteArray publicKey; ///< 32 bytes
};

/// The trailer at the end of the bytes, when they end in one.
std::optional<SignatureTrailer> parseTrailer(const QByteArray &bytes);

/// The bytes without their trailer (all of them when they carry none).
QByteArray withoutTrailer(const QByteArray &bytes);

/// The public key of the trailer at the end of the file, read without the rest of the file.
std::optional<QByteArray> signerOfFile(const QString &fileName);

/// True when the bytes end in a trailer whose signature of the bytes before it verifies with
/// the trailer's key, and that key is `expectedSigner`. An empty expected key accepts nothing.
bool verifySignedBytes(const QByteArray &bytes, const QByteArray &expectedSigner);

/// verifySignedBytes for a file, read through a read-only mapping rather than into memory, so
/// that a large file costs no more than the pages the check touches. False when the file
/// cannot be opened or mapped.
bool verifySignedFile(const QString &fileName, const QByteArray &expectedSigner);

/// The bytes (any earlier trailer removed) followed by a trailer signed with the secret key
/// (64 bytes as libsodium keeps it); empty when the key is no such key.
QByteArray signBytes(const QByteArray &bytes, const QByteArray &secretKey);

/// A new secret key (64 bytes); its public key is its last 32 bytes.
QByteArray newSecretKey();

} // namespace platform
