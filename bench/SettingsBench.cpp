// Times the settings file's write and read (the close and the start) with a long stored
// list, and the settings read with a sparse list count. Both must grow with the items the
// file holds, not with their square or with the count. Then, each in a process of its own with
// its time and peak memory, the start's reads of settings files that are no settings files of
// ours: a 1 GB hole, one-key sections by the hundred thousand just past the size bound and
// just within it.
//
//   bench_settings [ITEMS...]      (default: 10000 30000 100000)

#include "ChildPeak.h"
#include "platform/FormStorage.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using Kind = platform::StoredProperty::Kind;

platform::StoredProperty listProperty(QStringList &list) {
    return {QStringLiteral("outcbConfigEstilo"), QStringLiteral("Items"), Kind::StringList,
            [&list] { return QVariant(list); },
            [&list](const QVariant &v) { list = v.toStringList(); }};
}

void timeLongList(const QString &file, int items) {
    QStringList list;
    for (int i = 0; i < items; ++i)
        list << QStringLiteral("Ribbon - theme %1").arg(i);
    platform::FormStorage storage;
    storage.setIniFileName(file);
    storage.setIniSection(QStringLiteral("Config"));
    storage.addProperty(listProperty(list));
    QElapsedTimer clock;
    clock.start();
    storage.saveFormPlacement(false);
    const qint64 written = clock.restart();
    list.clear();
    storage.restoreFormPlacement();
    std::printf("%7d items: write %5lld ms, read %5lld ms, %lld bytes\n", items,
                static_cast<long long>(written), static_cast<long long>(clock.elapsed()),
                static_cast<long long>(QFile(file).size()));
}

void timeSparseCount(const QString &file) {
    {
        QFile ini(file);
        ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ini.write("[Config]\r\n[Config.outcbConfigEstilo_Items]\r\nCount=50000000\r\n"
                  "Item49999999=x\r\n");
    }
    QStringList list;
    platform::FormStorage storage;
    storage.setIniFileName(file);
    storage.setIniSection(QStringLiteral("Config"));
    storage.addProperty(listProperty(list));
    QElapsedTimer clock;
    clock.start();
    storage.restoreFormPlacement();
    std::printf("Count=50000000 over one sparse item: read %lld ms, %lld items\n",
                static_cast<long long>(clock.elapsed()), static_cast<long long>(list.size()));
}

// The start's three reads (the create step, the show step and the deferred start).
void readAsAtStart(const QString &file) {
    QStringList list;
    int width = 1;
    platform::FormStorage storage;
    storage.setIniFileName(file);
    storage.setIniSection(QStringLiteral("Config"));
    storage.addStoredValue(QStringLiteral("Idioma"), QString());
    storage.addProperty(listProperty(list));
    storage.addProperty({QStringLiteral("seAnchoLinea"), QStringLiteral("Value"), Kind::Integer,
                         [&width] { return QVariant(width); },
                         [&width](const QVariant &v) { width = v.toInt(); }});
    storage.readValues();
    storage.restoreFormPlacement();
    storage.restoreFormPlacement();
    storage.readValues();
    std::printf("%s", storage.fileTooLarge() ? "refused" : "read   ");
}

void timeOddFiles(const QString &file) {
    const auto sections = [](int count) {
        QByteArray text = "[Config]\r\nseAnchoLinea_Value=3\r\n";
        for (int i = 0; i < count; ++i)
            text += "[S" + QByteArray::number(i) + "]\r\nk=v\r\n";
        return text;
    };
    const struct {
        const char *what;
        QByteArray text;
        qint64 size; // 0: as long as the text
    } cases[] = {
        {"1 GB hole after a settings start", "[Config]\r\nseAnchoLinea_Value=3\r\n",
         qint64(1) << 30},
        {"300,000 one-key sections", sections(300000), 0},
        {"240,000 one-key sections", sections(240000), 0},
    };
    std::printf("\n%-34s %10s %8s %10s %10s\n", "settings file", "MB", "", "seconds", "peak MB");
    for (const auto &c : cases) {
        QFile ini(file);
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(c.text) < 0 ||
            (c.size > 0 && !ini.resize(c.size)))
            return;
        ini.close();
        std::printf("%-34s %10.1f ", c.what, double(ini.size()) / (1 << 20));
        std::fflush(stdout);
        const bench::ChildCost cost = bench::inChild([&file] { readAsAtStart(file); });
        std::printf(" %10.3f %10ld\n", cost.seconds, cost.peakMiB);
    }
    std::printf("(size bound: %lld MB)\n",
                static_cast<long long>(platform::IniFile::kMaxFileBytes >> 20));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 30000, 100000};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vortelan.ini"));
    for (const int items : sizes) {
        QFile::remove(file);
        timeLongList(file, items);
    }
    timeSparseCount(file);
    timeOddFiles(file);
    return 0;
}
