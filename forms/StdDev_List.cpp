/*
 * Drives the standard form's list page and its keyboard handling. Filitrele gathers the query
 * conditions and stores them in tGrid: the grid filter row (FGridFilter), the date editors
 * (TarihFilitresi), the chosen tab (TabFilitresi), the branch editor and a record limit. It
 * reopens tGrid only when those conditions changed, and the filter, sort, tab, date-period and
 * branch handlers all end in it. Yetkilendirme reads the user's rights into the Yetki flags.
 * UpdateActionStates combines those flags with tGrid's state and the definition's allowed update
 * kinds after filtering, scrolling and focus changes. Navigation, grid toggles and shortcuts work
 * on tGrid, the detail dataset tDetay, or the view found by AktifTblViewBul.
 */
#include "forms/StdDevUi.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/FieldBinder.h"
#include "forms/FormLinks.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridTable.h"
#include "platform/grid/GridView.h"
#include "platform/sys/Clock.h"
#include "platform/sys/StepTrace.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>

namespace {

QString config(const QString &section, const QString &key, const QString &def)
{
    return FSDM ? FSDM->ReadConfig(section, key, def) : def;
}

// The day part of a date column as 'yyyy-mm-dd' text, whatever its time.
QString dayOf(const QString &column, const db::Dialect &dialect)
{
    return dialect.dayOf(column);
}

// The dates of the editors when there is no range.
const QDate ZeroDate(1899, 12, 30);

// A date counts only when it is valid and is not ZeroDate. SetDateRange puts ZeroDate into cleared
// editors, so a cleared editor means no range.
bool hasDate(const QDateEdit *edit)
{
    return edit->date() != ZeroDate && edit->date().isValid();
}

void setStatePanel(QStatusBar *bar, const QString &text)
{
    // The first status panel is found by its object name; without a label called SBarPanel0,
    // nothing is shown.
    if (auto *panel = bar->findChild<QLabel *>(QStringLiteral("SBarPanel0")))
        panel->setText(text);
}

// The focused control as its user knows it: its caption, the grid column it stands on, the
// filter row; never its component name.
QString focusedControlText(QWidget *focus)
{
    // Climbs from the focused widget up to its window. Inside a grid, the answer is the filter
    // row's name or the current column's caption, empty when no column is current. Outside a grid,
    // it is the editor's caption, else its tooltip.
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<grid::GridView *>(w)) {
            if (view->filterRowFocused())
                return QStringLiteral("Filtre Satırı");
            const int col = view->tableView()->currentIndex().column();
            return col >= 0 ? view->columnCaption(col) : QString();
        }
        if (w->isWindow())
            break;
    }
    if (!focus)
        return {};
    const QString caption = EditorCaption(focus);
    return caption.isEmpty() ? focus->toolTip() : caption;
}

} // namespace

const db::Dialect &TFStdDev::dialect() const
{
    return TFSDM::CurrentDialect();
}

QString TFStdDev::GridFilterSql(const db::Dialect &dialect) const
{
    if (!ui->DBG->filterHasText() || !ui->DBG->filterActive())
        return QString();
    grid::FilterSqlOptions options;
    options.dialect = &dialect;
    // Filter dates keep only their date part, so a criterion on a moment with a time compares
    // against that day's literal.
    options.dateLiteral
        = [&dialect](const QDateTime &moment) { return dialect.dateLiteral(moment.date()); };
    // The root's NOT is written by filterWhere; booleans are written per column there too.
    return grid::filterWhere(ui->DBG->filterCriteria(), options);
}

// Starts from the field's default filter column. MADI1 and VNO, compared in upper case, get the
// "%" containsPrefix while the Rezervasyon setting reads "1", its default.
grid::FilterColumn TFStdDev::FilterColumnOf(db::Field *field) const
{
    grid::FilterColumn column = grid::defaultFilterColumn(field);
    const QString name = field->fieldName().toUpper();
    if ((name == QLatin1String("MADI1") || name == QLatin1String("VNO"))
        && config(QStringLiteral("Rezervasyon"),
               QStringLiteral("Misafir adi filtresinde otomatik iceren aramasi kullan"),
               QStringLiteral("1"))
            == QLatin1String("1"))
        column.containsPrefix = QStringLiteral("%");
    return column;
}

// Each later match overwrites the earlier one, so the order of preference is SUBEID when
// eSubeZorunlu holds, then SKODU, then KSKODU. Empty codes, no tGrid or none of these fields give
// an empty condition.
QString TFStdDev::BranchConditionFor(const QString &codes) const
{
    if (codes.isEmpty() || !tGrid)
        return QString();
    QString condition;
    if (tGrid->findField(QStringLiteral("KSKODU")))
        condition = TFSDM::CodeListFilterSql(codes, QStringLiteral("KSKODU"));
    if (tGrid->findField(QStringLiteral("SKODU")))
        condition = TFSDM::CodeListFilterSql(codes, QStringLiteral("SKODU"));
    if (tGrid->findField(QStringLiteral("SUBEID")) && tGrid->eSubeZorunlu())
        condition = TFSDM::BranchFilterSql(codes);
    return condition;
}

// Normalises a comma list for display: " ,A, B,,C " becomes "A, B, C". Entries blank after
// trimming are removed by removeAll.
QString TFStdDev::BranchCodesShown(const QString &codes)
{
    QStringList list = codes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &code : list)
        code = code.trimmed();
    list.removeAll(QString());
    return list.join(QStringLiteral(", "));
}

// Gives the codes in the form the filters take: "A, B" becomes ",A,B,", with every space removed
// and a comma at each end. No codes give an empty string.
QString TFStdDev::BranchCodes() const
{
    const QString shown = BranchCodesShown(ui->BESubeler->text());
    if (shown.isEmpty())
        return {};
    return QLatin1Char(',') + QString(shown).remove(QLatin1Char(' ')) + QLatin1Char(',');
}

