/*
 * Reads the table of conversion formats through SQLite's C interface. The constructor opens the
 * file read-only and keeps the handle in m_db until the destructor closes it. Each query prepares
 * a Statement, which finalizes itself when it leaves scope. ColumnMap then finds the three columns
 * by name before the first step, and each result row becomes a FormatRow. Every SQLite failure
 * becomes platform::Exception with SQLite's own message. lookupStatementText only spells the
 * lookup out as text; firstWhere binds the value as a parameter.
 */
#include "services/FormatTable.h"

#include "platform/Errors.h"

#include <sqlite3.h>

#include <memory>

namespace services {
namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// sqlite3_errmsg reports the connection's latest error, so this must run straight after the call
// that failed. A null handle has no message to ask for.
[[noreturn]] void fail(sqlite3 *db) {
    throw platform::Exception(QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
}

// The result is spliced into SQL text, so it is always one of these two fixed names and never
// caller input. Any value other than Descripcion gives "Codigo".
QString columnName(FormatColumn column) {
    return column == FormatColumn::Descripcion ? QStringLiteral("Descripcion")
                                               : QStringLiteral("Codigo");
}

Statement prepare(sqlite3 *db, const char *sql) {
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        fail(db);
    return Statement(raw);
}

// Positions of the three columns in a "Select *" result, found by name.
struct ColumnMap {
    int codigo = -1, descripcion = -1, code = -1;

    // The names are compared without regard to case, and the first match of each wins. For
    // example, "CODIGO","descripcion","Code","Extra" give 0, 1 and 2. The names are readable on a
    // prepared statement, so a missing column throws before any row is stepped.
    explicit ColumnMap(sqlite3_stmt *s) {
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(s, i));
            if (codigo < 0 && name.compare(QLatin1String("Codigo"), Qt::CaseInsensitive) == 0)
                codigo = i;
            else if (descripcion < 0 &&
                     name.compare(QLatin1String("Descripcion"), Qt::CaseInsensitive) == 0)
                descripcion = i;
            else if (code < 0 && name.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0)
                code = i;
        }
        require(codigo, "Codigo");
        require(descripcion, "Descripcion");
        require(code, "Code");
    }

    static void require(int index, const char *name) {
        if (index < 0)
            throw platform::Exception(
                QStringLiteral("Field '%1' not found").arg(QLatin1String(name)));
    }

    // A NULL value gives a null QString. The byte count is read after sqlite3_column_text, so it
    // counts the UTF-8 bytes, embedded NULs included.
    static QString text(sqlite3_stmt *s, int column) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(s, column)) : QString();
    }

    FormatRow row(sqlite3_stmt *s) const {
        return {text(s, codigo), text(s, descripcion), text(s, code)};
    }
};

} // namespace

FormatDatabase::FormatDatabase(const QString &fileName) {
    // Read-only: a missing file is an error instead of a new, empty database.
    const int rc =
        sqlite3_open_v2(fileName.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    // A failed open may still allocate a handle that holds the message; it is closed here. A null
    // handle means no memory, and sqlite3_errstr gives the code's generic text. m_db is reset
    // before the throw.
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw platform::Exception(message);
    }
}

FormatDatabase::~FormatDatabase() {
    sqlite3_close(m_db);
}

std::vector<FormatRow> FormatDatabase::allRows() {
    Statement s = prepare(m_db, "Select * from FormatDesc");
    const ColumnMap columns(s.get());
    std::vector<FormatRow> rows;
    int rc;
    // Rows are read until SQLITE_DONE. Any other code throws, and the rows gathered so far are
    // discarded.
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        rows.push_back(columns.row(s.get()));
    if (rc != SQLITE_DONE)
        fail(m_db);
    return rows;
}

std::optional<FormatRow> FormatDatabase::firstWhere(FormatColumn column, const QString &value) {
    const QByteArray sql = (QLatin1String("Select * from FormatDesc where ") + columnName(column) +
                            QLatin1String("=?"))
                               .toUtf8();
    Statement s = prepare(m_db, sql.constData());
    const ColumnMap columns(s.get());
    const QByteArray bound = value.toUtf8();
    if (sqlite3_bind_text(s.get(), 1, bound.constData(), static_cast<int>(bound.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db);
    // The statement is stepped once, so only the first match is returned. SQLITE_TRANSIENT made
    // SQLite copy the bound bytes.
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW)
        return columns.row(s.get());
    if (rc != SQLITE_DONE)
        fail(m_db);
    return std::nullopt;
}

QString lookupStatementText(FormatColumn column, const QString &value) {
    QString literal = value;
    // Single quotes are doubled, so O'Neil is shown as 'O''Neil'. The text is for display only and
    // is never executed.
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1String("Select * from FormatDesc where ") + columnName(column) +
           QLatin1String("='") + literal + QLatin1Char('\'');
}

} // namespace services
