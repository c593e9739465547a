/*
 * Works out which table a dataset's rows go back to and writes single rows there with
 * parameterized statements. resolve() takes the table text from an update table or from the first
 * FROM of a SELECT and checks it against a name pattern. It then splits off the database part,
 * reads the table's description and maps each data field to a column. It also chooses the key
 * fields and sets the fields' flags, keeping a copy of them so a reopen on the same shared
 * description can restore them. insert() builds its own statement. update() and remove() build a
 * WHERE over the key fields through whereKey() and go through writeOneRow(), which accepts a write
 * only when the server reports exactly one row. Once resolve() has run, columnOf() answers from
 * the cached per-field column names.
 */
#include "platform/db/DataSetWriter.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Error.h"

#include <QPair>
#include <QRegularExpression>
#include <tuple>
#include <utility>

namespace db {

namespace {

// A name as the dataset's engine writes it.
QString quoteIdentifier(const DataSet &set, const QString &name)
{
    const Dialect &dialect = set.connection() ? set.connection()->dialect() : writtenDialect();
    return dialect.identifier(name);
}

// Only a part that starts with '[' is unquoted, so " [dbo] " becomes "dbo" through
// unquoteIdentifier() and " dbo " just loses its spaces.
QString stripBrackets(const QString &part)
{
    const QString trimmed = part.trimmed();
    // The split above knows brackets only, so only brackets come off.
    return trimmed.startsWith(u'[') ? Dialect::unquoteIdentifier(trimmed) : trimmed;
}

// "DB.dbo.T" -> { "DB", "T" }; "dbo.T" and "T" -> { "", "T" }.
QPair<QString, QString> splitTableText(const QString &text)
{
    // Brackets only switch a flag and do not nest, so a dot inside "[a.b]" stays in its part:
    // "[a.b].T" splits into "[a.b]" and "T".
    QStringList parts;
    QString current;
    bool inBracket = false;
    for (const QChar c : text) {
        if (c == u'[')
            inBracket = true;
        else if (c == u']')
            inBracket = false;
        if (c == u'.' && !inBracket) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    for (QString &p : parts)
        p = stripBrackets(p);
    // With four parts, as in "S.DB.dbo.T", the third part from the end is taken as the database,
    // giving { "DB", "T" }; the schema part between them is always dropped.
    if (parts.size() >= 3)
        return { parts.at(parts.size() - 3), parts.last() };
    return { QString(), parts.last() };
}

// Long texts and binary data: not comparable in a WHERE on every engine.
bool isLongData(FieldType type)
{
    // Fields of these types are left out of the fallback key that resolve() builds when the table
    // has no usable primary key.
    switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo:
    case ftStream:
        return true;
    default:
        return false;
    }
}

} // namespace

// Values of different QVariant types never count as equal, even when they would convert to one
// another (an int 5 and a qlonglong 5), which is why update() also compares their typed forms.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == b.typeId())
        return a == b;
    return false;
}

QString tableTextFromSelect(const QString &sql)
{
    const QString upper = sql.toUpper();
    qsizetype at = -1;
    // The match is on an upper-cased copy, so "from" and "From" are found as well; a hit counts
    // only if it stands alone before and is followed by whitespace.
    for (qsizetype from = 0;;) {
        at = upper.indexOf(QStringLiteral("FROM"), from);
        if (at < 0)
            return {};
        const bool startOk
            = at == 0 || !(upper.at(at - 1).isLetterOrNumber() || upper.at(at - 1) == u'_');
        const bool endOk = at + 4 < upper.size() && upper.at(at + 4).isSpace();
        if (startOk && endOk)
            break;
        // A rejected hit such as the one inside "FROMDATE" or "xFROM" is stepped over, and the
        // search goes on after it.
        from = at + 4;
    }
    qsizetype i = at + 4;
    const qsizetype n = sql.size();
    while (i < n && sql.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    // A bracketed part is skipped to its closing ']' so spaces inside it are kept: "select * from
    // [My Table] t" gives "[My Table]". An unclosed '[' runs to the end of the text. "FROM
    // (SELECT" gives an empty text, which resolve() rejects.
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'[') {
            const qsizetype end = sql.indexOf(u']', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c.isSpace() || c == u',' || c == u'(' || c == u')' || c == u';')
            break;
        ++i;
    }
    return sql.mid(start, i - start);
}

// The fields and the count are held by reference, so the writer sees the dataset's later changes
// to them, and both must outlive it.
DataSetWriter::DataSetWriter(const DataSet &set, const QList<Field *> &fields, const int &dataCount)
    : m_set(set)
    , m_fields(fields)
    , m_dataCount(dataCount)
{
}

