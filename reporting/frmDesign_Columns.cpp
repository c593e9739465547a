// TfrmDesign: the columns' property grid, the selection of columns, the summaries and the
// settings copied between reports.

#include "reporting/frmDesign.h"

#include "core/SDM.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "reporting/ReportGrid.h"

#include "ui_frmDesign.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Name of the dynamic property that addPropertyRow sets on each editor widget, holding the key of
// the row the widget edits.
const char *const kRow = "vorlanePropertyRow";

// Summary kinds as the menus and the property grid name them, by kind number.
const char *const kSummaryKinds[] = { "Yok", "Toplam", "En Az", "En Çok", "Adet", "Ortalama" };
// The property grid's rows of a summary position: the category's tail, the kind and format rows.
const char *const kSummaryRows[3][3] = { { " Dip Toplam", "DipHesaplama", "DipFormat" },
    { " Grup Dip Toplam", "GrupDipHesaplama", "GrupDipFormat" },
    { " Grup Toplam", "GrupHesaplama", "GrupFormat" } };

// Turns a column's stored alignment number into the text the "Hizalama" combo lists. Only 1 and 2
// have their own texts; 0 and any other number read as "SolaDayalı", so an unknown stored value
// shows, and is saved back, as 0.
QString alignmentText(int alignment)
{
    switch (alignment) {
    case 1:
        return QStringLiteral("SağaDayalı");
    case 2:
        return QStringLiteral("Ortalı");
    default:
        return QStringLiteral("SolaDayalı");
    }
}

// Inverse of alignmentText, matched exactly and case-sensitively. Any text it does not know, empty
// included, gives 0, so for 0, 1 and 2 alignmentOf(alignmentText(n)) returns n.
int alignmentOf(const QString &text)
{
    if (text == u"SağaDayalı")
        return 1;
    if (text == u"Ortalı")
        return 2;
    return 0;
}

// Each of these three tests compares the column's Properties text exactly, case included, with one
// editor class name from EditorTypes; a class written in another case matches none of them.
bool isNumberEditor(const QString &cls)
{
    return cls == u"TcxCurrencyEditProperties";
}

bool isDateEditor(const QString &cls)
{
    return cls == u"TcxDateEditProperties";
}

bool isLookupEditor(const QString &cls)
{
    return cls == u"TcxLookupComboBoxProperties";
}

// The default value a list of the definition gives the field, empty when none.
QString defaultOf(const QList<QPair<QString, QString>> &list, const QString &field)
{
    // The first entry whose field matches, ignoring case, wins; a later duplicate for the same
    // field is never read.
    for (const auto &entry : list)
        if (entry.first.compare(field, Qt::CaseInsensitive) == 0)
            return entry.second;
    return QString();
}

// Depth-first, pre-order search of one subtree by the row key kept under Qt::UserRole, not by the
// shown text; returns nullptr when no item in the subtree carries that key.
QTreeWidgetItem *findRow(QTreeWidgetItem *item, const QString &row)
{
    if (item->data(0, Qt::UserRole).toString() == row)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem *found = findRow(item->child(i), row))
            return found;
    return nullptr;
}

} // namespace

// A single function-local instance shared by every form. createFRDesign and AShowAsFRExecute test
// it as a boolean and show a warning instead of calling it when it is empty.
TfrmDesign::TDesignGenerator &TfrmDesign::DesignGenerator()
{
    static TDesignGenerator generator;
    return generator;
}

// Pairs of a description and an editor class name. addEditorRows lists the class names in this
// order and puts the description with the same index in the tooltip, so the order of both halves
// must stay aligned. The leading empty pair lets a column have no type.
QList<QPair<QString, QString>> TfrmDesign::EditorTypes()
{
    return { { QString(), QString() },
        { QStringLiteral("Sayı"), QStringLiteral("TcxCurrencyEditProperties") },
        { QStringLiteral("Tarih"), QStringLiteral("TcxDateEditProperties") },
        { QStringLiteral("Açılan Liste"), QStringLiteral("TcxLookupComboBoxProperties") },
        { QStringLiteral("İşaret Kutusu"), QStringLiteral("TcxCheckBoxProperties") },
        { QStringLiteral("Metin"), QStringLiteral("TcxTextEditProperties") } };
}