// The editor's codes count only while BESubelerItem is visible. With no codes chosen and branches
// of the user's own, their condition is joined with AND. Codes in a hidden editor yield no
// condition at all.
QString TFStdDev::BranchCondition() const
{
    QString condition;
    const QString codes = BranchCodes();
    if (BESubelerItem->isVisible())
        condition = BranchConditionFor(codes);
    if (codes.isEmpty() && !UserBranchCodes.isEmpty()) {
        // Without a choice the user's own branches bound the list.
        const QString own = BranchConditionFor(UserBranchCodes);
        if (!own.isEmpty())
            condition = condition.isEmpty() ? own : condition + QStringLiteral(" AND ") + own;
    }
    return condition;
}

// Builds "( day BETWEEN first AND last )" from the two editors' dates as yyyy-MM-dd strings; both
// ends are included.
QString TFStdDev::DateCondition(const db::Dialect &dialect) const
{
    // The day's text ('yyyy-mm-dd') compares with the days' texts, not with date literals.
    const auto dayText = [](const QDate &day) {
        return db::Dialect::stringLiteral(day.toString(QStringLiteral("yyyy-MM-dd")));
    };
    return QStringLiteral(" (") + dayOf(TarihFilitrelemeAlani, dialect)
        + QStringLiteral(" BETWEEN ") + dayText(ui->SDTP1->date()) + QStringLiteral(" AND ")
        + dayText(ui->SDTP2->date()) + QLatin1Char(')');
}

// TarihFilitresi is rebuilt only when the date filter is on, the bar and both editor items are
// visible, and both editors hold a date; otherwise it keeps its last value. Parts join with AND in
// the order grid filter, date, tab, skipping empty ones.
QString TFStdDev::UserCondition(const db::Dialect &dialect)
{
    QString where = FGridFilter;
    // The bar shows its editors through their items.
    if (TarihFiltresiAktif && !ui->PStdT->isHidden() && SDTP1Item->isVisible()
        && SDTP2Item->isVisible() && hasDate(ui->SDTP1) && hasDate(ui->SDTP2))
        TarihFilitresi = DateCondition(dialect);
    for (const QString &part : { TarihFilitresi, TabFilitresi }) {
        if (part.isEmpty())
            continue;
        where = where.isEmpty() ? part : where + QStringLiteral(" AND ") + part;
    }
    return where;
}

// Any typed condition turns the limit off. A FormMaxKayitSayisi of " 100 " gives "100"; "0", "-5"
// or non-numeric text give an empty string, meaning no limit.
QString TFStdDev::RecordLimit(const QString &where) const
{
    if (!where.trimmed().isEmpty())
        return QString();
    // A limit of zero or less would show an empty list: it means no limit.
    bool ok = false;
    const int limit = FormMaxKayitSayisi.trimmed().toInt(&ok);
    return ok && limit > 0 ? QString::number(limit) : QString();
}

void TFStdDev::PostBeforeFilter()
{
    // Posts only a modified row of an active tGrid in edit or insert state, and only while AP is
    // 0.
    if (AP != 0 || !tGrid->active() || !tGrid->modified()
        || (tGrid->state() != db::dsEdit && tGrid->state() != db::dsInsert))
        return;
    // A SilentAbort passes through unchanged. Other failures go through ShowErrorFmtAndAbort and
    // are then rethrown, so the caller's filtering never runs over an unsaved row.
    try {
        tGrid->post();
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        // The format is the dictionary key; it is translated before the error text fills it.
        // The words fill it; the engine's text and the statement are the details.
        if (FSDM)
            FSDM->ShowErrorFmtAndAbort(
                QStringLiteral("Kayıt yapılamadı : %s"), { TFSDM::FailureInWords(e) }, e);
        throw;
    }
}

void TFStdDev::Filitrele()
{
    // The wait scope lasts until the method returns, exceptions included.
    std::unique_ptr<TFSDM::WaitScope> wait;
    if (FSDM)
        wait = std::make_unique<TFSDM::WaitScope>(FSDM);
    // tGrid follows whatever TDDSet DBG is bound to right now; a dataset of another type leaves
    // tGrid as it was.
    if (db::DataSource *source = ui->DBG->dataSource())
        if (auto *listSet = qobject_cast<TDDSet *>(source->dataSet()))
            tGrid = listSet;

    PostBeforeFilter();

    const QString where = UserCondition(dialect());
    // The limit is set on every call. An unchanged filter causes no reopen here, so a new limit
    // reaches the query only at the next open.
    tGrid->seteTop(RecordLimit(where));
    const QString branch = BranchCondition();
    // Reopens only when the user or branch condition differs from what tGrid holds. Callers that
    // need a fresh read close tGrid first, as AFilitreExecute and the sort handler do.
    if (where != tGrid->eFilterUser() || branch != tGrid->eFilterSube()) {
        tGrid->seteFilterUser(where);
        tGrid->seteFilterSube(branch);
        tGrid->CloseOpen();
    }
    if (!tGrid->active()) {
        // A failed open is shown but not rethrown. AlterTable is then called, and the steps below
        // run even if the dataset stayed closed.
        try {
            tGrid->open();
        } catch (const ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            if (FSDM)
                FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
            tGrid->AlterTable();
        }
    }
    // The fields are new with each open: the definition's required fields are marked again.
    markRequiredFields();
    RecordNoShow();
    UpdateActionStates();
}

