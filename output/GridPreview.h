#pragma once
// The print preview of a grid ("&Gönder"): one page at a time, drawn when it is shown from the
// rows it holds, so a list of any length previews in the memory of a page. "Yazdır" prints every
// page through the print dialog as the rows are read, with "Durdur".

#include <QDialog>
#include <QPrinter>

#include <memory>

namespace Ui {
class TGridPreview;
}

namespace output {

class GridRows;
class GridPages;
struct GridPageTexts;

class GridPreview : public QDialog
{
    Q_OBJECT
public:
    // `titlePoints`: the title's size atop the first page.
    GridPreview(
        GridRows &rows, const QString &title, QWidget *parent = nullptr, double titlePoints = 14);
    ~GridPreview() override;

    int pageCount() const;
    int currentPage() const { return m_page; } // 0-based
    void showPage(int index);
    QPrinter &printer() { return m_printer; }
    // The paper and margins of the pages, previewed and printed.
    void setPageLayout(const QPageLayout &layout);
    // The page header and footer, previewed and printed.
    void setPageTexts(const GridPageTexts &texts);
    // Every page onto the printer as it stands (no dialog); false when "Durdur" stopped it: a PDF
    // file is then removed, a printer gets the job aborted.
    bool printAll();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void print();
    void layOut();

    std::unique_ptr<Ui::TGridPreview> ui;
    GridRows &m_rows;
    QString m_title;
    double m_titlePoints;
    std::unique_ptr<GridPageTexts> m_texts;
    QPrinter m_printer;
    std::unique_ptr<GridPages> m_pages;
    int m_page = 0;
    int m_drawnWidth = 0; // the viewport width the shown page was drawn for
};

} // namespace output
