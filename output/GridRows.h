#pragma once
// A grid's rows as it shows them, for its outputs: the shown columns (the grouping columns first,
// though the grid hides them while it groups) and, one row after another, the group rows and the
// data rows of expanded groups. Rows are read through the grid's dataset as the walk gets to
// them; nothing of a row is kept once the walk moves on. A walk from the start that gets past the
// rows the dataset holds reads the rest by a pass that keeps none of them, so an export of a list
// just opened holds no more than the list did; a walk that seeks (pages) reads through the dataset.

#include "output/ExcelExport.h"
#include "platform/db/DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace grid {
class GridView;
class GroupModel;
}

namespace output {

class GridRows : public ExportRows
{
public:
    enum class Kind { Text, Number, Date, Time, DateTime };

    explicit GridRows(grid::GridView &view);
    ~GridRows() override;

    const QList<db::Field *> &fields() const override { return m_fields; }
    const QStringList &captions() const { return m_captions; }
    Kind kind(int column) const { return m_kinds.at(column); }
    int columnCount() const { return int(m_fields.size()); }
    // The grid's width of a column, in pixels.
    int pixelWidth(int column) const { return m_widths.at(column); }
    // What the grid's footer shows under each column ("Toplam: 391,75"), empty where it shows
    // nothing; all empty while the footer is hidden.
    const QStringList &footers() const { return m_footers; }
    bool hasFooter() const { return !m_footers.join(QString()).isEmpty(); }
    // The grid's filter in words ("ADI Benzer 'A%'"); empty when the list is not filtered.
    QString filterText() const { return m_filterText; }

    qint64 count() const override;
    bool next() override;
    // Back before the first row.
    void rewind();
    // Before row `row` of the walk (0-based): the next next() stands on it. From then on count()
    // is exact for a grouped grid too, and rows are read through the dataset.
    void seek(qint64 row);
    int groupLevel() const override;
    // "SEHIR : ANKARA (4)": the group's caption, value and row count.
    QString groupText() const override;
    QVariant value(int column) const override;
    // As the grid shows the cell.
    QString text(int column) const;

private:
    db::DataSet *m_dataset = nullptr;
    grid::GroupModel *m_groups = nullptr;
    QList<db::Field *> m_fields;
    QStringList m_captions;
    QStringList m_footers;
    QString m_filterText;
    QList<Kind> m_kinds;
    QList<int> m_widths;
    std::vector<int>
        m_walk; // of a grouped grid: the group model's rows the walk gives, once sought
    qint64 m_row = -1;
    int m_dataRow = -1; // the dataset's row; -1 on a group row
    // The rows past those the dataset held when the walk got there; its read ends with the walk.
    std::unique_ptr<db::DataSet::Pass> m_pass;
    bool m_passed = false; // the pass came to the end
    bool m_sought = false;
};

} // namespace output