void TFStdDev::AFilitreExecute()
{
    // On the detail page only the detail dataset is reread. On the list page tGrid is closed
    // first, so Filitrele opens it even when no condition changed. Any other page does nothing.
    if (isDetailPage()) {
        if (tDetay)
            tDetay->CloseOpen();
        return;
    }
    if (isListPage()) {
        // The row being typed in the grid is stored before the list is read again.
        PostBeforeFilter();
        tGrid->close();
        Filitrele();
    }
}

void TFStdDev::DBGDataControllerFilterBeforeChange()
{
    // Rebuilds the filter row's SQL as the grid filter changes, then reopens the list through
    // Filitrele.
    FGridFilter = GridFilterSql(dialect());
    Filitrele();
}

void TFStdDev::DBGDataControllerSortingChanged()
{
    // The dataset must be open for findField to see its fields.
    if (!tGrid->active())
        tGrid->open();
    QList<grid::SortedColumn> columns = ui->DBG->sortedColumns();
    for (grid::SortedColumn &c : columns) {
        // The database sorts only columns it has.
        db::Field *f = tGrid->findField(c.fieldName);
        if (!f || f->fieldKind() != db::fkData)
            c.dataField = false;
    }
    const QString order = grid::orderByText(columns);
    // With no sortable column there is no ORDER BY text, and the query is left as it is.
    if (order.isEmpty())
        return;
    // Closing first makes Filitrele reopen with the new order even though no filter changed.
    tGrid->close();
    tGrid->seteOrder(order);
    Filitrele();
}

void TFStdDev::DBGDblClick()
{
    AYenileExecute();
}

void TFStdDev::DBGEditKeyDown(QKeyEvent *event, bool *handled)
{
    // The filter row's own keys (dates by a day, Enter posting) are the grid's.
    if (*handled || ui->DBG->filterRowFocused())
        return;
    // Only Enter on the last column acts; any other key or column is left to the grid.
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        || ui->DBG->tableView()->currentIndex().column() != ui->DBG->columnCount() - 1)
        return;
    // The typed value belongs to the row it was typed in: it is written there and posted
    // before a new row may open; a value or a post the row refused keeps the user on it.
    *handled = true;
    // The casts rely on DBG's table view being a GridTable with a GridDelegate.
    auto *table = static_cast<grid::GridTable *>(ui->DBG->tableView());
    auto *delegate = static_cast<grid::GridDelegate *>(table->itemDelegate());
    if (QWidget *editor = delegate->currentEditor(); editor && table->isEditing()) {
        // If the delegate refuses the editor's value, the editor stays open and the key stays
        // consumed; nothing is posted or added.
        if (!delegate->commitEditor(editor))
            return;
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    db::DataSet *ds = ui->DBG->dataSet();
    // When ui::guarded reports the post as failed, no new row is added.
    if (ds && ds->active() && ds->state() != db::dsBrowse && !ui::guarded([ds] { ds->post(); }))
        return;
    ui::guarded([this] { AEkleExecute(); });
}

void TFStdDev::DBGFocusedItemChanged()
{
    // Only DBG's own focus changes refresh the record counter; any sender refreshes the action
    // states.
    if (sender() == ui->DBG)
        RecordNoShow();
    UpdateActionStates();
}

// Sets both editors from a range code: 1 is today, 2 this month, 3 this year, 4 today to the
// month's end. Any other code puts ZeroDate in both, which hasDate treats as no range.
void TFStdDev::SetDateRange(int code)
{
    const QDate today = sys::Clock::today();
    QDate from;
    QDate to;
    switch (code) {
    case 1:
        from = to = today;
        break;
    case 2:
        from = QDate(today.year(), today.month(), 1);
        to = QDate(today.year(), today.month(), today.daysInMonth());
        break;
    case 3:
        from = QDate(today.year(), 1, 1);
        to = QDate(today.year(), 12, 31);
        break;
    case 4:
        from = today;
        to = QDate(today.year(), today.month(), today.daysInMonth());
        break;
    default:
        from = to = ZeroDate;
        break;
    }
    // Only SDTP1's signals are held, so SDTP1Change does not run while the dates are set; SDTP2
    // still signals.
    const QSignalBlocker block(ui->SDTP1);
    for (QDateEdit *edit : { ui->SDTP1, ui->SDTP2 }) {
        // The minimum is lowered to ZeroDate so that date can be set at all. A date edit shows its
        // special value text at its minimum.
        edit->setMinimumDate(ZeroDate);
        // The zero date shows as an empty editor.
        edit->setSpecialValueText(QStringLiteral(" "));
    }
    ui->SDTP1->setDate(from);
    ui->SDTP2->setDate(to);
}

bool TFStdDev::PeriodDates(const QString &period, const QDate &today, QDate &from, QDate &to)
{
    const auto monthOf = [](const QDate &d, QDate &first, QDate &last) {
        first = QDate(d.year(), d.month(), 1);
        last = QDate(d.year(), d.month(), d.daysInMonth());
    };
    if (period == QStringLiteral("Bugün")) {
        from = to = today;
    } else if (period == QStringLiteral("Bu Hafta")) {
        // dayOfWeek runs from 1 on Monday to 7 on Sunday. On a Wednesday (3), from is today minus
        // 2 days and to is the Sunday six days later.
        from = today.addDays(1 - today.dayOfWeek()); // weeks start on Monday
        to = from.addDays(6);
    } else if (period == QStringLiteral("Bu Ay")) {
        monthOf(today, from, to);
    } else if (period == QStringLiteral("Geçen Ay")) {
        // Two days before the first of this month always falls in the previous month, whose first
        // and last days then form the range.
        monthOf(QDate(today.year(), today.month(), 1).addDays(-2), from, to);
    } else if (period == QStringLiteral("Bu Yıl")) {
        from = QDate(today.year(), 1, 1);
        to = QDate(today.year(), 12, 31);
    } else {
        // An unknown period returns false and leaves from and to as they were.
        return false;
    }
    return true;
}

