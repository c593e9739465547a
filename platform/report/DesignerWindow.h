#pragma once
// A band designer: the page with its bands and objects, drawn as they stand in the design.
// Objects and bands are added, moved and resized with the mouse or the arrow keys and deleted;
// the panel edits a memo's text, font, frame, alignment, format and highlight, a band's
// dataset, condition and height; fields of the host's datasets are dropped in by a double
// click. Every change can be undone. Designs are saved and loaded as .FR3 files, or handed to
// the host's own save.

#include "platform/report/Design.h"

#include <QMap>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QListWidgetItem;

namespace Ui {
class DesignerWindow;
}

namespace report {

class DesignCanvas;

class DesignerWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DesignerWindow(QWidget *parent = nullptr);
    ~DesignerWindow() override;

    // Starts over with `design` (nothing to undo, not modified).
    void setDesign(const Report &design, const QString &path = {});
    const Report &design() const { return m_design; }
    QString path() const { return m_path; }
    bool isModified() const { return m_modified; }

    // Reads a design; what it cannot show is told in a message. False (with the error shown)
    // when it cannot be read: the design on screen stays.
    bool load(const QString &path);
    // To the design's file (asking for one when it has none), or through saveHandler.
    bool save();
    bool saveAs(const QString &path);

    // The fields the host's datasets offer, for binding: dataset name -> field names.
    void setDataFields(const QMap<QString, QStringList> &fields);

    // The page shown (0-based).
    int currentPage() const { return m_pageIndex; }
    void setCurrentPage(int index);

    ReportObject *selectedObject() const;
    Band *selectedBand() const;
    // An object or a band of the page shown, by name; false when there is none.
    bool select(const QString &name);

    // Where an object or band of the page shown is drawn on the canvas ("designCanvas").
    QRectF canvasRect(const QString &name) const;

    Band *addBand(BandKind kind);
    ReportObject *addObject(ReportObject::Kind kind);
    // A memo showing the field, in the selected band (or the first data band).
    Memo *insertField(const QString &dataSet, const QString &field);
    void deleteSelected();
    void moveSelected(double dx, double dy);
    void resizeSelected(double dw, double dh);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // Questions of the window, answered by tests without dialogs (empty: cancelled).
    std::function<QString(const QString &caption, const QString &filter)> chooseOpenFile;
    std::function<QString(const QString &caption, const QString &filter, const QString &suggested)>
        chooseSaveFile;
    // When set, "Kaydet" hands the design to the host (a report definition's stream) instead of
    // a file; false: not saved.
    std::function<bool(const Report &design)> saveHandler;

signals:
    void previewRequested(const report::Report &design);
    void saved(const QString &path);
    void modifiedChanged(bool modified);
    void selectionChanged();

public slots:
    void newDesign();
    void openDesign();
    bool saveDesignAs();
    void undo();
    void redo();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class DesignCanvas;

    struct State
    {
        QByteArray xml;
        QString selection;
        int page = 0;
    };

    Page *page() const;
    State state() const;
    void restore(const State &state);
    // Records the design before a change; changes of one key in a row (typing in one box) make
    // one step.
    void beginChange(const QString &mergeKey = {});
    void endChange();
    void setModified(bool modified);
    void selectObject(Band *band, ReportObject *object);
    void restack();
    void refreshAll();
    void refreshPanel();
    void refreshFields();
    void refreshActions();
    void connectToolBar();
    void connectObjectEdits();
    void connectMemoEdits();
    void connectFormatEdits();
    void connectFrameEdits();
    void connectBandEdits();
    void connectPageEdits();
    void applyMemoEdit(const QString &key, const std::function<void(Memo &)> &edit);
    void applyObjectEdit(const QString &key, const std::function<void(ReportObject &)> &edit);
    void applyBandEdit(const QString &key, const std::function<void(Band &)> &edit);
    void fieldActivated(QListWidgetItem *item);
    bool askToSave();
    bool keepReplacedLetters();
    Band *targetBand() const;

    Report m_design;
    QString m_path;
    bool m_modified = false;
    int m_pageIndex = 0;
    QString m_selBand;
    QString m_selObject;
    std::vector<State> m_undo;
    std::vector<State> m_redo;
    QString m_lastKey;
    bool m_updating = false;
    QMap<QString, QStringList> m_fields;

    std::unique_ptr<Ui::DesignerWindow> ui;
    DesignCanvas *m_canvas = nullptr;
};

} // namespace report
