/*
 * Pages a read-only SQL result from a database server into a Qt table model, and builds the SQL
 * around it: filters, order, counts, totals and GROUP BY reads. splitOrderBy splits the stored
 * text once into body, order and column list, and every statement wraps it as the derived table T.
 * open reads one row for the field names and types, then reload counts the rows under the current
 * filter. pageOf reads pages of m_pageSize rows as they are asked for and keeps the most recently
 * used ones, front first. Sort, grouping and filter changes drop the cached pages, and totals are
 * kept in m_totals until reload. While server texts are being captured on a non-SqlServer
 * connection, each statement is also written in its SqlServer form.
 */
#include "platform/grid/ServerModeModel.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnlySql.h"
#include "platform/db/ServerTextCapture.h"
#include "platform/db/SqlTokens.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace grid {

namespace {

QString withoutClosingSemicolon(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    // Only when the last non-space character is a semicolon are trailing spaces and semicolons
    // chopped. Example: "SELECT 1 ;" gives "SELECT 1". A text with no closing semicolon keeps its
    // trailing spaces.
    if (end > 0 && text.at(end - 1) == u';')
        while (!text.isEmpty() && (text.back().isSpace() || text.back() == u';'))
            text.chop(1);
    // A "--" comment on the last line would swallow the bracket that closes the derived table.
    const qsizetype lastLine = text.lastIndexOf(u'\n');
    // With no line break lastIndexOf gives -1, so the whole text is checked. Any "--" on the last
    // line adds the line break, including one inside a string literal.
    if (text.mid(lastLine + 1).contains(QStringLiteral("--")))
        text += QStringLiteral("\r\n");
    return text;
}

bool isDateType(db::FieldType type)
{
    return type == db::ftDate || type == db::ftDateTime || type == db::ftTimeStamp
        || type == db::ftTime;
}

// SQLite gives its stored day and moment texts; the fields' formats read typed values.
QVariant typedValue(const QVariant &value, db::FieldType type)
{
    // Only string values of date-type fields are parsed: first with seconds, then with
    // milliseconds, then as a bare yyyy-MM-dd day at 00:00. Any text matching none of these comes
    // back unchanged.
    if (value.isNull() || value.typeId() != QMetaType::QString || !isDateType(type))
        return value;
    const QString text = value.toString();
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            moment = QDateTime(day, QTime(0, 0));
    }
    return moment.isValid() ? QVariant(moment) : value;
}

// A QDate counts if valid. A date-time counts only at exactly midnight, so a condition with a time
// of day is left as written.
bool wholeDay(const QVariant &v, QDate *day)
{
    if (v.typeId() == QMetaType::QDate) {
        *day = v.toDate();
        return day->isValid();
    }
    const QDateTime m = v.toDateTime();
    if (!m.isValid() || m.time() != QTime(0, 0))
        return false;
    *day = m.date();
    return true;
}

FilterGroup dateLeaf(const FilterColumn &column, FilterOperator op, const QDate &day)
{
    FilterCondition c;
    c.column = column;
    c.op = op;
    // The bound is a midnight moment, which serverFilterWhere writes as a date literal.
    c.value = QDateTime(day, QTime(0, 0));
    return FilterGroup::leaf(c);
}

FilterGroup pair(GroupOperator op, FilterGroup a, FilterGroup b)
{
    FilterGroup g;
    g.op = op;
    g.items << std::move(a) << std::move(b);
    return g;
}

