#include "reporting/frmTree.h"

#include "core/SDM.h"
#include "forms/FormMLU.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/SilentAbort.h"
#include "reporting/ReportGrid.h"
#include "reporting/frmFilter.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The report databases are named by the program ("DARVOSETUP", "STD_REPORTS"), never typed.
QString checkedDatabaseName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    if (!plain.match(name).hasMatch())
        throw TVorReportError(QStringLiteral("Geçersiz rapor veritabanı adı: %1").arg(name));
    return name;
}

QString newGuidText()
{
    QUuid guid;
    NewGuid(guid);
    return GuidText(guid);
}

} // namespace

TfrmTree::TfrmTree(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTree"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(this);
    layout->addWidget(split);

    auto *left = new QWidget(split);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    txtSearch = new QLineEdit(left);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    btnSearchNext = new QPushButton(QStringLiteral("Sonraki"), left);
    btnSearchNext->setObjectName(QStringLiteral("btnSearchNext"));
    btnSearchClear = new QPushButton(QStringLiteral("X"), left);
    btnSearchClear->setObjectName(QStringLiteral("btnSearchClear"));
    btnSearchClear->setFixedWidth(28);
    searchRow->addWidget(txtSearch, 1);
    searchRow->addWidget(btnSearchNext);
    searchRow->addWidget(btnSearchClear);
    leftLayout->addLayout(searchRow);
    TTree = new QTreeWidget(left);
    TTree->setObjectName(QStringLiteral("TTree"));
    TTree->setHeaderHidden(true);
    TTree->setColumnCount(1);
    TTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    leftLayout->addWidget(TTree, 1);

    RPanel = new QWidget(split);
    RPanel->setObjectName(QStringLiteral("RPanel"));
    auto *right = new QVBoxLayout(RPanel);
    frmFilter1 = new TfrmFilter(RPanel);
    frmFilter1->setObjectName(QStringLiteral("frmFilter1"));
    right->addWidget(frmFilter1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);

    const auto action
        = [this](QAction *&a, const char *name, const QString &caption, void (TfrmTree::*slot)()) {
              a = new QAction(caption, this);
              a->setObjectName(QString::fromLatin1(name));
              connect(a, &QAction::triggered, this, slot);
              addAction(a);
          };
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

    connect(txtSearch, &QLineEdit::textEdited, this, &TfrmTree::txtSearchChange);
    connect(btnSearchNext, &QPushButton::clicked, this, &TfrmTree::btnSearchNextClick);
    connect(btnSearchClear, &QPushButton::clicked, txtSearch, &QLineEdit::clear);
    connect(TTree, &QTreeWidget::currentItemChanged, this, [this] { updateActions(); });
    connect(TTree, &QTreeWidget::itemChanged, this, &TfrmTree::itemEdited);
    updateActions();
}

TfrmTree::~TfrmTree()
{
    FreeAll();
}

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
    return node && node->data(TITLE, ReportTypeRole).toInt() == 1;
}