// Formats offered for number columns and for summaries; the combos that list them are editable, so
// other formats can still be typed.
QStringList TfrmDesign::CurrencyFormats()
{
    return { QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00(A);#,##0.00(B);''"),
        QStringLiteral("#,##0.00 ;-#,##0.00 ;''"), QStringLiteral("#,##0.00 TL;-#,##0.00 TL; "),
        QStringLiteral("###0") };
}

// Formats offered for date columns and for the summaries of date columns.
QStringList TfrmDesign::DateFormats()
{
    return { QStringLiteral("dd.MM.yyyy"), QStringLiteral("dd.MM.yy"),
        QStringLiteral("dd.MMM.yyyy"), QStringLiteral("dd.MMMM.yyyy, ddd"),
        QStringLiteral("dd.MMMM.yyyy, dddd"), QStringLiteral("yyyy-MM-dd") };
}

// Empty when no column has focus or when the focused column is bound to no field.
QString TfrmDesign::focusedField() const
{
    const int column = FocusedColumn();
    if (column < 0 || !FGridView->columnField(column))
        return {};
    return FGridView->columnField(column)->fieldName();
}

// Plain click replaces the selection with this one field; ctrl-click toggles it. Example:
// selection {A, B}, ctrl-click on B gives {A}, then a plain click on C gives {C}. Columns without
// a field are ignored.
void TfrmDesign::ColumnClicked(int column, bool ctrl)
{
    if (!FGridView || column < 0 || !FGridView->columnField(column))
        return;
    const QString field = FGridView->columnField(column)->fieldName();
    if (!ctrl)
        FSelectedCells = { field };
    else if (FSelectedCells.contains(field))
        FSelectedCells.removeAll(field);
    else
        FSelectedCells << field;
    paintSelection();
}

// Selected columns get a lightened highlight colour and every other bound column gets a default
// QColor(); the viewport update repaints the cells at once.
void TfrmDesign::paintSelection()
{
    if (!FGridView)
        return;
    const QColor selected = palette().color(QPalette::Highlight).lighter(170);
    for (int c = 0; c < FGridView->columnCount(); ++c) {
        if (db::Field *f = FGridView->columnField(c))
            FGridView->setColumnColor(
                f->fieldName(), FSelectedCells.contains(f->fieldName()) ? selected : QColor());
    }
    FGridView->tableView()->viewport()->update();
}

// Edits from the property grid go to every selected column; with no selection they go to the
// focused column alone, and with neither the list is empty and applyProperty changes nothing.
QStringList TfrmDesign::propertyTargets() const
{
    if (!FSelectedCells.isEmpty())
        return FSelectedCells;
    const QString focused = focusedField();
    return focused.isEmpty() ? QStringList() : QStringList { focused };
}

// FDestroying keeps the grid from being rebuilt while the form is being torn down.
// AColFilterCaption shows the column's editor class, or "Tip Ata" when it has none.
void TfrmDesign::ShowColumnProperties()
{
    if (FDestroying)
        return;
    buildPropertyGrid();
    const QString field = focusedField();
    TVorGridColumn *c = FGridView && !field.isEmpty() ? FGridView->Column(field) : nullptr;
    AColCaption->setText(c ? c->Caption : QString());
    AColFilterCaption->setText(
        c && !c->Properties.isEmpty() ? c->Properties : QStringLiteral("Tip Ata"));
}

// FFillingProperties stays true for the whole build so the new editors' signals never reach
// applyProperty; each early return has to clear it. The rows are added in a fixed order: the
// column's own rows, then its editor rows, then its summaries.
void TfrmDesign::buildPropertyGrid()
{
    FFillingProperties = true;
    ui->cxVerticalGrid1->clear();
    const QString field = focusedField();
    if (!FDesigner || !FGridView || field.isEmpty()) {
        FFillingProperties = false;
        return;
    }
    FGridView->ReadColumns();
    const TVorGridColumn *c = FGridView->Column(field);
    if (!c) {
        FFillingProperties = false;
        return;
    }
    addColumnRows(*c, field);
    addEditorRows(*c);
    addSummaryRows(*c);
    ui->cxVerticalGrid1->resizeColumnToContents(0);
    FFillingProperties = false;
}

