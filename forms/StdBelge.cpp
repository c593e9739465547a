#include "forms/StdBelge.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/StdDev.h"
#include "platform/scan/OptionDialog.h"
#include "platform/scan/Scanner.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/ModalResult.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString DefaultTypes
    = QStringLiteral("Word Belge|*.doc*|Excel Belge|*.xls*|Resim Belge|*.jpg|Resim "
                     "Belge|*.png|Text Belge|*.txt|PDF|*.pdf");

QString chooseFile(
    QWidget *parent, const QString &title, const QString &filter, const QString &okText)
{
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    // A typed name without extension gets the add dialog's default one; a mask is no extension.
    if (const auto *documents = qobject_cast<const TFStdBelge *>(parent)) {
        QString suffix = documents->DefaultExt;
        while (suffix.startsWith(u'.') || suffix.startsWith(u'*'))
            suffix.remove(0, 1);
        if (!suffix.isEmpty() && !suffix.contains(QRegularExpression(QStringLiteral("[*?\\[]"))))
            dialog.setDefaultSuffix(suffix);
    }
    if (!okText.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, okText);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

bool matchesMask(const QString &name, const QString &mask)
{
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

bool askOverwrite(const QString &path)
{
    return FSDM->ConfirmMsg(
        QFileInfo(path).fileName() + QStringLiteral(" adlı belge zaten var. Üzerine yazılsın mı?"));
}

} // namespace

TFStdBelge::FileChooser &TFStdBelge::OpenFileChooser()
{
    static FileChooser chooser = chooseFile;
    return chooser;
}

TFStdBelge::TFStdBelge(QWidget *parent)
    : TFSimple(parent)
{
    setObjectName(QStringLiteral("FStdBelge"));
    setWindowTitle(QStringLiteral("İlgili Dökümanlar"));

    BBEkle = BtnPost;
    BBEkle->setObjectName(QStringLiteral("BBEkle"));
    BBEkle->setText(QStringLiteral("&Ekle"));
    disconnect(BBEkle, &QPushButton::clicked, nullptr, nullptr);
    connect(
        BBEkle, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnPostClick(); }); });
    BtnVazgec->setText(QStringLiteral("&Kapat"));
    QWidget *bar = BtnPost->parentWidget();
    BBSil = button(bar, "BBSil", QStringLiteral("&Sil"));
    BBTara = button(bar, "BBTara", QStringLiteral("&Tara"));
    if (auto *row = qobject_cast<QBoxLayout *>(bar->layout())) {
        const int at = row->indexOf(BtnVazgec);
        row->insertWidget(at, BBTara);
        row->insertWidget(at, BBSil);
    }
    connect(BBSil, &QPushButton::clicked, this, [this] { ui::guarded([this] { BBSilClick(); }); });
    connect(
        BBTara, &QPushButton::clicked, this, [this] { ui::guarded([this] { BBTaraClick(); }); });

    auto *layout = new QVBoxLayout(Panel3);
    rgtip = new QGroupBox(Panel3);
    rgtip->setObjectName(QStringLiteral("rgtip"));
    auto *kinds = new QHBoxLayout(rgtip);
    rgtipResim = new QRadioButton(QStringLiteral("Resim"), rgtip);
    rgtipResim->setObjectName(QStringLiteral("rgtipResim"));
    rgtipListe = new QRadioButton(QStringLiteral("Liste"), rgtip);
    rgtipListe->setObjectName(QStringLiteral("rgtipListe"));
    rgtipDetay = new QRadioButton(QStringLiteral("Detay"), rgtip);
    rgtipDetay->setObjectName(QStringLiteral("rgtipDetay"));
    for (QRadioButton *r : { rgtipResim, rgtipListe, rgtipDetay }) {
        kinds->addWidget(r);
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rgtipClick();
        });
    }
    kinds->addStretch();
    layout->addWidget(rgtip);

    Model = new QFileSystemModel(this);
    Model->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    Model->setNameFilterDisables(false);
    SLV = new QListView(Panel3);
    SLV->setObjectName(QStringLiteral("SLV"));
    SLV->setModel(Model);
    SLV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SLV->setWrapping(true);
    SLV->setResizeMode(QListView::Adjust);
    SLVDetay = new QTreeView(Panel3);
    SLVDetay->setObjectName(QStringLiteral("SLVDetay"));
    SLVDetay->setModel(Model);
    SLVDetay->setSelectionModel(SLV->selectionModel());
    SLVDetay->setRootIsDecorated(false);
    SLVDetay->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // "Sil" works on the chosen files: with none chosen it is not offered.
    BBSil->setEnabled(false);
    connect(SLV->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { BBSil->setEnabled(m_deletes && SLV->selectionModel()->hasSelection()); });
    SLVDetay->hide();
    layout->addWidget(SLV, 1);
    layout->addWidget(SLVDetay, 1);
    connect(SLV, &QListView::doubleClicked, this,
        [this](const QModelIndex &index) { FSDM->OpenInNotepad(Model->filePath(index)); });
    connect(SLVDetay, &QTreeView::doubleClicked, this,
        [this](const QModelIndex &index) { FSDM->OpenInNotepad(Model->filePath(index)); });
    rgtipListe->setChecked(true);
    resize(620, 460);
}

