/*
 * Signs byte blocks with Ed25519 through libsodium and checks them against the trailer
 * parseTrailer() finds at their end. verifySignedBytes() requires the trailer's key to equal the
 * expected signer before it verifies, verifySignedFile() and signerOfFile() read files for it, and
 * signBytes() replaces any earlier trailer with a new one.
 */
#include "platform/Signature.h"

#include <QFile>

#include <sodium.h>

namespace platform {
namespace {

bool sodiumReady() {
    // sodium_init() runs once, on the first call; a function-local static is initialised only
    // once, even with several threads.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const unsigned char *bytesOf(const QByteArray &bytes) {
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

} // namespace

std::optional<SignatureTrailer> parseTrailer(const QByteArray &bytes) {
    if (bytes.size() < kSignatureTrailerSize ||
        !bytes.endsWith(QByteArray::fromRawData(kSignatureMagic, kSignatureMagicSize)))
        return std::nullopt;
    // The signature is the first 64 of the last 112 bytes and the key the 32 after it; the magic
    // fills the rest.
    const qsizetype start = bytes.size() - kSignatureTrailerSize;
    return SignatureTrailer{bytes.mid(start, kSignatureSize),
                            bytes.mid(start + kSignatureSize, kPublicKeySize)};
}

QByteArray withoutTrailer(const QByteArray &bytes) {
    return parseTrailer(bytes) ? bytes.left(bytes.size() - kSignatureTrailerSize) : bytes;
}

std::optional<QByteArray> signerOfFile(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kSignatureTrailerSize ||
        !file.seek(file.size() - kSignatureTrailerSize))
        return std::nullopt;
    // Only the key is read here; the signature is not checked.
    const auto trailer = parseTrailer(file.read(kSignatureTrailerSize));
    if (!trailer)
        return std::nullopt;
    return trailer->publicKey;
}

bool verifySignedBytes(const QByteArray &bytes, const QByteArray &expectedSigner) {
    const auto trailer = parseTrailer(bytes);
    if (!trailer || expectedSigner.size() != kPublicKeySize ||
        trailer->publicKey != expectedSigner || !sodiumReady())
        return false;
    // Only the bytes before the trailer are signed: a 1,000-byte file has its first 888 verified.
    const qsizetype signedSize = bytes.size() - kSignatureTrailerSize;
    return crypto_sign_verify_detached(bytesOf(trailer->signature), bytesOf(bytes),
                                       static_cast<unsigned long long>(signedSize),
                                       bytesOf(trailer->publicKey)) == 0;
}

bool verifySignedFile(const QString &fileName, const QByteArray &expectedSigner) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kSignatureTrailerSize)
        return false;
    // The mapping goes when the file is closed, at the end of this function.
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return false;
    // fromRawData wraps the mapped pages without copying them, so bytes must not outlive file.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(file.size()));
    return verifySignedBytes(bytes, expectedSigner);
}

QByteArray signBytes(const QByteArray &bytes, const QByteArray &secretKey) {
    if (secretKey.size() != kSecretKeySize || !sodiumReady())
        return {};
    // Signing bytes that are already signed replaces their trailer instead of signing it.
    QByteArray result = withoutTrailer(bytes);
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, bytesOf(result),
                         static_cast<unsigned long long>(result.size()), bytesOf(secretKey));
    // A libsodium secret key is its seed followed by its public key: both halves must agree.
    unsigned char seed[crypto_sign_SEEDBYTES];
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_ed25519_sk_to_seed(seed, bytesOf(secretKey));
    crypto_sign_seed_keypair(publicKey, secret, seed);
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(secret, sizeof secret);
    const QByteArray derived(reinterpret_cast<const char *>(publicKey), kPublicKeySize);
    // The appended key is this derived one, so the trailer always carries the key that matches the
    // seed.
    if (derived != secretKey.right(kPublicKeySize))
        return {};
    result.append(reinterpret_cast<const char *>(signature), kSignatureSize);
    result.append(derived);
    result.append(kSignatureMagic, kSignatureMagicSize);
    return result;
}

QByteArray newSecretKey() {
    if (!sodiumReady())
        return {};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    QByteArray secret(kSecretKeySize, '\0');
    // The public key is dropped: it is also the secret key's last 32 bytes.
    crypto_sign_keypair(publicKey, reinterpret_cast<unsigned char *>(secret.data()));
    return secret;
}

} // namespace platform
