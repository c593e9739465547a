#pragma once
// Cell editors of the grid: their keys go to the grid's owner before the editor sees them.

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace db {
class Field;
}

namespace grid {

class GridView;

// Lists show their rows in bold when the station's settings ask for it; column captions and
// group rows keep their own fonts.
void setListContentBold(bool bold);
bool listContentBold();
// The same for an item view outside the grid control: its rows bold, its header as it was.
void applyListContentFont(QAbstractItemView *view);

// Cells show their field's display values and format, the column's colour or the rows' stripes;
// a lookup column edits with a list of its lookup set ("lookupEditor"), a Boolean with display
// values with a list of its two words ("booleanEditor"), a field with an edit mask with a masked
// line ("maskedEditor"). A Boolean without display values is the style's check box, centred in
// its cell; a click on it or Space on its cell ticks or clears it where the field may be edited.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridView *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // The editor open now, if any.
    QWidget *currentEditor() const { return m_editor; }
    // The editor's value written to its own cell's row; false when the row refused it.
    bool commitEditor(QWidget *editor);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    // Where a check box cell draws its box.
    static QRect checkBoxRect(const QStyleOptionViewItem &option);

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // The field of a data cell, its row of the model and its value; null for other cells.
    db::Field *dataField(
        const QModelIndex &index, int *row = nullptr, QVariant *value = nullptr) const;
    // The check box field of a cell, and whether it is ticked; null for other cells.
    db::Field *checkBoxField(const QModelIndex &index, bool *checked = nullptr) const;

    GridView *m_grid;
    mutable QPointer<QWidget> m_editor;
    mutable bool m_refused = false; // the last value written back was refused
};

} // namespace grid
