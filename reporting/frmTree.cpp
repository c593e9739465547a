/*
 * Shows a module's report catalogue as a tree and lets the user arrange, prepare, preview and
 * design its reports. PrepareReports must run first: it checks the database name, stores the
 * connections and module, creates the shared run designer dsg and calls LoadTree, which reads
 * RT_REPORTS and links nodes by GUID. The arranging actions change the widget and then write
 * TITLE, MASTERGUID, REPORTTYPE and ORDERNO back by GUID, with ORDERNO being a node's preorder
 * position. FFilling marks changes the code makes so itemEdited ignores them, and FRenaming marks
 * a user rename. dsg runs the focused report with frmFilter1, and FEditDsg is the separate
 * definition shown in frmDesign.
 */
#include "reporting/frmTree.h"

#include "core/SDM.h"
#include "forms/FormMLU.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/sys/TurkishText.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "reporting/FReportRights.h"
#include "reporting/FReportingToolPreview.h"
#include "reporting/ReportGrid.h"
#include "reporting/ReportTreeWidget.h"
#include "reporting/frmDesign.h"
#include "reporting/frmFilter.h"

#include "ui_frmTree.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The report databases are named by the program ("DARVOSETUP", "STD_REPORTS"), never typed.
QString checkedDatabaseName(const QString &name)
{
    // A letter or underscore, then up to 63 letters, digits or underscores. The name is spliced
    // into statements as the "%1.." prefix, so anything else is refused with a TVorReportError.
    // For example, "STD_REPORTS" passes, while "STD-REPORTS" and an empty name throw.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    if (!plain.match(name).hasMatch())
        throw TVorReportError(QStringLiteral("Geçersiz rapor veritabanı adı: %1").arg(name));
    return name;
}

// A fresh GUID in text form. newNode gives one to each new node, and the clone statement uses one
// for the copied row.
QString newGuidText()
{
    QUuid guid;
    NewGuid(guid);
    return GuidText(guid);
}

// Only the TITLE column's font changes. LoadTree and newNode call this on categories (bold) and
// reports (normal).
void setBold(QTreeWidgetItem *node, bool bold)
{
    QFont f = node->font(TfrmTree::TITLE);
    f.setBold(bold);
    node->setFont(TfrmTree::TITLE, f);
}

// Titles with the search text drawn highlighted (blue on the focused node, yellow elsewhere);
// categories bold.
class ReportTreeDelegate : public QStyledItemDelegate
{
public:
    ReportTreeDelegate(TfrmTree *frame)
        : QStyledItemDelegate(frame)
        , m_frame(frame)
    {
    }
    // The search text is matched in Turkish upper case on both sides, and the position found is
    // then used on the shown text. For "Satış Raporu" and "rap", at is 6 and the pieces are "Satış
    // ", "Rap" and "oru"; the middle piece gets the coloured background.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const QString needle = m_frame->SearchHighlight();
        const QString text = index.data(Qt::DisplayRole).toString();
        const QString upperText = sys::turkish::upper(text);
        const QString upperNeedle = sys::turkish::upper(needle);
        // Upper-casing can change a string's length, and then positions in upperText no longer
        // match text, so the ordinary paint is used instead.
        const int at = needle.isEmpty() || upperText.size() != text.size()
            ? -1
            : int(upperText.indexOf(upperNeedle));
        if (at < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString shownText = opt.text;
        // With the text cleared, drawControl paints only the background, selection and icon; the
        // three pieces below are then drawn over it by hand.
        opt.text.clear();
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // Blue or yellow depends on whether this index is the tree's current index, not on
        // keyboard focus.
        const bool focused = m_frame->ui->TTree->currentIndex() == index;
        const bool selected = opt.state & QStyle::State_Selected;
        const QColor normal = opt.palette.color(
            QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->setFont(opt.font);
        const QFontMetrics metrics(opt.font);
        int x = textRect.left() + 2;
        const QString parts[3] = { shownText.left(at), shownText.mid(at, needle.size()),
            shownText.mid(at + needle.size()) };
        // The pieces are laid end to end: each starts where the previous one's measured width
        // ended.
        for (int i = 0; i < 3; ++i) {
            const int w = metrics.horizontalAdvance(parts[i]);
            const QRect r(x, textRect.top(), w, textRect.height());
            if (i == 1) {
                painter->fillRect(r, focused ? QColor(Qt::blue) : QColor(Qt::yellow));
                painter->setPen(focused ? QColor(Qt::white) : QColor(Qt::black));
            } else {
                painter->setPen(normal);
            }
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, parts[i]);
            x += w;
        }
        painter->restore();
    }

private:
    TfrmTree *m_frame;
};

} // namespace

// The delegate gets the frame so it can read the search text and the current index while painting.
// updateActions runs last so the actions start matching an empty selection.
TfrmTree::TfrmTree(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TfrmTree>())
{
    setObjectName(QStringLiteral("frmTree"));
    ui->setupUi(this);
    ui->TTree->setItemDelegate(new ReportTreeDelegate(this));
    // The buttons' ids are the output types' tags.
    int tag = 0;
    for (QToolButton *b : { ui->btnRType1, ui->btnRType2, ui->btnRType3, ui->btnRType4,
             ui->btnRType5, ui->btnRType6 })
        ui->RTypeGroup->setId(b, tag++);
    createActions();
    connectSignals();
    updateActions();
}