void DataSetWriter::resolve(const QString &source, bool fromSelect, bool justRead)
{
    // The result stands until invalidate() clears m_resolved.
    if (m_resolved)
        return;
    // The table text is found again only when its source changed since the last open.
    const bool fieldsReused = std::exchange(m_fieldsReused, false);
    const bool sameSource = !m_tableText.isEmpty() && source == m_tableSource;
    if (!sameSource) {
        // The source is forgotten first, so if a check below raises, the next resolve derives the
        // text again instead of trusting a half-done one.
        m_tableSource.clear();
        m_tableText = fromSelect ? tableTextFromSelect(source) : source;
        if (m_tableText.isEmpty())
            raiseDataSetError(&m_set, QStringLiteral("Kaydedilecek tablo bulunamadı"));
        // A bare name is quoted by the dialect; a name with brackets or a dot is taken as written.
        if (!m_tableText.contains(u'[') && !m_tableText.contains(u'.'))
            m_tableText = quoteIdentifier(m_set, m_tableText);
        // The name goes into the statements as text (it may come from a loaded file): only a
        // plain or bracketed, optionally qualified, table name is taken.
        static const QRegularExpression tableName(
            QStringLiteral("^(\\[[^\\]]+\\]|[\\w#@$]+)(\\.(\\[[^\\]]+\\]|[\\w#@$]*))*$"),
            QRegularExpression::UseUnicodePropertiesOption);
        // Each dotted part must be bracketed without a ']' inside, or made only of word characters
        // and '#', '@', '$'. So "DB.dbo.T" and "[My Table]" pass, but "T; X" does not, because of
        // its space and ';'.
        if (!tableName.match(m_tableText).hasMatch()) {
            // The text is copied before it is cleared, so the error message still names it, and an
            // empty text keeps sameSource false on the next call.
            const QString text = m_tableText;
            m_tableText.clear();
            raiseDataSetError(
                &m_set, QStringLiteral("Kaydedilecek tablo adı geçersiz: %1").arg(text));
        }
        std::tie(m_tableSchema, m_tableName) = splitTableText(m_tableText);
        m_tableSource = source;
    }
    const QString &schema = m_tableSchema;
    const QString &table = m_tableName;
    DataSetTableInfo info = DataSetStatement::tableInfo(
        m_set.connection(), schema.isEmpty() ? table : schema + u'.' + table, justRead);
    // On SQLite a table not found under "database.table" is looked up again by its bare name.
    if (!schema.isEmpty() && !info.exists && m_set.connection()->engine() == Engine::SQLite)
        info = DataSetStatement::tableInfo(m_set.connection(), table, justRead);
    // A query opened again on the same columns of the same table (the connection's kept
    // description, shared, not read anew) gets last open's flags back without working them out.
    if (fieldsReused && sameSource && info.exists == m_table.exists
        && info.columns.constData() == m_table.columns.constData()
        && info.keys.constData() == m_table.keys.constData()
        && info.notNullWithoutDefault.constData() == m_table.notNullWithoutDefault.constData()
        && info.autoIncrementColumn == m_table.autoIncrementColumn
        && m_resolvedFlags.size() == size_t(m_dataCount)
        && m_columnNames.size() == size_t(m_dataCount)) {
        for (int i = 0; i < m_dataCount; ++i) {
            Field *f = m_fields.at(i);
            const ResolvedFlags &r = m_resolvedFlags[size_t(i)];
            f->m_type = r.type;
            f->m_autoIncrement = r.autoIncrement;
            f->m_readOnly = r.readOnly;
            f->m_required = r.required;
            f->m_key = r.key;
        }
        m_resolved = true;
        return;
    }
    // m_resolved is still false here, so the columnOf() calls below match the fields against this
    // new description instead of the cleared cache.
    m_table = std::move(info);
    m_keyFields.clear();
    m_columnNames.clear();
    for (int i = 0; i < m_dataCount; ++i)
        m_columnNames.push_back(columnOf(m_fields.at(i)));
    // Each primary-key column must match some field's origin column, or its name when it has none,
    // case-insensitively. If any key column has no field, the whole key is dropped. For example,
    // key (A, B) over fields [B, X, A] gives key fields [2, 0].
    for (const QString &key : std::as_const(m_table.keys)) {
        int found = -1;
        for (int i = 0; i < m_dataCount && found < 0; ++i) {
            const Field *f = m_fields.at(i);
            const QString column = f->originColumn().isEmpty() ? f->fieldName() : f->originColumn();
            if (column.compare(key, Qt::CaseInsensitive) == 0)
                found = i;
        }
        if (found < 0) {
            m_keyFields.clear();
            break;
        }
        m_keyFields << found;
    }
    // Without a usable primary key a row is found by every stored value it holds that the
    // engine can compare (long texts and binary data cannot be), so a write cannot reach a row
    // that merely shares a column with it.
    m_primaryKey = !m_keyFields.isEmpty();
    if (!m_primaryKey) {
        for (int i = 0; i < m_dataCount; ++i)
            if (!m_columnNames[size_t(i)].isEmpty() && !isLongData(m_fields.at(i)->dataType()))
                m_keyFields << i;
        // As a last resort field 0 is the key even when it has no column; whereKey() then uses its
        // field name.
        if (m_keyFields.isEmpty() && m_dataCount > 0)
            m_keyFields << 0;
    }
    // These steps only turn the auto-increment, read-only and required flags on; m_key is the only
    // flag also cleared. An auto-increment column keeps a type other than ftInteger or ftLargeint
    // and is still flagged and made read-only.
    for (int i = 0; i < m_dataCount; ++i) {
        Field *f = m_fields.at(i);
        const QString &column = m_columnNames[size_t(i)];
        f->m_key = m_keyFields.contains(i);
        const bool inTable = !column.isEmpty();
        if (inTable && column.compare(m_table.autoIncrementColumn, Qt::CaseInsensitive) == 0) {
            if (f->m_type == ftInteger || f->m_type == ftLargeint)
                f->m_type = ftAutoInc;
            f->m_autoIncrement = true;
        }
        if (f->isAutoIncrement())
            f->m_readOnly = true;
        if (inTable && m_table.notNullWithoutDefault.contains(column, Qt::CaseInsensitive))
            f->m_required = true;
        // Expressions of an SQLite SELECT have no origin and cannot be written back.
        if (m_set.connection()->engine() == Engine::SQLite && f->originTable().isEmpty()
            && m_table.exists)
            f->m_readOnly = true;
    }
    // These are the flags the reuse path above gives back on the next open.
    m_resolvedFlags.clear();
    for (int i = 0; i < m_dataCount; ++i) {
        const Field *f = m_fields.at(i);
        m_resolvedFlags.push_back(
            { f->m_type, f->m_autoIncrement, f->m_readOnly, f->m_required, f->m_key });
    }
    m_resolved = true;
}

