/*
 * Edits a filter criteria tree in a QTreeWidget: each group item carries a combo of group
 * operators, and each condition item carries a row with a column choice, an operator choice and
 * two value editors. showCriteria builds the tree from a FilterGroup through fill, addGroup and
 * addCondition; the buttons add a condition or a group under targetGroup or remove the current
 * item. criteria reads the widgets back through read, parsing each value by the column's kind as
 * the grid reports it, and accept keeps the dialog open while any value is missing or unreadable.
 * Widgets are found again by their object names, so the builders and editorsOf must use the same
 * names.
 */
#include "platform/grid/FilterDialog.h"

#include "platform/db/Field.h"
#include "platform/grid/FilterCell.h"
#include "platform/grid/GridView.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/MessagePresenter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace grid {

namespace {

// The type given at creation tells read and targetGroup whether an item is a list or a condition;
// both lie above QTreeWidgetItem::UserType, clear of Qt's own types.
enum ItemKind { GroupItem = QTreeWidgetItem::UserType + 1, ConditionItem };

// The order of the operator choice; each item's data is the enum as int, which read casts back.
const QList<FilterOperator> kOperators = { FilterOperator::Equal, FilterOperator::NotEqual,
    FilterOperator::Less, FilterOperator::LessEqual, FilterOperator::Greater,
    FilterOperator::GreaterEqual, FilterOperator::Like, FilterOperator::NotLike,
    FilterOperator::Between, FilterOperator::NotBetween };

QString groupCaption(GroupOperator op)
{
    switch (op) {
    case GroupOperator::And:
        return QStringLiteral("VE");
    case GroupOperator::Or:
        return QStringLiteral("VEYA");
    case GroupOperator::NotAnd:
        return QStringLiteral("DEĞİL VE");
    case GroupOperator::NotOr:
        return QStringLiteral("DEĞİL VEYA");
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

// The editors of a condition row.
struct ConditionEditors
{
    QComboBox *column;
    QComboBox *op; // operators, then "Boş" and "Boş Değil"
    QLineEdit *value;
    QLineEdit *value2;
};

// Finds the row's editors by the object names set in addCondition, buildColumnChoice and
// buildOperatorChoice; an editor that is renamed there comes back as a null pointer.
ConditionEditors editorsOf(QWidget *row)
{
    return { row->findChild<QComboBox *>(QStringLiteral("column")),
        row->findChild<QComboBox *>(QStringLiteral("operator")),
        row->findChild<QLineEdit *>(QStringLiteral("value")),
        row->findChild<QLineEdit *>(QStringLiteral("value2")) };
}

// The operators, then "Boş" and "Boş Değil", with the condition's own chosen.
QComboBox *buildOperatorChoice(QWidget *row, const FilterCondition &condition, bool fresh)
{
    auto *op = new QComboBox(row);
    op->setObjectName(QStringLiteral("operator"));
    for (FilterOperator o : kOperators)
        op->addItem(operatorCaption(o), int(o));
    // "Boş" and "Boş Değil" carry -1 and -2, below every enum value, so a negative code marks a
    // null test both in read and in the row's update.
    op->addItem(operatorCaption(FilterOperator::Equal, true), -1);
    op->addItem(operatorCaption(FilterOperator::NotEqual, true), -2);
    // A new row starts as "="; a stored null value is a "Boş" / "Boş Değil" test.
    const bool nullTest = !fresh && condition.value.isNull()
        && (condition.op == FilterOperator::Equal || condition.op == FilterOperator::NotEqual);
    // A stored "=" or "<>" with a null value selects -1 or -2. `fresh` keeps a new row, whose
    // value is also null, on "=" instead of "Boş".
    if (nullTest)
        op->setCurrentIndex(op->findData(condition.op == FilterOperator::NotEqual ? -2 : -1));
    else
        op->setCurrentIndex(op->findData(int(condition.op)));
    return op;
}

// A condition's value as the user types it in a value editor.
QString editorText(ColumnKind kind, const QVariant &v)
{
    // A null value shows as empty text, which read refuses unless the operator is a null test.
    if (v.isNull())
        return {};
    if (kind == ColumnKind::Time) {
        // A time may come as a QDateTime or a QTime; either shows as "HH:mm", e.g. 14:05.
        const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
        return t.toString(QStringLiteral("HH:mm"));
    }
    if (kind == ColumnKind::Date) {
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        // Dates show in the station's short date format, the format read tries first.
        return d.toString(sys::FormatSettings::current().shortDateFormat);
    }
    if (kind == ColumnKind::Boolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (kind == ColumnKind::Float) {
        // numberText's '.' becomes the station's decimal separator, so 2.5 shows as "2,5" where
        // the separator is a comma.
        QString s = numberText(v.toDouble());
        s.replace(u'.', sys::FormatSettings::current().decimalSeparator);
        return s;
    }
    // Text and Integer values show as their plain text.
    return v.toString();
}

} // namespace

FilterDialog::FilterDialog(GridView *grid, const FilterGroup &criteria, QWidget *parent)
    : QDialog(parent)
    , m_grid(grid)
    , m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("FilterDialog"));
    setWindowTitle(QStringLiteral("Filitre Düzenle"));
    resize(720, 420);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setObjectName(QStringLiteral("criteria"));

    QHBoxLayout *buttons = buildTreeButtons();
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    connect(box, &QDialogButtonBox::accepted, this, &FilterDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &FilterDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    layout->addWidget(box);
    // The tree is filled only after all its widgets exist, and showCriteria leaves the root as the
    // current item.
    showCriteria(criteria);
}

QHBoxLayout *FilterDialog::buildTreeButtons()
{
    auto *buttons = new QHBoxLayout;
    auto *addCond = new QPushButton(QStringLiteral("Koşul Ekle"), this);
    auto *addList = new QPushButton(QStringLiteral("Grup Ekle"), this);
    auto *remove = new QPushButton(QStringLiteral("Sil"), this);
    addCond->setObjectName(QStringLiteral("btnKosulEkle"));
    addList->setObjectName(QStringLiteral("btnGrupEkle"));
    remove->setObjectName(QStringLiteral("btnSil"));
    connect(addCond, &QPushButton::clicked, this, [this] {
        FilterCondition c;
        // With no visible column the condition keeps an empty field name, and buildColumnChoice
        // then selects the first entry.
        const int col = m_grid->firstVisibleColumn();
        if (col >= 0)
            c.column = m_grid->filterColumn(col);
        // `fresh` keeps the default condition's null value from showing as "Boş".
        m_tree->setCurrentItem(addCondition(targetGroup(), c, true));
    });
    connect(addList, &QPushButton::clicked, this,
        [this] { m_tree->setCurrentItem(addGroup(targetGroup(), GroupOperator::And)); });
    connect(remove, &QPushButton::clicked, this, &FilterDialog::removeCurrent);
    buttons->addWidget(addCond);
    buttons->addWidget(addList);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    return buttons;
}

void FilterDialog::showCriteria(const FilterGroup &criteria)
{
    // The root is always a list; a bare condition becomes its only item.
    FilterGroup root = criteria;
    // A bare condition becomes the only item of an And list; for one leaf, filterWhere writes the
    // same text either way.
    if (root.condition) {
        FilterGroup list;
        list.items << root;
        root = list;
    }
    auto *top = addGroup(nullptr, root.op);
    fill(top, root);
    m_tree->expandAll();
    m_tree->setCurrentItem(top);
}

QTreeWidgetItem *FilterDialog::targetGroup() const
{
    // With nothing current, new items go to the root; with a condition current, they go to its
    // parent group beside it.
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return m_tree->topLevelItem(0);
    return item->type() == GroupItem ? item : item->parent();
}

void FilterDialog::fill(QTreeWidgetItem *item, const FilterGroup &group)
{
    // Each nested list gets its item first and is then filled, depth first.
    for (const FilterGroup &child : group.items) {
        if (child.condition)
            addCondition(item, *child.condition);
        else
            fill(addGroup(item, child.op), child);
    }
}

QTreeWidgetItem *FilterDialog::addGroup(QTreeWidgetItem *group, GroupOperator op)
{
    // Only the root is created without a parent group, directly at the top of the tree.
    auto *item
        = group ? new QTreeWidgetItem(group, GroupItem) : new QTreeWidgetItem(m_tree, GroupItem);
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("groupOperator"));
    for (GroupOperator o :
        { GroupOperator::And, GroupOperator::Or, GroupOperator::NotAnd, GroupOperator::NotOr })
        combo->addItem(groupCaption(o), int(o));
    // Data holds the enum as int; read casts it back to GroupOperator.
    combo->setCurrentIndex(combo->findData(int(op)));
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo);
    layout->addStretch(1);
    m_tree->setItemWidget(item, 0, row);
    if (group)
        group->setExpanded(true);
    return item;
}