void TfrmTree::createActions()
{
    // Each action is owned by the frame, triggers its slot and is added to the frame, so its
    // shortcut works anywhere in the frame.
    const auto action
        = [this](QAction *&a, const char *name, const QString &caption, void (TfrmTree::*slot)()) {
              a = new QAction(caption, this);
              a->setObjectName(QString::fromLatin1(name));
              connect(a, &QAction::triggered, this, slot);
              addAction(a);
          };
    action(AEditReport, "AEditReport", QStringLiteral("Raporu Düzenle"),
        &TfrmTree::AEditReportExecute);
    action(APreview, "APreview", QStringLiteral("Önizle"), &TfrmTree::APreviewExecute);
    action(
        ANewReport, "ANewReport", QStringLiteral("Yeni Rapor Ekle"), &TfrmTree::ANewReportExecute);
    action(APrepare, "APrepare", QStringLiteral("Hazırla"), &TfrmTree::APrepareExecute);
    action(ATreeNewNode, "ATreeNewNode", QStringLiteral("Yeni Kategori"),
        &TfrmTree::ATreeNewNodeExecute);
    action(ATreeNewSubNode, "ATreeNewSubNode", QStringLiteral("Yeni Alt Kategori"),
        &TfrmTree::ATreeNewSubNodeExecute);
    action(ATreeDeleteNode, "ATreeDeleteNode", QStringLiteral("Sil"),
        &TfrmTree::ATreeDeleteNodeExecute);
    action(ATreeExpand, "ATreeExpand", QStringLiteral("Genişlet"), &TfrmTree::ATreeExpandExecute);
    action(ATreeColapse, "ATreeColapse", QStringLiteral("Daralt"), &TfrmTree::ATreeColapseExecute);
    action(
        ATreeMoveUp, "ATreeMoveUp", QStringLiteral("Yukarı Taşı"), &TfrmTree::ATreeMoveUpExecute);
    action(ATreeMoveDown, "ATreeMoveDown", QStringLiteral("Aşağı Taşı"),
        &TfrmTree::ATreeMoveDownExecute);
    action(ATreeMoveLeft, "ATreeMoveLeft", QStringLiteral("Üst Kategoriye Taşı"),
        &TfrmTree::ATreeMoveLeftExecute);
    action(ATreeNewReport, "ATreeNewReport", QStringLiteral("Yeni Rapor Ekle"),
        &TfrmTree::ATreeNewReportExecute);
    action(
        ATreeRename, "ATreeRename", QStringLiteral("İsim Değiştir"), &TfrmTree::ATreeRenameExecute);
    action(ATreeReorderAll, "ATreeReorderAll", QStringLiteral("Sıralamayı Düzenle"),
        &TfrmTree::ATreeReorderAllExecute);
    action(ATreeCloneReport, "ATreeCloneReport", QStringLiteral("Çoğalt"),
        &TfrmTree::ATreeCloneReportExecute);

    // The tree's own menu: what the host's ribbon offers, on the node under the mouse.
    for (QAction *a : { APreview, AEditReport, ANewReport, ATreeNewNode, ATreeNewSubNode,
             ATreeNewReport, ATreeRename, ATreeCloneReport, ATreeDeleteNode, ATreeMoveUp,
             ATreeMoveDown, ATreeMoveLeft, ATreeReorderAll })
        ui->TTree->addAction(a);
}

void TfrmTree::connectSignals()
{
    // Type button clicks and drops reach their handlers through ui::guarded, unlike the direct
    // connections below.
    connect(ui->RTypeGroup, &QButtonGroup::idClicked, this,
        [this](int tag) { ui::guarded([&] { btnRTypeClick(tag); }); });
    connect(ui->TTree, &reporting::ReportTreeWidget::nodeDropped, this,
        [this](QTreeWidgetItem *target, DropPlace place) {
            ui::guarded([&] { DropNode(target, place); });
        });
    // textEdited fires only on user typing, so clearing the box through btnSearchClear does not
    // start a search; that handler repaints the tree itself so the highlights disappear.
    connect(ui->txtSearch, &QLineEdit::textEdited, this, &TfrmTree::txtSearchChange);
    connect(ui->btnSearchNext, &QPushButton::clicked, this, &TfrmTree::btnSearchNextClick);
    connect(ui->btnSearchClear, &QPushButton::clicked, this, [this] {
        ui->txtSearch->clear();
        ui->TTree->viewport()->update();
    });
    connect(ui->TTree, &QTreeWidget::currentItemChanged, this, [this] { updateActions(); });
    // Every itemChanged reaches itemEdited, which is why the code sets FFilling around its own
    // item changes.
    connect(ui->TTree, &QTreeWidget::itemChanged, this, &TfrmTree::itemEdited);
}

TfrmTree::~TfrmTree()
{
    // Runs before the ui member is destroyed, so the filter and design frames can still be reached
    // while the designers are released.
    FreeAll();
}

