/*
 * Reads a grid view's shown columns and rows in order for output. For each column that maps to a
 * dataset field, the constructor keeps the field, caption, footer text, width and kind, in
 * parallel lists; a grouped view also keeps its group model. next, rewind and seek move a position
 * over either the dataset's rows or the group model's non-footer rows. value, text, groupLevel and
 * groupText read the row at that position.
 */
#include "output/GridRows.h"

#include "output/TsrFromGrid.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GroupModel.h"

#include <algorithm>

namespace output {

GridRows::GridRows(grid::GridView &view)
    : m_dataset(view.dataSet())
{
    db::DataSetModel *model = view.model();
    // Without a model or an open dataset no fields are kept, so count gives 0 and next gives
    // false.
    if (!model || !m_dataset || !m_dataset->active())
        return;
    for (const TsrColumn &column : TsrColumnsOf(view)) {
        db::Field *field = model->fieldAt(model->columnOf(column.fieldName));
        // A column with no field is skipped in every list, which keeps the lists' indexes aligned.
        if (!field)
            continue;
        m_fields << field;
        m_captions << column.caption;
        m_footers << (view.footerVisible() ? view.footerText(view.columnOf(column.fieldName))
                                           : QString());
        m_widths << column.pixelWidth;
        const db::FieldType type = field->dataType();
        m_kinds << (db::isNumberType(type)                          ? Kind::Number
                : type == db::ftDate                                ? Kind::Date
                : type == db::ftTime                                ? Kind::Time
                : type == db::ftDateTime || type == db::ftTimeStamp ? Kind::DateTime
                                                                    : Kind::Text);
    }
    if (!view.groupedFields().isEmpty())
        m_groups = qobject_cast<grid::GroupModel *>(view.viewModel());
    if (view.filterActive() && view.filterHasText())
        m_filterText = view.filterDisplayText();
}

GridRows::~GridRows() = default;

qint64 GridRows::count() const
{
    if (m_fields.isEmpty())
        return 0;
    if (!m_groups)
        return m_dataset->recordCount();
    // Before a seek this is the group model's row count, footers included. After a seek it is the
    // walk's size, which holds only headers and data rows.
    return m_walk.empty() ? m_groups->rowCount() : qint64(m_walk.size());
}

bool GridRows::next()
{
    m_dataRow = -1;
    if (m_fields.isEmpty())
        return false;
    if (!m_groups) {
        const int row = int(m_row + 1);
        // Past the rows held, the rest comes by a pass: the dataset keeps what it held.
        if (!m_pass && !m_passed && !m_sought)
            m_pass = m_dataset->passFrom(row);
        if (m_pass) {
            if (!m_pass->next()) {
                m_pass.reset();
                // Marked as spent, so later calls return false without opening a new pass.
                m_passed = true;
                return false;
            }
        } else if (m_passed || !m_dataset->hasRow(row)) {
            return false;
        }
        m_dataRow = int(++m_row);
        return true;
    }
    // The group model keeps its rows' order; only its footers stay out.
    while (++m_row < m_groups->rowCount()) {
        switch (m_groups->rowKind(int(m_row))) {
        case grid::GroupModel::DataRow:
            m_dataRow = m_groups->sourceRow(int(m_row));
            if (m_dataRow >= 0 && m_dataset->hasRow(m_dataRow))
                return true;
            break;
        // A header leaves m_dataRow at -1, which is how groupLevel and the readers tell it apart
        // from a data row.
        case grid::GroupModel::GroupHeader:
            return true;
        case grid::GroupModel::GroupFooter:
            break;
        }
    }
    return false;
}

void GridRows::rewind()
{
    m_row = -1;
    m_dataRow = -1;
    m_pass.reset();
    m_passed = false;
}

void GridRows::seek(qint64 row)
{
    m_dataRow = -1;
    m_pass.reset();
    m_passed = false;
    m_sought = true;
    if (!m_groups) {
        // The position is set one before the row asked for: seek(5) sets 4, so next reads row 5.
        // Negative rows count as 0.
        m_row = std::max<qint64>(row, 0) - 1;
        return;
    }
    // The walk is built once and lists the model rows that are not footers. Example: rows header,
    // data, data, footer, header give the walk 0, 1, 2, 4. Then seek(3) sets m_row to 3, so next
    // lands on row 4. A row past the walk parks the position at the end, so next returns false.
    if (m_walk.empty())
        for (int r = 0; r < m_groups->rowCount(); ++r)
            if (m_groups->rowKind(r) != grid::GroupModel::GroupFooter)
                m_walk.push_back(r);
    row = std::max<qint64>(row, 0);
    m_row = row < qint64(m_walk.size()) ? m_walk[size_t(row)] - 1 : m_groups->rowCount();
}

int GridRows::groupLevel() const
{
    return m_groups && m_dataRow < 0 && m_row >= 0 ? m_groups->groupLevel(int(m_row)) : -1;
}

QString GridRows::groupText() const
{
    if (groupLevel() < 0)
        return {};
    // The model indents by level and marks expanded groups; an output shows neither.
    QString text = m_groups->headerText(int(m_row)).trimmed();
    if (text.startsWith(QLatin1String("- ")) || text.startsWith(QLatin1String("+ ")))
        text.remove(0, 2);
    return text;
}

QVariant GridRows::value(int column) const
{
    if (m_dataRow < 0 || column < 0 || column >= m_fields.size())
        return {};
    const int index = m_fields.at(column)->index();
    // While a pass is open the value comes from the pass; otherwise it comes from the row the
    // dataset holds.
    return m_pass ? m_pass->value(index) : m_dataset->rowValue(m_dataRow, index);
}

QString GridRows::text(int column) const
{
    if (m_dataRow < 0 || column < 0 || column >= m_fields.size())
        return {};
    return m_fields.at(column)->textOf(value(column));
}

} // namespace output
