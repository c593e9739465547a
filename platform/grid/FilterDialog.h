#pragma once
// The filter box's editor of the criteria tree: lists joined by AND, OR, NOT AND or NOT OR, with
// conditions and nested lists.

#include "platform/grid/FilterCriteria.h"

#include <QDialog>

class QComboBox;
class QHBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;

namespace grid {

class GridView;

class FilterDialog : public QDialog
{
    Q_OBJECT
public:
    FilterDialog(GridView *grid, const FilterGroup &criteria, QWidget *parent = nullptr);

    // The edited tree; nullopt with `error` when a value is not one of its column's kind.
    std::optional<FilterGroup> criteria(QString *error = nullptr) const;

    QTreeWidget *tree() const { return m_tree; }
    // `fresh`: a new row from "Koşul Ekle" (no value yet), not a stored null test.
    QTreeWidgetItem *addCondition(
        QTreeWidgetItem *group, const FilterCondition &condition, bool fresh = false);
    QTreeWidgetItem *addGroup(QTreeWidgetItem *group, GroupOperator op);
    // Where "Koşul Ekle" and "Grup Ekle" add: the chosen list, or the list of the chosen condition.
    QTreeWidgetItem *targetGroup() const;

    void accept() override;

private:
    // "Koşul Ekle", "Grup Ekle" and "Sil" in a row.
    QHBoxLayout *buildTreeButtons();
    void showCriteria(const FilterGroup &criteria);
    // The grid's fields to choose from, `fieldName` chosen.
    QComboBox *buildColumnChoice(QWidget *row, const QString &fieldName) const;
    void fill(QTreeWidgetItem *item, const FilterGroup &group);
    std::optional<FilterGroup> read(QTreeWidgetItem *item, QString *error) const;
    void removeCurrent();

    GridView *m_grid;
    QTreeWidget *m_tree;
};

} // namespace grid