// Lists the module's rows, leaving out every report for which the user has a rights row with
// RIGHTS below 1. IMGINDEX is 0 when REPORTTYPE is null or 0 and 1 otherwise; LoadTree stores it
// as ReportTypeRole, which isReport tests. Rows come in ORDERNO order, so siblings keep their
// stored order.
QString TfrmTree::TreeSql(const QString &dbName)
{
    return QStringLiteral(
        " SELECT PARENTID,REPORTID,TITLE,CASE WHEN ISNULL(REPORTTYPE,0)=0 THEN     "
        "0 ELSE 1 END AS IMGINDEX,  ORDERNO,REPORTTYPE, GUID, MASTERGUID, MODULEID "
        "FROM %1..RT_REPORTS R  WHERE R.MODULEID = :MODULEID AND NOT EXISTS "
        "(SELECT 1 FROM %1..RT_USERRIGHTS UR WHERE UR.REPORTID=R.REPORTID AND "
        "UR.USERCODE=:USERCODE AND UR.RIGHTS<1) ORDER BY ORDERNO ")
        .arg(dbName);
}

QString TfrmTree::CloneReportSql(const QString &dbName)
{
    // The same column list is used on both sides of the copy. On the insert side, %1 and %2 become
    // TITLE and RPRNAME. On the select side they become :TITLE and NULL, so the copy gets the
    // typed title, no RPRNAME and the new GUID, and every other listed column comes from the
    // source row.
    static const char *const columns
        = "KULLANICI_ID, SOL, UST, GENISLIK, YUKSEKLIK, BASLIK, MESAJ, SILINDI, RENK, "
          "GORUNURLUK, YENI_MI, TARIH, FIRMAID, STAKIPID, REPORTTYPE, MODULEID, %1, SQL, "
          "GRIDDESIGN, FRDESIGN, PAGEDESIGN, STYLESNAME, DEFAULTFORMAT, PARENTID, VIEW1, "
          "VIEW2, VIEW3, VIEW4, VIEW5, ORDERNO, VIEW1_TITLE, VIEW2_TITLE, VIEW3_TITLE, "
          "VIEW4_TITLE, VIEW5_TITLE, PIVOTDESIGN, PIVOT_VIEW1, PIVOT_VIEW2, PIVOT_VIEW3, "
          "PIVOT_VIEW4, PIVOT_VIEW5, MASTERGUID, KEYFIELDS, %2";
    const QString into
        = QString::fromLatin1(columns).arg(QStringLiteral("TITLE"), QStringLiteral("RPRNAME"));
    const QString from
        = QString::fromLatin1(columns).arg(QStringLiteral(":TITLE"), QStringLiteral("NULL"));
    return QStringLiteral("INSERT INTO %1..RT_REPORTS (GUID, %2) SELECT :NEWGUID, %3 FROM "
                          "%1..RT_REPORTS WHERE [GUID] = :GUID")
        .arg(dbName, into, from);
}

bool TfrmTree::isReport(const QTreeWidgetItem *node)
{
    // ReportTypeRole 1 is a report and 0 is a category; a null node counts as no report.
    return node && node->data(TITLE, ReportTypeRole).toInt() == 1;
}

void TfrmTree::PrepareReports(db::Connection *DB, TfrmDesign *AFrameDesign, int AAktif_Modul,
    const QString &ADatabaseName, db::Connection *ListDB, const QString &FUserG_)
{
    // Drops the previous designers and unbinds the filter before a new database or module is
    // bound.
    FreeAll();
    FDatabaseName = checkedDatabaseName(ADatabaseName);
    FDB = DB;
    // Without a list connection, the catalogue is read and written through the report connection.
    FListDB = ListDB ? ListDB : DB;
    frmDesign = AFrameDesign;
    FAktif_Modul = AAktif_Modul;
    FUserG = FUserG_;
    dsg = new TVorReportDesigner(this);
    dsg->setDBName(FDatabaseName);
    dsg->setCnn(FDB);
    dsg->setCnnList(FListDB);
    // The tree is read only after the name, connections and module are in place, since TreeSql and
    // its parameters use them.
    LoadTree();
}

