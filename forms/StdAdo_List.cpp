// The older standard form's list: the SELECT it builds from the filter row, the tab strip, the
// extra condition and the sort column; the count label; the search box.

#include "forms/StdAdo.h"
#include "ui_StdAdo.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Parameters.h"
#include "platform/db/SqlTokens.h"
#include "platform/grid/GridView.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabBar>
#include <QTableView>

namespace {

// Name of the query parameter that the tab filter binds. Filitrele looks for it in TabFilitresi
// after a colon and sets its value.
const QString TabParam = QStringLiteral("ADOTABDEGERI");

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

bool isWholeNumberType(int type)
{
    return type == db::ftSmallint || type == db::ftInteger || type == db::ftWord
        || type == db::ftBoolean || type == db::ftAutoInc || type == db::ftLargeint
        || type == db::ftShortint || type == db::ftByte || type == db::ftLongWord;
}

bool isDecimalType(int type)
{
    return type == db::ftFloat || type == db::ftCurrency || type == db::ftBCD
        || type == db::ftFMTBcd || type == db::ftSingle || type == db::ftExtended;
}

bool isDateType(int type)
{
    return type == db::ftDate || type == db::ftDateTime || type == db::ftTimeStamp;
}

QDate readDate(const QString &text)
{
    // Formats are tried in order, with four-digit years first, so a full year never reaches the
    // two-digit formats.
    for (const char *format : { "dd.MM.yyyy", "d.M.yyyy", "dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd",
             "dd.MM.yy", "d.M.yy" }) {
        QDate d = QDate::fromString(text.trimmed(), QString::fromLatin1(format));
        if (d.isValid()) {
            // QDate reads a two-digit year into the 1900s, and years before 1950 move a century
            // on: 24 becomes 2024, while 85 stays 1985.
            if (QString::fromLatin1(format).endsWith(QLatin1String("yy"))
                && !QString::fromLatin1(format).endsWith(QLatin1String("yyyy")))
                d = d.addYears(d.year() < 1950 ? 100 : 0);
            return d;
        }
    }
    return {};
}

QTime readTime(const QString &text)
{
    // Colon and dot separators are both accepted, with or without a leading zero on the hour.
    for (const char *format : { "H:mm", "HH:mm", "H:m", "H.mm", "HH.mm" }) {
        const QTime t = QTime::fromString(text.trimmed(), QString::fromLatin1(format));
        if (t.isValid())
            return t;
    }
    return {};
}

QString turkishUpper(const QString &text)
{
    // Turkish upper-casing maps i to İ and ı to I, so a search typed in lower case matches Turkish
    // text in upper case.
    return QLocale(QLocale::Turkish, QLocale::Turkey).toUpper(text);
}

} // namespace