// A null parent makes a top-level row. The row name becomes both the shown text and the UserRole
// key that findRow, PropertyValue and SetProperty look up. Category rows pass no editor and so get
// no widget in column 1.
QTreeWidgetItem *TfrmDesign::addPropertyRow(
    QTreeWidgetItem *parent, const QString &row, QWidget *editor)
{
    auto *item = parent ? new QTreeWidgetItem(parent, { row })
                        : new QTreeWidgetItem(ui->cxVerticalGrid1, { row });
    item->setData(0, Qt::UserRole, row);
    if (editor) {
        editor->setObjectName(QStringLiteral("prop_") + row);
        editor->setProperty(kRow, row);
        ui->cxVerticalGrid1->setItemWidget(item, 1, editor);
    }
    return item;
}

// A read-only editor gets no connection at all. An editable one applies its text only when editing
// finishes, and only while the grid is not being filled.
QLineEdit *TfrmDesign::textEditor(const QString &row, const QString &value, bool readOnly)
{
    auto *edit = new QLineEdit(value);
    edit->setReadOnly(readOnly);
    edit->setFrame(false);
    if (!readOnly)
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, row] {
            if (!FFillingProperties)
                ui::guarded([&] { applyProperty(row, edit->text()); });
        });
    return edit;
}

// A fixed combo selects the item equal to value, or the first item when value is missing (findText
// gives -1, qMax turns it into 0). User choices arrive through textActivated; an editable combo
// also applies whatever was typed when its line edit finishes editing.
QComboBox *TfrmDesign::choiceEditor(
    const QString &row, const QStringList &items, const QString &value, bool editable)
{
    auto *box = new QComboBox;
    box->setEditable(editable);
    box->addItems(items);
    box->setCurrentText(value);
    if (!editable)
        box->setCurrentIndex(qMax(0, box->findText(value)));
    connect(box, &QComboBox::textActivated, this, [this, row](const QString &v) {
        if (!FFillingProperties)
            ui::guarded([&] { applyProperty(row, v); });
    });
    if (editable)
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box, row] {
            if (!FFillingProperties)
                ui::guarded([&] { applyProperty(row, box->currentText()); });
        });
    return box;
}

// The rows every column has: its name, caption, default values and visibility.
void TfrmDesign::addColumnRows(const TVorGridColumn &c, const QString &field)
{
    // Index 0 stands for true and index 1 for false; applyProperty reads the value back by
    // comparing it with "Evet".
    const QStringList yesNo = { QStringLiteral("Evet"), QStringLiteral("Hayır") };
    // The field name is shown read-only, so it cannot be changed from the grid.
    addPropertyRow(
        nullptr, QStringLiteral("Alan Adı"), textEditor(QStringLiteral("Alan Adı"), field, true));
    addPropertyRow(
        nullptr, QStringLiteral("Başlık"), textEditor(QStringLiteral("Başlık"), c.Caption));
    // Both default values come from the designer's lists, looked up by field name ignoring case,
    // and are empty when the field has no entry.
    addPropertyRow(nullptr, QStringLiteral("VarsayılanDeğer1"),
        textEditor(
            QStringLiteral("VarsayılanDeğer1"), defaultOf(FDesigner->DefaultValues(), field)));
    addPropertyRow(nullptr, QStringLiteral("VarsayılanDeğer2"),
        textEditor(
            QStringLiteral("VarsayılanDeğer2"), defaultOf(FDesigner->DefaultValues2(), field)));
    addPropertyRow(nullptr, QStringLiteral("Görünürlük"),
        choiceEditor(QStringLiteral("Görünürlük"), yesNo, c.Visible ? yesNo[0] : yesNo[1]));
    // Only Tag 1 shows as yes; every other Tag shows as no, and saving writes 1 or 0.
    addPropertyRow(nullptr, QStringLiteral("FiltredeOtomatikGörünür"),
        choiceEditor(
            QStringLiteral("FiltredeOtomatikGörünür"), yesNo, c.Tag == 1 ? yesNo[0] : yesNo[1]));
}

