#pragma once
// The preview of a prepared report: one page at a time at a zoom (25% to 400%, page width or
// whole page), page navigation, find, print and the exports; while a report is being prepared
// it shows the progress and "Durdur" stops it.

#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"

#include <QWidget>
#include <functional>
#include <memory>

class QPrinter;

namespace Ui {
class PreviewWindow;
}

namespace report {

class PageView;

class PreviewWindow : public QWidget
{
    Q_OBJECT
public:
    enum Button {
        PrintButton = 0x1,
        ExportButton = 0x2,
        FindButton = 0x4,
        DesignButton = 0x8,
        AllButtons = 0xF
    };
    enum class ZoomMode { Free, PageWidth, WholePage };

    explicit PreviewWindow(QWidget *parent = nullptr);
    ~PreviewWindow() override;

    // Shows `report`, its pages packed (PreparedReport::compact) as every report the window
    // holds; the window gives them back to the system when it goes.
    void setReport(PreparedReport report);
    // The finished report (while preparing: the one before).
    const PreparedReport &report() const { return m_report; }
    // Prepares with the engine and shows the result; the window stays responsive and
    // "Durdur" keeps the pages made so far. Each page shows as soon as it is made, and the
    // pages made can be turned while the rest are prepared. Errors of the engine reach the
    // caller; the pages made until then stay in the window.
    void prepare(Engine &engine);
    // The pages the window shows: those made so far while preparing.
    const PreparedReport &shownReport() const;
    // Pages that can be shown now (while preparing: the finished ones).
    int shownPageCount() const;
    bool isBusy() const { return m_busy; }

    // 0-based.
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    double zoom() const { return m_zoom; }
    // Clamped to 25%..400%.
    void setZoom(double zoom);
    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ZoomMode mode);
    // Goes to the next page (after the current one, from the start again) holding the text.
    bool find(const QString &text);

    // Which buttons the window offers (the design button only when the host wants it).
    void setButtons(int buttons);
    int buttons() const { return m_buttons; }
    // The page, zoom, print, export, stop and close commands of its own tool bar; off where the
    // window around it offers the same commands.
    void setOwnCommandsVisible(bool visible);

    // The window's questions, answered by tests without dialogs: a file to write (empty:
    // cancelled) and a printer (false: cancelled).
    std::function<QString(const QString &caption, const QString &filter, const QString &suggested)>
        chooseSaveFile;
    std::function<bool(QPrinter &printer)> choosePrinter;
    // The name exports suggest, without extension.
    QString documentName = QStringLiteral("Rapor");

    // "PDF", "HTML", "CSV", "XLSX", "TXT", "PNG", "JPEG".
    void exportTo(const QString &format, const QString &path);
    void print(QPrinter &printer);

signals:
    void pageChanged(int page);
    void progressed(const report::Progress &progress);
    void prepared();
    void designRequested();
    void printed();
    void exported(const QString &format, const QString &path);

public slots:
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void stop();
    void printReport();
    void exportReport(const QString &format);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void zoomChosen(int index);
    void zoomTyped();
    void pageTyped();
    void findNext();
    void refresh();
    void updateZoomBox();
    void updateStatus();
    void fitZoom();

    PreparedReport m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    ZoomMode m_zoomMode = ZoomMode::Free;
    int m_buttons = AllButtons & ~DesignButton;
    bool m_busy = false;
    Engine *m_engine = nullptr;
    int m_shownWhileBusy = 0;

    std::unique_ptr<Ui::PreviewWindow> ui;
    PageView *m_view = nullptr;
};

} // namespace report