QString AdoColumnCondition(
    const TAdoListColumn &column, const TAdoListQuery &query, const db::Dialect &dialect)
{
    QString text = column.filterText;
    // Empty filter text adds no condition.
    if (text.isEmpty())
        return {};
    QString op;
    // Two-character operators are checked first so that >= is not taken as >; what follows becomes
    // the value.
    for (const char *two : { ">=", "<=", "<>" })
        if (text.startsWith(QLatin1String(two))) {
            op = QLatin1Char(' ') + QLatin1String(two) + QLatin1Char(' ');
            text = text.mid(2);
            break;
        }
    if (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('='))
        || text.startsWith(QLatin1Char('>'))) {
        // The operator is kept padded with blanks: >5 gives op " > " and value 5.
        op = QLatin1Char(' ') + text.at(0) + QLatin1Char(' ');
        text = text.mid(1);
    }

    QString name;
    // Data columns filter on their own name, and lookup columns on the lookup table's result
    // field, which AdoListSql wraps in a sub-select. The calculated HESAPKODU filters on KODU;
    // other calculated columns yield no condition.
    if (column.fieldKind == db::fkData)
        name = column.fieldName;
    else if (column.fieldKind == db::fkLookup)
        name = column.lookupResultField;
    else if (column.fieldName.compare(QLatin1String("HESAPKODU"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("KODU");
    if (name.isEmpty())
        return {};
    // The dialect quotes the column name, and a blank follows it.
    const QString bracketed = dialect.identifier(name) + u' ';

    const int type = column.dataType;
    if (isWholeNumberType(type) || isDecimalType(type)) {
        if (op.isEmpty())
            op = QStringLiteral(" = ");
        const QString value = text.trimmed();
        bool ok = false;
        // A whole number becomes an integer literal, even for decimal columns: ">=100" gives the
        // quoted name, >= and 100.
        const qlonglong whole = value.toLongLong(&ok);
        if (ok)
            return bracketed + op + QString::number(whole);
        // An integer-type column whose text is not a whole number gets no condition.
        if (!isDecimalType(type))
            return {};
        // Decimals are written with either separator; the SQL gets a plain number.
        QString normal = value;
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
        const double number = normal.toDouble(&ok);
        if (!ok || !qIsFinite(number))
            return {};
        // Example: "3,5" becomes 3.5; 15 significant digits keep ordinary amounts in plain decimal
        // form.
        return bracketed + op + QString::number(number, 'g', 15);
    }
    if (isDateType(type)) {
        if (op.isEmpty())
            op = QStringLiteral(" = ");
        // Text shorter than 6 characters is read as a time, such as 9:30; longer text is read as a
        // date.
        if (text.size() < 6) {
            const QTime t = readTime(text);
            if (!t.isValid())
                return {};
            // A bare time is that time on the engine's day zero.
            const QDateTime moment(QDate(1899, 12, 30), t);
            const QString literal = dialect.minuteLiteral(moment);
            return bracketed + op + literal;
        }
        const QDate d = readDate(text);
        if (!d.isValid())
            return {};
        const QString literal = dialect.dateLiteral(d);
        // For the configured date column whose values hold a time, the comparison is on the
        // dialect's day value of the column, so = matches every time within that day.
        if (query.dateFilterOn && query.dateFieldHasTime
            && name.compare(query.dateFieldName, Qt::CaseInsensitive) == 0) {
            return dialect.dayValueOf(dialect.identifier(name)) + QLatin1Char(' ') + op + literal;
        }
        return bracketed + op + literal;
    }
    // When MADI2 exists and both names are searched, a MADI1 filter matches either name anywhere
    // in its text; a typed operator is dropped.
    if (query.hasMadi2 && name.compare(QLatin1String("MADI1"), Qt::CaseInsensitive) == 0
        && query.searchBothNames) {
        // A typed "[" is found as itself.
        const QString pattern
            = TFSDM::SqlQuoted(QLatin1Char('%') + db::Dialect::likeText(text) + QLatin1Char('%'));
        return QStringLiteral(" ((MADI1 LIKE ") + pattern + QStringLiteral(")")
            + QStringLiteral(" OR (MADI2 LIKE ") + pattern + QStringLiteral("))");
    }
    // Text without an operator is a prefix match: abc becomes LIKE abc%, with the text passed
    // through likeText as in the two-name search.
    if (op.isEmpty())
        return bracketed + QStringLiteral(" LIKE ")
            + TFSDM::SqlQuoted(db::Dialect::likeText(text) + QLatin1Char('%'));
    // With an operator, the text is compared as a quoted literal: >M gives the name, > and M
    // quoted.
    return bracketed + op + TFSDM::SqlQuoted(text);
}

TAdoListSql AdoListSql(const TAdoListQuery &query, const db::Dialect &dialect)
{
    TAdoListSql out;
    // HESAPKODU sorts by KODU, matching the filter mapping in AdoColumnCondition.
    QString sort = query.sortField;
    if (sort.compare(QLatin1String("HESAPKODU"), Qt::CaseInsensitive) == 0)
        sort = QStringLiteral("KODU");

    QStringList conditions;
    for (const TAdoListColumn &column : query.listColumns) {
        const QString condition = AdoColumnCondition(column, query, dialect);
        if (condition.isEmpty())
            continue;
        // A lookup condition is on the lookup table's result field, so it becomes key IN (SELECT
        // lookup key FROM lookup table WHERE condition).
        if (column.fieldKind == db::fkLookup) {
            // One key field only: a list of keys would give no valid sub-select.
            if (column.keyFields.contains(QLatin1Char(';')) || column.keyFields.isEmpty()
                || column.lookupKeyFields.isEmpty() || column.lookupTable.isEmpty())
                continue;
            conditions << QLatin1Char('(') + column.keyFields + QStringLiteral(" IN ")
                    + QStringLiteral("(SELECT ") + column.lookupKeyFields + QStringLiteral(" FROM ")
                    + column.lookupTable + QStringLiteral(" WHERE ") + condition
                    + QStringLiteral("))");
        } else {
            conditions << condition;
        }
    }
    // The tab filter joins the row's conditions, so it lifts the record limit as well.
    if (!query.tabFilter.isEmpty())
        conditions << query.tabFilter;
    out.conditions = conditions.join(QStringLiteral(" AND "));

    // allFilter joins with AND the dataset's own filter, then the row and tab conditions, then the
    // extra condition in parentheses; Filitrele keeps it in AllFilter.
    out.allFilter = query.filter;
    auto append = [&out](const QString &part) {
        if (part.isEmpty())
            return;
        out.allFilter
            = out.allFilter.isEmpty() ? part : out.allFilter + QStringLiteral(" AND ") + part;
    };
    append(out.conditions);
    // The extra condition stays one condition, whatever it holds.
    if (!query.extraFilter.isEmpty())
        append(QLatin1Char('(') + query.extraFilter + QLatin1Char(')'));

    // The limit is lifted only by the filter row and the tab.
    out.top = out.conditions.isEmpty() && query.recordLimit > 0 ? QString::number(query.recordLimit)
                                                                : QString();
    QString sql = query.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    if (!out.top.isEmpty())
        sql += QStringLiteral("TOP ") + out.top + QLatin1Char(' ');
    // Without a column list, the select takes every column.
    if (!query.columns.isEmpty())
        sql += query.columns + QStringLiteral(" FROM ") + dialect.identifier(query.tableName);
    else
        sql += QStringLiteral(" * FROM ") + dialect.identifier(query.tableName);
    if (!out.allFilter.isEmpty())
        sql += QStringLiteral(" WHERE ") + out.allFilter;
    // A clicked sort column replaces the dataset's order instead of adding to it.
    QString order = !sort.isEmpty() ? sort : query.order;
    // DISTINCT rows order only by what they show (the server refuses the rest).
    if (query.distinct && !query.columns.isEmpty())
        order = db::orderWithinDistinct(query.columns, order);
    // A blank order adds no ORDER BY. The trailing blank is part of the text that Filitrele
    // compares with the open command.
    if (!order.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order + QLatin1Char(' ');
    out.select = sql;
    return out;
}

bool AdoTabValue(const QString &caption, QString &value, bool &numeric)
{
    // Any caption with :: marks a numeric value. "&2 15:: note" gives 15 and numeric true, and "&3
    // X: note" gives X.
    numeric = caption.contains(QLatin1String("::"));
    QString t = caption;
    const int blank = int(t.indexOf(QLatin1Char(' ')));
    // The text starts after the first blank, past the &n prefix; a caption with no blank gives an
    // empty value and true.
    t = blank < 0 ? QString() : t.mid(blank + 1);
    if (const int at = int(t.indexOf(QLatin1String(":: "))); at >= 0)
        t = t.left(at);
    if (const int at = int(t.indexOf(QLatin1String(": "))); at >= 0)
        t = t.left(at);
    const QString upper = t.toUpper();
    // Captions that start with HEPS or ALL after the prefix, and the all-rows tab itself, return
    // false with an empty value, which clears the tab filter.
    if (upper.startsWith(QLatin1String("HEPS")) || upper.startsWith(QLatin1String("ALL"))
        || caption == QLatin1String("&0 HEPSI")) {
        value.clear();
        return false;
    }
    value = t;
    return true;
}

TAdoListQuery TFStdAdo::ListQuery() const
{
    TAdoListQuery q;
    TDDSet *t = listSet();
    db::DataSet *list = listDataSet();
    if (t) {
        q.tableName = t->eTableName();
        q.columns = t->eColumns();
        q.filter = t->eFilter();
        q.order = t->eOrder();
        q.distinct = t->eDistinct();
    }
    // The rest of the query comes from form state: the record limit, the clicked sort column, the
    // tab filter, the extra condition and the date filter settings.
    q.recordLimit = StdListRecordLimit;
    q.sortField = m_sortField;
    q.tabFilter = TabFilitresi;
    q.extraFilter = ExtraFilter();
    q.dateFilterOn = TarihFiltresiAktif;
    q.dateFieldName = TarihFilitrelemeAlani;
    q.dateFieldHasTime = TarihFiltreAlanSaatIceriyor;
    // The two-name search is considered only when the list has a MADI2 field; its configuration
    // default is on.
    q.hasMadi2 = list && list->findField(QStringLiteral("MADI2"));
    if (q.hasMadi2 && FSDM)
        q.searchBothNames
            = FSDM->ReadConfig(QStringLiteral("Onburo"),
                  QStringLiteral("Listede Isim Ararken 1. ve 2. Kisi de Birlikte Ara"),
                  QStringLiteral("1"))
            == QLatin1String("1");
    if (!list)
        return q;
    // Only as many columns as the filter row has boxes take part.
    int boxes = 0;
    // Boxes are counted among all line edits in the filter row, dead ones included.
    for (QObject *child : ui->PFilter->children())
        if (qobject_cast<QLineEdit *>(child))
            ++boxes;
    QHeaderView *header = ui->DBG->tableView()->horizontalHeader();
    int i = 0;
    // Visible columns are taken in visual order, and a column without a field still uses up one
    // box.
    for (int v = 0; v < header->count() && i < boxes; ++v) {
        const int col = header->logicalIndex(v);
        if (!ui->DBG->columnVisible(col))
            continue;
        db::Field *f = ui->DBG->columnField(col);
        ++i;
        if (!f)
            continue;
        TAdoListColumn c;
        c.fieldName = f->fieldName();
        c.dataType = f->dataType();
        c.fieldKind = f->fieldKind();
        QString boxName = c.fieldName;
        // HESAPKODU reads the box named KODU when one exists, otherwise its own box.
        if (boxName.compare(QLatin1String("HESAPKODU"), Qt::CaseInsensitive) == 0
            && FilterBox(QStringLiteral("KODU")))
            boxName = QStringLiteral("KODU");
        if (QLineEdit *box = FilterBox(boxName))
            c.filterText = box->text();
        if (c.fieldKind == db::fkLookup) {
            // A descendant describes its lookup fields through these properties.
            c.keyFields = f->property("KeyFields").toString();
            c.lookupKeyFields = f->property("LookupKeyFields").toString();
            c.lookupResultField = f->property("LookupResultField").toString();
            c.lookupTable = f->property("LookupTable").toString();
            // A lookup dataset of the TDDSet kind supplies the table name in place of the
            // LookupTable property.
            if (auto *lookup
                = qobject_cast<TDDSet *>(f->property("LookupDataSet").value<QObject *>()))
                c.lookupTable = lookup->TableNameFind();
        }
        q.listColumns << c;
    }
    return q;
}

QString TFStdAdo::ExtraFilter() const
{
    // The extra condition is the EkFilitre box's text, which SBEkFilitreClick sets.
    return ui->EkFilitre->text();
}

void TFStdAdo::Filitrele()
{
    db::DataSet *list = listDataSet();
    if (!list || !FSDM)
        return;
    // Pending edits in the list are posted first, since closing the list for the new query would
    // lose them. A failed post is shown, and the query still runs.
    if (AP == 0 && list->active() && (list->state() == db::dsEdit || list->state() == db::dsInsert)
        && list->modified()) {
        try {
            list->post();
        } catch (const std::exception &e) {
            FSDM->ShowErrorMsg(FSDM->TranslateOrKeep(QStringLiteral("Kayıt yapılamadı : "))
                    + TFSDM::FailureInWords(e),
                e);
        }
    }
    TFSDM::WaitScope wait(FSDM);
    const TAdoListSql sql = AdoListSql(ListQuery(), dialect());
    // AllFilter keeps the full condition, and the dataset's top is set so that RecordNoShow can
    // tell when the limit was reached.
    AllFilter = sql.allFilter;
    TDDSet *t = listSet();
    if (t)
        t->seteTop(sql.top);
    FSDM->SetStatusText(sql.select);
    // bound is true only for tab filters that TabGChange built for a field other than TARIH; date
    // tabs carry their own literal.
    const bool bound = TabFilitresi.contains(QLatin1Char(':') + TabParam);
    const QVariant tabValue = m_tabNumeric ? QVariant(m_tabValue.toDouble()) : QVariant(m_tabValue);
    // The list is reopened only when the statement changed, the list is closed, or a bound tab
    // value differs from the parameter's; otherwise the open rows stay.
    bool changed = sql.select != list->commandText() || !list->active();
    if (!changed && bound) {
        const db::Parameter *p = list->parameters().findParam(TabParam);
        changed = !p || p->value() != tabValue;
    }
    if (changed) {
        list->close();
        list->setCommandText(sql.select);
        if (bound)
            list->paramByName(TabParam)->setValue(tabValue);
        list->open();
    }
    RecordNoShow();
}

void TFStdAdo::RecordNoShow()
{
    db::DataSet *list = listDataSet();
    const int n = list && list->active() ? list->recordCount() : 0;
    // English grouping with translation on, Turkish otherwise: 12345 shows as 12,345 or 12.345.
    const QLocale locale = TranslationOn ? QLocale(QLocale::English) : QLocale(QLocale::Turkish);
    const QString count = locale.toString(n);
    if (TranslationOn)
        ui->LCount->setText(QStringLiteral("Total : ") + count + QStringLiteral(" Records"));
    else
        ui->LCount->setText(QStringLiteral("Toplam : ") + count + QStringLiteral(" Kayıt"));
    TDDSet *t = listSet();
    // When the row count equals the top limit, the label becomes a first-N notice: top 100 with
    // 100 rows names 100.
    if (n != 0 && t && t->eTop() == QString::number(n) && FSDM)
        ui->LCount->setText(FSDM->TranslateOrKeep(s("İlk "), false) + t->eTop()
            + FSDM->TranslateOrKeep(s(" Kayıt ... Hepsi İçin % İle Filitreleyiniz... "), false));
}

void TFStdAdo::TabGChange(int index)
{
    // A negative index comes when the strip is emptied.
    if (index < 0)
        return;
    ui::WaitCursor wait;
    QString value;
    bool numeric = false;
    if (!AdoTabValue(ui->TabG->tabText(index), value, numeric)) {
        TabFilitresi.clear();
        m_tabValue.clear();
    } else if (FilitrelemeAlani.compare(QLatin1String("TARIH"), Qt::CaseInsensitive) != 0) {
        // A numeric value is checked and passed with a dot separator: 12,5 becomes 12.5, which
        // Filitrele binds as a double.
        if (numeric) {
            bool ok = false;
            QString normal = value.trimmed();
            normal.replace(QLatin1Char(','), QLatin1Char('.'));
            normal.toDouble(&ok);
            // A value that does not parse goes to ShowErrorAndAbort before the filter is replaced.
            if (!ok && FSDM)
                FSDM->ShowErrorAndAbort(value + QStringLiteral(" bir sayı değil"));
            value = normal;
        }
        // The tab's value is bound, never written into the SQL.
        TabFilitresi = FilitrelemeAlani + QStringLiteral("=:") + TabParam;
        m_tabValue = value;
        m_tabNumeric = numeric;
    } else {
        // TARIH tabs are read as dates and written into the SQL as the dialect's date literal, and
        // the parameter value is cleared.
        const QDate d = readDate(value);
        if (!d.isValid() && FSDM)
            FSDM->ShowErrorAndAbort(s("Tarihi Lütfen Tam Giriniz !"));
        TabFilitresi = QStringLiteral("TARIH") + QLatin1Char('=') + dialect().dateLiteral(d);
        m_tabValue.clear();
    }
    Filitrele();
}

void TFStdAdo::DBGTitleClick(int column)
{
    db::Field *f = ui->DBG->columnField(column);
    if (!f)
        return;
    const QString name = f->fieldName();
    // Only data columns and HESAPKODU can be sorted; clicks on other titles do nothing.
    if (f->fieldKind() != db::fkData
        && name.compare(QLatin1String("HESAPKODU"), Qt::CaseInsensitive) != 0)
        return;
    // These are the RGB triples of fromBgr's 0xBBFFFF, 0x80FFFF and 0xFFFF80 in the layout code,
    // so marked, lookup and calculated colours compare equal.
    const QColor marker(0xFF, 0xFF, 0xBB);
    const QColor lookup(0xFF, 0xFF, 0x80);
    const QColor calculated(0x80, 0xFF, 0xFF);
    // Clicking the sorted column again drops the sort and its marker.
    if (m_sortField.compare(name, Qt::CaseInsensitive) == 0) {
        m_colours.insert(name.toUpper(), QColor(Qt::white));
        m_sortField.clear();
    } else {
        // Every other plain column goes back to white before the new one is marked; lookup and
        // calculated colours stay.
        for (auto it = m_colours.begin(); it != m_colours.end(); ++it)
            if (it.value() != lookup && it.value() != calculated)
                it.value() = QColor(Qt::white);
        m_colours.insert(name.toUpper(), marker);
        m_sortField = name;
    }
    showColumnColours(ui->DBG);
    // The new sort reaches the SQL through m_sortField in ListQuery.
    Filitrele();
}

void TFStdAdo::SBEkFilitreClick()
{
    if (!FSDM)
        return;
    // Raw SQL is the authorised user's own: the operation password when one is set, else the
    // system password; an unset password never lets it through.
    const QString stored
        = FSDM->ReadConfigFor(QStringLiteral("Sistem"), s("Ek Filitre Şifresi"), {});
    // An empty stored value means no operation password is set, so the system password is asked
    // instead.
    const bool allowed = stored.isEmpty() ? FSDM->AskSystemPassword()
                                          : FSDM->AskOperationPassword(s("Ek Filitre Şifresi"));
    // The extra-filter box shows only while it holds text, even when the password is refused.
    ui->EkFilitre->setVisible(!ui->EkFilitre->text().isEmpty());
    if (!allowed)
        return;
    QString text = ui->EkFilitre->text();
    if (!inputQuery()(this, FSDM->TranslateOrKeep(QStringLiteral("Ek Filitreyi Giriniz"), false),
            FSDM->TranslateOrKeep(QStringLiteral("Ek Filitre"), false), text))
        return;
    text = text.trimmed();
    // An unchanged condition runs no query.
    if (text == ui->EkFilitre->text())
        return;
    // Semicolons and comment markers are refused so that the text stays one condition, which
    // AdoListSql also wraps in parentheses.
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1String("--"))
        || text.contains(QLatin1String("/*")))
        FSDM->ShowErrorAndAbort(
            s("Ek filtre tek bir koşul olmalıdır; \";\" ve açıklama içeremez."));
    const QString before = ui->EkFilitre->text();
    ui->EkFilitre->setText(text);
    // The date checkbox sits 101 pixels left of the extra-filter box.
    ui->cbTarihFiltreVar->move(ui->EkFilitre->x() - 101, ui->cbTarihFiltreVar->y());
    ui->EkFilitre->setVisible(!text.isEmpty());
    try {
        Filitrele();
    } catch (...) {
        // A condition the database refuses is not kept, and the list comes back without it.
        ui->EkFilitre->setText(before);
        ui->EkFilitre->setVisible(!before.isEmpty());
        try {
            Filitrele();
        } catch (...) {
        }
        // The first error is rethrown even when restoring works; a failure while restoring is
        // swallowed.
        throw;
    }
}

void TFStdAdo::PFilterDblClick()
{
    // Every box is emptied, dead boxes and the date box included; the date picker keeps its date.
    const QObjectList children = ui->PFilter->children();
    for (QObject *child : children)
        if (auto *edit = qobject_cast<QLineEdit *>(child))
            edit->clear();
    Filitrele();
}

// Moves `set` to the first row whose `f` starts with `text` (a date-time field: that day) and
// marks it in `view`; a row that is not found leaves the set where it was.
void TFStdAdo::locate(grid::GridView *view, db::DataSet *set, db::Field *f, const QString &text)
{
    QDate day;
    const bool dated = isDateType(f->dataType());
    if (dated) {
        // Only 5-character day.month and 10-character dates are searched; any other length returns
        // without moving.
        if (text.size() != 5 && text.size() != 10)
            return;
        // A 5-character date gets the current year appended, so "05.03" is read as that day this
        // year.
        day = text.size() == 5
            ? readDate(text + QLatin1Char('.') + QString::number(QDate::currentDate().year()))
            : readDate(text);
        if (!day.isValid())
            FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(s("Tarihi Lütfen Tam Giriniz !")));
    }
    view->clearSelection();
    // Text is compared in Turkish upper case, so the match ignores case, dotted and dotless i
    // included.
    const QString wanted = turkishUpper(text);
    // The start position is bookmarked so that a failed search can return to it.
    const db::Bookmark start = set->bookmark();
    bool found = false;
    // The walk always starts at the first row, so it finds the first match, not the next one after
    // the current row.
    for (set->first(); !set->eof(); set->next()) {
        if (dated ? f->asDateTime().date() == day
                  : turkishUpper(f->asString()).startsWith(wanted)) {
            found = true;
            break;
        }
    }
    if (!found) {
        if (!start.isEmpty())
            set->gotoBookmark(start);
        return;
    }
    // recNo counts from 1, while grid rows count from 0.
    view->setFocusedRow(set->recNo() - 1);
    view->selectFocusedRow();
}

