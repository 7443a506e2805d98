#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace platform {

class IniFile;

/// One property of a component that the form storage keeps, stored under the key
/// component + "_" + property. `get` and `set` carry the value as a QVariant holding an int
/// (Integer), a bool (Boolean) or a QStringList (StringList). Text properties are listed but
/// neither written nor read.
struct StoredProperty {
    QString component;
    QString property;
    enum class Kind { Integer, Boolean, StringList, Text } kind;
    std::function<QVariant()> get;
    std::function<void(const QVariant &)> set;
};

/// The window whose placement the form storage keeps. Rectangles are the window's normal
/// (restored) geometry in screen pixels; show states are 1 normal, 2 minimized, 3 maximized.
class WindowPlacement {
public:
    virtual ~WindowPlacement();
    virtual QRect normalRect() const = 0;
    virtual void setNormalRect(const QRect &rect) = 0;
    virtual int showCmd() const = 0;
    virtual void setShowCmd(int showCmd) = 0;
    virtual int flags() const = 0;
    virtual QPoint minimizedPos() const = 0;
    virtual QPoint maximizedPos() const = 0;
    virtual int pixelsPerInch() const = 0;
    virtual QSize screenSize() const = 0;
};

/// Keeps a form's settings in an INI file: named stored values, chosen component properties
/// and the window placement, all in one section (a string list gets a section of its own,
/// "<section>.<component>_<property>"). Every read loads the file anew and every write saves
/// it at once; a missing file reads as the defaults and the first write creates it. Writes
/// throw platform::Exception "Unable to write to <file name>" when the file cannot be written.
class FormStorage {
public:
    void setIniFileName(const QString &fileName);
    QString iniFileName() const;
    void setIniSection(const QString &section);
    QString iniSection() const;

    /// Adds a stored value with its default text. Names ignore letter case.
    void addStoredValue(const QString &name, const QString &defaultValue);
    /// The value's text; empty for a name that was never added.
    QString storedValue(const QString &name) const;
    /// Sets the value's text, adding the value when the name is new.
    void setStoredValue(const QString &name, const QString &value);
    /// The value as a whole number; throws platform::ConvertError
    /// "'<text>' is not a valid integer value" when it is none.
    int storedValueAsInt(const QString &name) const;

    void addProperty(StoredProperty property);
    /// The window whose placement is kept; not owned, and may be none.
    void setPlacement(WindowPlacement *placement);

    /// Reads / writes the stored values only.
    void readValues();
    void writeValues();

    /// Reads "FormVersion" and, when it is at least 0, the window placement, the properties
    /// and the stored values.
    void restoreFormPlacement();
    /// Writes "FormVersion", the window placement with "Visible" ("1" or "0"), the
    /// properties and the stored values.
    void saveFormPlacement(bool visible);

    /// True when a write has succeeded since the last read (readValues or
    /// restoreFormPlacement); false before anything was read or written.
    bool writtenSinceRead() const;
    /// True when the last read found the file too large to read (IniFile::kMaxFileBytes) and
    /// took the defaults; a write replaces it.
    bool fileTooLarge() const { return m_fileTooLarge; }

private:
    struct Value {
        QString name;
        QString text;
    };

    Value *findValue(const QString &name);
    const Value *findValue(const QString &name) const;
    QString propertyKey(const StoredProperty &property) const;

    void readPlacement(const IniFile &ini);
    void writePlacement(IniFile &ini, bool visible) const;
    void readProperty(const IniFile &ini, const StoredProperty &property) const;
    void writeProperty(IniFile &ini, const StoredProperty &property) const;
    void readValuesFrom(const IniFile &ini);
    void writeValuesTo(IniFile &ini) const;

    QString m_fileName;
    QString m_section;
    std::vector<Value> m_values;
    std::vector<StoredProperty> m_properties;
    WindowPlacement *m_placement = nullptr;
    bool m_written = false;
    bool m_fileTooLarge = false;
};

} // namespace platform