// A condition on whole days as a range of moments: "= d" keeps every moment of that day.
std::optional<FilterGroup> dayRange(const FilterCondition &c)
{
    QDate first, last;
    if (!wholeDay(c.value, &first))
        return std::nullopt;
    // A range operator needs its second value to be a whole day too; otherwise the condition stays
    // as it was.
    if (isRangeOperator(c.op) && !wholeDay(c.value2, &last))
        return std::nullopt;
    const FilterColumn &col = c.column;
    // Examples: "<= d" becomes "< d+1", and "> d" becomes ">= d+1". "Between d1 and d2" becomes
    // ">= d1 and < d2+1". Less and GreaterEqual fall to the default, since a midnight bound
    // already covers whole days for them.
    switch (c.op) {
    case FilterOperator::Equal:
        return pair(GroupOperator::And, dateLeaf(col, FilterOperator::GreaterEqual, first),
            dateLeaf(col, FilterOperator::Less, first.addDays(1)));
    case FilterOperator::NotEqual:
        return pair(GroupOperator::Or, dateLeaf(col, FilterOperator::Less, first),
            dateLeaf(col, FilterOperator::GreaterEqual, first.addDays(1)));
    case FilterOperator::LessEqual:
        return dateLeaf(col, FilterOperator::Less, first.addDays(1));
    case FilterOperator::Greater:
        return dateLeaf(col, FilterOperator::GreaterEqual, first.addDays(1));
    case FilterOperator::Between:
        return pair(GroupOperator::And, dateLeaf(col, FilterOperator::GreaterEqual, first),
            dateLeaf(col, FilterOperator::Less, last.addDays(1)));
    case FilterOperator::NotBetween:
        return pair(GroupOperator::Or, dateLeaf(col, FilterOperator::Less, first),
            dateLeaf(col, FilterOperator::GreaterEqual, last.addDays(1)));
    default:
        return std::nullopt;
    }
}

// Matches the trimmed name case-insensitively and returns the result's own spelling. An unknown
// name throws, so the filter is refused before any SQL is built.
QString fieldOf(const QString &name, const QStringList &fields)
{
    for (const QString &f : fields)
        if (f.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return f;
    throw db::Error(db::Engine::SQLite, QString(),
        QStringLiteral("Filtredeki alan sonuçta yok: %1").arg(name), QString());
}

FilterGroup checked(const FilterGroup &g, const QStringList &fields)
{
    // A group node is copied with each of its items checked in turn, keeping its operator.
    if (!g.condition) {
        FilterGroup out;
        out.op = g.op;
        for (const FilterGroup &item : g.items)
            out.items << checked(item, fields);
        return out;
    }
    FilterCondition c = *g.condition;
    // A lookup's semicolon-separated key fields become a comma-joined list of quoted result
    // fields. A lookup condition is never turned into a day range.
    if (c.column.lookup) {
        QStringList keys;
        for (const QString &k : c.column.lookup->keyFields.split(u';', Qt::SkipEmptyParts))
            keys << bracketed(fieldOf(k, fields));
        c.column.lookup->keyFields = keys.join(u',');
        return FilterGroup::leaf(c);
    }
    c.column.fieldName = bracketed(fieldOf(c.column.fieldName, fields));
    if (c.column.kind == ColumnKind::Date && !c.value.isNull())
        if (std::optional<FilterGroup> range = dayRange(c))
            return *range;
    return FilterGroup::leaf(c);
}

void requireDistinctNames(const QStringList &repeated, db::Engine engine, const QString &sql)
{
    if (!repeated.isEmpty())
        throw db::Error(engine, QString(), db::repeatedNamesText(repeated), sql);
}

} // namespace

SplitSelect splitOrderBy(const QString &sql)
{
    db::OrderSplit order = db::splitTrailingOrderBy(sql);
    // TOP 100 PERCENT picks every row (the wrappers' own words): its ORDER BY orders nothing
    // that comes out, so it leaves the derived table like any other.
    static const QRegularExpression everyRow(
        QStringLiteral(R"(^(\s*SELECT\s+(?:DISTINCT\s+)?)TOP\s*\(?\s*100\s*\)?\s*PERCENT\s+)"),
        QRegularExpression::CaseInsensitiveOption);
    // TOP 100 PERCENT is removed and the rest split again. That split is kept only if its ORDER BY
    // now exists and no longer chooses rows. The whole match, TOP clause included, then takes the
    // place of the bare SELECT prefix at the front of body and orderedBody.
    if (order.orderChoosesRows) {
        const QRegularExpressionMatch m = everyRow.match(sql);
        if (m.hasMatch()) {
            const db::OrderSplit plain
                = db::splitTrailingOrderBy(m.captured(1) + sql.mid(m.capturedEnd()));
            if (!plain.orderChoosesRows && !plain.orderBy.isEmpty()) {
                order = plain;
                order.body = m.captured(0) + plain.body.mid(m.captured(1).size());
                order.orderedBody = m.captured(0) + plain.orderedBody.mid(m.captured(1).size());
            }
        }
    }
    SplitSelect split;
    // Without an order of its own the text goes in as stored.
    split.body = order.orderBy.isEmpty() ? withoutClosingSemicolon(sql) : order.body;
    split.orderBy = order.orderBy;
    split.orderedBody = order.orderBy.isEmpty() ? split.body : order.orderedBody;
    split.columns = order.columns;
    return split;
}