// "Tip", the editor type, and the rows that type brings: alignment, format, date kind, lookup.
void TfrmDesign::addEditorRows(const TVorGridColumn &c)
{
    // The class names are collected in EditorTypes order, starting with the empty one.
    QStringList classes;
    for (const auto &[description, cls] : EditorTypes())
        classes << cls;
    // The type combo is fixed, so a Properties value missing from the list shows as the empty
    // first item.
    auto *typeBox = choiceEditor(QStringLiteral("Tip"), classes, c.Properties);
    for (int i = 0; i < typeBox->count(); ++i)
        typeBox->setItemData(i, EditorTypes().value(i).first, Qt::ToolTipRole);
    QTreeWidgetItem *typeRow = addPropertyRow(nullptr, QStringLiteral("Tip"), typeBox);
    // Alignment is offered only once the column has a type.
    if (!c.Properties.isEmpty()) {
        addPropertyRow(nullptr, QStringLiteral("Hizalama"),
            choiceEditor(QStringLiteral("Hizalama"),
                { QStringLiteral("SolaDayalı"), QStringLiteral("Ortalı"),
                    QStringLiteral("SağaDayalı") },
                alignmentText(c.Alignment)));
    }
    // Number columns get the currency formats and date columns the date formats, in an editable
    // combo.
    if (isNumberEditor(c.Properties) || isDateEditor(c.Properties))
        addPropertyRow(nullptr, QStringLiteral("GörüntüBiçimi"),
            choiceEditor(QStringLiteral("GörüntüBiçimi"),
                isNumberEditor(c.Properties) ? CurrencyFormats() : DateFormats(), c.DisplayFormat,
                true));
    // Stored Kind 1 shows as "ckTarihSaat"; any other value shows as "ckTarih".
    if (isDateEditor(c.Properties))
        addPropertyRow(nullptr, QStringLiteral("Tür"),
            choiceEditor(QStringLiteral("Tür"),
                { QStringLiteral("ckTarih"), QStringLiteral("ckTarihSaat") },
                c.Kind == 1 ? QStringLiteral("ckTarihSaat") : QStringLiteral("ckTarih")));
    // Lookup rows hang under "Tip" rather than at the top level.
    if (isLookupEditor(c.Properties))
        addLookupRows(typeRow, c);
}

// A lookup column's SELECT, key field and listed field, under its "Tip".
void TfrmDesign::addLookupRows(QTreeWidgetItem *typeRow, const TVorGridColumn &c)
{
    // The lookup's SELECT is kept in the column's AlternateCaption.
    auto *query = textEditor(QStringLiteral("Sorgu"), c.AlternateCaption);
    // The ellipsis runs the lookup's SELECT now, so the column shows its list texts.
    QAction *run = query->addAction(
        style()->standardIcon(QStyle::SP_BrowserReload), QLineEdit::TrailingPosition);
    run->setObjectName(QStringLiteral("prop_Sorgu_Run"));
    run->setToolTip(QStringLiteral("Listeyi hazırla"));
    // The action looks the focused column up again when it fires instead of using c, which
    // describes the column as it was when the grid was built.
    connect(run, &QAction::triggered, this, [this] {
        ui::guarded([this] {
            FGridView->ReadColumns();
            if (TVorGridColumn *col = FGridView->Column(focusedField()))
                PrepareLookupColumn(FGridView, *col, FDesigner);
        });
    });
    addPropertyRow(typeRow, QStringLiteral("Sorgu"), query);
    addPropertyRow(typeRow, QStringLiteral("AnahtarAlan"),
        textEditor(QStringLiteral("AnahtarAlan"), c.KeyFieldNames));
    addPropertyRow(typeRow, QStringLiteral("ListelenecekAlan"),
        textEditor(QStringLiteral("ListelenecekAlan"), c.ListFieldNames));
    // Expanded so the lookup rows show without an extra click.
    typeRow->setExpanded(true);
}