void TFStdDev::mnuDatePeriodsClick(QAction *item)
{
    if (!item)
        return;
    QString period = item->text();
    // The accelerator's ampersand is dropped so the text matches the period names.
    period.remove(QLatin1Char('&'));
    QDate from;
    QDate to;
    if (!PeriodDates(period, sys::Clock::today(), from, to))
        return;
    ui->mnuDateSetter->setTitle(period);
    {
        // SDTP1 is set with its signals held, so SDTP1Change cannot move SDTP2 before SDTP2 gets
        // its date. The list is then filtered once.
        const QSignalBlocker block(ui->SDTP1);
        ui->SDTP1->setDate(from);
    }
    ui->SDTP2->setDate(to);
    AFilitreExecute();
}

void TFStdDev::BBBuayClick()
{
    // The period is taken by its menu position. A missing index gives null, which
    // mnuDatePeriodsClick ignores.
    mnuDatePeriodsClick(mnuDatePeriods.value(2));
}

void TFStdDev::bbOncekGunClick()
{
    mnuDatePeriodsClick(mnuDatePeriods.value(1));
}

void TFStdDev::SDTP1Change()
{
    // Keeps the range ordered: an end before the new start is moved up to the start.
    if (ui->SDTP2->date() < ui->SDTP1->date())
        ui->SDTP2->setDate(ui->SDTP1->date());
}