// Always quotes with db::writtenDialect, whatever the connection's engine.
QString bracketed(const QString &field)
{
    return db::writtenDialect().identifier(field.trimmed());
}

QString serverFilterWhere(
    const FilterGroup &criteria, const QStringList &fields, const db::Dialect &dialect)
{
    FilterSqlOptions options;
    options.dialect = &dialect;
    // A moment at midnight is written as a date literal, any other moment as a date-time literal.
    options.dateLiteral = [&dialect](const QDateTime &moment) {
        return moment.time() == QTime(0, 0) ? dialect.dateLiteral(moment.date())
                                            : dialect.dateTimeLiteral(moment);
    };
    // checked runs first, so a filter on a field the result lacks throws here.
    return filterWhere(checked(criteria, fields), options).trimmed();
}

QString pagedSql(db::Engine engine, const QString &selectWithOrder, qint64 offset, int rows)
{
    return db::dialectFor(engine).pageSql(selectWithOrder, offset, rows);
}

// ---- the model

ServerModeModel::ServerModeModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_fieldSet(new db::Query(this))
{
    m_fieldSet->setObjectName(QStringLiteral("fields"));
    m_fieldSet->setFetchSize(0);
    // The SQL comes with a stored definition: every statement made of it only reads.
    m_fieldSet->setReadOnlySql(true);
}

ServerModeModel::~ServerModeModel() = default;

void ServerModeModel::setConnection(db::Connection *connection)
{
    m_connection = connection;
}

db::Connection *ServerModeModel::connection() const
{
    return m_connection;
}

void ServerModeModel::setSql(const QString &sql)
{
    // The new text takes effect on the next open; an open model keeps reading the old split until
    // then.
    m_sql = sql;
    m_split = splitOrderBy(sql);
}