// The summaries of the column at each position, a bold category each.
void TfrmDesign::addSummaryRows(const TVorGridColumn &c)
{
    QStringList kinds;
    for (const char *k : kSummaryKinds)
        kinds << QString::fromUtf8(k);
    // Date columns get date formats for their summaries; all other columns get currency formats.
    const QStringList formats = isDateEditor(c.Properties) ? DateFormats() : CurrencyFormats();
    // Positions 0, 1 and 2 follow the three rows of kSummaryRows.
    for (int p = 0; p < 3; ++p) {
        const TVorGridSumItem *item = nullptr;
        // When several items match, the last one wins. The pointer is used only while the loop
        // body runs and SummaryItems is not changed.
        for (const TVorGridSumItem &s : std::as_const(FDesigner->SummaryItems))
            if (s.Position == p && s.ColumnName.compare(c.Name, Qt::CaseInsensitive) == 0)
                item = &s;
        QTreeWidgetItem *category
            = addPropertyRow(nullptr, c.Name + QString::fromUtf8(kSummaryRows[p][0]), nullptr);
        QFont bold = category->font(0);
        bold.setBold(true);
        category->setFont(0, bold);
        addPropertyRow(category, QString::fromUtf8(kSummaryRows[p][1]),
            choiceEditor(
                QString::fromUtf8(kSummaryRows[p][1]), kinds, kinds.value(item ? item->Kind : 0)));
        addPropertyRow(category, QString::fromUtf8(kSummaryRows[p][2]),
            choiceEditor(QString::fromUtf8(kSummaryRows[p][2]), formats,
                item ? item->Format : QString(), true));
        category->setExpanded(true);
    }
}

// Returns the line edit's text or the combo's current text of the first row carrying the key.
// Category rows, which have no widget, and keys that are not found both give an empty string.
QString TfrmDesign::PropertyValue(const QString &row) const
{
    for (int i = 0; i < ui->cxVerticalGrid1->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem *item = findRow(ui->cxVerticalGrid1->topLevelItem(i), row)) {
            QWidget *w = ui->cxVerticalGrid1->itemWidget(item, 1);
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                return edit->text();
            if (auto *box = qobject_cast<QComboBox *>(w))
                return box->currentText();
            return {};
        }
    }
    return {};
}

// Sets a row's value from code and applies it once. Returns false and changes nothing for
// read-only edits, for fixed combos without the value, for rows with no widget and for unknown
// keys. Example: SetProperty("Görünürlük", "Belki") returns false. FFillingProperties is held only
// while the widget changes, so applyProperty runs exactly once, called directly.
bool TfrmDesign::SetProperty(const QString &row, const QString &value)
{
    for (int i = 0; i < ui->cxVerticalGrid1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = findRow(ui->cxVerticalGrid1->topLevelItem(i), row);
        if (!item)
            continue;
        QWidget *w = ui->cxVerticalGrid1->itemWidget(item, 1);
        FFillingProperties = true;
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (edit->isReadOnly()) {
                FFillingProperties = false;
                return false;
            }
            edit->setText(value);
        } else if (auto *box = qobject_cast<QComboBox *>(w)) {
            if (!box->isEditable() && box->findText(value) < 0) {
                FFillingProperties = false;
                return false;
            }
            box->setCurrentText(value);
        } else {
            FFillingProperties = false;
            return false;
        }
        FFillingProperties = false;
        applyProperty(row, value);
        return true;
    }
    return false;
}