// Rebuilds TabG behind a first tab for all rows. The tab values come from the first column of
// TabSql or, when there is no TabSql, from the lines of Tabs. An empty FilitrelemeAlani leaves the
// bar alone.
void TFStdDev::PrepareTabs()
{
    if (FilitrelemeAlani.isEmpty())
        return;
    // Signals are held for the whole rebuild, the final setCurrentIndex(0) included, so TabGChange
    // never filters during it.
    const QSignalBlocker block(ui->TabG);
    while (ui->TabG->count() > 0)
        ui->TabG->removeTab(0);
    QStringList values;
    bool fromSql = false;
    if (!TabSql.isEmpty() && FSDM) {
        db::DataSet *rows = nullptr;
        std::unique_ptr<db::Query> owner;
        try {
            // The group query is stored with the form's definition: it may only read.
            owner = std::make_unique<db::Query>();
            owner->setSql(TabSql);
            owner->setReadOnlySql(true);
            FSDM->OpenQuery(*owner);
            rows = owner.get();
        } catch (const ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            // A failing query is reported, and rows stays null, so no tab values come from SQL.
            FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
        }
        if (rows && !rows->isEmpty()) {
            fromSql = true;
            for (rows->first(); !rows->eof(); rows->next())
                values << rows->field(0)->asString();
        }
    }
    // Static lines are used only without TabSql. A TabSql that failed or returned nothing returns
    // here, with the old tabs already removed.
    if (!fromSql) {
        if (TabSql.isEmpty() && !Tabs.isEmpty()) {
            QString lines = Tabs;
            lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            for (const QString &line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                values << line;
        } else {
            return;
        }
    }
    // SQL values are numbered after the all-rows tab as "&1 value", "&2 value". Static lines are
    // added as written, and TabCondition later drops everything up to their first blank.
    ui->TabG->addTab(QStringLiteral("&0 HEPSI"));
    int n = 1;
    for (const QString &value : std::as_const(values))
        ui->TabG->addTab(fromSql ? QStringLiteral("&%1 %2").arg(n++).arg(value) : value);
    if (fromSql)
        ui->TabG->setFixedHeight(24);
    if (TabGenisligi > 0)
        ui->TabG->setStyleSheet(
            QStringLiteral("QTabBar::tab { min-width: %1px; max-width: %1px; }").arg(TabGenisligi));
    ui->TabG->setCurrentIndex(0);
    ui->TabG->setVisible(true);
}

// Turns a tab caption into a condition on FilitrelemeAlani, or returns false. The value is the
// text after the first blank, cut at ":: " or ": ". "&3 42:: note" is numeric and gives
// FilitrelemeAlani=42. "&1 ABC: note" gives the quoted ABC. "&0 HEPSI" gives an empty condition
// for all rows.
bool TFStdDev::TabCondition(
    const QString &caption, QString &condition, const db::Dialect &dialect) const
{
    QString s = caption;
    // The numeric mark is sought in the whole caption, before the label is cut away.
    const bool numeric = s.contains(QLatin1String("::"));
    const int blank = s.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        s = s.mid(blank + 1);
    int at = s.indexOf(QLatin1String(":: "));
    if (at >= 0)
        s.truncate(at);
    at = s.indexOf(QLatin1String(": "));
    if (at >= 0)
        s.truncate(at);
    const QString upper = s.toUpper();
    if (upper.startsWith(QLatin1String("HEPS")) || upper.startsWith(QLatin1String("ALL"))) {
        condition.clear();
        return true;
    }
    if (FilitrelemeAlani.compare(QLatin1String("TARIH"), Qt::CaseInsensitive) == 0) {
        QDate day;
        // For a TARIH column these formats are tried in order; the first valid date wins, and none
        // gives false.
        for (const QString &format : { QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyy-MM-dd"),
                 QStringLiteral("d.M.yyyy"), QStringLiteral("dd/MM/yyyy") }) {
            day = QDate::fromString(s.trimmed(), format);
            if (day.isValid())
                break;
        }
        if (!day.isValid())
            return false;
        condition = FilitrelemeAlani + QLatin1Char('=') + dialect.dateLiteral(day);
        return true;
    }
    if (numeric) {
        // Only a number may stand bare in the condition.
        QString digits = s.trimmed();
        // A decimal comma is accepted: 3,5 is read as 3.5 under the C locale, and anything
        // non-numeric gives false.
        digits.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = QLocale::c().toDouble(digits, &ok);
        if (!ok)
            return false;
        condition = FilitrelemeAlani + QLatin1Char('=') + grid::numberText(value);
        return true;
    }
    condition = FilitrelemeAlani + QLatin1Char('=') + TFSDM::SqlQuoted(s);
    return true;
}

void TFStdDev::TabGChange(int index)
{
    // A caption that yields no condition is reported and leaves TabFilitresi and the list
    // unchanged.
    if (index < 0)
        return;
    QString condition;
    if (!TabCondition(ui->TabG->tabText(index), condition, dialect())) {
        if (FSDM)
            FSDM->ShowMsg(
                QStringLiteral("Sekme değeri kullanılamıyor: ") + ui->TabG->tabText(index));
        return;
    }
    TabFilitresi = condition;
    Filitrele();
}

// Reads the rights of group UG on form FC into the actions and the Yetki flags, which
// UpdateActionStates later combines with the dataset's state. Without FSDM every flag stays true
// and no action is touched.
void TFStdDev::Yetkilendirme(const QString &UG, const QString &FC, QMenuBar *SMenu)
{
    YetkiEkle = YetkiYenile = YetkiSil = YetkiSec = YetkiCogalt = YetkiYazdir = YetkiListele
        = YetkiDetay = true;
    if (!FSDM)
        return;
    const std::pair<QAction *, bool *> rights[]
        = { { ui->AEkle, &YetkiEkle }, { ui->AYenile, &YetkiYenile }, { ui->ASil, &YetkiSil },
              { ui->ASec, &YetkiSec }, { ui->ACogalt, &YetkiCogalt }, { ui->AYazdir, &YetkiYazdir },
              { ui->AListele, &YetkiListele }, { ui->ADetay, &YetkiDetay } };
    // Rights are checked by position from 2: AEkle uses 2, AYenile 3, and so on up to ADetay at 9.
    int digit = 2;
    for (const auto &[action, flag] : rights) {
        action->setEnabled(FSDM->HasRight(UG, FC, digit++));
        *flag = action->isEnabled();
    }
    if (SMenu) {
        const auto items = SMenu->actions();
        // Menu items use FC plus " MENU" and their position from 1. The ninth item and every item
        // after it use 9.
        for (int i = 0; i < items.size(); ++i)
            items[i]->setEnabled(
                FSDM->HasRight(UG, FC + QStringLiteral(" MENU"), i < 9 ? i + 1 : 9));
    }
    // The list grid's entry settings follow the rights only when there is no TSR page; otherwise
    // they are left alone here.
    if (!ui->TSR) {
        // The rights open the grid for entry only where its definition allows entry at all.
        ui->DBG->setEditing(ListeGirisi && ui->AYenile->isEnabled());
        ui->DBG->setInserting(ListeGirisi && ui->AEkle->isEnabled());
        setListAutoEdit(ListeGirisi && ui->AYenile->isEnabled());
    }
}

// Sets each command's enabled state from the Yetki flags, the allowed update kinds, and tGrid's
// state and position. It runs after filtering, scrolling, focus changes and before an import.
void TFStdDev::UpdateActionStates()
{
    if (!tGrid)
        return;
    const bool open = tGrid->active();
    const db::DataSetState state = tGrid->state();
    const bool hasRecord = open && !tGrid->isEmpty();
    const bool browsing = state == db::dsBrowse;
    const bool editing = state == db::dsEdit || state == db::dsInsert;
    const auto kinds = tGrid->eAllowedUpdateKinds();
    const bool canInsert = kinds.testFlag(TDDSet::ukInsert);
    const bool canModify = kinds.testFlag(TDDSet::ukModify);
    const bool canDelete = kinds.testFlag(TDDSet::ukDelete);
    const bool recordGrid = isRecordPage() && recordGridVisible();

    // A list whose definition takes no entry makes no row from the list, whatever the rights
    // say; a record page still takes the new row where there is one.
    const bool listEntry = ListeGirisi || ui->TSR;
    // Adding needs the right and the insert kind, plus either the list page of a definition that
    // takes entry, or a visible record grid.
    ui->AEkle->setEnabled(YetkiEkle && canInsert && ((isListPage() && listEntry) || recordGrid));
    ui->AYenile->setEnabled(YetkiYenile && hasRecord && canModify && !editing);
    // Deleting needs a browsing dataset with a row. On a visible record grid, the modify kind
    // alone is enough, whatever the rights.
    ui->ASil->setEnabled(
        (YetkiSil && hasRecord && canDelete && browsing) || (canModify && recordGrid));
    ui->ASec->setEnabled(YetkiSec && hasRecord && browsing);
    ui->ACogalt->setEnabled(
        (YetkiCogalt && hasRecord && canInsert && browsing && listEntry)
        || (canModify && recordGrid));
    // Pasted rows are added as "Ekle" adds them.
    ui->AExceldenOku->setEnabled(ui->AEkle->isEnabled());
    // Saving is offered while a row is edited, and on the record page whenever the dataset uses
    // cached updates.
    ui->AKaydet->setEnabled(editing || (tGrid->cachedUpdates() && isRecordPage()));
    // A denied detail right stays denied whatever the page; a form without a detail page has
    // nothing to show.
    ui->ADetay->setEnabled(YetkiDetay && ui->TSD && !isDetailPage());
    // On the first row AIlkKayit and AOnceki are off; on the last row ASonraki and ASonKayit are
    // off.
    ui->AIlkKayit->setEnabled(open && !tGrid->bof());
    ui->AOnceki->setEnabled(open && !tGrid->bof());
    ui->ASonraki->setEnabled(open && !tGrid->eof());
    ui->ASonKayit->setEnabled(open && !tGrid->eof());
    // The detail and record-grid commands need their page and its dataset.
    const bool detail = ui->TSD && detailDataSet();
    for (QAction *a : { ui->ADYenile, ui->ADexcel, ui->ADYazdir })
        a->setEnabled(detail);
    ui->ARecSatirSil->setEnabled(recordGrid && FtRec && FtRec->active() && !FtRec->isEmpty());
    ui->BBDosyadanOku->setEnabled(recordGrid);
    // The operations menu is filled by descendants; empty, it has nothing to offer.
    ui->bbislem->menuAction()->setEnabled(!ui->bbislem->isEmpty());
    ui->AHizliMod->setEnabled(true);
    ui->AHizliMod->setChecked(!ui->DBG->gridMode());
}

void TFStdDev::AktifGridBul()
{
    // Page 0 maps to the list grid and 2 to the detail grid. Page 1 maps to the record grid only
    // when it is visible; otherwise, and for any other index, AktifGrid keeps its old value.
    switch (pageIndex()) {
    case 0:
        AktifGrid = ui->cxStdGrid;
        break;
    case 1:
        if (recordGridVisible())
            AktifGrid = ui->cxStdRGrid;
        break;
    case 2:
        AktifGrid = ui->cxStdDGrid;
        break;
    default:
        break;
    }
}

void TFStdDev::AktifTblViewBul()
{
    switch (pageIndex()) {
    case 0:
        AktifTblView = ui->DBG;
        break;
    case 1:
        // On page 1 the record grid is used when visible, else the list grid DBG.
        AktifTblView = recordGridVisible() ? ui->RDBD : ui->DBG;
        break;
    case 2:
        AktifTblView = ui->DBD;
        break;
    default:
        break;
    }
}

void TFStdDev::AktifTableBul()
{
    AktifTblViewBul();
    // AktifTable changes only when the found view has a data source; otherwise it keeps its old
    // dataset.
    if (pageIndex() >= 0 && AktifTblView && AktifTblView->dataSource())
        AktifTable = AktifTblView->dataSource()->dataSet();
}

// Writes "position / count" into mnuRecInfo. With 10 rows in insert state, a recNo of 0 or less
// gives 11 / 11 and recNo 4 gives 10 / 10. While browsing, recNo 4 gives 4 / 10, and a negative
// recNo shows 0.
void TFStdDev::RecordNoShow()
{
    if (!tGrid || !tGrid->active())
        return;
    const int count = tGrid->recordCount();
    const int no = tGrid->recNo();
    // A new row is counted: as the last of count + 1 when the list does not hold it yet.
    // An empty list that inserts nothing shows "0 / 0".
    QString counter;
    if (tGrid->state() == db::dsInsert)
        counter = QStringLiteral("%1 / %1").arg(no <= 0 ? count + 1 : count);
    else
        counter = QStringLiteral("%1 / %2").arg(qMax(no, 0)).arg(count);
    ui->mnuRecInfo->setText(counter);
}

void TFStdDev::tDBGAfterScroll()
{
    // While the grid's data provider is locked, a scroll updates nothing here.
    if (ui->DBG->dataProviderLocked())
        return;
    RecordNoShow();
    // The record or detail dataset is reread so it follows the new list row.
    if (isRecordPage() && FtRec) {
        FtRec->close();
        FtRec->open();
    } else if (isDetailPage() && tDetay) {
        tDetay->CloseOpen();
    }
    UpdateActionStates();
}

void TFStdDev::tDBGAfterOpen()
{
    StepTraceDefault(QStringLiteral("Grid After Open"));
    // A caption from FieldCaptions, looked up by upper-case name, replaces the label only while
    // the label still equals the field name. Labels set elsewhere are kept.
    for (db::Field *field : tDBG->fields()) {
        const QString caption = FieldCaptions.value(field->fieldName().toUpper());
        if (!caption.isEmpty() && field->displayLabel() == field->fieldName())
            field->setDisplayLabel(caption);
    }
}

QString TFStdDev::DataSetStateText(int state)
{
    // Browsing gives an empty text, so the state panel clears; values not listed also give an
    // empty text.
    switch (state) {
    case db::dsInactive:
        return QStringLiteral("Aktif Değil");
    case db::dsBrowse:
        return QString();
    case db::dsEdit:
        return QStringLiteral("Düzelt");
    case db::dsInsert:
        return QStringLiteral("Yeni Kayıt");
    case db::dsSetKey:
        return QStringLiteral("dsSetKey");
    case db::dsCalcFields:
        return QStringLiteral("dsCalcFields");
    case db::dsFilter:
        return QStringLiteral("Filtreleniyor");
    case db::dsNewValue:
        return QStringLiteral("dsNewValue");
    case db::dsOldValue:
        return QStringLiteral("dsOldValue");
    case db::dsCurValue:
        return QStringLiteral("dsCurValue");
    case db::dsBlockRead:
        return QStringLiteral("dsBlockRead");
    case db::dsInternalCalc:
        return QStringLiteral("dsInternalCalc");
    case db::dsOpening:
        return QStringLiteral("Açılıyor");
    }
    return QString();
}

void TFStdDev::dsDBGStateChange()
{
    setStatePanel(ui->SBar, DataSetStateText(tDBG->state()));
    // A new row, a save or a cancel changes the count or the position.
    RecordNoShow();
}

// Shared by the four navigation commands. An unsaved row is first saved through AKaydetExecute
// with Browser set, and if tGrid is then inactive the move is skipped. After the move, only the
// focused row stays selected.
void TFStdDev::moveList(void (db::DataSet::*move)())
{
    if (tGrid->active() && tGrid->state() != db::dsBrowse) {
        Browser = true;
        AKaydetExecute();
    }
    if (!tGrid->active())
        return;
    (tGrid->*move)();
    ui->DBG->clearSelection();
    ui->DBG->selectFocusedRow();
}

void TFStdDev::AIlkKayitExecute()
{
    moveList(&db::DataSet::first);
}

void TFStdDev::AOncekiExecute()
{
    moveList(&db::DataSet::prior);
}

void TFStdDev::ASonrakiExecute()
{
    // Of the moves, only this one also rereads the record and detail datasets and, off the list
    // page, rebuilds the caption.
    moveList(&db::DataSet::next);
    if (isRecordPage() && FtRec) {
        FtRec->close();
        FtRec->open();
    }
    if (isDetailPage() && tDetay)
        tDetay->CloseOpen();
    if (!isListPage())
        ui->mnuFormCaption->setText(CTSD_Olustur());
}

void TFStdDev::ASonKayitExecute()
{
    moveList(&db::DataSet::last);
}

void TFStdDev::AGruplamaExecute()
{
    const bool on = ui->AGruplama->isChecked();
    ui->DBG->setGroupByBoxVisible(on);
    if (!on)
        ui->DBG->clearGrouping();
}

void TFStdDev::AAltBilgiExecute()
{
    const bool on = ui->AAltBilgi->isChecked();
    ui->DBG->setFooterVisible(on);
    // Summaries need every row; fast mode comes back with the footer gone.
    if (on) {
        m_gridModeBeforeFooter = ui->DBG->gridMode();
        ui->DBG->setGridMode(false);
    } else {
        ui->DBG->setGridMode(m_gridModeBeforeFooter);
    }
    UpdateActionStates();
}

void TFStdDev::AGrupAltBilgiExecute()
{
    ui->DBG->setGroupFooters(ui->AGrupAltBilgi->isChecked() ? grid::GridView::Visibility::Always
                                                            : grid::GridView::Visibility::Never);
}

void TFStdDev::AGFilitreExecute()
{
    ui->DBG->setFilterBoxVisible(ui->AGFilitre->isChecked() ? grid::GridView::Visibility::Always
                                                            : grid::GridView::Visibility::Never);
}

void TFStdDev::AHizliModExecute()
{
    ui->DBG->setGridMode(!ui->DBG->gridMode());
    // The toggled mode is stored as well, so turning the footer off later restores the user's
    // latest choice.
    m_gridModeBeforeFooter = ui->DBG->gridMode();
    UpdateActionStates();
}

void TFStdDev::AOtoKolonGenisExecute()
{
    AktifTblViewBul();
    if (AktifTblView)
        AktifTblView->applyBestFit();
}

void TFStdDev::AEkranaSigExecute()
{
    AktifTblViewBul();
    if (AktifTblView)
        AktifTblView->setAutoColumnWidth(!AktifTblView->autoColumnWidth());
    // The check mark mirrors the found view's setting and is cleared when no view was found.
    ui->AEkranaSig->setChecked(AktifTblView && AktifTblView->autoColumnWidth());
}

void TFStdDev::ATumunuSecExecute()
{
    AktifTblViewBul();
    if (AktifTblView)
        AktifTblView->selectAll();
}

void TFStdDev::ATumBirakExecute()
{
    AktifTblViewBul();
    if (AktifTblView)
        AktifTblView->clearSelection();
}

void TFStdDev::ACopyClipExecute()
{
    if (isListPage()) {
        ui->DBG->copyToClipboard(false);
        return;
    }
    AktifTblViewBul();
    if (AktifTblView)
        AktifTblView->copyToClipboard(true);
}

void TFStdDev::AOtoEditExecute()
{
    setListAutoEdit(true);
}

void TFStdDev::BESubelerPropertiesButtonClick()
{
    if (!FSDM)
        return;
    // The picker starts from the current codes; chosen receives its result in the same
    // comma-framed form.
    QString chosen = BranchCodes();
    FSDM->PickBranches(BranchCodes(), chosen);
    if (!UserBranchCodes.isEmpty()) {
        // Only the user's own branches may be chosen.
        const QStringList own = UserBranchCodes.split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList kept;
        for (const QString &code : chosen.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (own.contains(code.trimmed()))
                kept << code.trimmed();
        // Codes outside UserBranchCodes are dropped. Keeping A and B gives ",A,B,"; keeping none
        // gives an empty choice.
        chosen = kept.isEmpty() ? QString()
                                : QLatin1Char(',') + kept.join(QLatin1Char(',')) + QLatin1Char(',');
    }
    ui->BESubeler->setText(BranchCodesShown(chosen));
    // The list is refiltered, or the detail dataset reread, so the new choice shows at once.
    if (isListPage())
        Filitrele();
    else if (isDetailPage() && tDetay)
        tDetay->CloseOpen();
}

void TFStdDev::bbislemPopup()
{
    bool ok = false;
    int level = config(
        QStringLiteral("Genel"), QStringLiteral("Yetki Seviyesi - Servisler"), QStringLiteral("0"))
                    .trimmed()
                    .toInt(&ok);
    // A configured level that is not a number counts as 0.
    if (!ok)
        level = 0;
    // Actions on the menu and actions owned by it at any depth are joined without duplicates.
    const auto items = ui->bbislem->findChildren<QAction *>();
    QList<QAction *> all = ui->bbislem->actions();
    for (QAction *a : items)
        if (!all.contains(a))
            all << a;
    // Items whose text contains Servis, in any letter case, are disabled when UserLevel is below
    // the configured level; nothing here enables them again.
    for (QAction *a : std::as_const(all))
        if (a->text().contains(QLatin1String("Servis"), Qt::CaseInsensitive) && UserLevel < level)
            a->setEnabled(false);
}

void TFStdDev::ADilTabloExecute()
{
    ShowDictionaryEditor(this);
}

QString TFStdDev::ShowSqlText() const
{
    // A TDDSet with no command text but a table name shows the SELECT it builds; any other dataset
    // shows its command text.
    auto textOf = [](db::DataSet *set) {
        if (auto *dd = qobject_cast<TDDSet *>(set);
            dd && dd->commandText().isEmpty() && !dd->eTableName().isEmpty())
            return dd->BuildSelectText();
        return set->commandText();
    };
    QString text = textOf(tGrid);
    if (ui->DBD && ui->DBD->dataSource() && ui->DBD->dataSource()->dataSet()) {
        db::DataSet *detail = ui->DBD->dataSource()->dataSet();
        text += QLatin1Char('\r')
            + (detail->active() ? QStringLiteral("Detay : (Acık) ")
                                : QStringLiteral("Detay : (Kapalı) "))
            + textOf(detail);
    }
    if (ui->RDBD && ui->RDBD->dataSource() && ui->RDBD->dataSource()->dataSet()) {
        db::DataSet *record = ui->RDBD->dataSource()->dataSet();
        text += QLatin1Char('\r')
            + (record->active() ? QStringLiteral("Record : (Acık) ")
                                : QStringLiteral("Record : (Kapalı) "))
            + textOf(record);
    }
    const QString database = tGrid->connection() ? tGrid->connection()->databaseName() : QString();
    // Parts are separated by carriage returns and end with the database name and the form's object
    // name.
    text += QStringLiteral("\rDB: ") + database + QStringLiteral("\rFormName ") + objectName();
    return text;
}

void TFStdDev::AShowSQLExecute()
{
    if (FSDM)
        FSDM->ShowMsg(ShowSqlText());
}

void TFStdDev::AYetkilerExecute()
{
    if (!FSDM)
        return;
    // The rights editor of Ctrl+Alt+Y, with the same password and filter.
    FormKeyUp(Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
    // The cached rights are dropped after the editor, so later checks do not reuse rights cached
    // before it ran.
    FSDM->ClearRightsCache();
}

// Handles Delete and Up/Down for a data-aware combo that has or contains the focus, and returns
// true when it consumes the key.
bool TFStdDev::comboKey(QWidget *focus, QKeyEvent *event)
{
    QComboBox *combo = nullptr;
    for (QWidget *w = focus; w && w != this; w = w->parentWidget())
        if ((combo = qobject_cast<QComboBox *>(w)))
            break;
    // Only data-aware combos (those with a DataField) take these keys.
    if (!combo || !combo->property("DataField").isValid())
        return false;
    const bool plain
        = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    const bool open = combo->view() && combo->view()->isVisible();
    // Delete with no modifier, or only the keypad one, on a combo showing text clears the bound
    // field of TRecDDSET, or of tGrid when that is null. A browsing dataset is put into edit
    // first. Without a usable field, the combo itself is cleared and its list opened.
    if (event->key() == Qt::Key_Delete && plain && !combo->currentText().isEmpty()) {
        // Bound combos of the form edit the record dataset.
        const QString fieldName = combo->property("DataField").toString();
        db::DataSet *set = TRecDDSET ? TRecDDSET : tGrid;
        db::Field *field
            = fieldName.isEmpty() || !set || !set->active() ? nullptr : set->findField(fieldName);
        if (field) {
            if (set->state() == db::dsBrowse)
                set->edit();
            field->clear();
        } else {
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->clearEditText();
            combo->showPopup();
        }
        return true;
    }
    // Up or Down with no modifier opens a closed list instead of changing the choice.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !open
        && event->modifiers() == Qt::NoModifier) {
        combo->showPopup();
        return true;
    }
    return false;
}

// Enter moves focus forward as Tab would, Shift+Enter backwards, and the key is consumed.
// Ctrl+Enter, an open combo list, item views, grids and text editors keep Enter and get false; for
// those, the list page also refreshes its counter.
bool TFStdDev::handleEnterKey(QWidget *focus, QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier)
        return false;
    for (QWidget *w = focus; w && w != this; w = w->parentWidget()) {
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view()->isVisible())
            return false; // confirms the drop-down's choice
        if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<grid::GridView *>(w)
            || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) {
            if (isListPage())
                RecordNoShow();
            return false;
        }
    }
    focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
    return true;
}