void TfrmTree::LoadTree()
{
    db::Query q;
    q.setConnection(FListDB);
    q.setSql(TreeSql(FDatabaseName));
    q.setFetchSize(0);
    q.parameters().setValue(QStringLiteral("MODULEID"), FAktif_Modul);
    q.parameters().setValue(QStringLiteral("USERCODE"), FUserG);
    q.open();
    // The focused node is remembered by GUID so the same entry can be focused again after the
    // rebuild.
    const QString focused = ui->TTree->currentItem()
        ? ui->TTree->currentItem()->data(TITLE, GuidRole).toString()
        : QString();
    // Clearing and filling raise itemChanged, and FFilling keeps itemEdited from treating this as
    // a rename.
    FFilling = true;
    ui->TTree->clear();
    QHash<QString, QTreeWidgetItem *> byGuid;
    QList<QPair<QTreeWidgetItem *, QString>> pending; // node, its MASTERGUID
    // Parents are linked in a second pass, because a child row can come before its parent in
    // ORDERNO order.
    for (q.first(); !q.eof(); q.next()) {
        auto *node = new QTreeWidgetItem;
        node->setText(TITLE, q.fieldByName(QStringLiteral("TITLE"))->asString());
        const QString guid = q.fieldByName(QStringLiteral("GUID"))->asString();
        node->setData(TITLE, GuidRole, guid);
        node->setData(
            TITLE, MasterGuidRole, q.fieldByName(QStringLiteral("MASTERGUID"))->asString());
        node->setData(TITLE, ReportTypeRole, q.fieldByName(QStringLiteral("IMGINDEX"))->value());
        node->setData(TITLE, ReportIdRole, q.fieldByName(QStringLiteral("REPORTID"))->value());
        setBold(node, !isReport(node));
        byGuid.insert(guid, node);
        // pending keeps the query's order, so the second pass adds siblings in ORDERNO order.
        pending << qMakePair(node, node->data(TITLE, MasterGuidRole).toString());
    }
    // Parents are found by GUID; a row without one, or one that is its own ancestor, is on top.
    for (const auto &[node, master] : pending) {
        QTreeWidgetItem *parent = byGuid.value(master);
        int steps = 0;
        // Walks up the ancestors, at most pending.size() + 1 steps, so a loop that does not pass
        // through this node still ends. For example, if A's master is B and B's master is A, the
        // walk from each one reaches itself, and both go to the top.
        for (QTreeWidgetItem *p = parent; p && steps <= pending.size();
             p = byGuid.value(p->data(TITLE, MasterGuidRole).toString()), ++steps) {
            if (p == node) {
                parent = nullptr;
                break;
            }
        }
        if (parent)
            parent->addChild(node);
        else
            ui->TTree->addTopLevelItem(node);
    }
    FFilling = false;
    // If the remembered node is gone, nothing is focused and the actions are updated for an empty
    // selection.
    if (QTreeWidgetItem *again = byGuid.value(focused))
        ui->TTree->setCurrentItem(again);
    updateActions();
}

QList<QTreeWidgetItem *> TfrmTree::allNodes() const
{
    // Preorder over the whole tree, including collapsed branches. A node's position here is the
    // ORDERNO that SaveNode, renumberChildren and Reorder write.
    QList<QTreeWidgetItem *> out;
    for (QTreeWidgetItemIterator it(ui->TTree); *it; ++it)
        out << *it;
    return out;
}

int TfrmTree::absoluteIndex(const QTreeWidgetItem *node) const
{
    // Builds the full node list on each call, so each use costs time in proportion to the tree's
    // size.
    return int(allNodes().indexOf(const_cast<QTreeWidgetItem *>(node)));
}

void TfrmTree::updateActions()
{
    QTreeWidgetItem *node = ui->TTree->currentItem();
    const bool any = node != nullptr;
    // Arranging the tree is designing: without the right only browsing and running are offered.
    const bool design = MayDesignReports();
    // Running needs only a report node; editing the definition also needs the design right.
    APrepare->setEnabled(isReport(node));
    APreview->setEnabled(isReport(node));
    AEditReport->setEnabled(design && isReport(node));
    // A new report is stored through the list connection, so the action is disabled without one.
    ANewReport->setEnabled(design && FListDB);
    ATreeDeleteNode->setEnabled(design && any);
    ATreeExpand->setEnabled(any);
    ATreeColapse->setEnabled(any);
    ATreeMoveUp->setEnabled(design && any);
    ATreeMoveDown->setEnabled(design && any);
    ATreeMoveLeft->setEnabled(design && any);
    ATreeRename->setEnabled(design && any);
    ATreeCloneReport->setEnabled(design && isReport(node));
    for (QAction *a : { ATreeNewNode, ATreeNewSubNode, ATreeNewReport, ATreeReorderAll })
        a->setEnabled(design);
}

QTreeWidgetItem *TfrmTree::newNode(QTreeWidgetItem *parent, int type, const QString &title)
{
    // Only the widget changes here; storing the row is left to the caller. The new node's master
    // is its parent's GUID, or empty on top.
    auto *node = new QTreeWidgetItem;
    node->setText(TITLE, title);
    node->setData(TITLE, GuidRole, newGuidText());
    node->setData(
        TITLE, MasterGuidRole, parent ? parent->data(TITLE, GuidRole).toString() : QString());
    node->setData(TITLE, ReportTypeRole, type);
    // FFilling is set because adding the node and changing its font can raise itemChanged, which
    // must not count as a rename.
    FFilling = true;
    setBold(node, type != 1);
    if (parent) {
        parent->addChild(node);
        parent->setExpanded(true);
    } else {
        ui->TTree->addTopLevelItem(node);
    }
    FFilling = false;
    ui->TTree->setCurrentItem(node);
    return node;
}

void TfrmTree::ATreeNewNodeExecute()
{
    RequireDesignRight();
    QTreeWidgetItem *node = ui->TTree->currentItem();
    // A category beside the current node, or on top when nothing is focused or the focused node is
    // on top.
    newNode(node ? node->parent() : nullptr, 0, QStringLiteral("Yeni Kategori"));
}

void TfrmTree::ATreeNewSubNodeExecute()
{
    RequireDesignRight();
    QTreeWidgetItem *node = ui->TTree->currentItem();
    // A category under the focused category, or beside the focused report.
    newNode(isReport(node) ? node->parent() : node, 0, QStringLiteral("Yeni Alt Kategori"));
}