QString TFStdBelge::DialogFilter(const QString &pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i].trimmed() + QStringLiteral(" (")
                + QString(parts[i + 1]).replace(u';', u' ').trimmed() + u')';
    return filters.join(QStringLiteral(";;"));
}

void TFStdBelge::FormShow()
{
    TFSimple::FormShow();
    FSDM->ReadConfig(QStringLiteral("Belgeler"),
        QStringLiteral("Belgeler Sabit Bir Klasorde Kullaniliyor"), QStringLiteral("0"));
    FSDM->ReadConfig(QStringLiteral("Belgeler"), QStringLiteral("Belgeler Klasoru"),
        FSDM->GetProgramFolder(QStringLiteral("BELGELER")));
    showFolder();
}

void TFStdBelge::showFolder()
{
    HedefDizin.replace(u'\\', u'/');
    if (!HedefDizin.isEmpty() && !HedefDizin.endsWith(u'/'))
        HedefDizin += u'/';
    if (HedefDizin.isEmpty() || !QDir().mkpath(HedefDizin))
        FSDM->ShowErrorAndAbort(QStringLiteral("Klasör oluşturulamadı: ") + HedefDizin);
    rgtip->setToolTip(HedefDizin);
    Model->setNameFilters(
        HdfFilterFileExt.isEmpty() ? QStringList() : QStringList { HdfFilterFileExt });
    const QModelIndex root = Model->setRootPath(HedefDizin);
    SLV->setRootIndex(root);
    SLVDetay->setRootIndex(root);
}

QStringList TFStdBelge::ListedFiles() const
{
    // The model fills in the background; the folder itself is the truth.
    QDir dir(HedefDizin);
    QStringList names;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
        if (HdfFilterFileExt.isEmpty() || matchesMask(name, HdfFilterFileExt))
            names << name;
    return names;
}

