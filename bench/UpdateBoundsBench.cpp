// What an update site that sends too much costs the program: a 200 MB version file and a
// 1 GiB program download from a server on 127.0.0.1 that makes its bodies as it sends them,
// each with and without a Content-Length, and the signature check of a program-sized file.
// Prints the time, the peak resident memory above the start and the bytes written.
//
//   bench_update_bounds [--program FILE]     (default: the Vortelan in build/bin)

#include "PeakMemory.h"
#include "platform/ProgramFolder.h"
#include "platform/Signature.h"
#include "services/Download.h"
#include "services/HandOver.h"
#include "services/VersionInfo.h"

#include "LocalHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

struct Cost {
    double seconds = 0;
    qint64 peakKiB = 0;
};

template <class Work> Cost measure(Work work) {
    const auto start = std::chrono::steady_clock::now();
    const qint64 growth = testsupport::peakGrowthKiB(work);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), growth};
}

void print(const char *what, const char *how, const Cost &cost, qint64 written) {
    std::printf("%-34s %-16s %9.3f %10lld %14lld\n", what, how, cost.seconds,
                static_cast<long long>(cost.peakKiB), static_cast<long long>(written));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QString program = QStringLiteral(VORTELAN_BIN_DIR "/Vortelan");
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2)
        if (args[i] == QLatin1String("--program"))
            program = args[i + 1];

    // A signed copy of the program runs from a folder of its own.
    QTemporaryDir folder;
    const QString running = folder.path() + QStringLiteral("/Vortelan");
    QFile source(program);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(program));
        return 1;
    }
    const QByteArray key = platform::newSecretKey();
    QFile copy(running);
    if (!copy.open(QIODevice::WriteOnly) ||
        copy.write(platform::signBytes(source.readAll(), key)) < 0)
        return 1;
    copy.close();
    platform::setProgramFileOverride(running);

    testsupport::LocalHttpServer site;
    qputenv("VORTELAN_UPDATE_HOST", site.host().toUtf8());
    const QString cache = folder.path() + QStringLiteral("/cache/");
    QDir().mkpath(cache);
    const qint64 bound = largestProgramDownload();
    std::printf("running program %lld bytes, program download bound %lld bytes\n\n",
                static_cast<long long>(QFileInfo(running).size()), static_cast<long long>(bound));
    std::printf("%-34s %-16s %9s %10s %14s\n", "work", "body", "seconds", "peak KiB",
                "bytes written");

    for (const bool announced : {true, false}) {
        const char *how = announced ? "Content-Length" : "chunked";
        site.serveGenerated("/AppUpdates/Vortelan.ver", 200 * 1000 * 1000,
                            "// WEB: http://w.example/\r\n", announced);
        VersionInfo info;
        const Cost versionFile = measure([&] {
            LeerInfoVersionWeb(info.Autor, info.Web, info.Fecha, info.Version, info.Aviso,
                               info.AvisoWeb, [](const QString &) {});
        });
        print("200 MB version file", how, versionFile,
              QFileInfo(cache + QStringLiteral("Vortelan.ver")).size());

        site.serveGenerated("/AppUpdates/Vortelan.ex", qint64(1) << 30,
                            "\x7f"
                            "ELF-and-more",
                            announced);
        const QString target = cache + QStringLiteral("Vortelan.ex");
        const Cost download = measure([&] {
            DescargarFichero(site.url(QStringLiteral("/AppUpdates/Vortelan.ex")), target, bound);
        });
        print("1 GiB program download", how, download, QFileInfo(target).size());
    }

    // The signature of a program-sized file, checked where it lies.
    const Cost check = measure([&] { ProgramaFirmadoPorElMismoFirmante(running); });
    print("signature check of the program", "file", check, 0);
    platform::setProgramFileOverride(QString());
    return 0;
}