void TfrmTree::ATreeNewReportExecute()
{
    RequireDesignRight();
    QTreeWidgetItem *node = ui->TTree->currentItem();
    newNode(isReport(node) ? node->parent() : node, 1, QStringLiteral("Yeni Rapor"));
    // Opens the title editor on the new node; when the user commits the edit, itemEdited stores
    // the row through SaveNode.
    ATreeRenameExecute();
}

void TfrmTree::SaveNode(QTreeWidgetItem *node)
{
    // Does nothing without a node or a list connection.
    if (!node || !FListDB)
        return;
    const QString guid = node->data(TITLE, GuidRole).toString();
    const QVariant type = node->data(TITLE, ReportTypeRole);
    // The values follow the placeholder order, which is the same in both statements. A node with
    // no type is stored as a null integer, and ORDERNO is the node's preorder position: the fifth
    // node in the tree stores 4.
    const QVariantList values = { node->text(TITLE), node->data(TITLE, MasterGuidRole).toString(),
        type.isValid() ? type : QVariant(QMetaType(QMetaType::Int)), FAktif_Modul,
        absoluteIndex(node), guid };
    const int changed = FListDB->execute(
        QStringLiteral("UPDATE %1..RT_REPORTS SET TITLE = ?, MASTERGUID = ?, REPORTTYPE = ?, "
                       "MODULEID = ?, ORDERNO = ? WHERE GUID = ?")
            .arg(FDatabaseName),
        values);
    // An update that changes no row means the GUID is not stored yet, so the same values are
    // inserted.
    if (changed == 0)
        FListDB->execute(
            QStringLiteral("INSERT INTO %1..RT_REPORTS (TITLE, MASTERGUID, REPORTTYPE, "
                           "MODULEID, ORDERNO, GUID) VALUES (?, ?, ?, ?, ?, ?)")
                .arg(FDatabaseName),
            values);
}

void TfrmTree::ATreeDeleteNodeExecute()
{
    RequireDesignRight();
    QTreeWidgetItem *node = ui->TTree->currentItem();
    if (!node)
        return;
    // The question names what the focused node is. A category's row goes alone: what lies
    // under it stays stored and shows at the top level when the tree is read again.
    if (!FSDM->ConfirmMsg(!isReport(node)
                ? QStringLiteral("Kırılımı silmek istediğinizden emin misiniz ? Altındaki "
                                 "raporlar silinmez; ağaç yeniden okununca en üst seviyede "
                                 "görünürler.")
                : QStringLiteral("Rapor kaydını silmek istediğinizden emin misiniz ?")))
        throw ui::SilentAbort();
    // Only the focused node's row is deleted. Deleting the item also takes its child items out of
    // the widget.
    FListDB->execute(QStringLiteral("DELETE FROM %1..RT_REPORTS WHERE GUID = ?").arg(FDatabaseName),
        { node->data(TITLE, GuidRole).toString() });
    delete node;
    updateActions();
}

void TfrmTree::ATreeExpandExecute()
{
    if (QTreeWidgetItem *node = ui->TTree->currentItem())
        node->setExpanded(true);
}

void TfrmTree::ATreeColapseExecute()
{
    if (QTreeWidgetItem *node = ui->TTree->currentItem())
        node->setExpanded(false);
}

void TfrmTree::moveNode(QTreeWidgetItem *node, QTreeWidgetItem *newParent, int index)
{
    // FFilling is set while the item is taken out and inserted again, so the itemChanged signals
    // from this are ignored.
    FFilling = true;
    QTreeWidgetItem *oldParent = node->parent();
    if (oldParent)
        oldParent->removeChild(node);
    else
        ui->TTree->takeTopLevelItem(ui->TTree->indexOfTopLevelItem(node));
    if (newParent)
        newParent->insertChild(index, node);
    else
        ui->TTree->insertTopLevelItem(index, node);
    // The new master GUID is what makes LoadTree put the node under its new parent again.
    node->setData(
        TITLE, MasterGuidRole, newParent ? newParent->data(TITLE, GuidRole).toString() : QString());
    FFilling = false;
    ui->TTree->setCurrentItem(node);
    // The siblings take their places' numbers with it, so the tree reads back as it is shown.
    FListDB->beginTrans();
    try {
        SaveNode(node);
        renumberChildren(newParent);
        FListDB->commitTrans();
    } catch (...) {
        FListDB->rollbackTrans();
        throw;
    }
}

void TfrmTree::renumberChildren(QTreeWidgetItem *parent)
{
    // A null parent means the top level. Only this level's rows are written; their descendants
    // keep their stored numbers.
    const int count = parent ? parent->childCount() : ui->TTree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *child = parent ? parent->child(i) : ui->TTree->topLevelItem(i);
        FListDB->execute(QStringLiteral("UPDATE %1..RT_REPORTS SET ORDERNO = ? WHERE GUID = ?")
                             .arg(FDatabaseName),
            { absoluteIndex(child), child->data(TITLE, GuidRole).toString() });
    }
}

