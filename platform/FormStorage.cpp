#include "platform/FormStorage.h"

#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <limits>

namespace platform {
namespace {

const QString kFormVersion = QStringLiteral("FormVersion");
const QString kFlags = QStringLiteral("Flags");
const QString kShowCmd = QStringLiteral("ShowCmd");
const QString kPixelsPerInch = QStringLiteral("PixelsPerInch");
const QString kMinMaxPos = QStringLiteral("MinMaxPos");
const QString kNormPos = QStringLiteral("NormPos");
const QString kVisible = QStringLiteral("Visible");
const QString kCount = QStringLiteral("Count");

// The storage's own version; a file whose "FormVersion" is lower is not read further.
constexpr int kStorageVersion = 0;

QString screenSuffix(const QSize &screen) {
    return QStringLiteral("(%1x%2)").arg(screen.width()).arg(screen.height());
}

QString fourNumbers(int a, int b, int c, int d) {
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

// The suffixed key for this screen size, else the plain key when that one is missing or empty.
QString readPosition(const IniFile &ini, const QString &section, const QString &key,
                     const QString &suffix) {
    const QString text = ini.readString(section, key + suffix, QString());
    return text.isEmpty() ? ini.readString(section, key, QString()) : text;
}

// Up to four numbers separated by commas or blanks; a missing or unreadable one keeps its
// default.
void readNumbers(const QString &text, int (&numbers)[4]) {
    static const QRegularExpression delimiters(QStringLiteral("[, ]"));
    const QStringList words = text.split(delimiters, Qt::SkipEmptyParts);
    for (int i = 0; i < 4 && i < words.size(); ++i)
        numbers[i] = parseIniInteger(words[i]).value_or(numbers[i]);
}

int windowStateFromShowCmd(int showCmd) {
    switch (showCmd) {
    case 3:
        return 3;
    case 2:
    case 6:
    case 7:
        return 2;
    default:
        return 1;
    }
}

// One more than the highest N of the "ItemN" keys of a list section (keys folded), 0 for none.
int itemsHeld(const QHash<QString, QString> &entries) {
    int held = 0;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("item")))
            continue;
        bool ok = false;
        const int n = it.key().mid(4).toInt(&ok);
        if (ok && n >= 0 && n < std::numeric_limits<int>::max())
            held = std::max(held, n + 1);
    }
    return held;
}

QString booleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

WindowPlacement::~WindowPlacement() = default;

void FormStorage::setIniFileName(const QString &fileName) {
    m_fileName = fileName;
}

QString FormStorage::iniFileName() const {
    return m_fileName;
}

void FormStorage::setIniSection(const QString &section) {
    m_section = section;
}

QString FormStorage::iniSection() const {
    return m_section;
}

