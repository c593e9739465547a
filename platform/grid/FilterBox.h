#pragma once
// The strip under the grid showing the filter as text, with its on/off check, the editor button
// and the clear button.

#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;

namespace grid {

class GridView;

class FilterBox : public QWidget
{
    Q_OBJECT
public:
    explicit FilterBox(GridView *grid);
    // Shows the grid's filter again.
    void refresh();

    QCheckBox *activeCheck() const { return m_active; }
    QToolButton *clearButton() const { return m_clear; }
    QString text() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    GridView *m_grid;
    QCheckBox *m_active;
    QLabel *m_text;
    QToolButton *m_edit;
    QToolButton *m_clear;
};

} // namespace grid