bool TfrmTree::DropNode(QTreeWidgetItem *target, DropPlace position)
{
    RequireDesignRight();
    QTreeWidgetItem *node = ui->TTree->currentItem();
    // A drop needs a current node, and a node cannot be dropped on itself.
    if (!node || target == node)
        return false;
    for (QTreeWidgetItem *p = target; p; p = p->parent())
        if (p == node)
            return false; // into its own branch
    QTreeWidgetItem *parent = nullptr;
    int index = 0;
    switch (position) {
    case OnNode:
        // Only a category can take a child; the node goes after its last child.
        if (!target || isReport(target))
            return false;
        parent = target;
        index = target->childCount();
        break;
    case AboveNode:
    case BelowNode: {
        parent = target->parent();
        index = parent ? parent->indexOfChild(target) : ui->TTree->indexOfTopLevelItem(target);
        if (position == BelowNode)
            ++index;
        break;
    }
    case OnView:
        // Dropped on empty space, the node goes last on the top level.
        index = ui->TTree->topLevelItemCount();
        break;
    }
    // Taking the node out first moves the places after it one up.
    QTreeWidgetItem *oldParent = node->parent();
    const int from
        = oldParent ? oldParent->indexOfChild(node) : ui->TTree->indexOfTopLevelItem(node);
    // Example: a node at position 1 dropped below its sibling at position 3 asks for 4. After the
    // node is removed, that sibling is at 2, so the node is inserted at 3.
    if (oldParent == parent && from < index)
        --index;
    moveNode(node, parent, index);
    if (parent)
        parent->setExpanded(true);
    return true;
}

void TfrmTree::ATreeMoveUpExecute()
{
    moveCurrentAmongSiblings(-1);
}

void TfrmTree::ATreeMoveDownExecute()
{
    moveCurrentAmongSiblings(1);
}

// The current node `step` places up (negative) or down among its siblings, where there is room.
void TfrmTree::moveCurrentAmongSiblings(int step)
{
    RequireDesignRight();
    QTreeWidgetItem *node = ui->TTree->currentItem();
    if (!node)
        return;
    QTreeWidgetItem *parent = node->parent();
    // The position is among the siblings, or among the top-level nodes when there is no parent.
    const int index = parent ? parent->indexOfChild(node) : ui->TTree->indexOfTopLevelItem(node);
    const int count = parent ? parent->childCount() : ui->TTree->topLevelItemCount();
    const int to = index + step;
    // A step past either end does nothing; for example, the first child does not move up.
    if (to >= 0 && to < count)
        moveNode(node, parent, to);
}

void TfrmTree::ATreeMoveLeftExecute()
{
    RequireDesignRight();
    QTreeWidgetItem *node = ui->TTree->currentItem();
    if (!node || !node->parent())
        return;
    // The node goes to the grandparent level, as its first entry rather than beside its old
    // parent.
    moveNode(node, node->parent()->parent(), 0);
}

void TfrmTree::ATreeRenameExecute()
{
    RequireDesignRight();
    QTreeWidgetItem *node = ui->TTree->currentItem();
    if (!node)
        return;
    // The item is editable only during this edit. setFlags raises itemChanged, so FFilling is set
    // around it.
    FFilling = true;
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    FFilling = false;
    // Tells itemEdited that the next change is the user's new title.
    FRenaming = true;
    ui->TTree->editItem(node, TITLE);
}

void TfrmTree::itemEdited(QTreeWidgetItem *item, int)
{
    // A change made by the code, or one made when no rename is running, stores nothing.
    if (FFilling || !FRenaming)
        return;
    FRenaming = false;
    FFilling = true;
    // Makes the item read-only again before storing the new title.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    FFilling = false;
    SaveNode(item);
}

void TfrmTree::Reorder()
{
    // Each node's ORDERNO is set to its preorder position, all in one transaction: three nodes
    // store 0, 1 and 2.
    const QList<QTreeWidgetItem *> nodes = allNodes();
    FListDB->beginTrans();
    try {
        for (int i = 0; i < nodes.size(); ++i)
            FListDB->execute(QStringLiteral("UPDATE %1..RT_REPORTS SET ORDERNO = ? WHERE GUID = ?")
                                 .arg(FDatabaseName),
                { i, nodes[i]->data(TITLE, GuidRole).toString() });
        FListDB->commitTrans();
    } catch (...) {
        FListDB->rollbackTrans();
        throw;
    }
}

void TfrmTree::ATreeReorderAllExecute()
{
    RequireDesignRight();
    Reorder();
}

void TfrmTree::ATreeCloneReportExecute()
{
    RequireDesignRight();
    QTreeWidgetItem *node = ui->TTree->currentItem();
    if (!isReport(node))
        return;
    // The suggested title is the source's title with a prefix. If the user cancels the question,
    // nothing is copied.
    QString title = QStringLiteral("Kopyası - ") + node->text(TITLE);
    if (!TFormML::inputQuery()(this, QStringLiteral("Rapor Çoğalt"),
            QStringLiteral("Yeni oluşacak rapor için başlık yazınız"), title))
        return;
    db::Query q;
    q.setConnection(FListDB);
    q.setSql(CloneReportSql(FDatabaseName));
    q.parameters().setValue(QStringLiteral("NEWGUID"), newGuidText());
    q.parameters().setValue(QStringLiteral("TITLE"), title);
    q.parameters().setValue(QStringLiteral("GUID"), node->data(TITLE, GuidRole).toString());
    // Only the database changes; the copy appears in the tree when the tree is read again.
    q.execSQL();
    FSDM->ShowMsg(QStringLiteral("Kopya rapor oluşturuldu!"));
}