void TfrmTree::PrepareReports(db::Connection *DB, TfrmDesign *AFrameDesign, int AAktif_Modul,
    const QString &ADatabaseName, db::Connection *ListDB, const QString &FUserG_)
{
    FreeAll();
    FDatabaseName = checkedDatabaseName(ADatabaseName);
    FDB = DB;
    FListDB = ListDB ? ListDB : DB;
    frmDesign = AFrameDesign;
    FAktif_Modul = AAktif_Modul;
    FUserG = FUserG_;
    dsg = new TVorReportDesigner(this);
    dsg->setDBName(FDatabaseName);
    dsg->setCnn(FDB);
    dsg->setCnnList(FListDB);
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
    const QString focused
        = TTree->currentItem() ? TTree->currentItem()->data(TITLE, GuidRole).toString() : QString();
    FFilling = true;
    TTree->clear();
    QHash<QString, QTreeWidgetItem *> byGuid;
    QList<QPair<QTreeWidgetItem *, QString>> pending; // node, its MASTERGUID
    for (q.first(); !q.eof(); q.next()) {
        auto *node = new QTreeWidgetItem;
        node->setText(TITLE, q.fieldByName(QStringLiteral("TITLE"))->asString());
        const QString guid = q.fieldByName(QStringLiteral("GUID"))->asString();
        node->setData(TITLE, GuidRole, guid);
        node->setData(
            TITLE, MasterGuidRole, q.fieldByName(QStringLiteral("MASTERGUID"))->asString());
        node->setData(TITLE, ReportTypeRole, q.fieldByName(QStringLiteral("IMGINDEX"))->value());
        node->setData(TITLE, ReportIdRole, q.fieldByName(QStringLiteral("REPORTID"))->value());
        if (!isReport(node)) {
            QFont f = node->font(TITLE);
            f.setBold(true);
            node->setFont(TITLE, f);
        }
        byGuid.insert(guid, node);
        pending << qMakePair(node, node->data(TITLE, MasterGuidRole).toString());
    }
    // Parents are found by GUID; a row without one, or one that is its own ancestor, is on top.
    for (const auto &[node, master] : pending) {
        QTreeWidgetItem *parent = byGuid.value(master);
        int steps = 0;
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
            TTree->addTopLevelItem(node);
    }
    FFilling = false;
    if (QTreeWidgetItem *again = byGuid.value(focused))
        TTree->setCurrentItem(again);
    updateActions();
}

QList<QTreeWidgetItem *> TfrmTree::allNodes() const
{
    QList<QTreeWidgetItem *> out;
    for (QTreeWidgetItemIterator it(TTree); *it; ++it)
        out << *it;
    return out;
}

int TfrmTree::absoluteIndex(const QTreeWidgetItem *node) const
{
    return int(allNodes().indexOf(const_cast<QTreeWidgetItem *>(node)));
}

void TfrmTree::updateActions()
{
    QTreeWidgetItem *node = TTree->currentItem();
    const bool any = node != nullptr;
    APrepare->setEnabled(isReport(node));
    ATreeDeleteNode->setEnabled(any);
    ATreeExpand->setEnabled(any);
    ATreeColapse->setEnabled(any);
    ATreeMoveUp->setEnabled(any);
    ATreeMoveDown->setEnabled(any);
    ATreeMoveLeft->setEnabled(any);
    ATreeRename->setEnabled(any);
    ATreeCloneReport->setEnabled(isReport(node));
    ATreeNewSubNode->setEnabled(true);
}

QTreeWidgetItem *TfrmTree::newNode(QTreeWidgetItem *parent, int type, const QString &title)
{
    auto *node = new QTreeWidgetItem;
    node->setText(TITLE, title);
    node->setData(TITLE, GuidRole, newGuidText());
    node->setData(
        TITLE, MasterGuidRole, parent ? parent->data(TITLE, GuidRole).toString() : QString());
    node->setData(TITLE, ReportTypeRole, type);
    FFilling = true;
    if (parent) {
        parent->addChild(node);
        parent->setExpanded(true);
    } else {
        TTree->addTopLevelItem(node);
    }
    FFilling = false;
    TTree->setCurrentItem(node);
    return node;
}

void TfrmTree::ATreeNewNodeExecute()
{
    QTreeWidgetItem *node = TTree->currentItem();
    newNode(node ? node->parent() : nullptr, 0, QStringLiteral("Yeni Kategori"));
}

void TfrmTree::ATreeNewSubNodeExecute()
{
    QTreeWidgetItem *node = TTree->currentItem();
    newNode(isReport(node) ? node->parent() : node, 0, QStringLiteral("Yeni Alt Kategori"));
}

void TfrmTree::ATreeNewReportExecute()
{
    QTreeWidgetItem *node = TTree->currentItem();
    newNode(isReport(node) ? node->parent() : node, 1, QStringLiteral("Yeni Rapor"));
    ATreeRenameExecute();
}