FormStorage::Value *FormStorage::findValue(const QString &name) {
    for (Value &value : m_values)
        if (value.name.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

const FormStorage::Value *FormStorage::findValue(const QString &name) const {
    return const_cast<FormStorage *>(this)->findValue(name);
}

void FormStorage::addStoredValue(const QString &name, const QString &defaultValue) {
    setStoredValue(name, defaultValue);
}

QString FormStorage::storedValue(const QString &name) const {
    const Value *value = findValue(name);
    return value ? value->text : QString();
}

void FormStorage::setStoredValue(const QString &name, const QString &value) {
    if (Value *existing = findValue(name))
        existing->text = value;
    else
        m_values.push_back({name, value});
}

int FormStorage::storedValueAsInt(const QString &name) const {
    const QString text = storedValue(name);
    if (const auto number = parseIniInteger(text))
        return *number;
    throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

void FormStorage::addProperty(StoredProperty property) {
    m_properties.push_back(std::move(property));
}

void FormStorage::setPlacement(WindowPlacement *placement) {
    m_placement = placement;
}

bool FormStorage::writtenSinceRead() const {
    return m_written;
}

QString FormStorage::propertyKey(const StoredProperty &property) const {
    return property.component + QLatin1Char('_') + property.property;
}

void FormStorage::readValues() {
    readValuesFrom(IniFile(m_fileName));
    m_written = false;
}

void FormStorage::writeValues() {
    IniFile ini(m_fileName);
    writeValuesTo(ini);
    ini.save();
    m_written = true;
}

void FormStorage::restoreFormPlacement() {
    const IniFile ini(m_fileName);
    m_written = false;
    if (ini.readInteger(m_section, kFormVersion, 0) < kStorageVersion)
        return;
    readPlacement(ini);
    for (const StoredProperty &property : m_properties) {
        try {
            readProperty(ini, property);
        } catch (const std::exception &) {
            // A property that cannot take its stored value keeps its own; the rest still load.
        }
    }
    readValuesFrom(ini);
}

void FormStorage::saveFormPlacement(bool visible) {
    IniFile ini(m_fileName);
    ini.writeInteger(m_section, kFormVersion, kStorageVersion);
    writePlacement(ini, visible);
    for (const StoredProperty &property : m_properties)
        writeProperty(ini, property);
    writeValuesTo(ini);
    ini.save();
    m_written = true;
}

void FormStorage::readValuesFrom(const IniFile &ini) {
    for (Value &value : m_values)
        value.text = ini.readString(m_section, value.name, value.text);
}

void FormStorage::writeValuesTo(IniFile &ini) const {
    for (const Value &value : m_values)
        ini.writeString(m_section, value.name, value.text);
}

void FormStorage::readPlacement(const IniFile &ini) {
    if (!m_placement)
        return;
    WindowPlacement &window = *m_placement;
    const QString suffix = screenSuffix(window.screenSize());
    bool found = false;

    // The minimized and maximized positions have no meaning for our windows; they only count
    // as a stored placement.
    if (!readPosition(ini, m_section, kMinMaxPos, suffix).isEmpty())
        found = true;

    const QRect current = window.normalRect();
    int rect[4] = {current.left(), current.top(), current.left() + current.width(),
                   current.top() + current.height()};
    const QString normal = readPosition(ini, m_section, kNormPos, suffix);
    if (!normal.isEmpty()) {
        found = true;
        readNumbers(normal, rect);
    }

    const int ppi = window.pixelsPerInch();
    if (ini.readInteger(m_section, kPixelsPerInch, ppi) != ppi)
        found = false;
    if (found && rect[0] < rect[2])
        window.setNormalRect(
            QRect(QPoint(rect[0], rect[1]), QSize(rect[2] - rect[0], rect[3] - rect[1])));

    window.setShowCmd(windowStateFromShowCmd(ini.readInteger(m_section, kShowCmd, 0)));
}

void FormStorage::writePlacement(IniFile &ini, bool visible) const {
    if (m_placement) {
        const WindowPlacement &window = *m_placement;
        const QString suffix = screenSuffix(window.screenSize());
        const QPoint min = window.minimizedPos();
        const QPoint max = window.maximizedPos();
        const QRect rect = window.normalRect();
        const QString minMax = fourNumbers(min.x(), min.y(), max.x(), max.y());
        const QString normal = fourNumbers(rect.left(), rect.top(), rect.left() + rect.width(),
                                           rect.top() + rect.height());
        ini.writeInteger(m_section, kFlags, window.flags());
        ini.writeInteger(m_section, kShowCmd, window.showCmd());
        ini.writeInteger(m_section, kPixelsPerInch, window.pixelsPerInch());
        ini.writeString(m_section, kMinMaxPos + suffix, minMax);
        ini.writeString(m_section, kMinMaxPos, minMax);
        ini.writeString(m_section, kNormPos + suffix, normal);
        ini.writeString(m_section, kNormPos, normal);
    }
    ini.writeString(m_section, kVisible, visible ? QStringLiteral("1") : QStringLiteral("0"));
}

void FormStorage::readProperty(const IniFile &ini, const StoredProperty &property) const {
    const QString key = propertyKey(property);
    switch (property.kind) {
    case StoredProperty::Kind::Integer: {
        const QString text =
            ini.readString(m_section, key, QString::number(property.get().toInt()));
        property.set(parseIniInteger(text).value_or(0));
        break;
    }
    case StoredProperty::Kind::Boolean: {
        const QString text = ini.readString(m_section, key, booleanText(property.get().toBool()));
        if (text.compare(booleanText(true), Qt::CaseInsensitive) == 0)
            property.set(true);
        else if (text.compare(booleanText(false), Qt::CaseInsensitive) == 0)
            property.set(false);
        break;
    }
    case StoredProperty::Kind::StringList: {
        const QString section = m_section + QLatin1Char('.') + key;
        const int count = ini.readInteger(section, kCount, 0);
        if (count <= 0)
            break;
        // The section is read once, and a count beyond its last item reads up to that item
        // only: a hand-edited count of millions must not hang the start.
        const QHash<QString, QString> entries = ini.readSection(section);
        const int items = std::min(count, itemsHeld(entries));
        if (items == 0)
            break;
        QStringList list;
        for (int i = 0; i < items; ++i)
            list.append(entries.value(QStringLiteral("item%1").arg(i)));
        property.set(list);
        break;
    }
    case StoredProperty::Kind::Text:
        break;
    }
}

void FormStorage::writeProperty(IniFile &ini, const StoredProperty &property) const {
    const QString key = propertyKey(property);
    switch (property.kind) {
    case StoredProperty::Kind::Integer:
        // Integer properties are 32 bits wide; a colour handed over unsigned keeps its bits.
        ini.writeInteger(m_section, key, static_cast<qint32>(property.get().toLongLong()));
        break;
    case StoredProperty::Kind::Boolean:
        ini.writeString(m_section, key, booleanText(property.get().toBool()));
        break;
    case StoredProperty::Kind::StringList: {
        const QString section = m_section + QLatin1Char('.') + key;
        const QStringList items = property.get().toStringList();
        ini.eraseSection(section);
        if (items.isEmpty())
            break;
        ini.writeInteger(section, kCount, items.size());
        for (int i = 0; i < items.size(); ++i)
            ini.writeString(section, QStringLiteral("Item%1").arg(i), items[i]);
        break;
    }
    case StoredProperty::Kind::Text:
        break;
    }
}

} // namespace platform
