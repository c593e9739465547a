/*
 * Shows a read-only grid of a table or a query with its row count. The constructor wires tList
 * through dsList and model to the view. It takes the text as a query when it holds "SELECT " in
 * any case, otherwise as a table name, and applies the filter either way. Listele must then be
 * called to bind the module's connection, check that a named table exists, open the data and size
 * the columns.
 */
#include "core/TableList.h"

#include "core/DDSet.h"
#include "core/SDM.h"
#include "core/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFTableList::TFTableList(const QString &text, const QString &filter, QWidget *parent)
    : QDialog(parent)
    , m_text(text)
    , m_filter(filter)
{
    tList = new TDDSet(this);
    tList->setObjectName(QStringLiteral("tList"));
    dsList = new db::DataSource(this);
    dsList->setObjectName(QStringLiteral("dsList"));
    dsList->setDataSet(tList);
    model = new db::DataSetModel(this);
    model->setDataSource(dsList);

    dbgList = new QTableView(this);
    dbgList->setObjectName(QStringLiteral("dbgList"));
    dbgList->setModel(model);
    dbgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgList->verticalHeader()->setDefaultSectionSize(22);

    LCount = new QLabel(this);
    LCount->setObjectName(QStringLiteral("LCount"));
    btnKapat = new QPushButton(QStringLiteral("Kapa&t"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LCount, 1);
    bottom->addWidget(btnKapat);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dbgList, 1);
    layout->addLayout(bottom);
    resize(800, 500);

    // A text counts as a query when "SELECT " appears anywhere in it, ignoring case; the object
    // name then comes from the table the query names, prefixed with F.
    const bool isSelect = text.toUpper().contains(QLatin1String("SELECT "));
    if (isSelect) {
        tList->setCommandText(text);
        setObjectName(QLatin1Char('F') + tList->TableNameFind());
    } else {
        tList->seteTableName(text);
        setObjectName(text);
    }
    tList->seteFilter(filter);
}

TFTableList::~TFTableList() = default;

void TFTableList::Listele()
{
    tList->setConnection(FSDM->DB);
    // The existence check runs only when a table name is set, and a missing table stops before
    // anything is opened.
    if (!tList->eTableName().isEmpty() && !FSDM->DB->tableExists(tList->eTableName()))
        FSDM->ShowErrorAndAbort(tList->eTableName() + QStringLiteral(" Tablosu Bulunamadı"));
    tList->open();
    // Few columns share the grid's width; many keep their own widths and scroll.
    dbgList->horizontalHeader()->setSectionResizeMode(
        model->columnCount() < 10 ? QHeaderView::Stretch : QHeaderView::Interactive);
    // The count is read after opening and shown with its word, e.g. "25 Kayıt".
    LCount->setText(QString::number(tList->recordCount()) + QStringLiteral(" Kayıt"));
}
