/*
 * Builds a first SELECT for a report from a table or view the user picks. LoadTableList fills the
 * table box from the connection and then calls txtTablesPropertiesEditValueChanged. That method
 * reads the table's fields with an empty query and rebuilds the field check list and the six sort
 * boxes. Ticking fields adds or removes names in lstVisibleFlds, the ordered output list, and
 * BuildWizardSql turns that list and the sorts into text through WizardSql. FFilling is raised
 * while code changes widgets, so the signals this causes do not run the handlers again.
 */
#include "reporting/ReportingTableWizard.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include "ui_ReportingTableWizard.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A name from the catalogue goes into the text as it stands when it is a plain identifier;
// any other (blanks, Turkish letters, quotes) is double-quoted, which both engines read.
QString tableRef(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

} // namespace

TFReportingTableWizard::TFReportingTableWizard(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFReportingTableWizard>())
{
    ui->setupUi(this);
    ui->btnUp->setDefaultAction(ui->AUp);
    ui->btnDown->setDefaultAction(ui->ADown);
    ui->btnRemove->setDefaultAction(ui->ARemove);
    ui->lstFields->setColumnWidth(0, 220);
    connect(ui->cxButton1, &QPushButton::clicked, this, &TFReportingTableWizard::cxButton1Click);
    connect(ui->txtTables, &QComboBox::currentTextChanged, this,
        &TFReportingTableWizard::txtTablesPropertiesEditValueChanged);
    connect(ui->lstFields, &QTreeWidget::itemChanged, this,
        &TFReportingTableWizard::lstFieldsClickCheck);
    connect(ui->AUp, &QAction::triggered, this, &TFReportingTableWizard::AUpExecute);
    connect(ui->ADown, &QAction::triggered, this, &TFReportingTableWizard::ADownExecute);
    connect(ui->ARemove, &QAction::triggered, this, &TFReportingTableWizard::ARemoveExecute);
    connect(ui->lstVisibleFlds, &QListWidget::currentRowChanged, this,
        &TFReportingTableWizard::updateActions);
    updateActions();
}

TFReportingTableWizard::~TFReportingTableWizard() = default;

bool TFReportingTableWizard::ShowWizard(db::Connection *Cnn, QString &result)
{
    // The dialog has no parent and lives only for this call; its result is read after exec
    // returns, before it is destroyed.
    TFReportingTableWizard wizard;
    wizard.setConnection(Cnn);
    wizard.LoadTableList();
    if (wizard.exec() != QDialog::Accepted)
        return false;
    result = wizard.BuildWizardSql();
    return true;
}

QString TFReportingTableWizard::CommaText(const QStringList &items)
{
    QStringList out;
    for (const QString &item : items) {
        // An empty entry is quoted as well, so it still takes a slot: "my field" becomes "my
        // field" in quotes, a"b becomes "a""b" in quotes, and an empty entry becomes "".
        const bool quoted = item.isEmpty() || item.contains(QLatin1Char(' '))
            || item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('"'));
        out << (quoted
                ? QLatin1Char('"') + QString(item).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                    + QLatin1Char('"')
                : item);
    }
    return out.join(QLatin1Char(','));
}

QString TFReportingTableWizard::WizardSql(const QString &table, const QStringList &fields,
    const QStringList &sorts, const db::Dialect &dialect)
{
    // Example: fields A and B, table Cari and sorts A, "", B give "SELECT " plus the dialect's
    // prefix, CR, "     A,B  ", CR, "FROM Cari", CR, "ORDER BY A,B". Fields go through CommaText
    // and the table through tableRef; sort names are used as they stand.
    QString sql = QStringLiteral("SELECT ") + dialect.derivedTableTop() + QLatin1Char('\r')
        + QStringLiteral("     ") + CommaText(fields) + QStringLiteral("  ") + QLatin1Char('\r')
        + QStringLiteral("FROM ") + tableRef(table);
    QStringList used;
    // Blank sort boxes are dropped, so gaps between chosen sorts leave no empty entries in ORDER
    // BY.
    for (const QString &s : sorts)
        if (!s.isEmpty())
            used << s;
    if (!used.isEmpty())
        sql += QLatin1Char('\r') + QStringLiteral("ORDER BY ") + used.join(QLatin1Char(','));
    return sql;
}

