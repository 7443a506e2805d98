// vortelan-sign: signs our program files for the update check.
//
//   vortelan-sign keygen KEYFILE          writes a new secret key (mode 0600)
//   vortelan-sign sign KEYFILE FILE       appends (or replaces) the signature trailer
//   vortelan-sign stamp FILE A.B.C.D      writes another version into FILE's version note
//   vortelan-sign verify FILE SIGNEDBY    exit 0 when FILE is signed by SIGNEDBY's signer
//
// Keys live outside the repository; stamping a signed file removes its signature.
#include "platform/FileVersionNote.h"
#include "platform/Signature.h"
#include "services/Version.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

// Writes the message to stderr and returns exit status 1, so each command can return fail(...)
// directly.
int fail(const QString &message) {
    std::fprintf(stderr, "vortelan-sign: %s\n", qPrintable(message));
    return 1;
}

// Reads the whole file and returns false only when the file cannot be opened.
bool readFile(const QString &fileName, QByteArray &bytes) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

// Replaces the file's contents; QSaveFile keeps the file's permission bits.
bool writeFile(const QString &fileName, const QByteArray &bytes) {
    // QSaveFile replaces the target only on commit(), so a failed open or a short write returns
    // false and leaves the old file as it was.
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// An existing key file is refused. The owner-only permissions are set before any key byte is
// written.
int keygen(const QString &keyFile) {
    if (QFile::exists(keyFile))
        return fail(QStringLiteral("%1 exists; not overwritten").arg(keyFile));
    QFile file(keyFile);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("cannot create %1").arg(keyFile));
    const QByteArray key = platform::newSecretKey();
    if (key.isEmpty() || file.write(key) != key.size())
        return fail(QStringLiteral("cannot write %1").arg(keyFile));
    // The last kPublicKeySize bytes of the stored key are printed in hex as the public key.
    std::printf("public key %s\n", key.right(platform::kPublicKeySize).toHex().constData());
    return 0;
}

int sign(const QString &keyFile, const QString &fileName) {
    QByteArray key, bytes;
    if (!readFile(keyFile, key))
        return fail(QStringLiteral("cannot read key %1").arg(keyFile));
    if (!readFile(fileName, bytes))
        return fail(QStringLiteral("cannot read %1").arg(fileName));
    // An empty result means the key file held no usable signing key. Otherwise the file is
    // overwritten with its signed bytes.
    const QByteArray signedBytes = platform::signBytes(bytes, key);
    if (signedBytes.isEmpty())
        return fail(QStringLiteral("%1 holds no signing key").arg(keyFile));
    return writeFile(fileName, signedBytes) ? 0
                                            : fail(QStringLiteral("cannot write %1").arg(fileName));
}

int stamp(const QString &fileName, const QString &versionText) {
    QByteArray bytes;
    if (!readFile(fileName, bytes))
        return fail(QStringLiteral("cannot read %1").arg(fileName));
    TVersion version;
    try {
        // A malformed version text throws, and its message becomes the error.
        StrToVersion(versionText, version, QLatin1Char('.'));
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    // The signature trailer is removed before stamping, so a stamped file is left unsigned. When
    // there is no version note, nothing is written.
    bytes = platform::withoutTrailer(bytes);
    if (!platform::stampFileVersion(bytes, fileVersionOf(version)))
        return fail(QStringLiteral("%1 carries no version note").arg(fileName));
    return writeFile(fileName, bytes) ? 0 : fail(QStringLiteral("cannot write %1").arg(fileName));
}

int verify(const QString &fileName, const QString &signedBy) {
    // The signer is taken from another, already signed file, not from a key file.
    const auto signer = platform::signerOfFile(signedBy);
    if (!signer)
        return fail(QStringLiteral("%1 is not signed").arg(signedBy));
    if (!platform::verifySignedFile(fileName, *signer))
        return fail(QStringLiteral("%1: no valid signature of that signer").arg(fileName));
    return 0;
}

} // namespace

// args counts the program name, so keygen needs 3 entries and the other commands 4. An unknown
// command or a wrong count prints the usage and exits with 2, which tells it apart from the 1 that
// fail returns.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    if (command == QLatin1String("keygen") && args.size() == 3)
        return keygen(args.at(2));
    if (command == QLatin1String("sign") && args.size() == 4)
        return sign(args.at(2), args.at(3));
    if (command == QLatin1String("stamp") && args.size() == 4)
        return stamp(args.at(2), args.at(3));
    if (command == QLatin1String("verify") && args.size() == 4)
        return verify(args.at(2), args.at(3));
    std::fprintf(stderr, "usage: vortelan-sign keygen KEYFILE | sign KEYFILE FILE | "
                         "stamp FILE A.B.C.D | verify FILE SIGNEDBY\n");
    return 2;
}
