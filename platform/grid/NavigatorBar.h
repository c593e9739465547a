#pragma once
// The grid's record navigator: buttons numbered as the grid's owner knows them (0 first record
// .. 15 filter row), each offered to the owner before its own action runs.

#include <QByteArray>
#include <QList>
#include <QWidget>

class QToolButton;

namespace grid {

class GridView;

class NavigatorBar : public QWidget
{
    Q_OBJECT
public:
    enum Button {
        First,
        PriorPage,
        Prior,
        Next,
        NextPage,
        Last,
        Insert,
        Append,
        Delete,
        Edit,
        Post,
        Cancel,
        Refresh,
        SaveBookmark,
        GotoBookmark,
        Filter,
        ButtonCount
    };

    explicit NavigatorBar(GridView *grid);
    QToolButton *button(int index) const;
    // Runs a button as a click does: the owner first, then the button's own action.
    void click(int index);
    void updateStates();

private:
    void run(int index);

    GridView *m_grid;
    QList<QToolButton *> m_buttons;
    QByteArray m_bookmark;
};

} // namespace grid
