#pragma once
// TFAlanSec, the field chooser: the fields of a table on the left, the chosen ones on the right,
// moved with the arrow buttons or a double-click and ordered with "^" and "v". In its own use it
// writes the SELECT of the chosen fields into the first line of the SQL designer's text.

#include "forms/FormMLU.h"

#include <memory>

class QListWidget;
class QPlainTextEdit;
namespace Ui {
class TFAlanSec;
}
namespace db {
class Connection;
}

class TFAlanSec : public TFormML
{
    Q_OBJECT
public:
    explicit TFAlanSec(QWidget *parent = nullptr);
    ~TFAlanSec() override;

    // The lists "Alan Seçenekleri" and "Seçilenler", the arrows, "Sıra" (cbSiralama; its first
    // entry is "no order"), "Tüm Alanları Seç (*)" (Hepsi), "&Aktar" and "&Vazgeç", each named
    // as its component; callers reach them as ui->name (forms/AlanSecUi.h gives the type).
    std::unique_ptr<Ui::TFAlanSec> ui;

    // The designer's side: the table, its connection and the SQL text whose first line is set.
    QString TableName;
    db::Connection *Connection = nullptr;
    QPlainTextEdit *MM = nullptr;

    // "SELECT <fields> FROM <table> WHERE 1=1 [ ORDER BY f]"; no field chosen gives "*".
    static QString SelectText(
        const QStringList &fields, bool all, const QString &table, const QString &order);

    void MoveSelected(QListWidget *list, QListWidget *target);
    void SetButtons();
    static int GetFirstSelection(QListWidget *list);
    void SetItem(QListWidget *list, int index);

public slots:
    void FormShow() override;
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void ExcAllBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void SrcListDblClick() { IncludeBtnClick(); }
    void DstListDblClick() { ExcludeBtnClick(); }
    virtual void OKBtnClick();

private:
    void moveAll(QListWidget *from, QListWidget *to);
    void moveChosen(int step);
};
