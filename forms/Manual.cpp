/*
 * Edit form for the MANUAL table. The constructor lays out the topic fields, the text tab and the
 * picture tab over the base's tDBG data set and dsDBG source, and binds each editor to its column
 * through a TFieldBinder. showPicture redraws the picture tab whenever the data source reports a
 * change, a scroll or a state change, decoding RESIM through PictureFromBytes. SatirSil writes a
 * clipboard picture into RESIM as PNG and DBImage1KeyUp clears it, each putting the set into
 * editing first. FormCreate creates the table before the base's form setup runs.
 */
#include "forms/Manual.h"
#include "ui_StdAdo.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/FieldBinder.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QEvent>
#include <QFormLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// Form pointer that ShowManual hands to FSDM->ShowChildForm; null at start.
TFManual *FManual = nullptr;

} // namespace

TFManual::TFManual(QWidget *parent)
    : TFStdAdo(parent)
{
    setObjectName(QStringLiteral("FManual"));
    setWindowTitle(QStringLiteral("Manual"));
    tDBG->setConnection(FSDM ? FSDM->DB : nullptr);
    tDBG->seteTableName(QStringLiteral("MANUAL"));
    tDBG->seteOrder(QStringLiteral("KONUNO"));

    Binder = new TFieldBinder(dsDBG, this);
    auto *layout = new QVBoxLayout(ui->Panel3);
    auto *fields = new QFormLayout;
    KONUNO = new QLineEdit(ui->Panel3);
    KONU = new QLineEdit(ui->Panel3);
    SAYFANO = new QLineEdit(ui->Panel3);
    fields->addRow(QStringLiteral("Index"), KONUNO);
    fields->addRow(QStringLiteral("Konu"), KONU);
    fields->addRow(QStringLiteral("Sayfa"), SAYFANO);
    Binder->bind(KONUNO, QStringLiteral("KONUNO"));
    Binder->bind(KONU, QStringLiteral("KONU"));
    Binder->bind(SAYFANO, QStringLiteral("SAYFANO"));
    cxPageControl1 = new QTabWidget(ui->Panel3);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    METIN = new QPlainTextEdit;
    Binder->bind(METIN, QStringLiteral("METIN"));
    cxPageControl1->addTab(METIN, QStringLiteral("Metin"));
    DBImage1 = new QLabel;
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setAlignment(Qt::AlignCenter);
    // Strong focus lets the label take keyboard focus, so the Delete key release reaches the event
    // filter installed next.
    DBImage1->setFocusPolicy(Qt::StrongFocus);
    DBImage1->setMinimumSize(200, 150);
    DBImage1->installEventFilter(this);
    cxPageControl1->addTab(DBImage1, QStringLiteral("Resim"));
    layout->addLayout(fields);
    layout->addWidget(cxPageControl1, 1);

    ui->BitBtn22->setText(QStringLiteral("Hafızadan Al"));
    // Drops the base's handlers for this button, so a click runs only SatirSil.
    disconnect(ui->BitBtn22, &QPushButton::clicked, nullptr, nullptr);
    connect(
        ui->BitBtn22, &QPushButton::clicked, this, [this] { ui::guarded([this] { SatirSil(); }); });
    // All three signals redraw the picture, so it follows the current record and its edits.
    for (auto signal :
        { &db::DataSource::dataChanged, &db::DataSource::scrolled, &db::DataSource::stateChanged })
        connect(dsDBG, signal, this, &TFManual::showPicture);
    // The list's titles are the record page's captions, not the column names; the first layout
    // of the grid is written from them.
    tDBG->AfterOpen = [](db::DataSet &set) {
        static const std::pair<const char *, const char *> captions[]
            = { { "KONUNO", "Index" }, { "KONU", "Konu" }, { "SAYFANO", "Sayfa" } };
        // A label is replaced only while it still equals the column name, so a caption set
        // elsewhere is kept.
        for (const auto &[name, caption] : captions)
            if (db::Field *f = set.findField(QLatin1String(name));
                f && f->displayLabel() == f->fieldName())
                f->setDisplayLabel(QString::fromUtf8(caption));
    };
}