void ServerModeModel::setKeyFields(const QString &fields)
{
    m_keys.clear();
    // Either ';' or ',' separates the names. Blank pieces are dropped.
    for (const QString &f :
        fields.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            m_keys << f.trimmed();
}

void ServerModeModel::setPageSize(int rows)
{
    m_pageSize = qMax(1, rows);
    // Page starts are multiples of the page size, so pages cut at the old size are dropped.
    m_pages.clear();
}

db::Query *ServerModeModel::fieldSet() const
{
    return m_fieldSet;
}

db::Field *ServerModeModel::fieldAt(int column) const
{
    if (!m_open || column < 0 || column >= m_fieldSet->fieldCount())
        return nullptr;
    return m_fieldSet->field(column);
}

// Case-insensitive; the first match wins, and -1 means the result has no such field.
int ServerModeModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ServerModeModel::fromText() const
{
    // Row reads select from orderedBody, while counts, totals and groups use body without its
    // order.
    return QStringLiteral("SELECT ") + m_split.columns + QStringLiteral(" FROM (")
        + m_split.orderedBody + QStringLiteral(") T");
}

QString ServerModeModel::orderText() const
{
    return orderFor(m_connection ? m_connection->engine() : db::Engine::SQLite);
}

// The order is built up in this sequence: group fields with their directions, then sorted columns
// that are in the result, otherwise the stored ORDER BY, then the key fields. Example: group field
// Region descending, a sort on Amount and key Id give Region DESC, Amount, Id.
QString ServerModeModel::orderFor(db::Engine engine) const
{
    QStringList lists;
    for (int i = 0; i < m_groupFields.size(); ++i)
        lists << bracketed(m_groupFields.at(i))
                + (m_groupDescending.value(i, false) ? QStringLiteral(" DESC") : QString());
    bool sorted = false;
    for (const SortedColumn &s : m_sort)
        if (s.dataField && columnOf(s.fieldName) >= 0) {
            lists << bracketed(m_fields.at(columnOf(s.fieldName)))
                    + (s.descending ? QStringLiteral(" DESC") : QString());
            sorted = true;
        }
    if (!sorted && !m_split.orderBy.isEmpty())
        lists << m_split.orderBy;
    for (const QString &k : m_keys)
        if (columnOf(k) >= 0)
            lists << bracketed(m_fields.at(columnOf(k)));
    if (lists.isEmpty() && engine == db::Engine::SqlServer) {
        // OFFSET ... FETCH needs an order, and only an order of the rows' values keeps a row on
        // one page from one read to the next: every column the server can order by.
        for (int i = 0; i < m_fields.size(); ++i) {
            const db::Field *f = fieldAt(i);
            // Memo, blob and graphic columns are left out of the order.
            const db::FieldType type = f ? f->dataType() : db::ftUnknown;
            if (type != db::ftMemo && type != db::ftWideMemo && type != db::ftFmtMemo
                && type != db::ftBlob && type != db::ftGraphic)
                lists << bracketed(m_fields.at(i));
        }
        if (lists.isEmpty())
            throw db::Error(db::Engine::SqlServer, QString(),
                QStringLiteral("Sonuç sayfa sayfa okunamıyor: anahtarı, sıralaması ve "
                               "sıralanabilir bir sütunu yok."),
                m_sql);
    }
    return db::joinOrderLists(lists);
}

QString ServerModeModel::selectSql() const
{
    // With no connection the SQLite form is built.
    return selectFor(m_connection ? m_connection->engine() : db::Engine::SQLite, m_where);
}

QString ServerModeModel::selectFor(db::Engine engine, const QString &where) const
{
    QString text = fromText();
    if (!where.isEmpty())
        text += QStringLiteral(" WHERE ") + where;
    const QString order = orderFor(engine);
    if (!order.isEmpty())
        text += QStringLiteral(" ORDER BY ") + order;
    return text;
}

QString ServerModeModel::serverSelectSql() const
{
    // The SqlServer form of the row read, used only for capture.
    return selectFor(db::Engine::SqlServer, serverWhere());
}

QString ServerModeModel::countSql() const
{
    return countFor(m_where);
}

QString ServerModeModel::countFor(const QString &where) const
{
    // The count never repeats the result's sort.
    QString text = QStringLiteral("SELECT COUNT(*) FROM (") + m_split.body + QStringLiteral(") T");
    if (!where.isEmpty())
        text += QStringLiteral(" WHERE ") + where;
    return text;
}

QString ServerModeModel::serverWhere() const
{
    // On SqlServer m_where is already in that dialect. Otherwise the filter is built again in the
    // SqlServer dialect.
    if (m_connection && m_connection->engine() == db::Engine::SqlServer)
        return m_where;
    return serverFilterWhere(m_criteria, m_fields, db::dialectFor(db::Engine::SqlServer));
}

bool ServerModeModel::keepsServerForms() const
{
    return db::capturingServerTexts() && m_connection
        && m_connection->engine() != db::Engine::SqlServer;
}

void ServerModeModel::open()
{
    close();
    if (!m_connection)
        throw db::Error(db::Engine::SQLite, QString(), QStringLiteral("Bağlantı yok"), m_sql);
    if (!m_connection->isOpen())
        m_connection->open();
    // Every statement below reads the SQL as a derived table, which the server refuses when
    // two of its columns share a name: said before any is sent.
    requireDistinctNames(db::repeatedColumnNames(m_split.body), m_connection->engine(), m_sql);
    // The fields and their types from the first row alone.
    const QString source = QStringLiteral("(") + m_split.orderedBody + QStringLiteral(") T");
    // The captured form uses the written dialect, while the statement that runs uses the
    // connection's dialect.
    const QString serverFields = db::writtenDialect().firstRowSql(m_split.columns, source);
    m_fieldSet->setConnection(m_connection);
    m_fieldSet->setSql(m_connection->dialect().firstRowSql(m_split.columns, source));
    if (keepsServerForms())
        db::captureServerForm(serverFields, db::ServerRun::Prepared);
    m_fieldSet->open();
    QStringList names;
    for (db::Field *f : m_fieldSet->fields())
        names << f->fieldName();
    try {
        requireDistinctNames(db::repeatedResultNames(names), m_connection->engine(), m_sql);
    } catch (...) {
        // The field set is closed again, so a refused result leaves the model closed.
        m_fieldSet->close();
        throw;
    }
    beginResetModel();
    m_fields = names;
    m_open = true;
    endResetModel();
    // The filter is checked against these fields, so it is built once they are known.
    try {
        reload();
    } catch (...) {
        // A failing count closes the model, so it is not left open without a row count.
        close();
        throw;
    }
}

void ServerModeModel::close()
{
    // Nothing to do when both the model and its field set are closed. Filter, sort, grouping and
    // keys are kept for the next open.
    if (!m_open && !m_fieldSet->active())
        return;
    beginResetModel();
    m_open = false;
    m_pages.clear();
    m_totals.clear();
    m_count = 0;
    m_where.clear();
    m_fieldSet->close();
    m_fields.clear();
    endResetModel();
}

void ServerModeModel::reload()
{
    if (!m_open)
        return;
    // Built before m_where changes, so a filter on an unknown field throws with the old state
    // untouched.
    const QString where = serverFilterWhere(m_criteria, m_fields, m_connection->dialect());
    const QString before = m_where;
    m_where = where;
    qint64 count = 0;
    try {
        db::requireReadOnlySql(*m_connection, countSql());
        if (keepsServerForms())
            db::captureServerForm(countFor(serverWhere()), db::ServerRun::Prepared);
        count = m_connection->scalar(countSql()).toLongLong();
    } catch (...) {
        // A failed count puts the old filter text back. Pages and totals are cleared only after
        // the count succeeds.
        m_where = before;
        throw;
    }
    beginResetModel();
    m_pages.clear();
    m_totals.clear();
    m_count = count;
    endResetModel();
}

void ServerModeModel::setSort(const QList<SortedColumn> &columns)
{
    // Totals are left cached, since no total's SQL uses the order.
    m_sort = columns;
    if (!m_open)
        return;
    beginResetModel();
    m_pages.clear();
    endResetModel();
}

void ServerModeModel::setFilter(const FilterGroup &criteria)
{
    const FilterGroup before = m_criteria;
    m_criteria = criteria;
    try {
        reload();
    } catch (...) {
        m_criteria = before; // the rows shown stay those of the filter that worked
        throw;
    }
}

void ServerModeModel::setGroupFields(const QStringList &fields, const QList<bool> &descending)
{
    m_groupFields = fields;
    m_groupDescending = descending;
    if (!m_open)
        return;
    // Group fields lead the row order, so every cached page now holds the wrong rows.
    beginResetModel();
    m_pages.clear();
    endResetModel();
}

const ServerModeModel::Page *ServerModeModel::pageOf(int row) const
{
    if (!m_open || row < 0 || row >= m_count)
        return nullptr;
    // Rows are read in whole pages. Example: page size 100 and row 257 give a page starting at
    // 200.
    const qint64 first = qint64(row) / m_pageSize * m_pageSize;
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
        if (it->first == first) {
            // A page found in the cache moves to the front, keeping the list ordered from most to
            // least recently used.
            if (it != m_pages.begin())
                m_pages.splice(m_pages.begin(), m_pages, it);
            return &m_pages.front();
        }
    Page page;
    page.first = first;
    db::Query q;
    q.setConnection(m_connection);
    q.setFetchSize(0);
    q.setReadOnlySql(true);
    try {
        if (keepsServerForms())
            db::captureServerForm(
                pagedSql(db::Engine::SqlServer, serverSelectSql(), first, m_pageSize),
                db::ServerRun::Prepared);
        q.setSql(pagedSql(m_connection->engine(), selectSql(), first, m_pageSize));
        q.open();
        const QList<db::Field *> fields = q.fields();
        const int n = q.recordCount();
        page.rows.reserve(size_t(n));
        for (int r = 0; r < n; ++r) {
            std::vector<QVariant> values;
            values.reserve(size_t(fields.size()));
            for (db::Field *f : fields)
                values.push_back(q.rowValue(r, f->index()));
            page.rows.push_back(std::move(values));
        }
        q.close();
    } catch (const std::exception &e) {
        // An empty page stands in, so the view does not ask again for every cell.
        emit const_cast<ServerModeModel *>(this)->readFailed(QString::fromUtf8(e.what()));
    }
    m_pages.push_front(std::move(page));
    // At most m_cachedPages + 1 pages are kept, and the least recently used are dropped first.
    while (int(m_pages.size()) > m_cachedPages + 1)
        m_pages.pop_back();
    return &m_pages.front();
}

QVariant ServerModeModel::value(int row, int column) const
{
    const Page *page = pageOf(row);
    if (!page)
        return {};
    const qint64 at = row - page->first;
    // A row past the page's end gives null. This happens with an empty page left by a failed read,
    // or when fewer rows come back than were counted.
    if (at >= qint64(page->rows.size()) || column < 0
        || column >= int(page->rows[size_t(at)].size()))
        return {};
    return page->rows[size_t(at)][size_t(column)];
}

int ServerModeModel::cachedRowCount() const
{
    int n = 0;
    for (const Page &p : m_pages)
        n += int(p.rows.size());
    return n;
}

QString ServerModeModel::aggregate(int column, SummaryKind kind) const
{
    const QString f = bracketed(m_fields.at(column));
    switch (kind) {
    case SummaryKind::Sum:
        return QStringLiteral("SUM(") + f + u')';
    case SummaryKind::Count:
        return QStringLiteral("COUNT(") + f + u')';
    case SummaryKind::Average:
        // 1.0 * keeps an average of whole numbers from being cut to a whole number.
        return QStringLiteral("AVG(1.0 * ") + f + u')';
    case SummaryKind::Min:
        return QStringLiteral("MIN(") + f + u')';
    case SummaryKind::Max:
        return QStringLiteral("MAX(") + f + u')';
    }
    // A kind not handled above counts all rows.
    return QStringLiteral("COUNT(*)");
}

QString ServerModeModel::whereWithin(
    const QList<QPair<int, QVariant>> &within, QVariantList &values, const QString &where) const
{
    QStringList parts;
    // The filter is parenthesised so its OR parts do not bind with the ANDs added after it.
    if (!where.isEmpty())
        parts << u'(' + where + u')';
    for (const auto &[column, value] : within) {
        const QString f = bracketed(m_fields.at(column));
        // = NULL matches no row in SQL, so a null group value is tested with IS NULL and binds
        // nothing.
        if (value.isNull())
            parts << f + QStringLiteral(" IS NULL");
        else {
            parts << f + QStringLiteral(" = ?");
            values << value;
        }
    }
    // Example: filter "a=1 OR b=2" with within {(0, "X"), (1, null)} gives " WHERE (a=1 OR b=2)
    // AND c0 = ? AND c1 IS NULL", with values ["X"].
    return parts.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QMap<int, QVariant> ServerModeModel::summaries(
    const QMap<int, SummaryKind> &byColumn, const QList<QPair<int, QVariant>> &within) const
{
    QMap<int, QVariant> result;
    if (!m_open || byColumn.isEmpty())
        return result;
    QStringList aggregates;
    QList<int> columns;
    // Columns outside the result are skipped. The columns list keeps the aggregates' order, which
    // maps the result's positions back to columns.
    for (auto it = byColumn.cbegin(); it != byColumn.cend(); ++it)
        if (it.key() >= 0 && it.key() < m_fields.size()) {
            aggregates << aggregate(it.key(), it.value());
            columns << it.key();
        }
    if (columns.isEmpty())
        return result;
    QVariantList values;
    const QString select = QStringLiteral("SELECT ") + aggregates.join(QStringLiteral(", "))
        + QStringLiteral(" FROM (") + m_split.body + QStringLiteral(") T");
    const QString sql = select + whereWithin(within, values, m_where);
    db::requireReadOnlySql(*m_connection, sql);
    if (keepsServerForms()) {
        // The bound values of the captured form are not used; only its text is written.
        QVariantList bound;
        db::captureServerForm(
            select + whereWithin(within, bound, serverWhere()), db::ServerRun::Prepared);
    }
    QSqlQuery q = m_connection->run(sql, values);
    if (q.next())
        for (int i = 0; i < columns.size(); ++i) {
            const SummaryKind kind = byColumn.value(columns.at(i));
            QVariant v = q.value(i);
            // SQLite can return the minimum or maximum of a date column as its stored text, so it
            // is turned back into a typed value.
            if (kind == SummaryKind::Min || kind == SummaryKind::Max)
                v = typedValue(v, fieldAt(columns.at(i))->dataType());
            result.insert(columns.at(i), v);
        }
    return result;
}

QVariant ServerModeModel::summary(int column, SummaryKind kind) const
{
    // A footer asks on every paint: the total is kept until the rows change.
    const QString key = QString::number(column) + u':' + QString::number(int(kind));
    const auto it = m_totals.constFind(key);
    if (it != m_totals.cend())
        return *it;
    QVariant value;
    try {
        value = summaries({ { column, kind } }).value(column);
    } catch (const std::exception &e) {
        emit const_cast<ServerModeModel *>(this)->readFailed(QString::fromUtf8(e.what()));
    }
    // A failed total is cached as null too, so it is not read again on every paint until reload
    // clears m_totals.
    m_totals.insert(key, value);
    return value;
}

QList<ServerModeModel::Group> ServerModeModel::groups(int column,
    const QList<QPair<int, QVariant>> &within, const QMap<int, SummaryKind> &summaries,
    bool descending) const
{
    QList<Group> result;
    if (!m_open || column < 0 || column >= m_fields.size())
        return result;
    const QString f = bracketed(m_fields.at(column));
    // The group value and the row count come first; each requested total follows at position i +
    // 2.
    QStringList aggregates { f, QStringLiteral("COUNT(*)") };
    QList<int> columns;
    for (auto it = summaries.cbegin(); it != summaries.cend(); ++it)
        if (it.key() >= 0 && it.key() < m_fields.size()) {
            aggregates << aggregate(it.key(), it.value());
            columns << it.key();
        }
    QVariantList values;
    const QString select = QStringLiteral("SELECT ") + aggregates.join(QStringLiteral(", "))
        + QStringLiteral(" FROM (") + m_split.body + QStringLiteral(") T");
    // The groups come in the order of their value, in the direction of that grouping level.
    const QString grouped = QStringLiteral(" GROUP BY ") + f + QStringLiteral(" ORDER BY ") + f
        + (descending ? QStringLiteral(" DESC") : QString());
    const QString sql = select + whereWithin(within, values, m_where) + grouped;
    db::requireReadOnlySql(*m_connection, sql);
    if (keepsServerForms()) {
        QVariantList bound;
        db::captureServerForm(
            select + whereWithin(within, bound, serverWhere()) + grouped, db::ServerRun::Prepared);
    }
    QSqlQuery q = m_connection->run(sql, values);
    while (q.next()) {
        Group g;
        g.value = q.value(0); // kept as the engine gave it, so it finds its rows again
        g.count = q.value(1).toLongLong();
        for (int i = 0; i < columns.size(); ++i) {
            QVariant v = q.value(i + 2);
            const SummaryKind kind = summaries.value(columns.at(i));
            if (kind == SummaryKind::Min || kind == SummaryKind::Max)
                v = typedValue(v, fieldAt(columns.at(i))->dataType());
            g.summaries.insert(columns.at(i), v);
        }
        result << g;
    }
    return result;
}

QString ServerModeModel::displayText(const QVariant &value, int column) const
{
    db::Field *f = fieldAt(column);
    if (!f)
        return value.toString();
    // The value is typed first, so a date stored as text is shown in the field's own format.
    return f->textOf(typedValue(value, f->dataType()));
}

int ServerModeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_open)
        return 0;
    // A view counts its rows in an int; a result beyond that shows its first 2^31 - 1 rows.
    return int(qMin<qint64>(m_count, std::numeric_limits<int>::max()));
}

int ServerModeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant ServerModeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Display text goes through the field's format; the edit role gives the raw value.
        return displayText(value(index.row(), index.column()), index.column());
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        db::Field *f = fieldAt(index.column());
        // Numeric fields are right-aligned; other fields use the view's default alignment.
        if (f && db::isNumberType(f->dataType()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default:
        return {};
    }
}

QVariant ServerModeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Vertical headers number rows from 1. Horizontal headers show the field's label, and nothing
    // while the model is closed.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (db::Field *f = fieldAt(section))
        return f->displayLabel();
    return {};
}

} // namespace grid
