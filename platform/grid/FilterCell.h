#pragma once
// One cell of the filter row: an operator choice and value editors by the column's kind.

#include "platform/grid/FilterCriteria.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QComboBox;
class QLineEdit;
class QTimeEdit;
class QToolButton;

namespace db {
class Field;
}

namespace grid {

class FilterCell : public QWidget
{
    Q_OBJECT
public:
    FilterCell(const FilterColumn &column, db::Field *field, QWidget *parent = nullptr);

    const FilterColumn &column() const { return m_column; }
    FilterOperator op() const { return m_op; }
    // "Boş" / "Boş Değil": the condition is on a null value.
    bool nullTest() const { return m_nullTest; }
    void setOperator(FilterOperator op, bool nullTest = false);

    // The condition the editors hold; nullopt when they hold none. A value that is not one of the
    // column's kind gives `error` and nullopt.
    std::optional<FilterCondition> condition(QString *error = nullptr) const;
    // Shows a condition (or none) without posting it.
    void setCondition(const std::optional<FilterCondition> &condition);
    // Typed text into the (first or second) editor, as a user would (tests, owners).
    void setText(const QString &text, const QString &text2 = {});
    bool modified() const { return m_modified; }
    // Hands the editors' condition to the grid; a bad value shows why and keeps the text.
    bool post();
    // A date cell moves by days; an empty date counts from today.
    void stepDate(int days);
    bool isDate() const;
    QWidget *editor() const;
    // Opens the calendar of the (first or second) date editor: on its date, else on the working
    // day. The calendar is the cell's popup child while it shows.
    void openCalendar(int which = 0);

signals:
    void posted();
    // Escape: the cell shows again what the filter holds.
    void reverted();
    // Keys in the cell's editors, offered first to the grid's owner.
    void keyPressed(QKeyEvent *event, bool *handled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildEditors();
    void buildOperatorButton();
    // The editor of the value (0) or of a range's upper end (1), by the column's kind.
    QWidget *buildValueEditor(int which);
    QWidget *buildBooleanEditor();
    QWidget *buildDateEditor(int which);
    QWidget *buildTimeEditor(int which);
    QWidget *buildTextEditor(int which);
    void updateOperatorButton();
    void markModified();
    QVariant readValue(int which, QString *error) const;
    void showValue(int which, const QVariant &value);
    bool valueEmpty(int which) const;
    // The date editor's text as a date; an invalid date when it holds none or a wrong one.
    QDate typedDate(int which) const;

    FilterColumn m_column;
    QPointer<db::Field> m_field;
    FilterOperator m_op = FilterOperator::Equal;
    bool m_nullTest = false;
    bool m_modified = false;
    // The refusal said for the text as it stands: leaving the cell does not say it again, nor
    // does the focus the message box takes while it is said.
    QString m_refusal;
    bool m_refusing = false;
    bool m_showing = false;
    QToolButton *m_opButton = nullptr;
    QLineEdit *m_text[2] = { nullptr, nullptr };
    QLineEdit *m_date[2] = { nullptr, nullptr };
    QTimeEdit *m_time[2] = { nullptr, nullptr };
    QComboBox *m_bool = nullptr;
};

// A date as the station shows it (the short date format) or shorter: "17.12.2026", "17.12.26",
// "7.1.26", "17.12" (this year of `today`); '.', '/' and '-' separate. Invalid when it is none.
QDate parseTypedDate(const QString &text, const QDate &today);

// "=", "<>", ..., "Benzer", "Arasında": how the operator choice shows an operator.
QString operatorCaption(FilterOperator op, bool nullTest = false);

} // namespace grid
