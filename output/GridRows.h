#pragma once
// A grid's rows as it shows them, for its outputs: the shown columns (the grouping columns first,
// though the grid hides them while it groups) and, one row after another, the group rows and the
// data rows of expanded groups. Rows are read through the grid's dataset as the walk gets to
// them; nothing of a row is kept once the walk moves on.

#include "output/ExcelExport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class DataSet;
}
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

    const QList<db::Field *> &fields() const override { return m_fields; }
    const QStringList &captions() const { return m_captions; }
    Kind kind(int column) const { return m_kinds.at(column); }
    int columnCount() const { return int(m_fields.size()); }
    // The grid's width of a column, in pixels.
    int pixelWidth(int column) const { return m_widths.at(column); }

    qint64 count() const override;
    bool next() override;
    // Back before the first row.
    void rewind();
    // Before row `row` of the walk (0-based): the next next() stands on it. From then on count()
    // is exact for a grouped grid too.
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
    QList<Kind> m_kinds;
    QList<int> m_widths;
    std::vector<int>
        m_walk; // of a grouped grid: the group model's rows the walk gives, once sought
    qint64 m_row = -1;
    int m_dataRow = -1; // the dataset's row; -1 on a group row
};

} // namespace output
