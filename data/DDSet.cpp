/*
 * Implements TDDSet, a dataset that builds its own SELECT from the table name, columns, TOP,
 * filters and order when no command text is set, and adds company rules around the base dataset's
 * steps. Opening loads server column defaults once. A new record takes those defaults (under a
 * transaction), a counter key for an ID-named first field and the branch id. Posting copies the
 * master key, stamps user and date fields, turns numeric nulls into zero and writes a LOG audit
 * row for edits; deleting writes one too. With a TDDTransaction attached, filters are refused, and
 * inserted and updated bookmarks, deleted first-field values and per-row modified-field lists are
 * kept for HasChanges. Free helpers compute counters and the integer a bookmark is keyed by.
 */
#include "data/DDSet.h"

#include "data/DataHooks.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTokens.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/SilentAbort.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QTime>
#include <utility>

namespace {

// Only these integer kinds can receive a counter from SayacBul.
bool isCounterKeyType(db::FieldType t)
{
    return t == db::ftInteger || t == db::ftSmallint || t == db::ftWord;
}

// Fields of these kinds are ignored when writeAuditLog decides whether anything changed.
bool isBlobType(db::FieldType t)
{
    switch (t) {
    case db::ftBlob:
    case db::ftMemo:
    case db::ftGraphic:
    case db::ftFmtMemo:
    case db::ftParadoxOle:
    case db::ftDBaseOle:
    case db::ftTypedBinary:
    case db::ftOraBlob:
    case db::ftOraClob:
    case db::ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool isDataField(const db::Field *f)
{
    return f->fieldKind() == db::fkData;
}

// Fields that appear in audit texts: data fields other than blobs and memos, never a password:
// neither a column named like one nor the value of a setting row whose key names one (CONFIG).
bool isAuditListed(const db::Field *f)
{
    // Calculated and lookup fields never appear in audit texts.
    if (!isDataField(f))
        return false;
    const auto t = f->dataType();
    if (t == db::ftBlob || t == db::ftMemo || t == db::ftWideMemo)
        return false;
    if (data::isPasswordName(f->fieldName()))
        return false;
    // VALUESTR is hidden when KEYNAME names a password either before or after the edit, so
    // renaming the key cannot expose the value.
    if (f->fieldName().compare(QLatin1String("VALUESTR"), Qt::CaseInsensitive) == 0
        && f->dataSet()) {
        if (const db::Field *key = f->dataSet()->findField(QStringLiteral("KEYNAME")))
            return !data::isPasswordName(key->oldValue().toString())
                && !data::isPasswordName(key->asString());
    }
    return true;
}

// A stored value as the field would show it, so old and new values compare alike.
QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    const auto &fs = sys::FormatSettings::current();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(fs.shortDateFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        QString s = dt.date().toString(fs.shortDateFormat);
        // A value at exactly 00:00:00 shows only its date, so it matches a plain date holding the
        // same day.
        if (dt.time() != QTime(0, 0))
            s += QLatin1Char(' ') + dt.time().toString(fs.longTimeFormat);
        return s;
    }
    case QMetaType::QTime:
        return v.toTime().toString(fs.longTimeFormat);
    case QMetaType::Double:
    case QMetaType::Float: {
        // The number is formatted with up to 15 significant digits and the local separator; for
        // example, 0.5 gives 0,5 with a comma separator.
        QString s = QString::number(v.toDouble(), 'g', 15);
        return s.replace(QLatin1Char('.'), fs.decimalSeparator);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// Old values of these kinds (unsigned 64-bit, byte) have no readable text in the change line.
bool skipsChangeText(const QVariant &old)
{
    const int id = old.metaType().id();
    return id == QMetaType::ULongLong || id == QMetaType::UChar;
}

QString removeParens(QString s)
{
    s.remove(QLatin1Char('('));
    s.remove(QLatin1Char(')'));
    return s;
}

} // namespace

// ---- counter and bookmark helpers ----

QString DDSetCounterBatch(const QString &table, const QString &field)
{
    // The lines are joined with CR: declare @ID, run SPREADID2 with the table and field as quoted
    // literals and @ID as output, then select @ID.
    return QStringLiteral("DECLARE @ID INT") + QLatin1Char('\r') + QStringLiteral("EXEC SPREADID2 ")
        + db::Dialect::stringLiteral(table) + QLatin1Char(',') + db::Dialect::stringLiteral(field)
        + QStringLiteral(", @ID OUTPUT") + QLatin1Char('\r') + QStringLiteral("SELECT @ID");
}

qint64 DDSetNextCounter(db::Connection &conn, const QString &table, const QString &field)
{
    return data::nextTableKey(conn, table, field);
}

qint64 DDSetBookmarkValue(const QByteArray &bookmark)
{
    // Each byte's decimal value is appended to the running number's digits; for example, bytes 5
    // and 10 give 1→"15"→15, then "1510"→1510.
    qint64 value = 1;
    for (const char c : bookmark) {
        const QString text = QString::number(value) + QString::number(uchar(c));
        // Only the low 32 bits are kept, read as signed, so long bookmarks wrap around instead of
        // growing.
        value = qint32(quint32(text.toLongLong() & 0xFFFFFFFF));
    }
    return value;
}

// ---- TDDSet ----

TDDSet::TDDSet(QObject *parent)
    : db::DataSet(parent)
{
}

TDDSet::~TDDSet()
{
    // Unregisters from the transaction so it holds no pointer to a destroyed set.
    if (m_transaction)
        m_transaction->RemoveDataSet(this);
}

void TDDSet::seteTransaction(TDDTransaction *t)
{
    if (m_transaction == t)
        return;
    if (m_transaction)
        m_transaction->RemoveDataSet(this);
    // The member is left null here; this method does not assign t itself.
    m_transaction = nullptr;
    if (t)
        t->AddDataSet(this);
}

TVorlaneDB *TDDSet::vorlaneConnection() const
{
    // Returns null when the connection is not a TVorlaneDB, which makes the branch, user and audit
    // steps skip.
    return qobject_cast<TVorlaneDB *>(connection());
}

bool TDDSet::transactionReadOnly() const
{
    return m_transaction && m_transaction->ReadOnly();
}

TDDSet *TDDSet::masterDDSet() const
{
    if (!masterSource())
        return nullptr;
    return qobject_cast<TDDSet *>(masterSource()->dataSet());
}

void TDDSet::applyConnectionFallback()
{
    // A connection set explicitly is kept; otherwise the company connection is used, if there is
    // one.
    if (connection())
        return;
    if (TVorlaneDB *db = data::companyConnection())
        setConnection(db);
}

QString TDDSet::BuildSelectText() const
{
    // Names of up to 30 characters are quoted as identifiers; longer text is used exactly as
    // written.
    QString table
        = m_tableName.size() <= 30 ? db::writtenDialect().identifier(m_tableName) : m_tableName;
    // The NOLOCK hint is added unless m_notUseWithNoLock is set.
    if (!m_notUseWithNoLock)
        table += QStringLiteral(" WITH(NOLOCK) ");

    QString sql = m_distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    if (!m_top.isEmpty())
        sql += QStringLiteral("TOP ") + m_top + QLatin1Char(' ');
    if (!m_columns.isEmpty())
        sql += m_columns + QStringLiteral(" FROM ") + table;
    else
        sql += QStringLiteral(" * FROM ") + table;

    QString where;
    // The master-detail condition always comes first and is not affected by the filter options.
    if (!m_masterDetayFilter.trimmed().isEmpty())
        where += QStringLiteral(" (") + m_masterDetayFilter + QStringLiteral(") ");
    // Blank conditions are skipped, and the rest are joined with AND; for example, A=1 and B=2
    // give WHERE ( (A=1)  AND  (B=2) ).
    const auto addCondition = [&where](const QString &condition) {
        if (condition.trimmed().isEmpty())
            return;
        if (!where.isEmpty())
            where += QStringLiteral(" AND ");
        where += QStringLiteral(" (") + condition + QStringLiteral(") ");
    };
    if (!m_filterOptions.testFlag(foNotUseFilter))
        addCondition(m_filter);
    if (!m_filterOptions.testFlag(foNotUseUserFilter))
        addCondition(m_filterUser);
    if (!m_filterOptions.testFlag(foNotUseSubeFilter))
        addCondition(m_filterSube);
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE (") + where + QLatin1Char(')');
    // DISTINCT rows order only by what they show (the server refuses the rest).
    const QString order = m_distinct && !m_columns.isEmpty()
        ? db::orderWithinDistinct(m_columns, m_order)
        : m_order;
    if (!order.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order + QLatin1Char(' ');
    return sql;
}

QString TDDSet::TableNameFind() const
{
    // Without a table name, the word after FROM in the command text is used; for example, "select
    // * from STOK where X" gives STOK.
    if (!m_tableName.isEmpty())
        return m_tableName;
    const QString text = commandText();
    const int at = text.indexOf(QLatin1String("FROM "), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    // Only up to 1000 characters after FROM are taken, and the name ends at the first blank.
    QString rest = text.mid(at + 5, 1000);
    const int blank = rest.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        rest.truncate(blank);
    return rest;
}

bool TDDSet::firstFieldTakesCounter() const
{
    db::Field *f = fieldCount() > 0 ? field(0) : nullptr;
    if (!f || f->isAutoIncrement() || !isCounterKeyType(f->dataType()))
        return false;
    const QString name = f->fieldName().toUpper();
    // The first occurrence of ID must be the last two letters: STOKID gives true, while IDNO and
    // IDXID give false.
    const int at = name.indexOf(QLatin1String("ID"));
    return at >= 0 && at == name.size() - 2;
}

db::Connection &TDDSet::requiredConnection()
{
    applyConnectionFallback();
    if (!connection())
        // Without a connection there is no engine to name; the error's code says what failed.
        throw db::Error(db::Engine::SQLite, QStringLiteral("NOCONNECTION"),
            QStringLiteral("Bağlantı yok: %1").arg(objectName()));
    return *connection();
}

int TDDSet::SayacBul()
{
    db::Connection &conn = requiredConnection();
    const QString first = fieldCount() > 0 ? field(0)->fieldName() : QString();
    return int(DDSetNextCounter(conn, TableNameFind(), first));
}

void TDDSet::InitDefaultValues()
{
    // The flag is cleared before querying, so a table whose defaults fail is not queried again on
    // each open.
    if (!m_initDefaultValues)
        return;
    m_initDefaultValues = false;
    // Defaults are a convenience: a table we cannot read them from simply gets none.
    try {
        const QString table = TableNameFind();
        if (table.isEmpty() || !connection())
            return;
        db::Query q;
        q.setConnection(connection());
        const db::Dialect &dialect = connection()->dialect();
        q.setSql(dialect.columnDefaultsSql());
        // Every parameter of the dialect's defaults query receives the table name.
        for (int i = 0; i < q.parameters().count(); ++i)
            q.parameters().item(i)->setValue(table);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            db::Field *def = q.fieldByName(QStringLiteral("COLUMN_DEFAULT"));
            if (def->isNull())
                continue;
            db::Field *f = findField(q.fieldByName(QStringLiteral("COLUMN_NAME"))->asString());
            // Unknown fields, read-only fields and fields that already have a default expression
            // are left untouched.
            if (!f || !f->defaultExpression().isEmpty() || f->readOnly())
                continue;
            const QString text = dialect.serverDefaultText(def->asString());
            QString expr;
            switch (f->dataType()) {
            case db::ftGuid:
                expr = text;
                // Braces are added only when missing; for example, ('x') becomes ('{x}').
                if (!expr.contains(QLatin1Char('{'))) {
                    const int a = expr.indexOf(QLatin1String("('"));
                    if (a >= 0)
                        expr.replace(a, 2, QStringLiteral("('{"));
                    const int b = expr.indexOf(QLatin1String("')"));
                    if (b >= 0)
                        expr.replace(b, 2, QStringLiteral("}')"));
                }
                break;
            case db::ftBoolean:
                // Only 0 or ((0)) counts as false; any other default makes the field default to
                // True.
                expr = (text == QLatin1String("0") || text == QLatin1String("((0))"))
                    ? QStringLiteral("False")
                    : QStringLiteral("True");
                break;
            case db::ftFloat:
            case db::ftBCD:
            case db::ftFMTBcd:
                expr = text;
                expr.replace(QLatin1Char('.'), sys::FormatSettings::current().decimalSeparator);
                break;
            case db::ftDate:
            case db::ftTime:
            case db::ftDateTime:
                expr = text;
                break;
            default:
                expr = text;
                // A Unicode literal is unwrapped, so (N'abc') gives abc; then parentheses are
                // removed, so ((5)) gives 5.
                if (expr.startsWith(QLatin1String("(N'")))
                    expr = expr.mid(3, expr.size() - 5);
                expr = removeParens(expr);
                break;
            }
            f->setDefaultExpression(expr);
        }
    } catch (const std::exception &) {
        // Defaults stay unset; the dataset works without them.
    }
}

bool TDDSet::CloseOpen()
{
    close();
    // A table-based set with a filter drops its command text, so open rebuilds the SELECT with the
    // current filter; m_notClrCT keeps the text.
    if (!m_filter.isEmpty() && !m_tableName.isEmpty() && !m_notClrCT)
        setCommandText(QString());
    open();
    return active();
}

bool TDDSet::Clone()
{
    // Values are saved before append, because the new record starts empty.
    const QList<db::Field *> all = fields();
    QVariantList saved;
    saved.reserve(all.size());
    for (db::Field *f : all)
        saved << f->value();

    append();
    // The first field's counter is set before the copy; the copy skips that field.
    if (firstFieldTakesCounter())
        field(0)->setAsInteger(SayacBul());
    for (int i = 0; i < all.size(); ++i) {
        db::Field *f = all.at(i);
        const QString up = f->fieldName().toUpper();
        // Key-like fields are not copied: a field named ID, names containing OTOID, auto-increment
        // fields and an ID-named first field; nulls and non-data fields are skipped too.
        if (!isDataField(f) || saved.at(i).isNull() || f->fieldName() == QLatin1String("ID")
            || up.contains(QLatin1String("OTOID")) || f->isAutoIncrement()
            || (i == 0 && up.contains(QLatin1String("ID"))))
            continue;
        f->setValue(saved.at(i));
    }
    return true;
}

void TDDSet::RefreshRecord()
{
    // If resyncing clears the EOF or BOF state, one step outward brings the cursor back to the end
    // it was on.
    const bool wasEof = eof();
    const bool wasBof = bof();
    resyncCurrent();
    if (wasEof && !eof())
        next();
    if (wasBof && !bof())
        prior();
}

void TDDSet::RefreshWithoutBlink()
{
    const db::Bookmark bm = bookmark();
    // Bound controls stay frozen during close and open and are re-enabled on both paths; the old
    // position returns only if its bookmark is still valid.
    disableControls();
    try {
        close();
        open();
        if (!bm.isEmpty() && bookmarkValid(bm))
            gotoBookmark(bm);
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

bool TDDSet::HasChanges() const
{
    // Counts an open edit or insert even with no value changed; HasUncommittedChanges uses
    // modified() for that case instead.
    return !FDeletedRecords.isEmpty() || !FInsertedRecords.isEmpty() || !FUpdatedRecords.isEmpty()
        || !FDelRecords.isEmpty() || !FInsRecords.isEmpty() || !FUpdRecords.isEmpty()
        || !FModifiedFields.isEmpty() || state() == db::dsEdit || state() == db::dsInsert;
}

bool TDDSet::HasUncommittedChanges() const
{
    return !FDeletedRecords.isEmpty() || !FInsertedRecords.isEmpty() || !FUpdatedRecords.isEmpty()
        || !FDelRecords.isEmpty() || !FInsRecords.isEmpty() || !FUpdRecords.isEmpty()
        || !FModifiedFields.isEmpty() || modified();
}

qint64 TDDSet::GetBookmarkValue() const
{
    // This gives the same integer that FModifiedFields entries are keyed by.
    return DDSetBookmarkValue(bookmark());
}

// FModifiedFields is not part of this clear.
void TDDSet::clearChangeLists()
{
    FDeletedRecords.clear();
    FInsertedRecords.clear();
    FUpdatedRecords.clear();
    FDelRecords.clear();
    FInsRecords.clear();
    FUpdRecords.clear();
}

// ---- overridden steps ----

void TDDSet::DoBeforeOpen()
{
    // A failure to find a connection is shown as information, and the open goes on.
    db::DataSet::DoBeforeOpen();
    try {
        applyConnectionFallback();
    } catch (const std::exception &e) {
        ui::showMessage(ui::MsgKind::Information, db::errorText(e));
    }
    // Marks an open in progress, so DoAfterClose can tell a failed open from a normal close.
    m_opening = true;
    if (!commandText().isEmpty())
        return;
    // The built text is remembered so that DoAfterClose can recognise it later.
    m_builtSelect = BuildSelectText();
    setCommandText(m_builtSelect);
}

void TDDSet::DoAfterOpen()
{
    m_opening = false;
    db::DataSet::DoAfterOpen();
    // Defaults are read only after a successful open, when the table's fields exist.
    InitDefaultValues();
}

void TDDSet::DoAfterClose()
{
    // A SELECT built for an open that failed is not kept even with eNotClrCT: the next open
    // builds it again from the properties. A text given by hand stays.
    const bool failedOpen = std::exchange(m_opening, false);
    // For example, with m_notClrCT set, a failed open clears its built SELECT, while text set by
    // hand survives.
    if (!m_notClrCT || (failedOpen && commandText() == m_builtSelect))
        setCommandText(QString());
    // Change lists are cleared on every close; FModifiedFields is kept.
    clearChangeLists();
    db::DataSet::DoAfterClose();
}

void TDDSet::DoAfterCancel()
{
    db::DataSet::DoAfterCancel();
    // This leaves no bookmark from a cancelled post for a later DoAfterPost to record as updated.
    FLastPostBookmark.clear();
}

void TDDSet::DoAfterEdit()
{
    db::DataSet::DoAfterEdit();
}

void TDDSet::DoAfterInsert()
{
    db::DataSet::DoAfterInsert();
}

void TDDSet::DoBeforeCancel()
{
    db::DataSet::DoBeforeCancel();
}

void TDDSet::DoBeforeEdit()
{
    // An edit is refused when modify is not allowed or the transaction is read-only.
    if (!m_allowedUpdateKinds.testFlag(ukModify) || transactionReadOnly())
        ui::abortSilently();
    db::DataSet::DoBeforeEdit();
}

void TDDSet::DoBeforeInsert()
{
    if (transactionReadOnly())
        ui::abortSilently();
    // An empty master that is browsing first gets a record, and a master that is inserting is
    // posted, so the detail row has a master to belong to.
    db::DataSet *master = masterSource() ? masterSource()->dataSet() : nullptr;
    if (master && master->state() == db::dsBrowse && master->isEmpty())
        master->append();
    if (!m_allowedUpdateKinds.testFlag(ukInsert))
        ui::abortSilently();
    if (master && master->state() == db::dsInsert)
        master->post();
    db::DataSet::DoBeforeInsert();
}

void TDDSet::DoOnNewRecord()
{
    db::DataSet::DoOnNewRecord();
    // Defaults are applied only under a transaction. getdate gives the current time, while empty
    // and NULL leave the field as is; a failing field is reported and the others still run.
    if (m_transaction) {
        for (db::Field *f : fields()) {
            if (f->defaultExpression().isEmpty())
                continue;
            try {
                // The stripped expression is stored back, so later records use it without
                // parentheses.
                const QString expr = removeParens(f->defaultExpression());
                f->setDefaultExpression(expr);
                if (expr.toLower().contains(QLatin1String("getdate")))
                    f->setAsDateTime(sys::Clock::now());
                else if (!expr.isEmpty() && expr != QLatin1String("NULL"))
                    f->setAsString(expr);
            } catch (const std::exception &e) {
                ui::showMessage(ui::MsgKind::Information,
                    objectName() + QStringLiteral(" : ") + db::errorText(e));
            }
        }
    }
    // The counter comes after the defaults, so it replaces any default on the first field.
    if (firstFieldTakesCounter())
        field(0)->setAsInteger(SayacBul());
    TVorlaneDB *db = vorlaneConnection();
    db::Field *sube = findField(QStringLiteral("SUBEID"));
    // The branch id is set only when required, when the set has a SUBEID field and when the
    // connection has a branch.
    if (m_subeZorunlu && sube && db && !db->eSUBEID().isEmpty())
        sube->setAsString(db->eSUBEID());
}

void TDDSet::copyMasterKey()
{
    if (m_masterDetayFilter.trimmed().isEmpty())
        return;
    db::DataSet *master = masterSource() ? masterSource()->dataSet() : nullptr;
    if (!master)
        return;
    // For example, "(DETID = :ID)" becomes DETID=:ID, giving detail field DETID and master field
    // ID; the one character after = is skipped.
    QString text = m_masterDetayFilter;
    text.remove(QLatin1Char('('));
    text.remove(QLatin1Char(')'));
    text.remove(QLatin1Char(' '));
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    const QString detailName = text.left(eq);
    const QString masterName = text.mid(eq + 2);
    if (detailName.isEmpty() || masterName.isEmpty())
        return;
    db::Field *detail = findField(detailName);
    db::Field *masterField = master->findField(masterName);
    if (detail && masterField)
        detail->setValue(masterField->value());
}

void TDDSet::stampRecordFields()
{
    TVorlaneDB *db = vorlaneConnection();
    if (!db)
        return;
    // The branch is filled only when still null, unlike on a new record, where it is always set.
    db::Field *sube = findField(QStringLiteral("SUBEID"));
    if (m_subeZorunlu && sube && !db->eSUBEID().isEmpty() && sube->isNull())
        sube->setAsString(db->eSUBEID());
    // With no logged-in user id, no user or date stamping takes place.
    if (db->eUserID() == 0)
        return;
    const bool inserting = state() == db::dsInsert;
    const bool editing = state() == db::dsEdit;
    if (!inserting && !editing)
        return;
    db::Field *user
        = findField(inserting ? QStringLiteral("ADD_USERID") : QStringLiteral("EDIT_USERID"));
    if (user && user->isNull())
        user->setAsInteger(db->eUserID());
    // The user id is written only into an empty field, but the date is overwritten on every post.
    if (db::Field *date
        = findField(inserting ? QStringLiteral("ADD_DATE") : QStringLiteral("EDIT_DATE")))
        date->setAsDateTime(sys::Clock::now());
}

void TDDSet::normaliseValues()
{
    if (m_notSetNumFZero)
        return;
    // Insert counts as editing here; a set with m_notSetNumFZero skips both the string and the
    // numeric rules.
    const bool editing = state() == db::dsEdit || state() == db::dsInsert;
    try {
        for (db::Field *f : fields()) {
            if (!isDataField(f) || f->readOnly())
                continue;
            switch (f->dataType()) {
            case db::ftString:
            case db::ftWideString:
                if (m_emptyStringsToNull && !f->isNull() && f->asString().isEmpty())
                    f->clear();
                break;
            case db::ftSmallint:
            case db::ftInteger:
            case db::ftWord:
            case db::ftBoolean:
            case db::ftFloat:
            case db::ftCurrency:
            case db::ftBCD:
            case db::ftLargeint:
                // For example, a null AMOUNT becomes 0 and a null Boolean becomes false, while a
                // null STOKID stays null because its name contains ID.
                if (editing && f->isNull() && !f->fieldName().contains(QLatin1String("ID")))
                    f->setValue(f->dataType() == db::ftBoolean ? QVariant(false) : QVariant(0));
                break;
            default:
                break;
            }
        }
    } catch (const std::exception &e) {
        ui::showMessage(ui::MsgKind::Information,
            QStringLiteral("Null to Zero ") + db::errorText(e));
    }
}

void TDDSet::collectModifiedFields()
{
    Fmdfields.clear();
    for (db::Field *f : fields()) {
        if (!isDataField(f))
            continue;
        const QVariant old = f->oldValue();
        const QVariant cur = f->value();
        // Going from null to a non-null value counts even when both show the same text, such as an
        // empty string.
        if ((old.isNull() && !cur.isNull()) || valueText(old) != valueText(cur))
            Fmdfields << f->fieldName();
    }
}

void TDDSet::DoBeforePost()
{
    TableNameFind();
    copyMasterKey();
    if (connection())
        stampRecordFields();
    // The bookmark is taken before the post; DoAfterPost records it as the updated row.
    FLastPostBookmark = bookmark();
    normaliseValues();
    applyConnectionFallback();
    db::DataSet::DoBeforePost();
    // Read before the post moves the set back to browse.
    FIsNewRow = state() == db::dsInsert;
    Fmdfields.clear();
    // Modified-field lists are kept only for cached updates under a transaction.
    if (m_transaction && cachedUpdates())
        collectModifiedFields();
    // The audit runs last, so it shows the values after the master key, stamps and normalising.
    writeAuditLog();
}

void TDDSet::insertLogRow(const QString &operation, const QString &table, const QString &key,
    const QString &change, const QString &content)
{
    TVorlaneDB *db = vorlaneConnection();
    if (!db)
        return;
    const QDateTime now = sys::Clock::now();
    // Bound values: the key and the contents are record data and may hold quotes.
    const QVariant date = db->dialect().dateValue(now.date());
    const QString time = now.time().toString(sys::FormatSettings::current().longTimeFormat);
    try {
        // The user code is cut to 30 characters; a failed insert is reported, and the post
        // continues.
        db->execute(QStringLiteral("INSERT INTO LOG (TARIH,SAAT,[USER],ISLEM,[TABLE],KAYITNO,"
                                   "DEGISIKLIK,ICERIK1) VALUES (?,?,?,?,?,?,?,?)"),
            { date, time, db->eUserCode().left(30), operation, table, key, change, content });
    } catch (const std::exception &e) {
        ui::showMessage(ui::MsgKind::Information,
            QStringLiteral("Log Kaydedilemedi; ") + data::errorText(e));
    }
}

void TDDSet::writeAuditLog()
{
    TVorlaneDB *db = vorlaneConnection();
    // Only edits by a logged-in user are audited here; inserts write no row.
    if (!db || db->eUserCode().isEmpty() || state() != db::dsEdit)
        return;

    bool changed = false;
    for (db::Field *f : fields()) {
        // Blob and memo kinds don't count as a change, even though some of them may still be
        // listed below.
        if (isDataField(f) && !isBlobType(f->dataType())
            && valueText(f->oldValue()) != valueText(f->value())) {
            changed = true;
            break;
        }
    }
    if (!changed)
        return;

    const QString table = TableNameFind();
    // For this table the row keeps only the BP header: no field lines and no content.
    const bool noLines
        = table.compare(QLatin1String("QFO4_REZKREDIKARTI"), Qt::CaseInsensitive) == 0;
    QString change = QStringLiteral("BP : ");
    QString content;
    for (db::Field *f : fields()) {
        if (noLines || !isAuditListed(f))
            continue;
        const QVariant old = f->oldValue();
        // A connection text keeps its password out of the log.
        const QString oldText = data::maskPasswords(valueText(old));
        const QString newText = data::maskPasswords(valueText(f->value()));
        QString line = f->fieldName().leftJustified(12) + QLatin1Char(':');
        if (!skipsChangeText(old) && oldText != newText) {
            change += f->fieldName() + QLatin1Char(':') + oldText + QStringLiteral("->") + newText
                + QStringLiteral(" / ");
            line += QLatin1Char(' ') + oldText + QStringLiteral("\t-->");
        }
        line += QLatin1Char(' ') + newText + QLatin1Char('\r');
        // A line of 1000 characters or more is left out of the content.
        if (line.size() < 1000)
            content += line;
    }
    // The change summary is cut to 100 characters, and quotes in both texts become blanks.
    change.truncate(100);
    for (QString *s : { &change, &content }) {
        s->replace(QLatin1Char('\''), QLatin1Char(' '));
        s->replace(QLatin1Char('"'), QLatin1Char(' '));
    }
    // The key is the first field's text cut to 25 characters, and the table name is cut to 15.
    const QString key = fieldCount() > 0 ? valueText(field(0)->value()).left(25) : QString();
    insertLogRow(QStringLiteral("YENILE"), table.left(15), key, change, content);
}

void TDDSet::writeDeleteAudit()
{
    const QString table = TableNameFind();
    const bool noLines
        = table.compare(QLatin1String("QFO4_REZKREDIKARTI"), Qt::CaseInsensitive) == 0;
    QString content;
    for (db::Field *f : fields()) {
        if (noLines || !isAuditListed(f))
            continue;
        // Each listed field is written with its current value; no old value is shown.
        content += f->fieldName().leftJustified(12) + QStringLiteral(": ")
            + data::maskPasswords(valueText(f->value())) + QLatin1Char('\r');
    }
    content.replace(QLatin1Char('\''), QLatin1Char(' '));
    const QString key = fieldCount() > 0 ? valueText(field(0)->value()) : QString();
    // Here the key and table name are not shortened, and the change text is the fixed BD.
    insertLogRow(QStringLiteral("SIL"), table, key, QStringLiteral("BD"), content);
}

void TDDSet::DoBeforeDelete()
{
    if (!m_allowedUpdateKinds.testFlag(ukDelete) || transactionReadOnly())
        ui::abortSilently();
    db::DataSet::DoBeforeDelete();
    // The id and bookmark are kept before the base delete removes the row; DoAfterDelete uses
    // them.
    FDeleteRecId = fieldCount() > 0 ? field(0)->value() : QVariant();
    FDeleteRecBM = bookmark();
    applyConnectionFallback();
    TVorlaneDB *db = vorlaneConnection();
    // The delete is audited only when a user code is set.
    if (db && !db->eUserCode().isEmpty())
        writeDeleteAudit();
}

void TDDSet::DoAfterPost()
{
    db::DataSet::DoAfterPost();
    if (!m_transaction)
        return;
    const db::Bookmark current = bookmark();
    if (!Fmdfields.isEmpty()) {
        // FModifiedFields is keyed by this integer rather than by the bookmark itself.
        const qint64 key = DDSetBookmarkValue(current);
        auto it = std::find_if(FModifiedFields.begin(), FModifiedFields.end(),
            [key](const auto &e) { return e.first == key; });
        // An edit compares with the values the row had before it. For a row read from the
        // database those are the stored ones, so the last edit's list holds every change; a row
        // not yet inserted compares with its own earlier edits, and its INSERT needs them all.
        if (it != FModifiedFields.end() && FInsertedRecords.contains(current)) {
            QStringList names = it->second.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &n : std::as_const(Fmdfields))
                if (!names.contains(n))
                    names << n;
            it->second = names.join(QLatin1Char(','));
        } else if (it != FModifiedFields.end()) {
            it->second = Fmdfields.join(QLatin1Char(','));
        } else {
            FModifiedFields.append({ key, Fmdfields.join(QLatin1Char(',')) });
        }
    }
    Fmdfields.clear();
    // A new row is listed once by its current bookmark; an edit is listed by its pre-post bookmark
    // unless it is already inserted or updated.
    if (FIsNewRow) {
        if (!FInsertedRecords.contains(current))
            FInsertedRecords.append(current);
    } else if (!FLastPostBookmark.isEmpty() && !FInsertedRecords.contains(FLastPostBookmark)
        && !FUpdatedRecords.contains(FLastPostBookmark)) {
        FUpdatedRecords.append(FLastPostBookmark);
    }
}

void TDDSet::DoAfterDelete()
{
    db::DataSet::DoAfterDelete();
    if (!m_transaction)
        return;
    // A deleted row leaves the inserted and updated lists, matched by the bookmark saved before
    // the delete.
    FInsertedRecords.removeAll(FDeleteRecBM);
    FUpdatedRecords.removeAll(FDeleteRecBM);
    // A null id is not recorded, and the same id is recorded only once.
    if (!FDeleteRecId.isNull() && !FDeletedRecords.contains(FDeleteRecId))
        FDeletedRecords.append(FDeleteRecId);
}

void TDDSet::SetFiltered(bool value)
{
    // Under a transaction, filtering is refused with a message, and the filter state does not
    // change.
    if (m_transaction) {
        ui::showMessage(ui::MsgKind::Information,
            QStringLiteral("Transaction kullanıldığında filtre kullanılamaz.!"));
        return;
    }
    db::DataSet::SetFiltered(value);
}

void TDDSet::SetFilterText(const QString &value)
{
    if (m_transaction) {
        ui::showMessage(ui::MsgKind::Information,
            QStringLiteral("Transaction kullanıldığında filtre kullanılamaz.!"));
        return;
    }
    db::DataSet::SetFilterText(value);
}
