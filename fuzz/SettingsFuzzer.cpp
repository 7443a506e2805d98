// The settings reader: the form storage reading a settings file into values, properties of
// every kind and the window placement, and writing them back.
#include "FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/FormStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

namespace {

// Keeps only the normal rectangle and the show command; the other values are fixed, on a 96 ppi
// 1920x1080 screen, so restoring and saving the placement have steady values to work on.
class Window : public platform::WindowPlacement {
public:
    QRect normalRect() const override { return m_rect; }
    void setNormalRect(const QRect &rect) override { m_rect = rect; }
    int showCmd() const override { return m_show; }
    void setShowCmd(int showCmd) override { m_show = showCmd; }
    int flags() const override { return 0; }
    QPoint minimizedPos() const override { return {}; }
    QPoint maximizedPos() const override { return {}; }
    int pixelsPerInch() const override { return 96; }
    QSize screenSize() const override { return {1920, 1080}; }

private:
    QRect m_rect{10, 10, 800, 600};
    int m_show = 1;
};

// In memory where there is a memory file system: every input is written, read three times and
// saved with a sync, which on a disk costs more than the reading.
QString settingsFile() {
    // /dev/shm is used when it is writable, otherwise /tmp; the process id in the name keeps
    // parallel runs from sharing one file.
    const QString folder = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm")
                               : QStringLiteral("/tmp");
    return folder + QStringLiteral("/vortelan-fuzz-settings-%1.ini").arg(::getpid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Computed once per process; every input overwrites this same file.
    static const QString path = settingsFile();
    {
        // The inner scope closes the QFile before the storage reads the path, so the written bytes
        // are on disk. An input whose file cannot be opened is skipped.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    using Kind = platform::StoredProperty::Kind;
    int number = 1;
    bool flag = true;
    QStringList list{QStringLiteral("a")};
    Window window;
    platform::FormStorage storage;
    storage.setIniFileName(path);
    storage.setIniSection(QStringLiteral("Config"));
    storage.addStoredValue(QStringLiteral("Tema"), QStringLiteral("-1"));
    storage.addStoredValue(QStringLiteral("Idioma"), QString());
    // The three properties cover the integer, boolean and string-list kinds. Their getters and
    // setters work on the locals above, so the values read from the file land there.
    storage.addProperty({QStringLiteral("seAnchoLinea"), QStringLiteral("Value"), Kind::Integer,
                         [&] { return QVariant(number); },
                         [&](const QVariant &v) { number = v.toInt(); }});
    storage.addProperty({QStringLiteral("cb"), QStringLiteral("Checked"), Kind::Boolean,
                         [&] { return QVariant(flag); },
                         [&](const QVariant &v) { flag = v.toBool(); }});
    storage.addProperty({QStringLiteral("outcbConfigEstilo"), QStringLiteral("Items"),
                         Kind::StringList, [&] { return QVariant(list); },
                         [&](const QVariant &v) { list = v.toStringList(); }});
    storage.setPlacement(&window);
    storage.readValues();
    storage.restoreFormPlacement();
    // "Tema" in the file may hold anything, so a ConvertError is an expected outcome and is
    // swallowed; any other exception still ends the run.
    try {
        (void)storage.storedValueAsInt(QStringLiteral("Tema"));
    } catch (const platform::ConvertError &) {
    }
    // Saving writes back to the same file; a platform::Exception here is an accepted outcome.
    try {
        storage.saveFormPlacement(false);
    } catch (const platform::Exception &) {
    }
    return 0;
}