void TFReportingTableWizard::LoadTableList()
{
    // The current choice is kept across the refill when the reloaded list still holds it;
    // otherwise the empty first entry is chosen.
    const QString current = ui->txtTables->currentText();
    QStringList names;
    if (FCnn) {
        names = FCnn->tableNames();
        names += FCnn->viewNames();
        names.sort(Qt::CaseInsensitive);
    }
    // Clearing and refilling the box would fire currentTextChanged for each change; it is muted
    // here and the field list is rebuilt once, in the explicit call below.
    FFilling = true;
    ui->txtTables->clear();
    // The empty first entry stands for "no table", which leaves the field list empty.
    ui->txtTables->addItem(QString());
    ui->txtTables->addItems(names);
    const int at = ui->txtTables->findText(current);
    ui->txtTables->setCurrentIndex(at < 0 ? 0 : at);
    FFilling = false;
    txtTablesPropertiesEditValueChanged();
}

void TFReportingTableWizard::cxButton1Click()
{
    LoadTableList();
}

void TFReportingTableWizard::txtTablesPropertiesEditValueChanged()
{
    // This returns at once when LoadTableList's refill triggers it; that method calls it once
    // itself after the refill.
    if (FFilling)
        return;
    const QString table = ui->txtTables->currentText();
    FFilling = true;
    ui->lstVisibleFlds->clear();
    ui->lstFields->clear();
    FTableFields.clear();
    QList<QPair<QString, QString>> typed; // name, type
    if (!table.isEmpty() && FCnn) {
        // One empty read gives the names in table order with their types.
        db::Query q;
        q.setConnection(FCnn);
        q.setSql(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(tableRef(table)));
        q.open();
        for (db::Field *f : q.fields()) {
            FTableFields << f->fieldName();
            typed << qMakePair(f->fieldName(), db::fieldTypeName(f->dataType()));
        }
        q.close();
    }
    if (!table.isEmpty()) {
        // The all-fields entry is the list's first row; allTicked and the loop in
        // lstFieldsClickCheck rely on that position.
        auto *all = new QTreeWidgetItem(ui->lstFields, { AllFieldsText() });
        all->setFlags(all->flags() | Qt::ItemIsUserCheckable);
        all->setCheckState(0, Qt::Unchecked);
        // The check list is sorted by name, case-insensitively, while FTableFields keeps table
        // order. The third column is the 1-based position in table order, so for table order ID,
        // NAME the row NAME shows 2.
        QList<QPair<QString, QString>> sorted = typed;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
            return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
        });
        for (const auto &[name, type] : sorted) {
            auto *item = new QTreeWidgetItem(
                ui->lstFields, { name, type, QString::number(FTableFields.indexOf(name) + 1) });
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    for (int n = 1; n <= 6; ++n) {
        QComboBox *box = SortBox(n);
        const QString kept = box->currentText();
        box->clear();
        box->addItem(QString());
        box->addItems(FTableFields);
        // A sort box keeps its field when the new table has it; otherwise it goes back to blank.
        box->setCurrentIndex(FTableFields.contains(kept) ? box->findText(kept) : 0);
    }
    FFilling = false;
    updateActions();
}

QTreeWidgetItem *TFReportingTableWizard::fieldItem(const QString &name) const
{
    for (int i = 0; i < ui->lstFields->topLevelItemCount(); ++i)
        if (ui->lstFields->topLevelItem(i)->text(0) == name)
            return ui->lstFields->topLevelItem(i);
    return nullptr;
}

bool TFReportingTableWizard::allTicked() const
{
    QTreeWidgetItem *all = ui->lstFields->topLevelItem(0);
    // This is true only when row 0 really is the all-fields entry and it is ticked; an empty list
    // gives false.
    return all && all->text(0) == AllFieldsText() && all->checkState(0) == Qt::Checked;
}

