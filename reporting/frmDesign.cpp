/*
 * Edits one report definition: its SQL, title and key field, the result grid's columns and footer
 * summaries, page setup and band design, with commands to save, clone, reload from the server and
 * run it. Load binds a TVorReportDesigner, fills the editors and opens the SQL through Q into a
 * grid view that is rebuilt for each load. User edits write straight back to the designer and mark
 * it designed, and updateActions then works out again which commands are enabled. FLoading mutes
 * the edit handlers while Load fills the widgets. designState packs the savable parts into one
 * byte string, so HasUnsavedChanges can compare it with the snapshot taken after each load and
 * save.
 */
#include "reporting/frmDesign.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "forms/FormMLU.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/FooterBar.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "reporting/FReportRights.h"
#include "reporting/FReportingToolMain.h"
#include "reporting/ReportGrid.h"
#include "reporting/frmTree.h"

#include "ui_PageSetupDialog.h"
#include "ui_frmDesign.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The page settings of the grid's printing: paper, orientation and margins in millimetres.
bool editPageLayout(QWidget *parent, QPageLayout &layout)
{
    QDialog dialog(parent);
    Ui::PageSetupDialog form;
    form.setupUi(&dialog);
    const QPageSize::PageSizeId sizes[]
        = { QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::Letter, QPageSize::Legal };
    for (QPageSize::PageSizeId id : sizes)
        form.cbPaper->addItem(QPageSize::name(id), int(id));
    // A page size that is not among the five offered falls back to the first entry, A4.
    form.cbPaper->setCurrentIndex(qMax(0, form.cbPaper->findData(int(layout.pageSize().id()))));
    (layout.orientation() == QPageLayout::Landscape ? form.rbLandscape : form.rbPortrait)
        ->setChecked(true);
    // Margins are read in millimetres to match the spin boxes, and the new layout below is built
    // in the same unit.
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    form.spMargin0->setValue(m.left());
    form.spMargin1->setValue(m.top());
    form.spMargin2->setValue(m.right());
    form.spMargin3->setValue(m.bottom());
    form.buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    form.buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    QObject::connect(form.buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(form.buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    layout = QPageLayout(QPageSize(QPageSize::PageSizeId(form.cbPaper->currentData().toInt())),
        form.rbLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(form.spMargin0->value(), form.spMargin1->value(), form.spMargin2->value(),
            form.spMargin3->value()),
        QPageLayout::Millimeter);
    return true;
}

// The summary kinds the footer menus offer, in their order; a null caption stands for a separator.
struct FooterItem
{
    const char *caption;
    int kind;
};
const FooterItem kFooterItems[] = { { "Toplam", 1 }, { "En Az", 2 }, { "En Fazla", 3 },
    { "Adet", 4 }, { "Ortalama", 5 }, { nullptr, 0 }, { "Yok", 0 } };

} // namespace

TfrmDesign::TfrmDesign(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TfrmDesign>())
{
    ui->setupUi(this);
    // A Designer font has no style hint: where Courier New is missing the SQL stays fixed-width.
    QFont mono = ui->FMemo->font();
    mono.setStyleHint(QFont::Monospace);
    ui->FMemo->setFont(mono);
    ui->tsListe->setStretchFactor(0, 4);
    ui->tsListe->setStretchFactor(1, 2);
    ui->split->setStretchFactor(0, 1);
    ui->split->setStretchFactor(1, 3);

    // Q is owned by the frame and outlives the grid views, which are rebuilt around it on each
    // load.
    Q = new db::Query(this);
    Q->setObjectName(QStringLiteral("Q"));
    createReportActions();
    createColumnActions();
    createDesignActions();
    createFooterMenu();
    createContentMenu();
    connectSignals();
    updateActions();
}

QAction *TfrmDesign::addCommand(
    const char *name, const QString &caption, void (TfrmDesign::*slot)())
{
    // Each command is also added to the frame itself, so its shortcut works while the frame has
    // focus; its objectName is the name given.
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    return a;
}

void TfrmDesign::createReportActions()
{
    AExecuteQuery
        = addCommand("AExecuteQuery", QStringLiteral("Çalıştır"), &TfrmDesign::ExecuteQuery);
    ASaveReport
        = addCommand("ASaveReport", QStringLiteral("Kaydet"), &TfrmDesign::ASaveReportExecute);
    ASaveToServer = addCommand(
        "ASaveToServer", QStringLiteral("Sunucuya Gönder"), &TfrmDesign::ASaveToServerExecute);
    ACloneReport
        = addCommand("ACloneReport", QStringLiteral("Çoğalt"), &TfrmDesign::ACloneReportExecute);
    AUpdateFromServer = addCommand("AUpdateFromServer", QStringLiteral("Sunucudan Güncelle"),
        &TfrmDesign::AUpdateFromServerExecute);
    AOpenRpr
        = addCommand("AOpenRpr", QStringLiteral("Rpr Dosyası Aç..."), &TfrmDesign::AOpenRprExecute);
    ASqlWizard
        = addCommand("ASqlWizard", QStringLiteral("Sql Sihirbazı"), &TfrmDesign::ASqlWizardExecute);
    APageSetup = addCommand(
        "APageSetup", QStringLiteral("Sayfa Ayarları"), &TfrmDesign::APageSetupExecute);
    AShowGridPreview = addCommand(
        "AShowGridPreview", QStringLiteral("Önizle"), &TfrmDesign::AShowGridPreviewExecute);
    AShowReport = addCommand(
        "AShowReport", QStringLiteral("Raporu Göster"), &TfrmDesign::AShowReportExecute);
    ACopySettings = addCommand("ACopySettings", QStringLiteral("Tüm Ayarlamaları Kopyala"),
        &TfrmDesign::ACopySettingsExecute);
    APasteSettings = addCommand(
        "APasteSettings", QStringLiteral("Yapıştır"), &TfrmDesign::APasteSettingsExecute);
    ACopyReportId = addCommand(
        "ACopyReportId", QStringLiteral("Rapor Id'yi Kopyala"), &TfrmDesign::ACopyReportIdExecute);
    // The copy command shows as a button inside the report Id box.
    ui->txtReportId->addAction(ACopyReportId, QLineEdit::TrailingPosition);
    ACopyReportId->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
}

void TfrmDesign::createColumnActions()
{
    ABestFitAllColumns = addCommand("ABestFitAllColumns", QStringLiteral("En Uygun Genişlik"),
        &TfrmDesign::ABestFitAllColumnsExecute);
    AShowAllColumns = addCommand("AShowAllColumns", QStringLiteral("Tüm Sütunları Göster"),
        &TfrmDesign::AShowAllColumnsExecute);
    AHideAllColumns = addCommand("AHideAllColumns", QStringLiteral("Tüm Sütunları Gizle"),
        &TfrmDesign::AHideAllColumnsExecute);
    AResetColumns = addCommand(
        "AResetColumns", QStringLiteral("Sütunları Sıfırla"), &TfrmDesign::AResetColumnsExecute);
    AFocusPreColumn = addCommand(
        "AFocusPreColumn", QStringLiteral("Önceki Sütun"), &TfrmDesign::AFocusPreColumnExecute);
    AFocusNextColumn = addCommand(
        "AFocusNextColumn", QStringLiteral("Sonraki Sütun"), &TfrmDesign::AFocusNextColumnExecute);
    AMoveColumnLeft = addCommand(
        "AMoveColumnLeft", QStringLiteral("Sola Taşı"), &TfrmDesign::AMoveColumnLeftExecute);
    AMoveColumnRight = addCommand(
        "AMoveColumnRight", QStringLiteral("Sağa Taşı"), &TfrmDesign::AMoveColumnRightExecute);
    // They only carry the focused column's caption and editor type.
    AColCaption = new QAction(this);
    AColCaption->setObjectName(QStringLiteral("AColCaption"));
    AColFilterCaption = new QAction(QStringLiteral("Tip Ata"), this);
    AColFilterCaption->setObjectName(QStringLiteral("AColFilterCaption"));
}

void TfrmDesign::createDesignActions()
{
    AShowAsFR = addCommand(
        "AShowAsFR", QStringLiteral("FastReport Olarak Göster"), &TfrmDesign::AShowAsFRExecute);
    AClearFRDesign = addCommand("AClearFRDesign", QStringLiteral("FastReport Tasarımını Temizle"),
        &TfrmDesign::AClearFRDesignExecute);
    ACreateFRDesing = addCommand("ACreateFRDesing",
        QStringLiteral("Varsayılan FastReport Tasarımını Lazer Formatta Oluştur"),
        &TfrmDesign::ACreateFRDesingExecute);
    ACreateFRDesingDM = addCommand("ACreateFRDesingDM",
        QStringLiteral("Varsayılan FastReport Tasarımını Nokta Vuruşlu Formatta Oluştur"),
        &TfrmDesign::ACreateFRDesingDMExecute);
    ADesignFR = addCommand(
        "ADesignFR", QStringLiteral("FastReport Tasarımını Aç..."), &TfrmDesign::ADesignFRExecute);
}

// The footer's menu: one checkable entry per summary kind, the column's kind checked when shown.
void TfrmDesign::createFooterMenu()
{
    popFooter = new QMenu(this);
    popFooter->setObjectName(QStringLiteral("popFooter"));
    for (const FooterItem &item : kFooterItems) {
        if (!item.caption) {
            popFooter->addSeparator();
            continue;
        }
        QAction *a = popFooter->addAction(QString::fromUtf8(item.caption));
        // The object name carries the kind, for example popFooter3 for "En Fazla".
        a->setObjectName(QStringLiteral("popFooter%1").arg(item.kind));
        a->setCheckable(true);
        a->setData(item.kind);
        connect(a, &QAction::triggered, this,
            [this, kind = item.kind] { ui::guarded([&] { popFooterClick(kind); }); });
    }
}

// The grid's menu: the settings' copy and paste, and the summaries of the footer and the group
// footer.
void TfrmDesign::createContentMenu()
{
    popContent = new QMenu(this);
    popContent->setObjectName(QStringLiteral("popContent"));
    popContent->addAction(ACopySettings);
    popContent->addAction(APasteSettings);
    popContent->addSeparator();
    for (const auto &[caption, group] :
        { std::pair { "Dip Toplam", false }, std::pair { "Grup Dip Toplam", true } }) {
        QMenu *sub = popContent->addMenu(QString::fromUtf8(caption));
        for (const FooterItem &item : kFooterItems) {
            if (!item.caption) {
                sub->addSeparator();
                continue;
            }
            QAction *a = sub->addAction(QString::fromUtf8(item.caption));
            connect(a, &QAction::triggered, this, [this, kind = item.kind, group = group] {
                ui::guarded([&] { SetSummaryKind(group ? 1 : 0, kind); });
            });
        }
    }
    // The enabled states are refreshed just before showing, so Paste matches what the clipboard
    // holds now.
    connect(popContent, &QMenu::aboutToShow, this, [this] { updateActions(); });
}

// Typing into the SQL, the title or the key field marks the definition designed.
void TfrmDesign::connectSignals()
{
    connect(ui->btnPivotRun, &QPushButton::clicked, this,
        [this] { ui::guarded([this] { RunPivot(); }); });
    connect(ui->FMemo, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText in Load also emits textChanged; FLoading and the comparison with the stored
        // SQL keep that from marking the report designed.
        if (FDesigner && !FLoading && FDesigner->ReportSql() != ui->FMemo->toPlainText()) {
            FDesigner->SetReportSql(ui->FMemo->toPlainText());
            FDesigner->SetDesigned(true);
            updateActions();
        }
    });
    // textEdited fires only for the user's typing, not for setText in Load.
    connect(ui->txtReportTitle, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (FDesigner && !FLoading) {
            FDesigner->setReportCaption(text);
            FDesigner->SetDesigned(true);
            updateActions();
        }
    });
    connect(ui->cbKeyFields, &QComboBox::textActivated, this, [this](const QString &text) {
        if (FDesigner && !FLoading) {
            FDesigner->setKeyFields(text);
            FDesigner->SetDesigned(true);
            updateActions();
        }
    });
}