bool TfrmTree::isRenaming() const
{
    // The flag set by ATreeRenameExecute, or an editor widget open on the current index.
    return FRenaming || ui->TTree->indexWidget(ui->TTree->currentIndex()) != nullptr;
}

QString TfrmTree::SearchHighlight() const
{
    // The search text without '%': for "sat%rap" the delegate highlights "satrap", while search
    // matches the pieces separately.
    return QString(ui->txtSearch->text()).remove(QLatin1Char('%'));
}

TVorReportTypes TfrmTree::PressedReportType() const
{
    const int id = ui->RTypeGroup->checkedId();
    // With no button checked, type tag 0 is used.
    return ReportTypeOf(id < 0 ? 0 : id);
}

void TfrmTree::pressTypeButton(int type)
{
    // A type with no button falls back to the first button.
    QAbstractButton *pressed = ui->RTypeGroup->button(type);
    if (!pressed)
        pressed = ui->btnRType1;
    pressed->setChecked(true);
    // The report's own type is the default: its caption is bold.
    for (QAbstractButton *b : ui->RTypeGroup->buttons()) {
        QFont f = b->font();
        f.setBold(b == pressed);
        b->setFont(f);
    }
}

void TfrmTree::ensurePrepared()
{
    QTreeWidgetItem *node = ui->TTree->currentItem();
    if (!isReport(node) || !dsg)
        return;
    // The focused report is prepared again when dsg holds a different report, or when the filter
    // is bound to another designer or to none, for example after FreeAll.
    if (GuidText(dsg->ReportId()) != node->data(TITLE, GuidRole).toString()
        || ui->frmFilter1->Designer() != dsg)
        APrepareExecute();
}

void TfrmTree::btnRTypeClick(int tag)
{
    // The host's callback runs before preparing and previewing.
    if (OnReportTypeClick)
        OnReportTypeClick(ReportTypeOf(tag));
    ensurePrepared();
    // Preparing can check the report's default type through pressTypeButton, so the clicked button
    // is checked again before the preview uses PressedReportType.
    if (QAbstractButton *b = ui->RTypeGroup->button(tag))
        b->setChecked(true);
    APreviewExecute();
}

void TfrmTree::APreviewExecute()
{
    QTreeWidgetItem *node = ui->TTree->currentItem();
    if (!isReport(node) || !dsg)
        return;
    // The filter is made current first, so the preview runs the focused report with its criteria.
    ensurePrepared();
    RequireRunRight(dsg);
    TFReportingToolPreview::ShowReport(dsg, ui->frmFilter1, PressedReportType(), true);
}

void TfrmTree::showInDesign(std::unique_ptr<TVorReportDesigner> designer)
{
    // The design frame lets go of the definition it showed before that one goes.
    frmDesign->Load(nullptr);
    // Moving in the new designer releases the old one, which the design frame no longer shows
    // after Load(nullptr).
    FEditDsg = std::move(designer);
    frmDesign->Load(FEditDsg.get());
}

void TfrmTree::AEditReportExecute()
{
    QTreeWidgetItem *node = ui->TTree->currentItem();
    if (!isReport(node) || !frmDesign || !FListDB)
        return;
    RequireDesignRight();
    // The guard resets FLoading when the function leaves, also when an exception is raised.
    FLoading = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done { FLoading };
    // The definition designed is one of its own, so running another report meanwhile (which
    // reloads the focused report's) never replaces what is being designed.
    auto designer = std::make_unique<TVorReportDesigner>();
    designer->setDBName(FDatabaseName);
    designer->setCnn(FDB);
    designer->setCnnList(FListDB);
    // The design right is checked again on the loaded definition, after loading, and before the
    // design frame shows it.
    designer->LoadReport(node->data(TITLE, GuidRole).toString(), false);
    RequireDesignRight(designer.get());
    showInDesign(std::move(designer));
    if (OnStartDesign)
        OnStartDesign(FEditDsg.get());
}

void TfrmTree::ANewReportExecute()
{
    if (!frmDesign || !FListDB)
        return;
    RequireDesignRight();
    QTreeWidgetItem *node = ui->TTree->currentItem();
    QString master;
    // With a report focused, the new report goes under the report's parent; with a category
    // focused, it goes under that category; with nothing focused, the master stays empty.
    if (node)
        master = isReport(node) ? node->data(TITLE, MasterGuidRole).toString()
                                : node->data(TITLE, GuidRole).toString();
    std::unique_ptr<TVorReportDesigner> created
        = TVorReportDesigner::CreateNewReport(FAktif_Modul, QStringLiteral("Yeni Rapor"), master);
    created->setDBName(FDatabaseName);
    created->setCnn(FListDB);
    created->setCnnList(FListDB);
    showInDesign(std::move(created));
    if (OnNewReport)
        OnNewReport(FEditDsg.get());
}