void TFStdBelge::SelectFiles(const QStringList &names)
{
    SLV->selectionModel()->clearSelection();
    for (const QString &name : names) {
        const QModelIndex index = Model->index(HedefDizin + name);
        if (index.isValid())
            SLV->selectionModel()->select(
                index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

QString TFStdBelge::DocumentName(const QString &name) const
{
    if (HdfFilterFileExt.isEmpty() || matchesMask(name, HdfFilterFileExt))
        return name;
    QString key = HdfFilterFileExt;
    const int wild = key.indexOf(QRegularExpression(QStringLiteral("[*?\\[]")));
    if (wild >= 0)
        key.truncate(wild);
    return key.isEmpty() ? name : key + u'_' + name;
}

QString TFStdBelge::PathForName(const QString &typed, const QString &extension) const
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"."
        || name == u".." || name.startsWith(u'.'))
        return {};
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return {};
    const QString path = QDir::cleanPath(HedefDizin + DocumentName(name + extension));
    const QString folder = QDir::cleanPath(HedefDizin);
    return QFileInfo(path).absolutePath() == folder ? path : QString();
}

void TFStdBelge::LogChange(const QString &operation, const QString &path)
{
    FSDM->WriteLog(TableName, RecordID, operation, QStringLiteral("BELGE -> ") + path);
}

void TFStdBelge::BtnPostClick()
{
    QString types = FSDM->ReadConfig(
        QStringLiteral("Belge"), QStringLiteral("Izin Verilen Belge Turleri"), DefaultTypes);
    const QString defaultType = FSDM->ReadConfig(
        QStringLiteral("Belge"), QStringLiteral("Varsayilan Belge Turu"), QStringLiteral("*"));
    DefaultExt = HdfFilterFileExt.isEmpty() ? defaultType : HdfFilterFileExt;
    const QString chosen = OpenFileChooser()(this, QStringLiteral("Dosyayı Seçiniz"),
        types.trimmed().isEmpty() ? QString() : DialogFilter(types), QString());
    if (chosen.isEmpty())
        return;
    if (!QFileInfo(chosen).isFile())
        FSDM->ShowErrorAndAbort(QStringLiteral("Dosya bulunamadı: ") + chosen);
    const QString target = HedefDizin + DocumentName(QFileInfo(chosen).fileName());
    if (QFileInfo(chosen).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return; // the document itself
    if (QFileInfo::exists(target) && !askOverwrite(target))
        return;
    try {
        TFSDM::CopyFileStream(chosen, target);
    } catch (const std::exception &e) {
        // The document folder and the system's reason are details.
        FSDM->ShowErrorMsg(
            QStringLiteral("%1 belge klasörüne kopyalanamadı.").arg(QFileInfo(chosen).fileName()),
            e);
    }
    LogChange(QStringLiteral("EKLE"), target);
    showFolder();
}

void TFStdBelge::BBSilClick()
{
    // A click in the list or icon view selects the name only, not the whole row: collect the
    // files from every selected cell, each once, in the order chosen.
    QStringList paths;
    for (const QModelIndex &index : SLV->selectionModel()->selectedIndexes()) {
        const QString path = Model->filePath(index.siblingAtColumn(0));
        if (!paths.contains(path))
            paths << path;
    }
    for (const QString &path : paths) {
        ui::MessageRequest question;
        question.kind = ui::MsgKind::Confirmation;
        question.caption = QStringLiteral("Dikkat");
        question.text = QStringLiteral("Seçilen dosya(lar) silinecektir emin misiniz?");
        question.buttons = { mrYes, mrNo };
        question.defaultButton = mrNo;
        question.platformBox = true;
        if (ui::presenter()->present(question) != mrYes)
            continue;
        if (!QFile::remove(path)) {
            FSDM->ShowMsg(QStringLiteral("Dosya silinemedi: ") + path);
            continue;
        }
        LogChange(QStringLiteral("SIL"), path);
    }
}

void TFStdBelge::BBTaraClick()
{
    if (!FStdBelgeTara)
        FStdBelgeTara = new TFStdBelgeTara(this, this);
    FStdBelgeTara->show();
    FStdBelgeTara->raise();
}

void TFStdBelge::rgtipClick()
{
    const bool details = rgtipDetay->isChecked();
    SLVDetay->setVisible(details);
    SLV->setVisible(!details);
    if (rgtipResim->isChecked()) {
        SLV->setViewMode(QListView::IconMode);
        SLV->setIconSize(QSize(64, 64));
        SLV->setGridSize(QSize(110, 96));
    } else {
        SLV->setViewMode(QListView::ListMode);
        SLV->setIconSize(QSize(16, 16));
        SLV->setGridSize(QSize());
    }
    SLV->setResizeMode(QListView::Adjust);
}

// ---- the older dialog ----

TFBelge::TFBelge(QWidget *parent)
    : TFStdBelge(parent)
{
    setObjectName(QStringLiteral("FBelge"));
    m_deletes = false;
    BBSil->setEnabled(false);
    BBTara->hide();
    disconnect(BBEkle, &QPushButton::clicked, nullptr, nullptr);
    connect(
        BBEkle, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnPostClick(); }); });
}

void TFBelge::FormShow()
{
    TFSimple::FormShow();
    showFolder();
}

