#pragma once
// TFTableList: the read-only list of a table or a SELECT that ShowTableList opens.

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class TDDSet;
namespace db {
class DataSetModel;
class DataSource;
}

class TFTableList : public QDialog
{
    Q_OBJECT
public:
    // `text`: a table name or a SELECT text; `filter`: a condition for the table's rows.
    TFTableList(const QString &text, const QString &filter, QWidget *parent = nullptr);
    ~TFTableList() override;

    // Opens the list; a name that is not a table of the company database is refused.
    void Listele();

    TDDSet *tList = nullptr;
    db::DataSource *dsList = nullptr;
    db::DataSetModel *model = nullptr;
    QTableView *dbgList = nullptr;
    QLabel *LCount = nullptr;
    QPushButton *btnKapat = nullptr;

private:
    QString m_text;
    QString m_filter;
};