void TfrmTree::APrepareExecute()
{
    QTreeWidgetItem *node = ui->TTree->currentItem();
    if (!isReport(node) || !dsg)
        return;
    // As in AEditReportExecute, FLoading stays true while the shared run designer is loaded and
    // the filter is bound.
    FLoading = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done { FLoading };
    dsg->LoadReport(node->data(TITLE, GuidRole).toString(), true);
    // The button for the report's default type is checked and shown in bold.
    pressTypeButton(int(dsg->DefaultReportType()));
    try {
        ui->frmFilter1->PrepareFilter(dsg);
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
        // A report whose layout cannot be prepared still runs, without the filter's layout.
        ui->frmFilter1->FreeAll();
    }
}

// Returns text only when OnlyReport is true, a report is focused and dsg exists. The focused
// report is prepared first, so the GUID is that of the report the tree shows.
QString TfrmTree::GetSelectedReportUUID(bool OnlyReport)
{
    QTreeWidgetItem *node = ui->TTree->currentItem();
    if (!node || !OnlyReport || !isReport(node) || !dsg)
        return {};
    ensurePrepared();
    return GuidText(dsg->ReportId());
}

// A saved definition whose GUID is in the tree gets its title updated and becomes current.
QTreeWidgetItem *TfrmTree::ReportSaved(TVorReportDesigner *ADesigned)
{
    if (!ADesigned)
        return nullptr;
    const QString guid = GuidText(ADesigned->ReportId());
    for (QTreeWidgetItem *node : allNodes()) {
        if (node->data(TITLE, GuidRole).toString() == guid) {
            FFilling = true;
            node->setText(TITLE, ADesigned->ReportCaption());
            FFilling = false;
            ui->TTree->setCurrentItem(node);
            return node;
        }
    }
    QTreeWidgetItem *focused = ui->TTree->currentItem();
    // A report not yet in the tree is added under the focused category, or beside the focused
    // report.
    QTreeWidgetItem *parent = isReport(focused) ? focused->parent() : focused;
    QTreeWidgetItem *node = newNode(parent, 1, ADesigned->ReportCaption());
    // newNode gave the node a fresh GUID; this replaces it with the saved definition's GUID, so
    // later saves and deletes reach the stored row.
    node->setData(TITLE, GuidRole, guid);
    return node;
}

bool TfrmTree::search(int from)
{
    QString text = ui->txtSearch->text();
    // A text that is empty or only '%' searches nothing.
    if (text.remove(QLatin1Char('%')).isEmpty())
        return false;
    // The typed text is a LIKE pattern that may hold "%": each piece must follow in order.
    QStringList pieces = ui->txtSearch->text().split(QLatin1Char('%'));
    // The pattern is anchored only at the start, so "sat%rap" becomes ^SAT.*RAP after upper-casing
    // and matches titles that begin with "sat" and later contain "rap".
    QString pattern = QStringLiteral("^");
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            pattern += QStringLiteral(".*");
        pattern += QRegularExpression::escape(pieces[i]);
    }
    // Both sides in Turkish upper case, so "istanbul" finds "İstanbul" and "ılık" "ILIK".
    const QRegularExpression like(sys::turkish::upper(pattern));
    const QList<QTreeWidgetItem *> nodes = allNodes();
    // The scan starts at the given preorder position and stops at the first match, expanding that
    // match's ancestors so it can be seen.
    for (int i = qMax(0, from); i < nodes.size(); ++i) {
        if (like.match(sys::turkish::upper(nodes[i]->text(TITLE))).hasMatch()) {
            for (QTreeWidgetItem *p = nodes[i]->parent(); p; p = p->parent())
                p->setExpanded(true);
            ui->TTree->setCurrentItem(nodes[i]);
            ui->TTree->scrollToItem(nodes[i]);
            return true;
        }
    }
    return false;
}

void TfrmTree::txtSearchChange()
{
    // The search starts at the current node itself, so a node that still matches after more typing
    // stays current.
    const int at = ui->TTree->currentItem() ? absoluteIndex(ui->TTree->currentItem()) : 0;
    search(at);
    ui->TTree->viewport()->update();
}

void TfrmTree::btnSearchNextClick()
{
    ui->TTree->setFocus();
    // The search starts after the current node and wraps to the first node when nothing follows.
    const int at = ui->TTree->currentItem() ? absoluteIndex(ui->TTree->currentItem()) + 1 : 0;
    if (!search(at))
        search(0);
}

void TfrmTree::FreeAll()
{
    // The design frame is cleared only when it shows this frame's edit designer, before that
    // designer is released.
    if (frmDesign && FEditDsg && frmDesign->Designer() == FEditDsg.get())
        frmDesign->FreeAll();
    FEditDsg.reset();
    // The filter is cleared and unbound before dsg is deleted, so it does not keep a pointer to a
    // deleted designer; ensurePrepared then sees the change and prepares again.
    if (ui->frmFilter1)
        ui->frmFilter1->FreeAll();
    if (ui->frmFilter1)
        ui->frmFilter1->setDesigner(nullptr);
    delete dsg;
    dsg = nullptr;
}