QTreeWidgetItem *FilterDialog::addCondition(
    QTreeWidgetItem *group, const FilterCondition &condition, bool fresh)
{
    // `group` must not be null: every condition belongs to a group item, and it is dereferenced
    // below.
    auto *item = new QTreeWidgetItem(group, ConditionItem);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QComboBox *column = buildColumnChoice(row, condition.column.fieldName);
    QComboBox *op = buildOperatorChoice(row, condition, fresh);
    auto *value = new QLineEdit(row);
    value->setObjectName(QStringLiteral("value"));
    value->setText(editorText(condition.column.kind, condition.value));
    auto *value2 = new QLineEdit(row);
    value2->setObjectName(QStringLiteral("value2"));
    value2->setText(editorText(condition.column.kind, condition.value2));
    layout->addWidget(column, 2);
    layout->addWidget(op, 1);
    layout->addWidget(value, 2);
    layout->addWidget(value2, 2);

    // A null test disables the value editor but keeps its text; the second editor shows only for
    // Between and NotBetween.
    auto update = [op, value, value2] {
        const int code = op->currentData().toInt();
        value->setEnabled(code >= 0);
        value2->setVisible(code >= 0 && isRangeOperator(FilterOperator(code)));
    };
    // The row is the connection's context, so the connection ends when the row is destroyed.
    connect(op, &QComboBox::currentIndexChanged, row, update);
    update();
    m_tree->setItemWidget(item, 0, row);
    group->setExpanded(true);
    return item;
}