void TfrmTree::SaveNode(QTreeWidgetItem *node)
{
    if (!node || !FListDB)
        return;
    const QString guid = node->data(TITLE, GuidRole).toString();
    const QVariant type = node->data(TITLE, ReportTypeRole);
    const QVariantList values = { node->text(TITLE), node->data(TITLE, MasterGuidRole).toString(),
        type.isValid() ? type : QVariant(QMetaType(QMetaType::Int)), FAktif_Modul,
        absoluteIndex(node), guid };
    const int changed = FListDB->execute(
        QStringLiteral("UPDATE %1..RT_REPORTS SET TITLE = ?, MASTERGUID = ?, REPORTTYPE = ?, "
                       "MODULEID = ?, ORDERNO = ? WHERE GUID = ?")
            .arg(FDatabaseName),
        values);
    if (changed == 0)
        FListDB->execute(
            QStringLiteral("INSERT INTO %1..RT_REPORTS (TITLE, MASTERGUID, REPORTTYPE, "
                           "MODULEID, ORDERNO, GUID) VALUES (?, ?, ?, ?, ?, ?)")
                .arg(FDatabaseName),
            values);
}

void TfrmTree::ATreeDeleteNodeExecute()
{
    QTreeWidgetItem *node = TTree->currentItem();
    if (!node)
        return;
    const bool stored
        = node->data(TITLE, ReportIdRole).isValid() && !node->data(TITLE, ReportIdRole).isNull();
    // A node not stored yet is only a branch of the tree; a stored one is a row.
    if (!FSDM->ConfirmMsg(!stored
                ? QStringLiteral("Kırılımı silmek istediğinizden emin misiniz ?")
                : QStringLiteral("Rapor kaydını silmek istediğinizden emin misiniz ?")))
        throw ui::SilentAbort();
    FListDB->execute(QStringLiteral("DELETE FROM %1..RT_REPORTS WHERE GUID = ?").arg(FDatabaseName),
        { node->data(TITLE, GuidRole).toString() });
    delete node;
    updateActions();
}

void TfrmTree::ATreeExpandExecute()
{
    if (QTreeWidgetItem *node = TTree->currentItem())
        node->setExpanded(true);
}

void TfrmTree::ATreeColapseExecute()
{
    if (QTreeWidgetItem *node = TTree->currentItem())
        node->setExpanded(false);
}

void TfrmTree::moveNode(QTreeWidgetItem *node, QTreeWidgetItem *newParent, int index)
{
    FFilling = true;
    QTreeWidgetItem *oldParent = node->parent();
    if (oldParent)
        oldParent->removeChild(node);
    else
        TTree->takeTopLevelItem(TTree->indexOfTopLevelItem(node));
    if (newParent)
        newParent->insertChild(index, node);
    else
        TTree->insertTopLevelItem(index, node);
    node->setData(
        TITLE, MasterGuidRole, newParent ? newParent->data(TITLE, GuidRole).toString() : QString());
    FFilling = false;
    TTree->setCurrentItem(node);
    SaveNode(node);
}

void TfrmTree::ATreeMoveUpExecute()
{
    QTreeWidgetItem *node = TTree->currentItem();
    if (!node)
        return;
    QTreeWidgetItem *parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : TTree->indexOfTopLevelItem(node);
    if (index > 0)
        moveNode(node, parent, index - 1);
}

void TfrmTree::ATreeMoveDownExecute()
{
    QTreeWidgetItem *node = TTree->currentItem();
    if (!node)
        return;
    QTreeWidgetItem *parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : TTree->indexOfTopLevelItem(node);
    const int count = parent ? parent->childCount() : TTree->topLevelItemCount();
    if (index < count - 1)
        moveNode(node, parent, index + 1);
}

void TfrmTree::ATreeMoveLeftExecute()
{
    QTreeWidgetItem *node = TTree->currentItem();
    if (!node || !node->parent())
        return;
    moveNode(node, node->parent()->parent(), 0);
}