// Summary rows are handled first and go to the position-specific setters; every other row is
// written into each target column before the columns are applied together.
void TfrmDesign::applyProperty(const QString &row, const QString &value)
{
    if (!FDesigner || !FGridView)
        return;
    for (int p = 0; p < 3; ++p) {
        if (row == QString::fromUtf8(kSummaryRows[p][1])) {
            int kind = 0;
            // An unknown kind text leaves kind at 0, "Yok", which removes the summary; "Adet"
            // gives 4.
            for (int k = 0; k < 6; ++k)
                if (value == QString::fromUtf8(kSummaryKinds[k]))
                    kind = k;
            SetSummaryKind(p, kind);
            return;
        }
        if (row == QString::fromUtf8(kSummaryRows[p][2])) {
            SetSummaryFormat(p, value);
            return;
        }
    }
    FGridView->ReadColumns();
    bool rebuild = false;
    // Targets that no longer have a column are skipped.
    for (const QString &field : propertyTargets()) {
        TVorGridColumn *c = FGridView->Column(field);
        if (!c)
            continue;
        if (row == u"Başlık") {
            c->Caption = value;
        } else if (row == u"VarsayılanDeğer1") {
            // Default values are written to the designer's list and to the column, so both stay
            // equal.
            TVorReportDesigner::SetDefaultValue(FDesigner->DefaultValues(), field, value);
            c->DefaultValue1 = value;
        } else if (row == u"VarsayılanDeğer2") {
            TVorReportDesigner::SetDefaultValue(FDesigner->DefaultValues2(), field, value);
            c->DefaultValue2 = value;
        } else if (row == u"Görünürlük") {
            c->Visible = value == u"Evet";
        } else if (row == u"FiltredeOtomatikGörünür") {
            c->Tag = value == u"Evet" ? 1 : 0;
        } else if (row == u"Tip") {
            c->Properties = value;
            rebuild = true;
        } else if (row == u"Hizalama") {
            c->Alignment = alignmentOf(value);
        } else if (row == u"GörüntüBiçimi") {
            c->DisplayFormat = value;
            // The display format also goes to the query's field, when the field exists.
            if (db::Field *f = Q->findField(field))
                f->setProperty("DisplayFormat", value);
        } else if (row == u"Tür") {
            c->Kind = value == u"ckTarihSaat" ? 1 : 0;
        } else if (row == u"Sorgu") {
            c->AlternateCaption = value;
        } else if (row == u"AnahtarAlan") {
            c->KeyFieldNames = value;
        } else if (row == u"ListelenecekAlan") {
            c->ListFieldNames = value;
        }
    }
    // ApplyColumns runs once after all targets are changed, before the definition is marked as
    // designed.
    FGridView->ApplyColumns();
    FDesigner->SetDesigned(true);
    updateActions();
    // A new caption also has to reach the AColCaption label, which ShowColumnProperties refreshes.
    if (rebuild || row == u"Başlık")
        ShowColumnProperties();
}

void TfrmDesign::SetSummaryKind(int position, int kind)
{
    // Positions outside 0..2 or kinds outside 0..5 do nothing.
    if (!FDesigner || !FGridView || position < 0 || position > 2 || kind < 0 || kind > 5)
        return;
    FGridView->ReadColumns();
    const QString focused = focusedField();
    QStringList fields;
    // The target columns depend on the position. Example: selection {A, B} with C focused gives
    // {A, B} at position 0, {A, B, C} at position 1 and {C} at position 2. Position 0 falls back
    // to the focused column only when nothing is selected.
    if (position == 2) {
        fields = { focused };
    } else {
        fields = FSelectedCells;
        if ((position == 1 || fields.isEmpty()) && !focused.isEmpty() && !fields.contains(focused))
            fields << focused;
    }
    // The format row shown belongs to the focused column, so only that column takes it. Other
    // columns keep their own format on update and get an empty one when created.
    const QString format = PropertyValue(QString::fromUtf8(kSummaryRows[position][2]));
    for (const QString &field : fields) {
        const TVorGridColumn *c = FGridView->Column(field);
        if (!c)
            continue;
        int at = -1;
        // Only the last matching item is found, so kind 0 removes one item per column.
        for (int i = 0; i < FDesigner->SummaryItems.size(); ++i)
            if (FDesigner->SummaryItems[i].Position == position
                && FDesigner->SummaryItems[i].ColumnName.compare(c->Name, Qt::CaseInsensitive) == 0)
                at = i;
        if (kind == 0) {
            if (at >= 0)
                FDesigner->SummaryItems.removeAt(at);
        } else if (at >= 0) {
            FDesigner->SummaryItems[at].Kind = kind;
            if (field == focused && !format.isEmpty())
                FDesigner->SummaryItems[at].Format = format;
        } else {
            FDesigner->SummaryItems << TVorGridSumItem::CreateItem(
                c->Name, field == focused ? format : QString(), kind, position);
        }
        // The column's old summary is cleared, and ApplyGridSummaryItems then rebuilds the
        // summaries from the list.
        FGridView->clearColumnSummary(field);
    }
    ApplyGridSummaryItems(FGridView, FDesigner);
    FDesigner->SetDesigned(true);
    updateActions();
    ShowColumnProperties();
}

