// Times the settings file's write and read (the close and the start) with a long stored
// list, and the settings read with a sparse list count. Both must grow with the items the
// file holds, not with their square or with the count.
//
//   bench_settings [ITEMS...]      (default: 10000 30000 100000)

#include "platform/FormStorage.h"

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
    return 0;
}