void TfrmTree::ATreeRenameExecute()
{
    QTreeWidgetItem *node = TTree->currentItem();
    if (!node)
        return;
    FFilling = true;
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    FFilling = false;
    FRenaming = true;
    TTree->editItem(node, TITLE);
}

void TfrmTree::itemEdited(QTreeWidgetItem *item, int)
{
    if (FFilling || !FRenaming)
        return;
    FRenaming = false;
    FFilling = true;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    FFilling = false;
    SaveNode(item);
}

void TfrmTree::Reorder()
{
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
    Reorder();
}

void TfrmTree::ATreeCloneReportExecute()
{
    QTreeWidgetItem *node = TTree->currentItem();
    if (!isReport(node))
        return;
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
    q.execSQL();
    FSDM->ShowMsg(QStringLiteral("Kopya rapor oluşturuldu!"));
}

void TfrmTree::APrepareExecute()
{
    QTreeWidgetItem *node = TTree->currentItem();
    if (!isReport(node) || !dsg)
        return;
    FLoading = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done { FLoading };
    dsg->LoadReport(node->data(TITLE, GuidRole).toString(), true);
    try {
        frmFilter1->PrepareFilter(dsg);
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
        // A report whose layout cannot be prepared still runs, without the filter's layout.
        frmFilter1->FreeAll();
    }
}

QString TfrmTree::GetSelectedReportUUID(bool OnlyReport)
{
    QTreeWidgetItem *node = TTree->currentItem();
    if (!node || !OnlyReport || !isReport(node) || !dsg)
        return {};
    if (GuidText(dsg->ReportId()) != node->data(TITLE, GuidRole).toString()
        || frmFilter1->Designer() != dsg)
        APrepareExecute();
    return GuidText(dsg->ReportId());
}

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
            TTree->setCurrentItem(node);
            return node;
        }
    }
    QTreeWidgetItem *focused = TTree->currentItem();
    QTreeWidgetItem *parent = isReport(focused) ? focused->parent() : focused;
    QTreeWidgetItem *node = newNode(parent, 1, ADesigned->ReportCaption());
    node->setData(TITLE, GuidRole, guid);
    return node;
}

bool TfrmTree::search(int from)
{
    QString text = txtSearch->text();
    if (text.remove(QLatin1Char('%')).isEmpty())
        return false;
    // The typed text is a LIKE pattern that may hold "%": each piece must follow in order.
    QStringList pieces = txtSearch->text().split(QLatin1Char('%'));
    QString pattern = QStringLiteral("^");
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            pattern += QStringLiteral(".*");
        pattern += QRegularExpression::escape(pieces[i]);
    }
    const QRegularExpression like(pattern, QRegularExpression::CaseInsensitiveOption);
    const QList<QTreeWidgetItem *> nodes = allNodes();
    for (int i = qMax(0, from); i < nodes.size(); ++i) {
        if (like.match(nodes[i]->text(TITLE)).hasMatch()) {
            for (QTreeWidgetItem *p = nodes[i]->parent(); p; p = p->parent())
                p->setExpanded(true);
            TTree->setCurrentItem(nodes[i]);
            TTree->scrollToItem(nodes[i]);
            return true;
        }
    }
    return false;
}

void TfrmTree::txtSearchChange()
{
    const int at = TTree->currentItem() ? absoluteIndex(TTree->currentItem()) : 0;
    search(at);
    TTree->viewport()->update();
}

void TfrmTree::btnSearchNextClick()
{
    TTree->setFocus();
    const int at = TTree->currentItem() ? absoluteIndex(TTree->currentItem()) + 1 : 0;
    if (!search(at))
        search(0);
}

void TfrmTree::FreeAll()
{
    if (frmFilter1)
        frmFilter1->FreeAll();
    if (frmFilter1)
        frmFilter1->setDesigner(nullptr);
    delete dsg;
    dsg = nullptr;
}
