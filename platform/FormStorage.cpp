/*
 * Loads and saves a form's stored values, its listed component properties and its window placement
 * through IniFile, opening the file afresh for each public read or write. restoreFormPlacement and
 * saveFormPlacement handle the placement, then the properties, then the values, all over one
 * IniFile. readValues and writeValues handle only the values, sharing the readValuesFrom and
 * writeValuesTo helpers with those two. A write saves the file before it sets m_written, and a
 * read clears it. Values are kept in a vector and searched by name without regard to letter case.
 */
#include "platform/FormStorage.h"

#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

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

// Further from the origin than any screen reaches, and small enough that sizes and edges
// computed from such coordinates fit an int.
constexpr int kFarCoordinate = 1 << 24;

// A 1920 by 1080 screen gives "(1920x1080)", so a placement can be kept separately for each screen
// size.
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
    // Static, so the pattern is compiled only once; words beyond the fourth are ignored.
    static const QRegularExpression delimiters(QStringLiteral("[, ]"));
    const QStringList words = text.split(delimiters, Qt::SkipEmptyParts);
    for (int i = 0; i < 4 && i < words.size(); ++i)
        numbers[i] = parseIniInteger(words[i]).value_or(numbers[i]);
}

// Maps the stored show command to the states of WindowPlacement: 3 stays 3 (maximized), 2, 6 and 7
// become 2 (minimized), and any other value, including a missing 0, becomes 1 (normal).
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

// The "ItemN" entries of a list section (keys folded) with N below `count`, in the order of
// N. Missing numbers are skipped, so the list is as long as the items the file holds: a
// count of millions over a few sparse keys costs no more than those keys.
QStringList itemsHeld(const QHash<QString, QString> &entries, int count) {
    std::vector<std::pair<int, QString>> items;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // The keys arrive folded to lower case, so "Item" is matched as "item".
        if (!it.key().startsWith(QLatin1String("item")))
            continue;
        const QString digits = it.key().mid(4);
        bool ok = false;
        const int n = digits.toInt(&ok);
        // Only the key "Item%d" writes: no sign, blank or leading zero.
        if (ok && n >= 0 && n < count && QString::number(n) == digits)
            items.emplace_back(n, it.value());
    }
    // The hash gives the entries in no set order, so they are sorted by number.
    std::sort(items.begin(), items.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList list;
    list.reserve(qsizetype(items.size()));
    for (auto &item : items)
        list.append(std::move(item.second));
    return list;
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
    // The const_cast is harmless because the non-const findValue only searches.
    return const_cast<FormStorage *>(this)->findValue(name);
}

void FormStorage::addStoredValue(const QString &name, const QString &defaultValue) {
    // An existing name keeps its entry, but its text is overwritten with the default.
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
    // A name that was never added gives empty text, which throws with the message '' .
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
    const IniFile ini(m_fileName);
    readValuesFrom(ini);
    m_written = false;
}

void FormStorage::writeValues() {
    IniFile ini(m_fileName);
    writeValuesTo(ini);
    // save comes first, so a write that throws leaves m_written as it was.
    ini.save();
    m_written = true;
}

void FormStorage::restoreFormPlacement() {
    const IniFile ini(m_fileName);
    // Cleared before the version check, so a restore that stops early still counts as a read.
    m_written = false;
    m_fileTooLarge = ini.tooLarge();
    // A missing "FormVersion" reads as 0, which equals kStorageVersion, so only a negative stored
    // value stops the restore.
    if (ini.readInteger(m_section, kFormVersion, 0) < kStorageVersion)
        return;
    readPlacement(ini);
    for (const StoredProperty &property : m_properties) {
        // Each property is read on its own, so an exception from one setter cannot skip the
        // properties after it or the stored values.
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
    m_fileTooLarge = ini.tooLarge();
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
    // Holds left, top, right and bottom; a number missing from NormPos keeps the current edge.
    int rect[4] = {current.left(), current.top(), current.left() + current.width(),
                   current.top() + current.height()};
    const QString normal = readPosition(ini, m_section, kNormPos, suffix);
    if (!normal.isEmpty()) {
        found = true;
        readNumbers(normal, rect);
    }

    const int ppi = window.pixelsPerInch();
    // A position saved at another pixel density is dropped, but the show state below is still
    // applied.
    if (ini.readInteger(m_section, kPixelsPerInch, ppi) != ppi)
        found = false;
    // Only a positive width is checked: "10,20,5,40" is refused. The clamp turns 99999999 into
    // 16777216.
    if (found && rect[0] < rect[2]) {
        // Numbers far beyond any screen are pulled in, so that the size cannot overflow.
        for (int &n : rect)
            n = std::clamp(n, -kFarCoordinate, kFarCoordinate);
        window.setNormalRect(
            QRect(QPoint(rect[0], rect[1]), QSize(rect[2] - rect[0], rect[3] - rect[1])));
    }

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
        // Each position is written both under the screen-size key and under the plain key, so a
        // screen size not saved before falls back to the last position written.
        ini.writeString(m_section, kMinMaxPos + suffix, minMax);
        ini.writeString(m_section, kMinMaxPos, minMax);
        ini.writeString(m_section, kNormPos + suffix, normal);
        ini.writeString(m_section, kNormPos, normal);
    }
    // "Visible" is written even when no window is set.
    ini.writeString(m_section, kVisible, visible ? QStringLiteral("1") : QStringLiteral("0"));
}

void FormStorage::readProperty(const IniFile &ini, const StoredProperty &property) const {
    const QString key = propertyKey(property);
    switch (property.kind) {
    case StoredProperty::Kind::Integer: {
        // The current value is the default, so a missing key keeps it; text that does not parse
        // sets 0.
        const QString text =
            ini.readString(m_section, key, QString::number(property.get().toInt()));
        property.set(parseIniInteger(text).value_or(0));
        break;
    }
    case StoredProperty::Kind::Boolean: {
        const QString text = ini.readString(m_section, key, booleanText(property.get().toBool()));
        // Letter case is ignored, and any text other than True or False leaves the property
        // unchanged.
        if (text.compare(booleanText(true), Qt::CaseInsensitive) == 0)
            property.set(true);
        else if (text.compare(booleanText(false), Qt::CaseInsensitive) == 0)
            property.set(false);
        break;
    }
    case StoredProperty::Kind::StringList: {
        const QString section = m_section + QLatin1Char('.') + key;
        const int count = ini.readInteger(section, kCount, 0);
        // A missing or non-positive count, or a section holding no valid item, leaves the
        // property's current list unchanged.
        if (count <= 0)
            break;
        const QStringList list = itemsHeld(ini.readSection(section), count);
        if (list.isEmpty())
            break;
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
        // The section is erased first, so when a list of 5 items is saved as 3, the stale "Item3"
        // and "Item4" do not stay behind.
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