QComboBox *FilterDialog::buildColumnChoice(QWidget *row, const QString &fieldName) const
{
    auto *column = new QComboBox(row);
    column->setObjectName(QStringLiteral("column"));
    // Calculated fields and columns without a field are not offered; each entry shows the label
    // and keeps the field name as data.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        if (db::Field *f = m_grid->columnField(c); f && !f->isCalculated())
            column->addItem(f->displayLabel(), f->fieldName());
    // MatchFixedString compares without case, so a stored "NAME" finds the field "Name".
    int at = column->findData(fieldName, Qt::UserRole, Qt::MatchFixedString);
    if (at < 0 && !fieldName.isEmpty()) {
        // A condition on a field the grid does not show is kept as it is.
        column->addItem(fieldName, fieldName);
        at = column->count() - 1;
    }
    // An empty field name selects the first column.
    column->setCurrentIndex(qMax(0, at));
    return column;
}

void FilterDialog::removeCurrent()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    // The root item must stay, since criteria reads top-level item 0.
    if (!item->parent()) {
        // The root list stays; removing it empties it.
        qDeleteAll(item->takeChildren());
        return;
    }
    // Deleting the item also removes its children from the tree.
    delete item;
}

std::optional<FilterGroup> FilterDialog::read(QTreeWidgetItem *item, QString *error) const
{
    FilterGroup group;
    // Called only for group items, whose row holds a "groupOperator" combo.
    auto *combo
        = m_tree->itemWidget(item, 0)->findChild<QComboBox *>(QStringLiteral("groupOperator"));
    group.op = GroupOperator(combo->currentData().toInt());
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        if (child->type() == GroupItem) {
            auto sub = read(child, error);
            if (!sub)
                return std::nullopt;
            group.items << *sub;
            continue;
        }
        const ConditionEditors e = editorsOf(m_tree->itemWidget(child, 0));
        const QString field = e.column->currentData().toString();
        // A field the grid does not show keeps only its name and the default Text kind, so its
        // value is read as plain text.
        const int col = m_grid->columnOf(field);
        FilterCondition c;
        if (col >= 0)
            c.column = m_grid->filterColumn(col);
        else
            c.column.fieldName = field;
        const int code = e.op->currentData().toInt();
        // A null test leaves the value null, which conditionSql writes as IS NULL or IS NOT NULL;
        // the typed text is ignored.
        if (code < 0) {
            c.op = code == -2 ? FilterOperator::NotEqual : FilterOperator::Equal;
            group.items << FilterGroup::leaf(c);
            continue;
        }
        c.op = FilterOperator(code);
        db::Field *f = col >= 0 ? m_grid->columnField(col) : nullptr;
        // Each kind reads its text its own way; false refuses the value.
        auto parse = [&](const QString &text, QVariant *out) {
            if (c.column.kind == ColumnKind::Text) {
                *out = text;
                return true;
            }
            // Times must match "HH:mm": "14:05" is read, "25:00" is refused.
            if (c.column.kind == ColumnKind::Time) {
                *out = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
                return out->toTime().isValid();
            }
            // The short date format is tried first, then the field's own text conversion when the
            // grid shows the field.
            if (c.column.kind == ColumnKind::Date) {
                *out = QDate::fromString(
                    text.trimmed(), sys::FormatSettings::current().shortDateFormat);
                if (!out->toDate().isValid() && f)
                    *out = f->fromText(text);
                return !out->isNull() && out->isValid();
            }
            *out = f ? f->fromText(text) : QVariant(text);
            if (c.column.kind == ColumnKind::Float && !isFiniteNumber(*out))
                return false; // "nan", "inf"
            return !out->isNull();
        };
        const bool range = isRangeOperator(c.op);
        const QString label = e.column->currentText();
        // Empty editors are refused before any parsing; a range needs both ends, and the message
        // names the column as shown.
        if (e.value->text().isEmpty() || (range && e.value2->text().isEmpty())) {
            if (error)
                *error = QStringLiteral("%1 için bir değer giriniz.").arg(label);
            return std::nullopt;
        }
        if (!parse(e.value->text(), &c.value) || (range && !parse(e.value2->text(), &c.value2))) {
            if (error)
                *error = QStringLiteral("%1 için girilen değer geçerli değil.").arg(label);
            return std::nullopt;
        }
        // Only conditions that passed every check reach the list; the first refusal abandons the
        // whole read.
        group.items << FilterGroup::leaf(c);
    }
    return group;
}

std::optional<FilterGroup> FilterDialog::criteria(QString *error) const
{
    // Item 0 is always the root group, since removeCurrent only ever empties it.
    return read(m_tree->topLevelItem(0), error);
}

void FilterDialog::accept()
{
    QString error;
    // On a refusal the warning shows and the dialog stays open with everything typed.
    if (!criteria(&error)) {
        // The dialog stays open with everything typed.
        ui::showMessage(ui::MsgKind::Warning, error);
        return;
    }
    QDialog::accept();
}

} // namespace grid
