#pragma once
// TFFilitre ("Sorgu"), the legacy report window: runs one .RPR text design with its criteria rows
// and sends the result to one of the text-report outputs, Excel, the chart window or a FastReport
// design of the same name; its second page edits the design text.

#include "forms/FormMLU.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace db {
class DataSource;
}
namespace Ui {
class TFFilitre;
}

// The text work of the window, apart from its widgets.
namespace filitre {

// What a design's ":N" / ":D" slot marks say of a field.
enum class FieldKind { Text, Number, Date };

// One criteria row as the user filled it.
struct CriteriaRow
{
    QString field;
    QString first;
    QString last;
    bool orJoin = false; // "Veya"
};

// What the criteria rows make: the condition text and the conditions line of the report.
struct Criteria
{
    QString condition;
    QString conditions; // " Koşullar : A: 1 .. 2, "
};

// The design's fields (the slots of its detail lines, or of every line of a ".SBL" design) and
// its title line, from the lines after the SQL line.
struct DesignLayout
{
    QStringList fields;
    QString title;
    QString designText;
};
DesignLayout ReadDesignLayout(const QStringList &lines, bool everyLine);

// ":N" after the field's name in the design text marks a number, ":D" a date.
FieldKind KindOfField(const QString &designText, const QString &field);

// The expression a field stands for in the SQL when the SQL names it with "AS <field>": the text
// back to the nearest "," or to the end of "SELECT", without blanks; the field itself otherwise.
QString FieldExpression(const QString &sqlLine, const QString &field);

// A date typed into a value edit (the short date format, or dd.mm.yyyy); invalid when it is not
// one.
QDate ParseDate(const QString &text);

// The criteria condition. Text values go in as quoted literals, numbers only when they are
// numbers and dates only as the engine's date literals (BUGUN: `programDate`); a value that is
// not what its field holds throws std::invalid_argument with the text the user reads.
Criteria BuildCriteria(const QList<CriteriaRow> &rows, const QString &sqlLine,
    const QString &designText, const std::function<QString(const QDate &)> &dateLiteral,
    const QString &programDate);

// Why the typed extra condition cannot stand as one condition in brackets (an open quote or
// bracket, a ";" or a comment); empty when it can.
QString ExtraConditionFault(const QString &text);
// The extra condition without the "AND"/"OR" it may start with (the hint's form); `orJoin` tells
// which it was.
QString ExtraConditionBody(const QString &text, bool *orJoin = nullptr);
// The criteria and the extra condition joined into the one condition the SQL gets.
QString JoinConditions(const QString &criteria, const QString &extra, bool extraOrJoin);

// The condition in front of the own condition of every WHERE of the SQL (sub-queries too), both
// in brackets; a WHERE inside a literal, a bracketed name or a longer word is not one. A SQL
// without WHERE is returned as it is.
QString InsertConditionAfterEveryWhere(const QString &sql, const QString &condition);

// The design SQL made ready to run: BUGUN as `programDate`, DATEDIFF(d for the file engine,
// double quotes as single quotes and "*" before a quote as "%".
QString PrepareSqlText(QString sql, const QString &programDate, bool fileEngine);

// The sort text, checked against the design's fields ("A,B DESC"); empty `fault` when it is one.
bool IsSortText(const QString &text, const QStringList &fields, QString *fault = nullptr);

// The design's detail line with the group mark "^" in front of the grouping field: the lines of
// the design after its SQL line. False when the detail line has no slot of that field.
bool MarkGroupField(QStringList &lines, const QString &groupField);

// The file name of a design named by the user or by a path: no folder, no way out of the folder.
QString DesignFileName(const QString &name);

// The Turkish name of a day.
QString DayName(const QDate &date);

} // namespace filitre

class TFFilitre : public TFormML
{
    Q_OBJECT
public:
    explicit TFFilitre(QWidget *parent = nullptr);
    ~TFFilitre() override;

    QString RaporAdi; // the design's file name (a full path is reduced to the file name)
    QString EkSQL; // the criteria condition of the last run; read by the output dispatcher

    static constexpr int RowCount = 7;

    db::DataSource *dsFSDMq = nullptr;

    // Unit state of the design read last.
    QString RprFilePath, RprSqlLine, RprSql, RprDesignText, RprTitle;
    QStringList Fields;

    // The run step: the whole statement as it would run (for the SQL message and for tests).
    QString BuildReportSql();

    // Asks for the installation's upload code ("Darvo" / "ftp upload şifresi"); false when
    // cancelled. Tests replace it.
    static std::function<bool(QWidget *parent, QString &typed)> &UploadCodePrompt();
    // The value after (or before, `up`) `valueLiteral` in `field` of the report's rows.
    static QString StepSql(
        const QString &reportSql, const QString &field, const QString &valueLiteral, bool up);

    int outputKind() const;
    void setOutputKind(int kind);

public slots:
    void RaporuOku();
    void FormShow() override;
    void FormClose() override;
    void PCChange(int index);
    void RaporlaClick();
    void VazgecClick();
    void BitBtn1Click();
    void BDizaynClick();
    void btnNewReportStyleClick();
    void btnDownloadClick();
    void btnUploadClick();
    void SpeedButton1Click();
    void GroupBox7Click();
    void RGCiktiTuruClick();
    void cb1Click();
    void BtnCopyClick(int row);
    void TableCB0Change();
    void ListBox1DblClick();
    void TarihseBul() { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void connectWidgets();
    void valueKey(QLineEdit *edit, int row, int key);
    void runReport(const QString &sql);
    void saveDesign();
    // Ends the operation with the missing design's message when no design was read.
    void requireDesign();
    void showRaporPage();
    QString fastReportName() const;
    QString designPath() const;
    QList<filitre::CriteriaRow> criteriaRows() const;
    bool m_reading = false;

    std::unique_ptr<Ui::TFFilitre> ui;
    // The criteria rows' parts, row by row.
    std::array<QComboBox *, RowCount> TableCB {}, KosulCB {};
    std::array<QLineEdit *, RowCount> EDeger {}, EDegerS {};
    std::array<QPushButton *, RowCount> BtnCopy {};
    std::array<QComboBox *, RowCount> RGBaglac {};
    std::array<QLabel *, RowCount> EDegerAdi {}, EDegerSAdi {};
    QButtonGroup *CiktiTuruGroup = nullptr;
};
