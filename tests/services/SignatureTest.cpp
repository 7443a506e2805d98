/*
 * Checks signing by round trips. signBytes appends a trailer holding a signature and then a public
 * key. verifySignedBytes and verifySignedFile accept bytes only when they are unchanged and signed
 * by the expected signer, and withoutTrailer strips the trailer. A signer's public key is the last
 * kPublicKeySize bytes of a key from newSecretKey.
 */
#include "platform/Signature.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace platform;

// 5000 filler bytes follow a short start, so half the program still lies well before the trailer.
const QByteArray kProgram = QByteArray("\x7f"
                                       "ELF program bytes") +
                            QByteArray(5000, 'x');

TEST(Signature, OnlyTheSameSignersIntactFilePasses) {
    const QByteArray key = newSecretKey();
    const QByteArray otherKey = newSecretKey();
    const QByteArray signer = key.right(kPublicKeySize);
    const QByteArray good = signBytes(kProgram, key);
    ASSERT_EQ(good.size(), kProgram.size() + kSignatureTrailerSize);

    QByteArray tampered = good;
    tampered[10] = 'Y';
    // The signature is kept, but the key part of the trailer, which starts kSignatureSize bytes
    // after the program, is replaced.
    QByteArray forgedKey = good; // another key put into the trailer of a good signature
    forgedKey.replace(kProgram.size() + kSignatureSize, kPublicKeySize,
                      otherKey.right(kPublicKeySize));
    // Each case must give the same answer in memory and on disk. An empty expected signer fails
    // even a good file.
    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray expectedSigner;
        bool passes;
    } cases[] = {
        {"signed by the signer", good, signer, true},
        {"signed by another key", signBytes(kProgram, otherKey), signer, false},
        {"unsigned", kProgram, signer, false},
        {"truncated", good.left(good.size() - 1), signer, false},
        {"cut before the trailer", good.left(kProgram.size() / 2), signer, false},
        {"a byte changed", tampered, signer, false},
        {"trailer names another key", forgedKey, otherKey.right(kPublicKeySize), false},
        {"error page", "<html><body>Not Found</body></html>", signer, false},
        {"unsigned running program", good, QByteArray(), false},
        {"empty", QByteArray(), signer, false},
    };
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/program");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verifySignedBytes(c.bytes, c.expectedSigner), c.passes);
        // The same file checked where it lies gives the same answer.
        QFile out(file);
        // Truncate, so a short case does not keep the tail of a longer earlier one.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        EXPECT_EQ(verifySignedFile(file, c.expectedSigner), c.passes);
    }
    EXPECT_FALSE(verifySignedFile(dir.path() + QStringLiteral("/missing"), signer));
}

TEST(Signature, SigningAgainReplacesTheTrailer) {
    const QByteArray first = newSecretKey();
    const QByteArray second = newSecretKey();
    // Signing signed bytes replaces the trailer instead of adding a second one, so only the second
    // key verifies.
    const QByteArray twice = signBytes(signBytes(kProgram, first), second);
    EXPECT_EQ(withoutTrailer(twice), kProgram);
    EXPECT_TRUE(verifySignedBytes(twice, second.right(kPublicKeySize)));
    EXPECT_FALSE(verifySignedBytes(twice, first.right(kPublicKeySize)));
}

TEST(Signature, KeyWhoseHalvesDisagreeSignsNothing) {
    QByteArray key = newSecretKey();
    key[40] = char(key[40] ^ 1);
    EXPECT_TRUE(signBytes(kProgram, key).isEmpty());
    // A key cut to its first 32 bytes signs nothing either.
    EXPECT_TRUE(signBytes(kProgram, key.left(32)).isEmpty());
}

} // namespace