void TFBelge::BtnPostClick()
{
    const QString chosen = OpenFileChooser()(
        this, QStringLiteral("Dosyayı Seçiniz"), QString(), QStringLiteral("Seç ve Ekle"));
    if (chosen.isEmpty())
        return;
    if (!QFileInfo(chosen).isFile())
        FSDM->ShowErrorAndAbort(QStringLiteral("Dosya bulunamadı: ") + chosen);
    const QString target = HedefDizin + QFileInfo(chosen).fileName();
    if (QFileInfo(chosen).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    if (QFileInfo::exists(target) && !askOverwrite(target))
        return;
    try {
        TFSDM::CopyFileStream(chosen, target);
    } catch (const std::exception &e) {
        // The document folder and the system's reason are details.
        FSDM->ShowErrorMsg(
            QStringLiteral("%1 belge klasörüne kopyalanamadı.").arg(QFileInfo(chosen).fileName()),
            e);
    }
    showFolder();
}

// ---- the scanner window ----

TFStdBelgeTara::TFStdBelgeTara(TFStdBelge *documents, QWidget *parent)
    : TFormML(parent)
    , m_documents(documents)
{
    setObjectName(QStringLiteral("FStdBelgeTara"));
    setWindowTitle(QStringLiteral("Belge Tara"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Label7 = button(this, "Label7", QStringLiteral("Tarayıcı"));
    Label7->setFlat(true);
    CB_TARAYICISec = new QComboBox(this);
    CB_TARAYICISec->setObjectName(QStringLiteral("CB_TARAYICISec"));
    btntara = button(this, "btntara", QStringLiteral("Tara"));
    BtnAyar = button(this, "BtnAyar", QStringLiteral("Ayar"));
    top->addWidget(Label7);
    top->addWidget(CB_TARAYICISec, 1);
    top->addWidget(BtnAyar);
    top->addWidget(btntara);
    layout->addLayout(top);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    auto *scroll = new QScrollArea(PC);
    scroll->setObjectName(QStringLiteral("tsTaranan"));
    Hedef = new QLabel(scroll);
    Hedef->setObjectName(QStringLiteral("Hedef"));
    Hedef->setAlignment(Qt::AlignCenter);
    scroll->setWidget(Hedef);
    scroll->setWidgetResizable(true);
    PC->addTab(scroll, QStringLiteral("Taranan Belge"));
    auto *text = new QWidget(PC);
    text->setObjectName(QStringLiteral("tsMetin"));
    PC->addTab(text, QStringLiteral("Metne Dönüşümü"));
    PC->setTabEnabled(1, false); // nothing turns a page into text
    layout->addWidget(PC, 1);

    auto *bottom = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Dosya Adı"), this);
    EFormAdi = new QLineEdit(this);
    EFormAdi->setObjectName(QStringLiteral("EFormAdi"));
    label->setBuddy(EFormAdi);
    btnkaydet = button(this, "btnkaydet", QStringLiteral("Kaydet"));
    btnKapat = button(this, "btnKapat", QStringLiteral("Kapat"));
    bottom->addWidget(label);
    bottom->addWidget(EFormAdi, 1);
    bottom->addWidget(btnkaydet);
    bottom->addWidget(btnKapat);
    layout->addLayout(bottom);

    auto on = [this](QPushButton *b, void (TFStdBelgeTara::*slot)()) {
        connect(b, &QPushButton::clicked, this,
            [this, slot] { ui::guarded([&] { (this->*slot)(); }); });
    };
    on(Label7, &TFStdBelgeTara::Label7Click);
    on(btntara, &TFStdBelgeTara::btntaraClick);
    on(BtnAyar, &TFStdBelgeTara::BtnAyarClick);
    on(btnkaydet, &TFStdBelgeTara::btnkaydetClick);
    on(btnKapat, &TFStdBelgeTara::btnKapatClick);
    resize(640, 560);
}

void TFStdBelgeTara::FormShow()
{
    TFormML::FormShow();
    Label7Click();
}

void TFStdBelgeTara::Label7Click()
{
    // SANE asks every backend it knows, some over the network: that can take seconds, so the
    // wait window says what is going on while the cursor waits.
    TFSDM::WaitScope wait(FSDM, QStringLiteral("Tarayıcılar aranıyor..."));
    FSDM->ShowWaitForm(QStringLiteral("Tarayıcılar aranıyor..."));
    QList<scan::Device> found;
    try {
        found = scan::devices();
    } catch (...) {
        FSDM->CloseWaitForm();
        throw;
    }
    FSDM->CloseWaitForm();
    CB_TARAYICISec->clear();
    for (const scan::Device &device : found)
        CB_TARAYICISec->addItem(device.label(), device.name);
    if (CB_TARAYICISec->count() > 0)
        CB_TARAYICISec->setCurrentIndex(0);
}

void TFStdBelgeTara::BtnAyarClick()
{
    if (CB_TARAYICISec->currentIndex() < 0)
        FSDM->ShowErrorAndAbort(QStringLiteral("Önce Tarayıcı veya KamerayıSeçiniz"));
    try {
        scan::Session session(CB_TARAYICISec->currentData().toString());
        scan::OptionDialog dialog(session, this);
        if (dialog.exec() == QDialog::Accepted) {
            const QStringList refused = dialog.apply();
            if (!refused.isEmpty())
                FSDM->ShowMsg(QStringLiteral("Tarayıcı bu ayarları kabul etmedi: ")
                    + refused.join(QStringLiteral(", ")));
        }
    } catch (const scan::ScanError &e) {
        FSDM->ShowErrorAndAbort(e.text());
    }
}

void TFStdBelgeTara::btntaraClick()
{
    if (CB_TARAYICISec->currentIndex() < 0)
        FSDM->ShowErrorAndAbort(QStringLiteral("Önce Tarayıcı veya KamerayıSeçiniz"));
    QImage page;
    try {
        scan::Session session(CB_TARAYICISec->currentData().toString());
        session.setOption(QStringLiteral("resolution"), 100); // a device without it keeps its own
        QProgressDialog progress(
            QStringLiteral("Taranıyor..."), QStringLiteral("İptal"), 0, 100, this);
        progress.setObjectName(QStringLiteral("ScanProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        page = session.acquire([&progress](int percent) {
            if (percent < 0)
                progress.setMaximum(0);
            else
                progress.setValue(percent);
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    } catch (const scan::ScanError &e) {
        FSDM->ShowErrorAndAbort(e.text());
    }
    Image = scan::cropWhiteBorder(page);
    Hedef->setPixmap(QPixmap::fromImage(Image.scaled(
        Hedef->size().expandedTo(QSize(200, 200)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    PC->setCurrentIndex(0);
    const qint64 counter = FSDM->NextCounterValue(QStringLiteral("TarananForm"));
    EFormAdi->setText(QStringLiteral("Form") + QString::number(counter + 100000));
}

void TFStdBelgeTara::btnkaydetClick()
{
    if (EFormAdi->text().trimmed().isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Önce Form Adını Giriniz !"));
    if (Image.isNull())
        FSDM->ShowErrorAndAbort(QStringLiteral("Önce belgeyi taratınız."));
    if (!m_documents)
        FSDM->ShowErrorAndAbort(QStringLiteral("Belgeler penceresi kapalı."));
    const QString path = m_documents->PathForName(EFormAdi->text(), QStringLiteral(".jpg"));
    if (path.isEmpty())
        FSDM->ShowErrorAndAbort(
            QStringLiteral("Dosya adı bir klasör içeremez: ") + EFormAdi->text());
    if (!FSDM->ConfirmMsg(QStringLiteral("Kaydetmek İstiyor musunuz ?")))
        return;
    if (QFileInfo::exists(path) && !askOverwrite(path))
        return;
    if (!Image.save(path, "JPG"))
        FSDM->ShowErrorAndAbort(QStringLiteral("Belge kaydedilemedi: ") + path);
    m_documents->LogChange(QStringLiteral("EKLE"), path);
}

void TFStdBelgeTara::btnKapatClick()
{
    close();
}

bool OpenStdBelge(QWidget *opener, const QString &folder, const QString &nameFilter)
{
    TFStdBelge dialog(opener);
    dialog.Modal = true;
    dialog.HedefDizin = folder;
    dialog.HdfFilterFileExt = nameFilter;
    // The audit rows name the record the standard form stands on.
    if (auto *form = qobject_cast<TFStdDev *>(opener)) {
        dialog.RecordID = form->FBelgeBelgeNo;
        dialog.TableName = form->tDBG ? form->tDBG->eTableName() : QString();
    }
    dialog.exec();
    return true;
}