bool TFStdDev::FormKeyDown(QWidget *focus, QKeyEvent *event)
{
    // The status panel shows the focused control on every key; a true return means the key is
    // consumed.
    setStatePanel(ui->SBar, focusedControlText(focus));
    // The keypad flag is masked off so keypad keys match the same shortcuts.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_F12) {
        if (FSDM)
            FSDM->RunCalculator();
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_F11) {
        links::OpenPhoneBook(this);
        return true;
    }
    // Home and End move the list or detail dataset to its first or last row.
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        db::DataSet *set = isListPage() ? static_cast<db::DataSet *>(tGrid)
                                        : (isDetailPage() ? tDetay : nullptr);
        if (set && set->active()) {
            if (key == Qt::Key_Home)
                set->first();
            else
                set->last();
        }
        // The control gets the key too (an editor moves its caret).
        return false;
    }
    // Ctrl+Delete is swallowed without any action.
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier)
        return true;
    // Ctrl+Insert on the record page stores the current list row, putting a browsing row into edit
    // first so post has something to store, then starts a new row.
    if (key == Qt::Key_Insert && mods == Qt::ControlModifier && isRecordPage()) {
        if (tGrid->active()) {
            if (tGrid->state() == db::dsBrowse)
                tGrid->edit();
            tGrid->post();
            tGrid->insert();
        }
        return true;
    }
    if (comboKey(focus, event))
        return true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return handleEnterKey(focus, event);
    return false;
}