TfrmDesign::~TfrmDesign()
{
    FreeAll();
}

bool TfrmDesign::eventFilter(QObject *watched, QEvent *event)
{
    // Focus entering or leaving the table view is passed to the optional OnGridEnter and
    // OnGridExit hooks.
    if (FGridView && watched == FGridView->tableView()) {
        if (event->type() == QEvent::FocusIn && OnGridEnter)
            OnGridEnter();
        else if (event->type() == QEvent::FocusOut && OnGridExit)
            OnGridExit();
    }
    if (FGridView && event->type() == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        if (auto *footer = qobject_cast<grid::FooterBar *>(watched)) {
            showFooterMenu(footer->columnAt(menuEvent->pos().x()), false, menuEvent->globalPos());
            // Returning true consumes the event, so only this menu appears and not the widget's
            // default one.
            return true;
        }
        if (watched == FGridView->tableView()->viewport()) {
            updateActions();
            popContent->popup(menuEvent->globalPos());
            return true;
        }
    }
    if (FGridView && event->type() == QEvent::ChildAdded && watched == FGridView) {
        // The footer is made when first shown: its menu is the designer's.
        if (auto *footer
            = qobject_cast<grid::FooterBar *>(static_cast<QChildEvent *>(event)->child()))
            footer->installEventFilter(this);
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmDesign::updateActions()
{
    const bool loaded = FDesigner != nullptr;
    const bool hasGrid = FGridView && FGridView->columnCount() > 0;
    // All these are first enabled by "loaded" alone; the lines that follow narrow several of them,
    // so the order of these lines matters.
    for (QAction *a : { AExecuteQuery, ASaveToServer, ACloneReport, AUpdateFromServer, AOpenRpr,
             APageSetup, AShowReport, AResetColumns })
        a->setEnabled(loaded);
    ASaveReport->setEnabled(loaded && FDesigner->isDesigned());
    ACloneReport->setEnabled(loaded && !FDesigner->isNew());
    AUpdateFromServer->setEnabled(loaded && !FDesigner->isNew());
    AShowReport->setEnabled(loaded && !FDesigner->isNew());
    AShowAsFR->setEnabled(loaded && hasGrid);
    AClearFRDesign->setEnabled(loaded && !FDesigner->FastReportDesign().isEmpty());
    for (QAction *a : { ABestFitAllColumns, AShowAllColumns, AHideAllColumns, AFocusPreColumn,
             AFocusNextColumn, AMoveColumnLeft, AMoveColumnRight, AShowGridPreview })
        a->setEnabled(hasGrid);
    ASqlWizard->setEnabled(loaded);
    const qsizetype designSize = loaded ? FDesigner->FastReportDesign().size() : 0;
    // Both create commands are enabled only while the stored band design has at most 9 bytes;
    // ADesignFR needs at least one byte.
    ACreateFRDesing->setEnabled(loaded && designSize <= 9);
    ACreateFRDesingDM->setEnabled(loaded && designSize <= 9);
    ADesignFR->setEnabled(loaded && designSize > 0);
    ACopySettings->setEnabled(loaded && !FDesigner->isNew());
    ACopyReportId->setEnabled(loaded);
    // Paste is offered only when the clipboard text starts with the "~copyReport:" marker and a
    // grid has columns.
    APasteSettings->setEnabled(
        hasGrid && QGuiApplication::clipboard()->text().startsWith(QLatin1String("~copyReport:")));
}

void TfrmDesign::releaseGridView()
{
    if (FGridView)
        FreeGridView(FGridView);
    FGridView = nullptr;
}

void TfrmDesign::makeGridView()
{
    // A new grid view is made over Q inside cxGrid1 for each load; releaseGridView frees it again.
    FGridView = CreateDatasetGridView(ui->cxGrid1, Q);
    FGridView->setObjectName(QStringLiteral("dbgReport"));
    FGridView->setFilterRowVisible(true);
    // The footer's totals come from the database, so a footer never reads the whole result.
    FGridView->setSummarySource(
        [this](const QMap<QString, grid::SummaryKind> &wanted) { return footerTotals(wanted); });
    FGridView->setFooterVisible(true);
    ui->gridPlace->addWidget(FGridView);
    FGridView->installEventFilter(this);
    FGridView->tableView()->installEventFilter(this);
    FGridView->tableView()->viewport()->installEventFilter(this);
    // The selection model may not exist yet, so the focused-column tracking is connected only when
    // it does.
    if (QItemSelectionModel *selection = FGridView->tableView()->selectionModel()) {
        connect(selection, &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex &current) {
                ShowColumnProperties();
                // The column panel is refreshed in every case, but the outside hook is not called
                // while Load is filling the frame.
                if (!FLoading && OnFocusedColumnChanged)
                    OnFocusedColumnChanged(current.column());
            });
    }
    connect(FGridView->tableView(), &QAbstractItemView::clicked, this,
        [this](const QModelIndex &index) {
            // Ctrl held during a click is passed on as the second argument of ColumnClicked.
            ColumnClicked(
                index.column(), QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
        });
    // The filter row and the header's sort are the database's to apply.
    connect(FGridView, &grid::GridView::filterBeforeChange, this,
        [this] { ui::guarded([this] { reopenGrid(); }); });
    connect(FGridView, &grid::GridView::sortingChanged, this,
        [this] { ui::guarded([this] { reopenGrid(); }); });
    // A footer that already exists gets the filter here; one made later is caught by the
    // ChildAdded branch of eventFilter.
    if (QWidget *footer = FGridView->findChild<grid::FooterBar *>())
        footer->installEventFilter(this);
}

void TfrmDesign::Load(TVorReportDesigner *ADesigner)
{
    // The frame runs the typed SQL: only for those who may design this report.
    if (ADesigner)
        RequireDesignRight(ADesigner);
    // An imported designer is kept only while it is the one being shown; loading any other
    // designer frees it.
    if (ADesigner != FImported.get())
        FImported.reset();
    FLoading = true;
    // The guard clears FLoading and refreshes the actions on every way out, including the early
    // return and any exception thrown below.
    struct Done
    {
        TfrmDesign *frame;
        ~Done()
        {
            frame->FLoading = false;
            frame->updateActions();
        }
    } done { this };
    FDesigner = ADesigner;
    FSelectedCells.clear();
    releaseGridView();
    Q->close();
    ui->Pivot->clear();
    ui->Pivot->setRowCount(0);
    ui->Pivot->setColumnCount(0);
    // With no designer, every editor and the pivot field boxes are emptied and no query runs.
    if (!FDesigner) {
        ui->FMemo->clear();
        ui->txtReportTitle->clear();
        ui->txtReportId->clear();
        ui->cbKeyFields->clear();
        ui->cxVerticalGrid1->clear();
        for (QComboBox *box : { ui->cbPivotRows, ui->cbPivotColumns, ui->cbPivotData })
            box->clear();
        return;
    }
    ui->FMemo->setPlainText(FDesigner->ReportSql());
    ui->txtReportTitle->setText(FDesigner->ReportCaption());
    ui->txtReportId->setText(GuidText(FDesigner->ReportId()));
    Q->setConnection(FDesigner->Cnn());
    makeGridView();
    // The stored layout is applied before the first run, since ExecuteQuery saves the grid's
    // current layout back into the designer before it reopens.
    RestoreGridLayoutFromDesigner(FGridView, FDesigner);
    ExecuteQuery();
    RemoveUnboundGridColumns(FGridView);
    // The snapshot is taken after the grid is complete, so a freshly loaded report compares as
    // unchanged.
    FSavedState = designState();
}

QByteArray TfrmDesign::designState()
{
    if (!FDesigner)
        return {};
    QByteArray layout;
    if (FGridView) {
        // Columns are rebuilt and read from the grid first, so the state reflects what is on
        // screen, not the last stored copy.
        CreateGridColumns(FGridView);
        FGridView->ReadColumns();
        layout = WriteGridLayout(FGridView->Columns, FDesigner->SummaryItems);
    }
    QStringList defaults;
    for (const auto &list : { FDesigner->DefaultValues(), FDesigner->DefaultValues2() })
        for (const auto &[field, value] : list)
            defaults << field + u'=' + value;
    const QStringList parts { defaults.join(u'\n'), FDesigner->ReportSql(),
        FDesigner->ReportCaption(), FDesigner->KeyFields(),
        QString::number(int(FDesigner->DefaultReportType())), QString::fromUtf8(layout),
        QString::fromUtf8(FDesigner->PivotDesign().toHex()),
        QString::number(qHash(FDesigner->FastReportDesign())) };
    // The parts are joined with character 0x1F. The pivot design goes in as hex and the band
    // design as its qHash, so large designs are not copied into the state.
    return parts.join(QChar(0x1f)).toUtf8();
}

bool TfrmDesign::HasUnsavedChanges()
{
    // Both must hold: the designed flag alone does not count as a change when the state matches
    // the last snapshot.
    return FDesigner && FDesigner->isDesigned() && designState() != FSavedState;
}

void TfrmDesign::ExecuteQuery()
{
    if (!FDesigner)
        return;
    if (!FGridView)
        makeGridView();
    // The memo keeps the text as typed; only the SQL that runs passes through ReplaceBugunMacro.
    const QString sql = TVorReportDesigner::ReplaceBugunMacro(ui->FMemo->toPlainText());
    // A blank or whitespace-only SQL closes the query and drops every column and key choice, with
    // nothing sent to the database.
    if (sql.trimmed().isEmpty()) {
        Q->close();
        FGridView->Columns.clear();
        FGridView->ApplyColumns();
        ui->cbKeyFields->clear();
        updateActions();
        return;
    }
    const QStringList fields = GetSqlFieldList(sql, FDesigner->Cnn());
    ui->cbKeyFields->clear();
    ui->cbKeyFields->addItems(fields);
    loadPivotFields(fields);
    // The designer's key field is kept when the result still has it (case-insensitive); otherwise
    // the first field is used, or an empty text when the field list is empty.
    const QString key = fields.contains(FDesigner->KeyFields(), Qt::CaseInsensitive)
        ? FDesigner->KeyFields()
        : fields.value(0);
    ui->cbKeyFields->setCurrentText(key);
    // The current layout is stored before the columns are rebuilt so it can be restored onto them;
    // an empty grid is skipped so it does not overwrite a stored layout.
    if (!FGridView->Columns.isEmpty())
        SaveGridLayoutToDesigner(FGridView, FDesigner);
    Q->close();
    Q->setSql(sql);
    Q->openReadOnly();
    CreateGridColumns(FGridView);
    RestoreGridLayoutFromDesigner(FGridView, FDesigner);
    SetColumnCaptionsFromFieldNames(FGridView);
    PrepareLookupColumns(FGridView, FDesigner);
    RemoveUnboundGridColumns(FGridView);
    FSelectedCells.clear();
    updateActions();
    ShowColumnProperties();
}

void TfrmDesign::FreeAll()
{
    // FDestroying is raised only around releasing the grid view, and FDesigner is cleared before
    // it.
    FDestroying = true;
    FDesigner = nullptr;
    FSelectedCells.clear();
    ui->cxVerticalGrid1->clear();
    releaseGridView();
    FDestroying = false;
    if (Q)
        Q->close();
    FImported.reset();
}

void TfrmDesign::SetDefaultReportType(int type)
{
    if (!FDesigner)
        return;
    FDesigner->setDefaultReportType(ReportTypeOf(type));
    FDesigner->SetDesigned(true);
    updateActions();
}

int TfrmDesign::GetDefatulReportType() const
{
    // Without a designer this reports type 0.
    return FDesigner ? int(FDesigner->DefaultReportType()) : 0;
}

void TfrmDesign::cxGrid1Enter()
{
    if (FDesigner) {
        FDesigner->SetDesigned(true);
        updateActions();
    }
}

int TfrmDesign::FocusedColumn() const
{
    if (!FGridView)
        return -1;
    const QModelIndex current = FGridView->tableView()->currentIndex();
    // There is no current cell in an empty or fresh grid, which gives -1.
    return current.isValid() ? current.column() : -1;
}

QString TfrmDesign::ColumnCaption(int column) const
{
    if (!FGridView || column < 0)
        return {};
    return FGridView->model()->headerData(column, Qt::Horizontal).toString();
}

void TfrmDesign::SetColumnCaption(int column, const QString &caption)
{
    // Only columns bound to a field can take a caption, as the column is found by its field name.
    if (!FGridView || column < 0 || !FGridView->columnField(column))
        return;
    // The on-screen state is read into Columns first, so ApplyColumns does not undo other changes
    // made in the grid.
    FGridView->ReadColumns();
    if (TVorGridColumn *c = FGridView->Column(FGridView->columnField(column)->fieldName())) {
        c->Caption = caption;
        FGridView->ApplyColumns();
        if (FDesigner)
            FDesigner->SetDesigned(true);
        updateActions();
    }
}

void TfrmDesign::ASaveReportExecute()
{
    if (!FDesigner || !FDesigner->isDesigned())
        return;
    // The grid layout goes into the designer before saving, so the save includes it.
    if (FGridView && !FGridView->Columns.isEmpty())
        SaveGridLayoutToDesigner(FGridView, FDesigner);
    FDesigner->SaveReport();
    FDesigner->SetDesigned(false);
    // After saving, a new snapshot is taken and the Id box is refreshed from the designer.
    FSavedState = designState();
    ui->txtReportId->setText(GuidText(FDesigner->ReportId()));
    updateActions();
    if (OnReportSaved)
        OnReportSaved(FDesigner);
}

void TfrmDesign::ASaveToServerExecute()
{
    if (!FDesigner)
        return;
    // The design right is checked again here, not only when the report is loaded.
    RequireDesignRight(FDesigner);
    FDesigner->SaveReportToDarvoServer();
}

void TfrmDesign::ACloneReportExecute()
{
    if (!FDesigner || FDesigner->isNew())
        return;
    QString title = QStringLiteral("Kopyası - ") + FDesigner->ReportCaption();
    // Cancelling the title prompt clones nothing.
    if (!TFormML::inputQuery()(this, QStringLiteral("Rapor Çoğalt"),
            QStringLiteral("Yani oluşacak rapor için başlık yazınız"), title))
        return;
    QUuid guid;
    NewGuid(guid);
    db::Query q;
    // The clone is written through the list connection when there is one, else through the
    // report's own connection; the frame keeps showing the original.
    q.setConnection(FDesigner->CnnList() ? FDesigner->CnnList() : FDesigner->Cnn());
    q.setSql(TfrmTree::CloneReportSql(FDatabaseName));
    q.parameters().setValue(QStringLiteral("NEWGUID"), GuidText(guid));
    q.parameters().setValue(QStringLiteral("TITLE"), title);
    q.parameters().setValue(QStringLiteral("GUID"), GuidText(FDesigner->ReportId()));
    q.execSQL();
    FSDM->ShowMsg(QStringLiteral("Kopya rapor oluşturuldu!"));
}

void TfrmDesign::AUpdateFromServerExecute()
{
    if (!FDesigner)
        return;
    if (!FDesigner->isThereServerCopy())
        FSDM->ShowErrorAndAbort(QStringLiteral("Sunucuda kopyası bulunamadı!"));
    // The query and grid are released before the designer is reloaded under them.
    Q->close();
    releaseGridView();
    TVorReportDesigner *d = FDesigner;
    db::Connection *cnn = d->Cnn();
    db::Connection *list = d->CnnList();
    const QString dbName = d->DBName();
    struct Restore
    {
        TVorReportDesigner *d;
        db::Connection *cnn, *list;
        QString dbName;
        ~Restore()
        {
            d->setCnn(cnn);
            d->setCnnList(list);
            d->setDBName(dbName);
        }
    };
    {
        // For the load, the designer reads from dbVORLANE and STD_REPORTS; Restore's destructor
        // puts its own connections and database name back at the end of this block, even if
        // LoadReport throws.
        Restore restore { d, cnn, list, dbName };
        d->setCnn(FSDM->dbVORLANE);
        d->setCnnList(FSDM->dbVORLANE);
        d->setDBName(QStringLiteral("STD_REPORTS"));
        d->LoadReport(GuidText(d->ReportId()), false);
    }
    // The server copy counts as an existing report with unsaved changes, so Save is enabled for
    // it.
    d->setNew(false);
    d->SetDesigned(true);
    Load(d);
}

void TfrmDesign::AOpenRprExecute()
{
    if (!FDesigner)
        return;
    std::unique_ptr<TVorReportDesigner> imported = TVorReportDesigner::CreateNewReportFromRprFile(
        FDesigner->Aktif_Modul, QString(), GuidText(FDesigner->MasterGuid()));
    // When nothing is imported, the frame keeps its current report.
    if (!imported)
        return;
    imported->setCnn(FDesigner->Cnn());
    imported->setCnnList(FDesigner->CnnList());
    imported->setDBName(FDesigner->DBName());
    // The raw pointer is taken before ownership moves into FImported.
    TVorReportDesigner *shown = imported.get();
    // Unloading first frees any older import. Because shown then equals FImported.get(), the
    // second Load keeps it instead of resetting it.
    Load(nullptr);
    FImported = std::move(imported);
    Load(shown);
}

void TfrmDesign::ABestFitAllColumnsExecute()
{
    if (!FGridView)
        return;
    // ReadColumns copies the fitted widths into Columns, where the layout is saved from.
    FGridView->applyBestFit();
    FGridView->ReadColumns();
    if (FDesigner)
        FDesigner->SetDesigned(true);
    updateActions();
}

void TfrmDesign::APageSetupExecute()
{
    if (!FDesigner)
        return;
    // This A4 portrait layout with 10 mm margins is the fallback; LoadPageDesign fills in the
    // designer's stored settings.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
        QPageLayout::Millimeter);
    LoadPageDesign(layout, FDesigner);
    if (!editPageLayout(this, layout))
        return;
    // The designer's page design is replaced only when the dialog is confirmed.
    FDesigner->PreviewDesign() = PageDesignOf(layout);
    FDesigner->SetDesigned(true);
    updateActions();
}

void TfrmDesign::AClearFRDesignExecute()
{
    if (!FDesigner || FDesigner->FastReportDesign().isEmpty())
        return;
    if (!FSDM->ConfirmMsg(QStringLiteral("Rapor tasarımını silmek istediğinizden emin misiniz ?")))
        return;
    // The band design is emptied in place; updateActions then enables both create commands again.
    FDesigner->FastReportDesign().clear();
    FDesigner->SetDesigned(true);
    updateActions();
}

void TfrmDesign::AShowReportExecute()
{
    if (!FDesigner || FDesigner->isNew())
        return;
    RunReportById(GuidText(FDesigner->ReportId()), FDesigner->Cnn(), FDesigner->CnnList());
}

void TfrmDesign::AShowAllColumnsExecute()
{
    if (!FGridView)
        return;
    for (int c = 0; c < FGridView->columnCount(); ++c)
        FGridView->setColumnVisible(c, true);
    FGridView->ReadColumns();
    if (FDesigner)
        FDesigner->SetDesigned(true);
    updateActions();
}

void TfrmDesign::AHideAllColumnsExecute()
{
    if (!FGridView)
        return;
    for (int c = 0; c < FGridView->columnCount(); ++c)
        FGridView->setColumnVisible(c, false);
    FGridView->ReadColumns();
    if (FDesigner)
        FDesigner->SetDesigned(true);
    updateActions();
}

void TfrmDesign::AResetColumnsExecute()
{
    if (!FDesigner)
        return;
    if (FGridView) {
        // All layout data is discarded before the query is run again, so ExecuteQuery rebuilds the
        // columns only from the result's fields.
        FGridView->Columns.clear();
        FGridView->ApplyColumns();
    }
    FDesigner->DefaultValues().clear();
    FDesigner->DefaultValues2().clear();
    FDesigner->GridDesign().clear();
    FDesigner->SetDesigned(true);
    ExecuteQuery();
}

void TfrmDesign::focusColumn(int visual)
{
    // The argument is a visual position; it is turned into the logical column the model uses, on
    // the current row or on row 0.
    QHeaderView *header = FGridView->tableView()->horizontalHeader();
    const int logical = header->logicalIndex(visual);
    if (logical < 0)
        return;
    QModelIndex current = FGridView->tableView()->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    FGridView->tableView()->setCurrentIndex(FGridView->tableView()->model()->index(row, logical));
}

void TfrmDesign::AFocusPreColumnExecute()
{
    if (!FGridView)
        return;
    QHeaderView *header = FGridView->tableView()->horizontalHeader();
    const int column = FocusedColumn();
    // With no focused column the search starts past the end, so the last visible column is chosen;
    // hidden sections are skipped, and at the first visible column nothing happens.
    int visual = column < 0 ? header->count() : header->visualIndex(column);
    while (--visual >= 0) {
        if (!header->isSectionHidden(header->logicalIndex(visual))) {
            focusColumn(visual);
            return;
        }
    }
}

void TfrmDesign::AFocusNextColumnExecute()
{
    if (!FGridView)
        return;
    QHeaderView *header = FGridView->tableView()->horizontalHeader();
    const int column = FocusedColumn();
    // With no focused column the search starts before the start, so the first visible column gets
    // focus.
    int visual = column < 0 ? -1 : header->visualIndex(column);
    while (++visual < header->count()) {
        if (!header->isSectionHidden(header->logicalIndex(visual))) {
            focusColumn(visual);
            return;
        }
    }
}

void TfrmDesign::moveFocusedColumn(int by)
{
    if (!FGridView)
        return;
    const int column = FocusedColumn();
    if (column < 0)
        return;
    QHeaderView *header = FGridView->tableView()->horizontalHeader();
    const int from = header->visualIndex(column);
    const int to = from + by;
    // A step past either end does nothing; for example, moving left from visual position 0 gives
    // -1 and is ignored.
    if (to < 0 || to >= header->count())
        return;
    header->moveSection(from, to);
    // ReadColumns records the new order in Columns, so it goes into the saved layout.
    FGridView->ReadColumns();
    if (FDesigner)
        FDesigner->SetDesigned(true);
    updateActions();
}

void TfrmDesign::AMoveColumnLeftExecute()
{
    moveFocusedColumn(-1);
}

void TfrmDesign::AMoveColumnRightExecute()
{
    moveFocusedColumn(1);
}