// This must not be called during resolve()'s key search before m_table is set, since it then reads
// the previous description.
QString DataSetWriter::columnOf(const Field *f) const
{
    if (f->isCalculated())
        return {};
    // The cache is indexed by field index, so only data fields, whose indexes lie below
    // m_columnNames.size(), are answered from it.
    if (m_resolved && size_t(f->index()) < m_columnNames.size())
        return m_columnNames[size_t(f->index())];
    const QString &table = m_tableName;
    if (!f->originTable().isEmpty() && f->originTable().compare(table, Qt::CaseInsensitive) != 0)
        return {};
    const QString column = f->originColumn().isEmpty() ? f->fieldName() : f->originColumn();
    for (const QString &c : std::as_const(m_table.columns))
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    // When the table was not found, the field's own column name is trusted; when it was found but
    // has no such column, the field is not written back.
    return m_table.exists ? QString() : column;
}

QString DataSetWriter::whereKey(const std::vector<QVariant> &values, QVariantList &params) const
{
    QStringList parts;
    for (int k : std::as_const(m_keyFields)) {
        const Field *f = m_fields.at(k);
        const QVariant v = f->typed(values[size_t(k)]);
        const QString known = columnOf(f);
        const QString column = quoteIdentifier(m_set, known.isEmpty() ? f->fieldName() : known);
        // A null key value becomes IS NULL, because "=?" bound to NULL matches no row in SQL.
        if (v.isNull()) {
            parts << column + QStringLiteral(" IS NULL");
        } else {
            parts << column + QStringLiteral("=?");
            // Parameters are appended after any already in params, so in update() they follow the
            // SET values in placeholder order.
            params << v;
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

void DataSetWriter::insert(const std::vector<QVariant> &values, const std::vector<char> &assigned,
    std::vector<QVariant> &result)
{
    QStringList columns;
    QVariantList params;
    // Only the last auto-increment field is remembered, and a generated id is asked for only when
    // there is one.
    int autoInc = -1;
    for (int i = 0; i < m_dataCount; ++i) {
        const Field *f = m_fields.at(i);
        const QString column = columnOf(f);
        if (column.isEmpty())
            continue;
        if (f->isAutoIncrement()) {
            autoInc = i;
            if (values[size_t(i)].isNull())
                continue;
        }
        // An unassigned null is left out so the column default applies, while a null the caller
        // assigned is sent as an explicit NULL.
        if (!assigned[size_t(i)] && values[size_t(i)].isNull())
            continue;
        columns << quoteIdentifier(m_set, column);
        params << values[size_t(i)];
    }
    QString sql;
    // With no column to write, DEFAULT VALUES lets the engine fill the whole row.
    if (columns.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_tableText);
    else
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(m_tableText, columns.join(u','),
                      QStringList(columns.size(), QStringLiteral("?")).join(u','));
    qint64 id = 0;
    if (DataSetStatement(m_set.connection(), sql).execute(params, autoInc >= 0 ? &id : nullptr) < 0)
        raiseUnknownCount(QStringLiteral("eklenen"));
    result = values;
    // The generated id is filled in only when the caller gave no value for that field.
    if (autoInc >= 0 && values[size_t(autoInc)].isNull())
        result[size_t(autoInc)] = m_fields.at(autoInc)->typed(qlonglong(id));
}

void DataSetWriter::update(const std::vector<QVariant> &stored, const std::vector<QVariant> &values)
{
    QStringList sets;
    QVariantList params;
    for (int i = 0; i < m_dataCount; ++i) {
        const Field *f = m_fields.at(i);
        const QString column = columnOf(f);
        if (column.isEmpty() || f->isAutoIncrement())
            continue;
        // Untouched values are still the stored ones; only changed ones need their typed form.
        if (sameValue(stored[size_t(i)], values[size_t(i)])
            || sameValue(f->typed(stored[size_t(i)]), f->typed(values[size_t(i)])))
            continue;
        sets << quoteIdentifier(m_set, column) + QStringLiteral("=?");
        params << f->typed(values[size_t(i)]);
    }
    // With nothing changed, no statement runs and no row count is checked.
    if (sets.isEmpty())
        return;
    // The row is found by the values as they were read, not the edited ones.
    const QString where = whereKey(stored, params);
    const QString sql
        = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_tableText, sets.join(u','), where);
    writeOneRow(sql, params, QStringLiteral("Güncellenecek"), QStringLiteral("güncellenirdi"),
        QStringLiteral("güncellenen"));
}

void DataSetWriter::raiseUnknownCount(const QString &what) const
{
    // Without the server's count a lost row and a written one look alike.
    raiseDataSetError(&m_set,
        QStringLiteral("Sunucu %1 kayıt sayısını bildirmedi; kaydın yazıldığı doğrulanamadı")
            .arg(what));
}

void DataSetWriter::remove(const std::vector<QVariant> &stored)
{
    QVariantList params;
    const QString sql
        = QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_tableText, whereKey(stored, params));
    writeOneRow(sql, params, QStringLiteral("Silinecek"), QStringLiteral("silinirdi"),
        QStringLiteral("silinen"));
}

// Only the guarded path, with no primary key, runs in a transaction; with a primary key the
// statement is not wrapped. On an exception the transaction is rolled back only if it is still
// open, and the exception is passed on.
void DataSetWriter::writeOneRow(const QString &sql, const QVariantList &params,
    const QString &what, const QString &would, const QString &written)
{
    Connection *connection = m_set.connection();
    // A primary key finds one row or none; without one, rows that hold the same values all
    // match, and the statement is taken back unless it wrote exactly the one row.
    const bool guarded = !m_primaryKey;
    if (guarded)
        connection->beginTrans();
    int count = 0;
    try {
        count = DataSetStatement(connection, sql).execute(params);
    } catch (...) {
        if (guarded && connection->inTransaction())
            connection->rollbackTrans();
        throw;
    }
    if (count == 1) {
        if (guarded)
            connection->commitTrans();
        return;
    }
    // For example, two identical rows in a table without a primary key both match a DELETE, so
    // count is 2; the delete is rolled back and the last error reports 2 rows.
    if (guarded)
        connection->rollbackTrans();
    if (count < 0)
        raiseUnknownCount(written);
    if (count == 0)
        raiseDataSetError(&m_set,
            QStringLiteral("%1 kayıt bulunamadı; kayıt başka biri tarafından "
                           "değiştirilmiş ya da silinmiş olabilir")
                .arg(what));
    raiseDataSetError(&m_set,
        QStringLiteral("Tabloda aynı değerleri taşıyan %1 kayıt var; %1 kayıt birden %2. "
                       "İşlem geri alındı, hiçbir kayıt değişmedi")
            .arg(count)
            .arg(would));
}

} // namespace db