bool TFReportingTableWizard::SetFieldChecked(const QString &field, bool checked)
{
    QTreeWidgetItem *item = fieldItem(field);
    // Fields are disabled while "all" is ticked, so they cannot be ticked one by one then, and the
    // call returns false.
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return false;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

void TFReportingTableWizard::lstFieldsClickCheck(QTreeWidgetItem *item, int column)
{
    // setCheckState and list changes below would call this again through itemChanged; FFilling
    // stops that re-entry.
    if (FFilling || column != 0 || !item)
        return;
    FFilling = true;
    const bool ticked = item->checkState(0) == Qt::Checked;
    QListWidget *chosen = ui->lstVisibleFlds;
    // Ticking "all" replaces the list with every field in table order and disables the single
    // fields. Unticking it clears the list and adds back the fields that are still ticked one by
    // one, in check list order.
    if (item->text(0) == AllFieldsText()) {
        chosen->clear();
        if (ticked)
            chosen->addItems(FTableFields);
        for (int i = 1; i < ui->lstFields->topLevelItemCount(); ++i) {
            QTreeWidgetItem *field = ui->lstFields->topLevelItem(i);
            field->setDisabled(ticked);
            if (field->checkState(0) == Qt::Checked
                && chosen->findItems(field->text(0), Qt::MatchExactly).isEmpty())
                chosen->addItem(field->text(0));
        }
    } else {
        const QList<QListWidgetItem *> found = chosen->findItems(item->text(0), Qt::MatchExactly);
        if (ticked && found.isEmpty())
            chosen->addItem(item->text(0));
        else if (!ticked)
            qDeleteAll(found);
    }
    FFilling = false;
    updateActions();
}

QStringList TFReportingTableWizard::ChosenFields() const
{
    QStringList out;
    for (int i = 0; i < ui->lstVisibleFlds->count(); ++i)
        out << ui->lstVisibleFlds->item(i)->text();
    return out;
}

QComboBox *TFReportingTableWizard::SortBox(int n) const
{
    QComboBox *const boxes[]
        = { ui->txtSort1, ui->txtSort2, ui->txtSort3, ui->txtSort4, ui->txtSort5, ui->txtSort6 };
    // An n outside 1..6 gives nullptr; the callers in this file only pass 1..6.
    return n >= 1 && n <= 6 ? boxes[n - 1] : nullptr;
}

QString TFReportingTableWizard::BuildWizardSql() const
{
    QStringList sorts;
    for (int n = 1; n <= 6; ++n)
        sorts << SortBox(n)->currentText();
    // Without a connection, the SQL Server dialect is used for the text.
    const db::Dialect &dialect = FCnn ? FCnn->dialect() : db::dialectFor(db::Engine::SqlServer);
    return WizardSql(ui->txtTables->currentText(), ChosenFields(), sorts, dialect);
}

void TFReportingTableWizard::AUpExecute()
{
    QListWidget *list = ui->lstVisibleFlds;
    const int row = list->currentRow();
    if (row <= 0)
        return;
    // takeItem and insertItem move the same item, so its text is unchanged and it stays selected
    // at its new row.
    list->insertItem(row - 1, list->takeItem(row));
    list->setCurrentRow(row - 1);
}

void TFReportingTableWizard::ADownExecute()
{
    QListWidget *list = ui->lstVisibleFlds;
    const int row = list->currentRow();
    if (row < 0 || row >= list->count() - 1)
        return;
    list->insertItem(row + 1, list->takeItem(row));
    list->setCurrentRow(row + 1);
}

void TFReportingTableWizard::ARemoveExecute()
{
    QListWidget *list = ui->lstVisibleFlds;
    QListWidgetItem *entry = list->currentItem();
    // While "all" is ticked the list mirrors every field, so single entries cannot be removed.
    if (!entry || allTicked())
        return;
    const QString name = entry->text();
    if (QTreeWidgetItem *item = fieldItem(name)) {
        // Without FFilling, unticking would make lstFieldsClickCheck delete this same list entry,
        // and the delete below would then free it a second time.
        FFilling = true;
        item->setCheckState(0, Qt::Unchecked);
        FFilling = false;
    }
    delete entry;
    updateActions();
}

void TFReportingTableWizard::AUpUpdate()
{
    ui->AUp->setEnabled(ui->lstVisibleFlds->currentRow() > 0);
}

void TFReportingTableWizard::ADownUpdate()
{
    const int row = ui->lstVisibleFlds->currentRow();
    ui->ADown->setEnabled(row >= 0 && row < ui->lstVisibleFlds->count() - 1);
}

void TFReportingTableWizard::ARemoveUpdate()
{
    ui->ARemove->setEnabled(ui->lstVisibleFlds->currentItem() != nullptr && !allTicked());
}

// The actions are not updated on their own; every change to the list or its current row calls
// this.
void TFReportingTableWizard::updateActions()
{
    AUpUpdate();
    ADownUpdate();
    ARemoveUpdate();
}
