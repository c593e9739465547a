#pragma once
// TFFormList, the standard forms' definitions (FORMLAR) with their field designs (FORMDETAY).
// Administrators only; the list's stored SQL (TABSQL) is code the list runs, so it changes only
// under the design level.

#include "forms/StdDev.h"

#include <memory>

class QPushButton;
class QTabWidget;
class TFieldBinder;
namespace Ui {
class TFFormList;
}

class TFFormList : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFFormList(QWidget *parent = nullptr);
    ~TFFormList() override;

    TDDSet *tFormDetay = nullptr; // FORMDETAY of the current form
    db::DataSource *dsFormDetay = nullptr;
    grid::GridView *cxGrid1 = nullptr;
    QTabWidget *cxPageControl1 = nullptr; // "Genel", "Kodlar", "Metodlar", "Detay Tablo"
    QPushButton *cxButton1 = nullptr; // deletes every field design of the form
    TFieldBinder *Binder = nullptr;

    // The widening of TABSQL, where a column holds text to its size (not SQLite).
    static QString WidenTabSqlText()
    {
        return QStringLiteral("ALTER TABLE FORMLAR ALTER COLUMN TABSQL NVARCHAR(250)");
    }

    void FormCreate() override;

public slots:
    void cxButton1Click();
    void Panel5Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The definition's pages "Genel", "Kodlar", "Metodlar" and "Detay Tablo", drawn on
    // cxPageControl1.
    std::unique_ptr<Ui::TFFormList> definitionUi;
    void bindDefinition();
    void buildFieldDesigns();
    void tDBGNewRecord();
    void tDBGBeforePost();
    void followMaster();
    QString m_detailForm; // FORMADI the detail was opened for
};

int ShowFormListEditor(QWidget *opener, int mode, const QString &filter);