void TFStdAdo::Bul()
{
    db::DataSet *list = listDataSet();
    if (!list || !list->active() || !FSDM)
        return;
    // LBul's text names the field the search runs on; an unknown name searches nothing.
    if (db::Field *f = list->findField(ui->LBul->text()))
        locate(ui->DBG, list, f, ui->EAra->text());
}

void TFStdAdo::SpeedButton2Click()
{
    db::DataSet *d = detailSet();
    if (!d || !d->active() || !FSDM)
        return;
    ui->EAraD->setFocus();
    if (ui->EAraD->text().isEmpty())
        return;
    // The detail list is searched on its first column, as the list is on its own.
    for (int col = 0; col < ui->DBD->columnCount(); ++col)
        if (db::Field *f = ui->DBD->columnVisible(col) ? ui->DBD->columnField(col) : nullptr) {
            locate(ui->DBD, d, f, ui->EAraD->text());
            return;
        }
}

void TFStdAdo::BBulClick()
{
    ui->EAra->setFocus();
    if (!ui->EAra->text().isEmpty())
        Bul();
}

void TFStdAdo::EAraChange()
{
    db::DataSet *list = listDataSet();
    if (!list || !list->active() || !FSDM)
        return;
    auto limitOf = [](const QString &text, int otherwise) {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        return ok ? v : otherwise;
    };
    // Auto-search runs only on lists no longer than a configured count, one for selection mode and
    // one for normal mode; an unreadable setting falls back to 2500 or 100.
    const int limit = SecModu
        ? limitOf(FSDM->ReadConfig(QStringLiteral("Genel Tanimlar"),
                      QStringLiteral("SECMODU nda otomatik arama yapilacak maximum kayit sayisi"),
                      QStringLiteral("2000")),
            2500)
        : limitOf(FSDM->ReadConfig(QStringLiteral("Genel Tanimlar"),
                      QStringLiteral("NORMAL MOD da otomatik arama yapilacak maximum kayit sayisi"),
                      QStringLiteral("100")),
            100);
    if (list->recordCount() > limit)
        return;
    // Clearing the search text clears the selection and returns to the first row.
    if (!ui->EAra->text().isEmpty()) {
        Bul();
    } else {
        ui->DBG->clearSelection();
        list->first();
    }
}

void TFStdAdo::HepsiniSe1Click()
{
    db::DataSet *list = listDataSet();
    if (!list || !list->active() || list->isEmpty())
        return;
    // The selection starts at the current row, turned into a 0-based grid row, and runs to the
    // last row.
    const int from = qMax(0, list->recNo() - 1);
    // The dataset and the grid's model both fetch every row first, so rowCount covers the whole
    // list and the last index exists.
    list->fetchAll();
    QAbstractItemModel *model = ui->DBG->viewModel();
    while (model->canFetchMore({}))
        model->fetchMore({});
    QItemSelection rows;
    rows.select(model->index(from, 0), model->index(model->rowCount() - 1, 0));
    ui->DBG->tableView()->selectionModel()->select(
        rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
