#pragma once
// TFReportingViews ("Rapor Görünümleri"): the five saved grid views of a report by name, with
// whether each slot holds a view. Its caller fills it, shows it modally and reads the chosen row.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TFReportingViews;
}

class TFReportingViews : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ViewCount = 5;

    explicit TFReportingViews(QWidget *parent = nullptr);
    ~TFReportingViews() override;

    // Row 0..4: the view's name (editable) and whether a view is saved there.
    void SetView(int row, const QString &name, bool saved);
    QString ViewName(int row) const;
    bool ViewSaved(int row) const;
    // The chosen row, -1 when none.
    int SelectedRow() const;
    void SelectRow(int row);

public slots:
    void cxButton1Click();

private:
    std::unique_ptr<Ui::TFReportingViews> ui;
};
