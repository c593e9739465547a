#pragma once
// TFReportingTableWizard ("Tablo/View Seç"): a first SQL text for a report. The user picks a
// table or view of the report's connection, ticks fields (or "* (Tümü)"), orders them and
// chooses up to six sorts; the wizard gives back the SELECT.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class QTreeWidgetItem;

namespace Ui {
class TFReportingTableWizard;
}

namespace db {
class Connection;
class Dialect;
} // namespace db

class TFReportingTableWizard : public QDialog
{
    Q_OBJECT
public:
    explicit TFReportingTableWizard(QWidget *parent = nullptr);
    ~TFReportingTableWizard() override;

    // Shows the wizard for Cnn; on OK result becomes the SELECT built, else it stays as it was.
    // True on OK.
    static bool ShowWizard(db::Connection *Cnn, QString &result);

    // The SELECT of a table's chosen fields and sorts as this engine writes it: "SELECT TOP 100
    // PERCENT " on SQL Server, then CR, five blanks, the fields' comma text, two blanks, CR,
    // "FROM " and the table, and CR "ORDER BY " with the sorts when there are any.
    static QString WizardSql(const QString &table, const QStringList &fields,
        const QStringList &sorts, const db::Dialect &dialect);
    // A list's comma text: entries joined by ",", one holding a blank, comma or quote in double
    // quotes (inner quotes doubled).
    static QString CommaText(const QStringList &items);
    static QString AllFieldsText() { return QStringLiteral("* (Tümü)"); }

    void setConnection(db::Connection *cnn) { FCnn = cnn; }
    void LoadTableList();
    QString BuildWizardSql() const;
    QStringList ChosenFields() const;
    // Sort box 1..6.
    QComboBox *SortBox(int n) const;
    // Ticks or unticks a field of the check list as a user would; false when there is none.
    bool SetFieldChecked(const QString &field, bool checked);

public slots:
    void cxButton1Click();
    void txtTablesPropertiesEditValueChanged();
    void lstFieldsClickCheck(QTreeWidgetItem *item, int column);
    void AUpExecute();
    void ADownExecute();
    void ARemoveExecute();
    void AUpUpdate();
    void ADownUpdate();
    void ARemoveUpdate();

private:
    QTreeWidgetItem *fieldItem(const QString &name) const;
    bool allTicked() const;
    void updateActions();

    std::unique_ptr<Ui::TFReportingTableWizard> ui;
    db::Connection *FCnn = nullptr;
    QStringList FTableFields; // the chosen table's fields in the connection's order
    bool FFilling = false;
};