TFManual::~TFManual()
{
    // Cleared and disconnected first, so tDBG and dsDBG stop calling into this form while its
    // widgets are destroyed.
    tDBG->AfterOpen = nullptr;
    disconnect(dsDBG, nullptr, this, nullptr);
}

QString TFManual::TableColumns()
{
    return QStringLiteral("[KONUID] [int] IDENTITY (1, 1) NOT NULL ,[KONUNO] [nvarchar] (20) NULL ,"
                          "[KONU] [nvarchar] (200) NULL ,[SAYFANO] [float] NULL ,"
                          "[METIN] [ntext] NULL ,[RESIM] [image] NULL ) ON [PRIMARY]");
}

void TFManual::FormCreate()
{
    if (FSDM)
        FSDM->CreateTableIfMissing(
            QStringLiteral("MANUAL"), QStringLiteral("KONUID"), TableColumns(), tDBG->connection());
    TFStdAdo::FormCreate();
}

QImage TFManual::PictureFromBytes(const QByteArray &bytes)
{
    QImage image = QImage::fromData(bytes);
    // Formats Qt reads directly are returned at once; an empty array also returns here, as a null
    // image.
    if (!image.isNull() || bytes.isEmpty())
        return image;
    // A picture stream of the Windows programs starts with its class name, length first.
    const int length = uchar(bytes.at(0));
    // Example: a first byte of 6, followed by a six-character name starting with 'T', makes the
    // image data start at offset 7. The length must be 1 to 63 and leave data after the name.
    if (length > 0 && length < 64 && bytes.size() > length + 1 && bytes.at(1) == 'T')
        image = QImage::fromData(bytes.mid(length + 1));
    return image;
}

void TFManual::showPicture()
{
    // No field is read from a closed or empty set, so the tab goes blank there.
    db::Field *picture
        = tDBG->active() && !tDBG->isEmpty() ? tDBG->findField(QStringLiteral("RESIM")) : nullptr;
    const QImage image = picture && !picture->isNull()
        ? PictureFromBytes(picture->value().toByteArray())
        : QImage();
    if (image.isNull()) {
        DBImage1->setPixmap(QPixmap());
        // A null RESIM leaves the label empty; only stored bytes that fail to decode show the
        // notice.
        DBImage1->setText(
            picture && !picture->isNull() ? QStringLiteral("(okunamayan resim)") : QString());
    } else {
        DBImage1->setPixmap(QPixmap::fromImage(image).scaled(
            DBImage1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void TFManual::SatirSil()
{
    // Checked before the set's state, so an empty clipboard is reported even on a closed table.
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        FSDM->ShowErrorAndAbort(QStringLiteral("Hafızada resim yok."));
    if (!tDBG->active())
        return;
    StartEditing(*tDBG);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Whatever format the clipboard held, the column always receives PNG bytes.
    image.save(&buffer, "PNG");
    tDBG->fieldByName(QStringLiteral("RESIM"))->setValue(png);
    showPicture();
}

void TFManual::DBImage1KeyUp(int key)
{
    if (key != Qt::Key_Delete || !tDBG->active() || tDBG->isEmpty())
        return;
    // Only a browsing set is put into edit; an insert or edit already under way keeps its state.
    if (tDBG->state() == db::dsBrowse)
        tDBG->edit();
    tDBG->fieldByName(QStringLiteral("RESIM"))->clear();
    showPicture();
}

bool TFManual::eventFilter(QObject *watched, QEvent *event)
{
    // The key is handled, but the event is still passed to the base, so nothing is consumed here.
    if (watched == DBImage1 && event->type() == QEvent::KeyRelease)
        ui::guarded([this, event] { DBImage1KeyUp(static_cast<QKeyEvent *>(event)->key()); });
    return TFStdAdo::eventFilter(watched, event);
}

int ShowManual(QWidget *opener, int mode, const QString &filter)
{
    // Without the data module there is no form to show, and 0 is returned.
    if (!FSDM)
        return 0;
    return FSDM->ShowChildForm(FManual, mode, opener, false, filter);
}
