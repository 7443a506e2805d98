#pragma once

#include <QString>

#include <optional>
#include <vector>

struct sqlite3;

namespace services {

/// One row of the table `FormatDesc`: file extension, display text, GPSBabel's format name.
struct FormatRow {
    QString codigo;
    QString descripcion;
    QString code;
};

/// The column a lookup compares.
enum class FormatColumn { Descripcion, Codigo };

/// Read-only access to the table of conversion formats ("DataCnv.s3db"). Every failure, from
/// a missing file to a missing table or column, throws platform::Exception with SQLite's
/// message; nothing is ever written to the file.
class FormatDatabase {
public:
    explicit FormatDatabase(const QString &fileName);
    ~FormatDatabase();
    FormatDatabase(const FormatDatabase &) = delete;
    FormatDatabase &operator=(const FormatDatabase &) = delete;

    /// "Select * from FormatDesc": every row, in the order SQLite returns them.
    std::vector<FormatRow> allRows();

    /// The first row whose column equals the value. The value is bound as a parameter.
    std::optional<FormatRow> firstWhere(FormatColumn column, const QString &value);

private:
    sqlite3 *m_db = nullptr;
};

/// The lookup's statement as the log shows it, the value written as an SQL string literal:
/// "Select * from FormatDesc where Descripcion='...'" (single quotes inside doubled).
QString lookupStatementText(FormatColumn column, const QString &value);

} // namespace services
