// TDDSet's table repair, sentence translation and diagnosis of a failed write.

#include "data/DDSet.h"

#include "data/DataHooks.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/MessagePresenter.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

namespace {

// Gives the set-up connection, opening it first if needed; null when data::setupConnection gives
// none or its open throws, so the caller falls back to the dataset's own connection instead of
// failing.
TVorlaneDB *setupConnection()
{
    TVorlaneDB *setup = data::setupConnection();
    if (!setup)
        return nullptr;
    if (!setup->isOpen()) {
        // No set-up database here (a single file): the dataset's own database holds it.
        try {
            setup->open();
        } catch (const std::exception &) {
            return nullptr;
        }
    }
    return setup;
}

// Creates LANGSENT and LANGSENTD only when they are absent, so DDSetExcStr can query and append on
// a fresh database; tables that already exist are used as they stand.
void ensureSentenceTables(db::Connection &conn)
{
    if (!conn.tableExists(QStringLiteral("LANGSENT")))
        conn.execute(QStringLiteral("CREATE TABLE LANGSENT (LANGSENTID INT NOT NULL PRIMARY KEY, "
                                    "FORMNAME NVARCHAR(50) NULL, COMPNAME NVARCHAR(50) NULL, "
                                    "LANGSENT NVARCHAR(1000) NULL)"));
    if (!conn.tableExists(QStringLiteral("LANGSENTD")))
        conn.execute(QStringLiteral("CREATE TABLE LANGSENTD (LANGSENTDID INT NOT NULL PRIMARY KEY, "
                                    "LANGSENTID INT NULL, LANGCODE NVARCHAR(10) NULL, "
                                    "TRANSLATION NVARCHAR(1000) NULL, TRANSLATED BIT NULL)"));
}

bool parsesAsNumber(const QString &text)
{
    QString t = text.trimmed();
    t.replace(sys::FormatSettings::current().decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

// Whole base-10 numbers only: "42" passes, while "3.0" and blank text fail.
bool parsesAsInteger(const QString &text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

// What the repair works from: the declared fields, else the open dataset's data fields.
QList<TDDSetFieldDef> repairFields(const TDDSet &ds)
{
    // Declared fields win; open fields are used only when DefineField was never called.
    QList<TDDSetFieldDef> defs = ds.FieldDefs();
    if (!defs.isEmpty())
        return defs;
    // Only data fields count, so calculated or lookup fields are never added or widened as
    // columns.
    for (db::Field *f : ds.fields())
        if (f->fieldKind() == db::fkData)
            defs.append({ f->fieldName(), f->dataType(), f->size() });
    return defs;
}

} // namespace

// Kept in call order, which is the order AlterTable adds columns and ModifyTable widens them.
void TDDSet::DefineField(const QString &name, db::FieldType type, int size)
{
    m_fieldDefs.append({ name, type, size });
}

// Reads no rows of interest; the probe is opened only for the column sizes its fields report.
QString DDSetTopOneSql(const QString &table)
{
    return QStringLiteral("SELECT TOP 1 * FROM ") + db::writtenDialect().identifier(table);
}

// Table and field go in as string literals, because they are compared with catalog values rather
// than used as identifiers.
QString DDSetColumnTypeSql(const QString &table, const QString &field)
{
    return QStringLiteral("SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS IC WHERE TABLE_NAME = "
                          "%1 AND COLUMN_NAME = %2")
        .arg(db::Dialect::stringLiteral(table), db::Dialect::stringLiteral(field));
}

// ("CARI", "UNVAN", "nvarchar", 100, true) gives ALTER TABLE CARI ALTER COLUMN UNVAN nvarchar(100)
// NOT NULL, with both names quoted by the written dialect. The size is bound by a second arg call,
// so it fills %4 as a number.
QString DDSetWidenColumnSql(
    const QString &table, const QString &field, const QString &typeName, int size, bool notNull)
{
    // ALTER COLUMN forgets the nullability unless it is restated.
    const db::Dialect &sql = db::writtenDialect();
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3(%4) ")
               .arg(sql.identifier(table), sql.identifier(field), typeName)
               .arg(size)
        + (notNull ? QStringLiteral("NOT NULL ") : QString());
}

// True only when the open succeeds, every declared field is present and widening finishes. False
// means the dataset was already active, or the open failed and AlterTable ran. AlterTable reopens,
// so the dataset may be active after false, and AlterTable's own errors propagate.
bool TDDSet::OpenFix()
{
    if (active())
        return false;
    try {
        open();
        // A declared field the table lacks fails the open, as a missing column would.
        for (const TDDSetFieldDef &f : std::as_const(m_fieldDefs))
            if (!findField(f.name))
                throw db::Error(connection()->engine(), QStringLiteral("MISSINGFIELD"),
                    QStringLiteral("%1 alanı bulunamadı").arg(f.name));
        // Inside the try, so a failed widening also closes the dataset and takes the AlterTable
        // path.
        ModifyTable();
        return true;
    } catch (const std::exception &) {
        // A table that lacks a column of the dataset is repaired and opened again.
        if (active())
            close();
        AlterTable();
        return false;
    }
}

// Only widens, never narrows. A column of size 50 declared as 100 becomes 100; one declared as 30
// is left as it is. Columns the probe lacks are skipped, since adding them is AlterTable's job.
// Ends by opening the dataset if closed, and returns true unless a statement throws.
bool TDDSet::ModifyTable()
{
    applyConnectionFallback();
    db::Connection *conn = connection();
    // SQLite does not hold texts to their declared length, so there is nothing to widen.
    if (conn && conn->dialect().holdsTextToItsSize()) {
        const QString table = m_tableName;
        db::Query probe;
        probe.setConnection(conn);
        probe.setSql(DDSetTopOneSql(table));
        probe.open();
        for (const TDDSetFieldDef &f : repairFields(*this)) {
            db::Field *column = probe.findField(f.name);
            if (!column || column->size() >= f.size)
                continue;
            // The type comes from the catalog, so a varchar column stays varchar and an nvarchar
            // one stays nvarchar when widened.
            const QString typeName = conn->scalar(DDSetColumnTypeSql(table, f.name)).toString();
            // Nullability is read so the ALTER can restate NOT NULL; any other value leaves the
            // column nullable.
            const QString nullable
                = conn->scalar(
                          QStringLiteral("SELECT IS_NULLABLE FROM INFORMATION_SCHEMA.COLUMNS IC "
                                         "WHERE TABLE_NAME = %1 AND COLUMN_NAME = %2")
                              .arg(db::Dialect::stringLiteral(table),
                                  db::Dialect::stringLiteral(f.name)))
                      .toString();
            conn->execute(DDSetWidenColumnSql(table, f.name, typeName, f.size,
                nullable.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0));
        }
    }
    if (!active())
        open();
    return true;
}

// Adds every repair field whose name is missing from the table, compared case-insensitively
// against names read once before the loop. requiredConnection throws when there is no connection.
// A type the dialect cannot map is reported and skipped, and the remaining fields are still added.
bool TDDSet::AlterTable()
{
    db::Connection *conn = &requiredConnection();
    const QString table = m_tableName;
    const db::Dialect &dialect = conn->dialect();
    const QStringList existing = conn->fieldNames(table);
    for (const TDDSetFieldDef &f : repairFields(*this)) {
        if (existing.contains(f.name, Qt::CaseInsensitive))
            continue;
        const QString type = dialect.columnType(f);
        if (type.isEmpty()) {
            ui::showMessage(ui::MsgKind::Information,
                QStringLiteral("Bu Alan Tipi Bulunamadı; Field Name :") + f.name);
            continue;
        }
        conn->execute(dialect.addColumnSql(table, f.name, type));
    }
    if (!active())
        open();
    return true;
}

// Empty or TR language returns Msg1 as it is. Otherwise the folded key is found in LANGSENT, or
// added, then its row for the language in LANGSENTD. A new translation row stores the key itself,
// so the caller gets the key, not Msg1, until someone translates it.
QString TDDSet::DDSetExcStr(const QString &Msg1)
{
    TVorlaneDB *own = vorlaneConnection();
    const QString lang = own ? own->eUserLang() : QString();
    if (lang.isEmpty() || lang.toUpper() == QLatin1String("TR"))
        return Msg1;

    // The dictionary lives where its reader looks: the set-up database, under the folded key.
    TVorlaneDB *conn = setupConnection();
    // The language is non-empty here only when own exists, so conn is never null after this
    // fallback.
    if (!conn)
        conn = own;
    ensureSentenceTables(*conn);
    const QString key = data::sentenceKey(Msg1);

    TDDSet sent;
    sent.setConnection(conn);
    sent.seteTableName(QStringLiteral("LANGSENT"));
    sent.setCommandText(QStringLiteral("SELECT * FROM LANGSENT WHERE LANGSENT=:LANGSENT"));
    sent.parameters().setValue(QStringLiteral("LANGSENT"), key);
    sent.open();
    if (sent.isEmpty()) {
        sent.append();
        sent.fieldByName(QStringLiteral("FORMNAME"))->setAsString(QString());
        sent.fieldByName(QStringLiteral("COMPNAME"))->setAsString(QString());
        sent.fieldByName(QStringLiteral("LANGSENT"))->setAsString(key);
        sent.post();
    }
    // Read after any post, so a sentence appended just now gives its own id to the detail row.
    const QVariant sentenceId = sent.fieldByName(QStringLiteral("LANGSENTID"))->value();

    TDDSet detail;
    detail.setConnection(conn);
    detail.seteTableName(QStringLiteral("LANGSENTD"));
    detail.setCommandText(QStringLiteral(
        "SELECT * FROM LANGSENTD WHERE LANGCODE=:LANGCODE AND LANGSENTID=:LANGSENTID"));
    detail.parameters().setValue(QStringLiteral("LANGCODE"), lang);
    detail.parameters().setValue(QStringLiteral("LANGSENTID"), sentenceId);
    detail.open();
    if (detail.isEmpty()) {
        detail.append();
        detail.fieldByName(QStringLiteral("LANGSENTID"))->setValue(sentenceId);
        detail.fieldByName(QStringLiteral("LANGCODE"))->setAsString(lang);
        detail.fieldByName(QStringLiteral("TRANSLATION"))->setAsString(key);
        detail.post();
        return key;
    }
    return detail.fieldByName(QStringLiteral("TRANSLATION"))->asString();
}

void TDDSet::CheckForInvalidData()
{
    QPlainTextEdit *memo = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<QMainWindow *>(w)) {
            memo = main->findChild<QPlainTextEdit *>(QStringLiteral("mmoSQL"));
            if (memo)
                break;
        }
    }
    if (!memo)
        return;
    const QString mark
        = QStringLiteral("çok adımlı işlem hatalar üretti. Her bir durum değerini denetleyin ");
    memo->appendPlainText(mark + QStringLiteral("/*"));
    for (db::Field *f : fields()) {
        // Uses the field's object name unless it is empty or just repeats the field name; then the
        // dataset's name is prefixed to the field name.
        const QString name = f->objectName().isEmpty() || f->objectName() == f->fieldName()
            ? objectName() + f->fieldName()
            : f->objectName();
        const QString text = f->asString();
        const QString head = QStringLiteral("%1 (%2) size(%3) : %4")
                                 .arg(name, db::fieldTypeName(f->dataType()))
                                 .arg(f->size())
                                 .arg(text);
        switch (f->dataType()) {
        case db::ftFloat:
        case db::ftCurrency:
            if (!parsesAsNumber(text))
                memo->appendPlainText(head);
            break;
        case db::ftInteger:
        case db::ftSmallint:
        case db::ftWord:
        case db::ftAutoInc:
            if (!parsesAsInteger(text))
                memo->appendPlainText(head);
            break;
        case db::ftString:
        case db::ftWideString:
            // Null text fields are skipped. Size 10 holding 13 characters adds "3 karakter fazla
            // girilmiş".
            if (!f->isNull() && text.size() > f->size())
                memo->appendPlainText(head
                    + QStringLiteral(" - %1 karakter fazla girilmiş").arg(text.size() - f->size()));
            break;
        default:
            break;
        }
    }
    memo->appendPlainText(mark + QStringLiteral("*/"));
}
