/*
 * Turns the layer's SQL, values and schema changes into what SQL Server or SQLite accepts,
 * alongside two helpers that write and read date-time text. Dialect::create picks one of two
 * dialects. SqlServerDialect passes statements and values through unchanged and guards its ALTER
 * and CREATE statements with checks against the sysobjects, syscolumns and sysindexes catalogs.
 * SqliteDialect strips ODBC date escapes, adds a collation to the chosen text columns, and writes
 * dates as ISO text. Because SQLite cannot alter a column's declaration, it rebuilds the whole
 * table instead. Schema methods read through a Dataset and write through a Command; every read
 * closes that Dataset first and leaves it closed.
 */
#include "platform/db/Dialect.h"

#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlText.h"

#include <QRegularExpression>
#include <functional>

namespace db {

// The first column marked identity, or an empty string when no column is.
QString TableDef::identityColumn() const {
    for (const auto& c : columns)
        if (c.identity)
            return c.name;
    return {};
}

// A time of 08:15:00.040 ends in ".040", zero-padded to three digits; at 08:15:00.000 no fraction
// is written.
QString sqliteDateTimeText(const QDateTime& dt) {
    // Whole seconds are written without a fraction so that "23:59:59" still lies inside
    // a range ending at "23:59:59" while "23:59:59.500" lies after it.
    const QTime t = dt.time();
    QString s = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (t.msec() != 0)
        s += QStringLiteral(".%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    return s;
}

// Reads "yyyy-MM-dd", optionally followed by a space or 'T' and "HH:mm", then ":ss", then a
// fraction. A non-digit where a digit belongs, a wrong date separator or an impossible date or
// time gives an invalid QDateTime. Anything shorter than ten characters also gives an invalid
// QDateTime.
QDateTime parseDateTimeText(const QString& text) {
    const QString s = text.trimmed();
    if (s.size() < 10)
        return {};
    // Reads len digits starting at pos. On a short text or a non-digit it sets ok to false and
    // never sets it back, so one failed field fails the whole parse.
    auto num = [&](int pos, int len, bool& ok) {
        int v = 0;
        for (int i = pos; i < pos + len; ++i) {
            if (i >= s.size() || !s[i].isDigit()) {
                ok = false;
                return 0;
            }
            v = v * 10 + s[i].digitValue();
        }
        return v;
    };
    bool ok = true;
    const int y = num(0, 4, ok), mo = num(5, 2, ok), d = num(8, 2, ok);
    // Indexes 4 and 7 exist here because the size was checked to be at least 10.
    if (!ok || s[4] != u'-' || s[7] != u'-')
        return {};
    int h = 0, mi = 0, se = 0, ms = 0;
    // The time is read only when at least "HH:mm" follows the separator; otherwise the time stays
    // midnight. Seconds are read only when the text reaches 19 characters.
    if (s.size() >= 16 && (s[10] == u' ' || s[10] == u'T')) {
        h = num(11, 2, ok);
        mi = num(14, 2, ok);
        if (s.size() >= 19)
            se = num(17, 2, ok);
        // The fraction is padded to milliseconds: ".5" becomes "500" and then 500 ms, ".12" gives
        // 120 ms, and digits past the third are dropped.
        if (s.size() > 20 && s[19] == u'.') {
            QString frac = s.mid(20, 3);
            while (frac.size() < 3)
                frac += u'0';
            bool fok = true;
            ms = frac.toInt(&fok);
            ok = ok && fok;
        }
    }
    if (!ok)
        return {};
    const QDate date(y, mo, d);
    const QTime time(h, mi, se, ms);
    // QDate refuses a month 13 or a day 31 in a 30-day month, and QTime refuses hour 24; either
    // way the result is invalid, not adjusted.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

namespace sqlserver {

// The name is spliced into the text as given. type 'U' limits the match to user tables.
QString tableExistsSql(const QString& table) {
    return QStringLiteral("select 1 from  sysobjects where  id = object_id('") + table +
           QStringLiteral("') and   type = 'U'");
}

QString tableIdSql(const QString& table) {
    return QStringLiteral("SELECT id FROM SYSOBJECTS WHERE name = '") + table + QStringLiteral("'");
}

// tableId is the numeric id from tableIdSql. The "if not exists" guard makes a second call for the
// same column do nothing.
QString addColumnSql(const QString& table, const QString& tableId, const QString& column, const QString& type,
                     const QString& nullClause) {
    return QStringLiteral("if not exists (select 1 from syscolumns where name = '") + column +
           QStringLiteral("' AND id = ") + tableId + QStringLiteral(")") + QStringLiteral(" ALTER TABLE ") + table +
           QStringLiteral(" ADD ") + column + u' ' + type + u' ' + nullClause;
}

// WITH VALUES makes SQL Server fill the default into rows that already exist, instead of leaving
// them null.
QString addColumnWithValuesSql(const QString& table, const QString& tableId, const QString& column,
                               const QString& type, const QString& nullClause, const QString& defaultValue) {
    return addColumnSql(table, tableId, column, type, nullClause) + QStringLiteral(" DEFAULT ") + defaultValue +
           QStringLiteral(" WITH VALUES");
}

// Finds a row only while the column still has exactly oldWidth, so a column already widened, or of
// another width, fails the test.
QString columnWidthTestSql(const QString& column, const QString& tableId, quint16 oldWidth) {
    return QStringLiteral("select 1 from  syscolumns where  name = '") + column + QStringLiteral("' AND id = ") +
           tableId + QStringLiteral(" and length = ") + QString::number(oldWidth);
}

// The same width test is repeated inside the statement, so running it twice widens the column at
// most once.
QString widenColumnSql(const QString& table, const QString& tableId, const QString& column, quint16 oldWidth,
                       quint16 newWidth, const QString& nullClause) {
    return QStringLiteral("if exists (select 1 from  syscolumns where  name = '") + column +
           QStringLiteral("' AND id = ") + tableId + QStringLiteral(" and length = ") + QString::number(oldWidth) +
           QStringLiteral(")") + QStringLiteral(" ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN ") +
           column + QStringLiteral(" varchar(") + QString::number(newWidth) + QStringLiteral(") ") + nullClause;
}

// Names and types are left-justified to 20 characters. The identity column gets "identity" and
// every other column gets "null". The primary key is named PK_<table> and covers the identity
// column.
QString createTableSql(const TableDef& table) {
    QStringList defs;
    for (const auto& c : table.columns)
        defs << c.name.leftJustified(20) + u' ' + c.type.leftJustified(20) + u' ' +
                    (c.identity ? QStringLiteral("identity") : QStringLiteral("null"));
    return QStringLiteral("create table ") + table.name + QStringLiteral(" (") + defs.join(u',') +
           QStringLiteral(",constraint PK_") + table.name + QStringLiteral(" primary key (") + table.identityColumn() +
           QStringLiteral("))");
}

// The sysindexes check makes a repeated call for an existing index name do nothing.
QString createIndexSql(const QString& table, const QString& index, const QStringList& columns) {
    return QStringLiteral("if not exists (select 1 from sysindexes where name = '") + index +
           QStringLiteral("' AND id = object_id('") + table + QStringLiteral("')) create index ") + index +
           QStringLiteral(" on ") + table + QStringLiteral(" (") + columns.join(u',') + u')';
}

QString foreignKeySql(const QString& table, const ForeignKeyDef& fk) {
    return QStringLiteral("alter table ") + table + QStringLiteral(" add constraint ") + fk.name +
           QStringLiteral(" foreign key (") + fk.column + QStringLiteral(") references ") + fk.refTable +
           QStringLiteral(" (") + fk.refColumn + QStringLiteral(")");
}

} // namespace sqlserver

namespace {

// Opens the query on a statement and tells whether it returned a row; leaves it closed.
bool hasRow(Dataset& q, const QString& sql, const QVariantList& params = {}) {
    q.close();
    q.setSql(sql);
    // Parameters are bound by position, in the order paramNames lists them; whichever list is
    // longer has its extra entries ignored.
    const QStringList names = q.paramNames();
    for (int i = 0; i < names.size() && i < params.size(); ++i)
        q.setParam(names[i], params[i]);
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

// Statements and values reach the server unchanged; every schema change first checks the catalog,
// so repeating it does nothing.
class SqlServerDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::SqlServer; }
    QString translate(const QString& sql) const override { return sql; }
    QVariant toServer(const QVariant& v) const override { return v; }
    QString identityQuery() const override { return QStringLiteral("SELECT @@IDENTITY"); }
    // Uses the ODBC timestamp escape with whole seconds, so any milliseconds are dropped.
    QString dateTimeLiteral(const QDateTime& dt) const override {
        return QStringLiteral("{ts '") + dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("'}");
    }
    QString daysBetween(const QString& from, const QString& to) const override {
        return QStringLiteral("DATEDIFF(day, %1, %2)").arg(from, to);
    }
    QString trimmed(const QString& text) const override {
        return QStringLiteral("LTRIM(RTRIM(%1))").arg(text);
    }
    QString concat(const QStringList& texts) const override { return texts.join(QStringLiteral(" + ")); }
    // Width 3 and number 7 give RIGHT('0007', 3), which is '007'. 1234 has LEN 4, which is at
    // least 3, so it stays '1234'.
    QString digits(const QString& number, int width) const override {
        // RIGHT would cut a longer number, so only a shorter one is padded
        const QString text = QStringLiteral("CAST(%1 AS varchar(20))").arg(number);
        if (width <= 1) return text;
        return QStringLiteral("CASE WHEN LEN(%1) >= %2 THEN %1 ELSE RIGHT(REPLICATE('0', %2) + %1, %2) END")
            .arg(text, QString::number(width));
    }
    // The N prefix makes the literal Unicode, and quotes are doubled: it's becomes N'it''s'.
    QString textLiteral(const QString& text) const override {
        return QStringLiteral("N'") + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
    }

    bool tableExists(Dataset& q, const QString& table) const override {
        return hasRow(q, sqlserver::tableExistsSql(table));
    }
    void createTable(Command& cmd, const TableDef& table) const override {
        cmd.execute(sqlserver::createTableSql(table));
        for (const auto& fk : table.foreignKeys)
            cmd.execute(sqlserver::foreignKeySql(table.name, fk));
    }
    void createIndex(Dataset&, Command& cmd, const QString& table, const QString& index,
                     const QStringList& columns) const override {
        cmd.execute(sqlserver::createIndexSql(table, index, columns));
    }
    void collateTextColumns(Dataset&, Command&, const QString&) const override {
        // the database's own collation already compares text so
    }
    // When tableId finds no table, nothing is executed.
    void addColumn(Dataset& q, Command& cmd, const QString& table, const QString& column, const QString& type,
                   const QString& nullClause) const override {
        const QString id = tableId(q, table);
        if (!id.isEmpty())
            cmd.execute(sqlserver::addColumnSql(table, id, column, type, nullClause));
    }
    void addColumnWithValues(Dataset& q, Command& cmd, const QString& table, const QString& column,
                             const QString& type, const QString& nullClause,
                             const QString& defaultValue) const override {
        const QString id = tableId(q, table);
        if (!id.isEmpty())
            cmd.execute(sqlserver::addColumnWithValuesSql(table, id, column, type, nullClause, defaultValue));
    }
    // Returns early when the table is missing or the column's width is not oldWidth. Otherwise it
    // looks up the id again and runs the guarded ALTER COLUMN.
    void widenTextColumn(Dataset& q, Command& cmd, const QString& table, const QString& column, quint16 oldWidth,
                         quint16 newWidth, const QString& nullClause) const override {
        QString id = tableId(q, table);
        if (id.isEmpty())
            return;
        if (!hasRow(q, sqlserver::columnWidthTestSql(column, id, oldWidth)))
            return;
        id = tableId(q, table);
        if (!id.isEmpty())
            cmd.execute(sqlserver::widenColumnSql(table, id, column, oldWidth, newWidth, nullClause));
    }

private:
    // Takes the id from the first row whose name matches; empty when no such object exists.
    static QString tableId(Dataset& q, const QString& table) {
        q.close();
        q.setSql(sqlserver::tableIdSql(table));
        q.open();
        const QString id = q.isEmpty() ? QString() : q.value(QStringLiteral("id")).toString();
        q.close();
        return id;
    }
};

// A declared type that holds text.
bool textType(const QString& type) {
    // Matches char, varchar, nchar and nvarchar, either bare or followed by '(', and text or ntext
    // alone. "varchar (30)" and "NTEXT" match, while "character" does not, because "char" must be
    // followed by '(' or the end.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(?:n?var)?char\s*(?:\(|$)|^\s*n?text\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(type).hasMatch();
}

class SqliteDialect final : public Dialect {
public:
    // The column map is filled only when a collation is given, so translate skips collateColumns
    // otherwise. Its keys are upper-cased table names.
    SqliteDialect(const QString& collation, const TextColumns& columns) : m_collation(collation) {
        if (!collation.isEmpty())
            for (auto it = columns.begin(); it != columns.end(); ++it)
                m_columns.insert(it.key().toUpper(), it.value());
    }
    Backend backend() const override { return Backend::Sqlite; }
    QString translate(const QString& sql) const override {
        const QString text = stripOdbcDateEscapes(sql);
        return m_columns.isEmpty() ? text : collateColumns(text, m_columns, m_collation);
    }
    QString textCollation() const override { return m_collation; }
    // Date-times become ISO text, and a date alone becomes midnight. An invalid date becomes a
    // null string, not an empty one. A bool becomes 1 or 0, or a null int when it is null.
    QVariant toServer(const QVariant& v) const override {
        switch (v.typeId()) {
        case QMetaType::QDateTime: // an invalid date is null, not an empty text
            return v.toDateTime().isValid() ? QVariant(sqliteDateTimeText(v.toDateTime()))
                                            : QVariant(QMetaType(QMetaType::QString));
        case QMetaType::QDate:
            return v.toDate().isValid() ? QVariant(sqliteDateTimeText(QDateTime(v.toDate(), QTime(0, 0))))
                                        : QVariant(QMetaType(QMetaType::QString));
        case QMetaType::Bool:
            return v.isNull() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(v.toBool() ? 1 : 0);
        default:
            return v;
        }
    }
    QString identityQuery() const override { return QStringLiteral("SELECT last_insert_rowid()"); }
    QString dateTimeLiteral(const QDateTime& dt) const override {
        return u'\'' + sqliteDateTimeText(dt) + u'\'';
    }
    // Only the day part is compared, so a span from 10:00 to 09:00 on the next day gives 1.
    // Comparing whole values, 0.958 days, would be cut to 0 by the cast.
    QString daysBetween(const QString& from, const QString& to) const override {
        // date-times are ISO text: their first ten characters are the day
        return QStringLiteral("CAST(julianday(substr(%2, 1, 10)) - julianday(substr(%1, 1, 10)) AS INTEGER)")
            .arg(from, to);
    }
    QString trimmed(const QString& text) const override { return QStringLiteral("TRIM(%1)").arg(text); }
    QString concat(const QStringList& texts) const override { return texts.join(QStringLiteral(" || ")); }
    // Width 3 gives the limit 1000. Number 7 is below it and yields substr('0007', -3), which is
    // '007', while 1234 is kept whole. For a null number the comparison is unknown and '000' ||
    // NULL is null, so the result stays null.
    QString digits(const QString& number, int width) const override {
        // zeros in front of a shorter number only; a null stays null
        const QString text = QStringLiteral("CAST(%1 AS TEXT)").arg(number);
        if (width <= 1) return text;
        const QString limit = u'1' + QString(width, u'0');
        return QStringLiteral("CASE WHEN %1 >= %2 THEN %3 ELSE substr('%4' || %1, -%5) END")
            .arg(number, limit, text, QString(width, u'0'), QString::number(width));
    }
    QString textLiteral(const QString& text) const override {
        return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
    }

    // The name is compared without case, as SQLite treats table names.
    bool tableExists(Dataset& q, const QString& table) const override {
        return hasRow(q, QStringLiteral("select 1 from sqlite_master where type = 'table' and name = :NAME COLLATE NOCASE"),
                      {table});
    }
    // The identity column becomes INTEGER PRIMARY KEY AUTOINCREMENT under PK_<table>, and its
    // declared type is not used. Other columns get the collation when they hold text.
    void createTable(Command& cmd, const TableDef& table) const override {
        QStringList defs;
        for (const auto& c : table.columns) {
            if (c.identity)
                defs << c.name + QStringLiteral(" INTEGER NOT NULL CONSTRAINT PK_") + table.name +
                            QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
            else
                defs << c.name + u' ' + c.type + collateClause(c.type) + QStringLiteral(" null");
        }
        // SQLite cannot add a constraint to a table afterwards: the keys go into the create.
        for (const auto& fk : table.foreignKeys)
            defs << QStringLiteral("CONSTRAINT ") + fk.name + QStringLiteral(" FOREIGN KEY (") + fk.column +
                        QStringLiteral(") REFERENCES ") + fk.refTable + QStringLiteral(" (") + fk.refColumn +
                        QStringLiteral(")");
        cmd.execute(QStringLiteral("create table ") + table.name + QStringLiteral(" (") + defs.join(u',') +
                    QStringLiteral(")"));
    }
    void addColumn(Dataset& q, Command& cmd, const QString& table, const QString& column, const QString& type,
                   const QString& nullClause) const override {
        addColumnImpl(q, cmd, table, column, type, nullClause, {});
    }
    // The existence test is by index name alone, whatever table the existing index belongs to.
    void createIndex(Dataset& q, Command& cmd, const QString& table, const QString& index,
                     const QStringList& columns) const override {
        if (hasRow(q, QStringLiteral("select 1 from sqlite_master where type = 'index' and name = :NAME COLLATE NOCASE"),
                   {index}))
            return;
        cmd.execute(QStringLiteral("CREATE INDEX ") + index + QStringLiteral(" ON ") + table +
                    QStringLiteral(" (") + columns.join(u',') + u')');
    }
    void addColumnWithValues(Dataset& q, Command& cmd, const QString& table, const QString& column,
                             const QString& type, const QString& nullClause,
                             const QString& defaultValue) const override {
        addColumnImpl(q, cmd, table, column, type, nullClause, defaultValue);
    }
    void widenTextColumn(Dataset& q, Command& cmd, const QString& table, const QString& column, quint16 oldWidth,
                         quint16 newWidth, const QString& nullClause) const override;
    void collateTextColumns(Dataset& q, Command& cmd, const QString& table) const override;

private:
    // Empty when no collation is set or the type does not hold text.
    QString collateClause(const QString& type) const {
        return !m_collation.isEmpty() && textType(type) ? QStringLiteral(" COLLATE ") + m_collation : QString();
    }
    // Rebuilds the table under the create statement that `change` makes of its present one
    // (given the table's name as stored); nothing when `change` gives an empty text.
    void rebuildTable(Dataset& q, Command& cmd, const QString& table,
                      const std::function<QString(const QString& name, const QString& createSql)>& change) const;

    // Declared type of a column, or a null string when the table or column is missing.
    static QString declaredType(Dataset& q, const QString& table, const QString& column) {
        q.close();
        q.setSql(QStringLiteral("SELECT type FROM pragma_table_info(:TABLENAME) WHERE name = :COLUMNNAME COLLATE NOCASE"));
        q.setParam(QStringLiteral("TABLENAME"), table);
        q.setParam(QStringLiteral("COLUMNNAME"), column);
        q.open();
        QString type;
        if (!q.isEmpty())
            type = q.value(0).toString().isNull() ? QStringLiteral("") : q.value(0).toString();
        q.close();
        return type;
    }
    void addColumnImpl(Dataset& q, Command& cmd, const QString& table, const QString& column, const QString& type,
                       const QString& nullClause, const QString& defaultValue) const {
        // Adds the column only to an existing table that lacks it, so repeating the call does
        // nothing.
        if (!tableExists(q, table) || !declaredType(q, table, column).isNull())
            return;
        QString sql = QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column + u' ' + type +
                      collateClause(type) + u' ' + nullClause;
        // addColumn passes a null default, so no DEFAULT clause is written.
        if (!defaultValue.isNull())
            sql += QStringLiteral(" DEFAULT ") + defaultValue;
        cmd.execute(sql);
    }

    QString m_collation;
    // Filled only when a collation was given.
    TextColumns m_columns; // by upper-case table name
};

void SqliteDialect::widenTextColumn(Dataset& q, Command& cmd, const QString& table, const QString& column,
                                    quint16 oldWidth, quint16 newWidth, const QString& nullClause) const {
    Q_UNUSED(nullClause); // every rebuilt column keeps its own null clause
    // Only a declared "varchar(n)" with n equal to oldWidth is widened. Going from 20 to 40
    // changes "varchar(20)", while "nvarchar(20)" or "varchar(30)" are left alone.
    const QString type = declaredType(q, table, column);
    static const QRegularExpression varcharRe(QStringLiteral(R"(^\s*varchar\s*\(\s*(\d+)\s*\)\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = varcharRe.match(type);
    if (!m.hasMatch() || m.captured(1).toInt() != oldWidth)
        return;

    // SQLite keeps a column's declared type only in the create statement: rebuild the table
    // under the new declaration.
    rebuildTable(q, cmd, table, [&](const QString& name, const QString& createSql) {
        // Matches the column name after '(' or ',', bare or quoted with a double quote, a bracket
        // or a backtick, followed by varchar(oldWidth). Group 1 keeps the name part, so only the
        // type is rewritten.
        const QRegularExpression colRe(QStringLiteral(R"(([(,]\s*["\[`]?%1["\]`]?\s+)varchar\s*\(\s*%2\s*\))")
                                           .arg(QRegularExpression::escape(column))
                                           .arg(oldWidth),
                                       QRegularExpression::CaseInsensitiveOption);
        const auto cm = colRe.match(createSql);
        if (!cm.hasMatch())
            throw DbError(QStringLiteral("%1.%2 sütununun tanımı bulunamadı").arg(name, column), createSql);
        QString newCreate = createSql;
        newCreate.replace(cm.capturedStart(0), cm.capturedLength(0),
                          cm.captured(1) + QStringLiteral("varchar(%1)").arg(newWidth));
        return newCreate;
    });
}

// Lists the table's text columns, then rebuilds the table with COLLATE after each of their types.
// When every column already names a collation, the change gives an empty text and nothing is
// rebuilt.
void SqliteDialect::collateTextColumns(Dataset& q, Command& cmd, const QString& table) const {
    if (m_collation.isEmpty() || !tableExists(q, table))
        return;
    q.close();
    q.setSql(QStringLiteral("SELECT name, type FROM pragma_table_info(:TABLENAME) ORDER BY cid"));
    q.setParam(QStringLiteral("TABLENAME"), table);
    q.open();
    QStringList texts;
    for (q.first(); !q.eof(); q.next())
        if (textType(q.value(1).toString()))
            texts << q.value(0).toString();
    q.close();
    if (texts.isEmpty())
        return;
    rebuildTable(q, cmd, table, [&](const QString& name, const QString& createSql) {
        QString newCreate = createSql;
        bool changed = false;
        for (const QString& column : std::as_const(texts)) {
            // the column's name and declared type, and what follows up to the next comma or
            // closing parenthesis at the same level (its other constraints)
            const QRegularExpression colRe(
                QStringLiteral(R"([(,]\s*["\[`]?%1["\]`]?\s+[A-Za-z0-9_]+(?:\s*\(\s*\d+\s*(?:,\s*\d+\s*)?\))?)")
                    .arg(QRegularExpression::escape(column)),
                QRegularExpression::CaseInsensitiveOption);
            const auto cm = colRe.match(newCreate);
            if (!cm.hasMatch())
                throw DbError(QStringLiteral("%1.%2 sütununun tanımı bulunamadı").arg(name, column), createSql);
            // Scans on to the next ',' or ')' at the same nesting depth. In "x varchar(20) CHECK
            // (length(x) > 0), y" the scan passes the CHECK's parentheses and stops at the comma
            // before y.
            qsizetype end = cm.capturedEnd(0);
            int depth = 0;
            while (end < newCreate.size() && !(depth == 0 && (newCreate[end] == u',' || newCreate[end] == u')'))) {
                if (newCreate[end] == u'(') ++depth;
                if (newCreate[end] == u')') --depth;
                ++end;
            }
            static const QRegularExpression collateRe(QStringLiteral(R"(\bCOLLATE\b)"),
                                                      QRegularExpression::CaseInsensitiveOption);
            // COLLATE is searched for only within this column's own constraints.
            if (collateRe.match(QStringView(newCreate).mid(cm.capturedEnd(0), end - cm.capturedEnd(0))).hasMatch())
                continue; // a collation chosen for it stays
            // The clause goes right after the type, before the other constraints. Later columns
            // are matched in the text as it has grown.
            newCreate.insert(cm.capturedEnd(0), QStringLiteral(" COLLATE ") + m_collation);
            changed = true;
        }
        return changed ? newCreate : QString();
    });
}

// Builds the changed table under a temporary name, copies the rows, drops the old table, renames
// the new one, and restores the numbering, indexes and triggers. All of this runs inside one
// transaction.
void SqliteDialect::rebuildTable(
    Dataset& q, Command& cmd, const QString& table,
    const std::function<QString(const QString& name, const QString& createSql)>& change) const {
    // create new, copy, drop old, rename: keys, rows and numbering intact
    q.close();
    q.setSql(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = :NAME COLLATE NOCASE"));
    q.setParam(QStringLiteral("NAME"), table);
    q.open();
    const QString name = q.value(0).toString(); // as stored, so the rename keeps its spelling
    const QString createSql = q.value(1).toString();
    q.close();
    QString newCreate = change(name, createSql);
    if (newCreate.isEmpty())
        return;
    // DROP TABLE removes the table's indexes and triggers, so their statements are kept and run
    // again afterwards. Indexes made automatically for constraints have no statement and are
    // skipped.
    q.setSql(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND "
                            "tbl_name = :NAME AND sql IS NOT NULL"));
    q.setParam(QStringLiteral("NAME"), name);
    q.open();
    QStringList dependents;
    for (q.first(); !q.eof(); q.next())
        dependents << q.value(0).toString();
    q.close();
    // The copy would restart the numbering after the highest row left, so a number given
    // to a row deleted since would come round again.
    QVariant sequence;
    // sqlite_sequence exists only once some table uses AUTOINCREMENT.
    if (tableExists(q, QStringLiteral("sqlite_sequence"))) {
        q.setSql(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = :NAME"));
        q.setParam(QStringLiteral("NAME"), name);
        q.open();
        if (!q.isEmpty()) sequence = q.value(0);
        q.close();
    }

    const QString tmp = QStringLiteral("TARVO_REBUILD_") + name;
    // Replaces only the name after CREATE TABLE, quoted or bare, with the temporary one; the rest
    // of the statement stays as the change made it.
    const QRegularExpression nameRe(
        QStringLiteral(R"(^\s*create\s+table\s+["\[`]?%1["\]`]?)").arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    newCreate.replace(nameRe, QStringLiteral("CREATE TABLE ") + tmp);

    Connection* c = cmd.connection();
    Q_ASSERT(c);
    const bool ownTransaction = !c->inTransaction();
    // Other tables' triggers and views that name the table would make a checking rename fail
    // while the old table is gone; the legacy rename leaves them alone.
    const auto restore = [&] {
        cmd.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        cmd.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    };
    cmd.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    cmd.execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    try {
        if (ownTransaction)
            c->beginTrans();
        cmd.execute(newCreate);
        // SELECT * relies on the new table keeping the old column order; both changes alter only
        // types or collations.
        cmd.execute(QStringLiteral("INSERT INTO ") + tmp + QStringLiteral(" SELECT * FROM ") + name);
        cmd.execute(QStringLiteral("DROP TABLE ") + name);
        cmd.execute(QStringLiteral("ALTER TABLE ") + tmp + QStringLiteral(" RENAME TO ") + name);
        // Whatever row the name has in sqlite_sequence is replaced by the saved value, so
        // numbering continues past the highest number ever given.
        if (sequence.isValid()) {
            cmd.setText(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = :NAME"));
            cmd.setParam(QStringLiteral("NAME"), name);
            cmd.execute();
            cmd.setText(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (:NAME, :SEQ)"));
            cmd.setParam(QStringLiteral("NAME"), name);
            cmd.setParam(QStringLiteral("SEQ"), sequence);
            cmd.execute();
        }
        // Run after the rename, so the indexes and triggers attach to the new table under its old
        // name.
        for (const auto& d : dependents)
            cmd.execute(d);
        q.close();
        // Any row returned names a reference that no longer holds. Throwing here, before the
        // commit, rolls the rebuild back.
        q.setSql(QStringLiteral("PRAGMA foreign_key_check"));
        q.open();
        const bool broken = !q.isEmpty();
        q.close();
        if (broken)
            throw DbError(
                QStringLiteral("%1 tablosu yeniden kurulurken yabancı anahtar hatası oluştu").arg(name));
        if (ownTransaction)
            c->commitTrans();
    } catch (...) {
        if (ownTransaction && c->inTransaction())
            c->rollbackTrans();
        restore();
        throw;
    }
    restore();
}

} // namespace

// Any backend other than SqlServer gets SQLite. The collation and the column map are used only by
// SQLite.
std::unique_ptr<Dialect> Dialect::create(Backend backend, const QString& textCollation,
                                         const TextColumns& collatedColumns) {
    if (backend == Backend::SqlServer)
        return std::make_unique<SqlServerDialect>();
    return std::make_unique<SqliteDialect>(textCollation, collatedColumns);
}

} // namespace db