// Changes only the focused column, but every item it has at this position, duplicates included.
void TfrmDesign::SetSummaryFormat(int position, const QString &format)
{
    if (!FDesigner || !FGridView)
        return;
    FGridView->ReadColumns();
    const TVorGridColumn *c = FGridView->Column(focusedField());
    if (!c)
        return;
    for (TVorGridSumItem &item : FDesigner->SummaryItems)
        if (item.Position == position && item.ColumnName.compare(c->Name, Qt::CaseInsensitive) == 0)
            item.Format = format;
    FDesigner->SetDesigned(true);
    updateActions();
}

// The clicked column gets focus through its visual index. Without ctrl, clicking a column that is
// already selected keeps the whole selection, so the chosen kind can reach several columns;
// clicking an unselected column replaces the selection.
void TfrmDesign::showFooterMenu(int column, bool groupFooter, const QPoint &at)
{
    if (!FGridView || column < 0)
        return;
    const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    const QString field
        = FGridView->columnField(column) ? FGridView->columnField(column)->fieldName() : QString();
    focusColumn(FGridView->tableView()->horizontalHeader()->visualIndex(column));
    if (ctrl) {
        if (!FSelectedCells.contains(field))
            FSelectedCells << field;
    } else if (!FSelectedCells.contains(field)) {
        FSelectedCells = { field };
    }
    paintSelection();
    // Remembered for popFooterClick, which runs after the menu closes.
    FFooterMenuGroup = groupFooter;
    int kind = 0;
    FGridView->ReadColumns();
    if (const TVorGridColumn *c = FGridView->Column(field))
        for (const TVorGridSumItem &s : std::as_const(FDesigner->SummaryItems))
            if (s.Position == (groupFooter ? 1 : 0)
                && s.ColumnName.compare(c->Name, Qt::CaseInsensitive) == 0)
                kind = s.Kind;
    // The action whose data equals the clicked column's current kind at this footer position is
    // checked; kind stays 0 when the column has no summary there.
    for (QAction *a : popFooter->actions())
        if (!a->isSeparator())
            a->setChecked(a->data().toInt() == kind);
    popFooter->popup(at);
}

// A group footer maps to position 1, the other footer to position 0.
void TfrmDesign::popFooterClick(int kind)
{
    SetSummaryKind(FFooterMenuGroup ? 1 : 0, kind);
}

// Copies a marker followed by the report's id; a new report has nothing to copy.
void TfrmDesign::ACopySettingsExecute()
{
    if (!FDesigner || FDesigner->isNew())
        return;
    QGuiApplication::clipboard()->setText(
        QStringLiteral("~copyReport:") + GuidText(FDesigner->ReportId()));
}

// Only clipboard texts that start with the marker are accepted; mid(12) skips the 12 characters of
// "~copyReport:" and leaves the id.
void TfrmDesign::APasteSettingsExecute()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!FDesigner || !FGridView || !text.startsWith(QLatin1String("~copyReport:")))
        return;
    // The source report loads on this designer's connections and database.
    TVorReportDesigner source;
    source.setCnn(FDesigner->Cnn());
    source.setCnnList(FDesigner->CnnList());
    source.setDBName(FDesigner->DBName());
    source.LoadReport(text.mid(12), false);
    // The copied layout is restored onto this grid and columns bound to no field are removed.
    RestoreGridLayoutFromDesigner(FGridView, &source);
    RemoveUnboundGridColumns(FGridView);
    // The settings come whole: the columns with their summaries and default values.
    FDesigner->SummaryItems = source.SummaryItems;
    FDesigner->DefaultValues() = source.DefaultValues();
    FDesigner->DefaultValues2() = source.DefaultValues2();
    ApplyGridSummaryItems(FGridView, FDesigner);
    FDesigner->SetDesigned(true);
    updateActions();
    ShowColumnProperties();
}

// Puts a ShowReport call with the report's id on the clipboard and tells the user it was copied.
void TfrmDesign::ACopyReportIdExecute()
{
    if (!FDesigner)
        return;
    QGuiApplication::clipboard()->setText(
        QStringLiteral("ShowReport('") + GuidText(FDesigner->ReportId()) + QStringLiteral("')"));
    FSDM->ShowMsg(QStringLiteral("Rapor Id bilgisi panoya kopyalandı."));
}
