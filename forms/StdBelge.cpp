/*
 * Implements a record's documents dialog, an older variant of it, and its scanner window, all over
 * one folder on disk. TFStdBelge points a QFileSystemModel at HedefDizin, optionally narrowed by
 * the HdfFilterFileExt mask, and shows it through two views that share one selection model.
 * showFolder must run after HedefDizin is set, because it normalises the path and creates the
 * folder. Adding copies a chosen file in under DocumentName, deleting removes the selected files,
 * and both write an audit row through LogChange. TFStdBelgeTara scans a page, crops it and saves
 * it as JPEG through its owner's PathForName and LogChange.
 */
#include "forms/StdBelge.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/StdDev.h"
#include "platform/scan/OptionDialog.h"
#include "platform/scan/Scanner.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/ModalResult.h"

#include "ui_StdBelge.h"
#include "ui_StdBelgeTara.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>

namespace {

// Labels and patterns alternate, separated by '|'. DialogFilter turns each pair into one filter
// entry, and BtnPostClick uses this list when the configuration gives none.
const QString DefaultTypes
    = QStringLiteral("Word Belge|*.doc*|Excel Belge|*.xls*|Resim Belge|*.jpg|Resim "
                     "Belge|*.png|Text Belge|*.txt|PDF|*.pdf");

// The default FileChooser runs a modal open dialog that accepts only an existing file. It returns
// that file's path, or an empty string when the user cancels or nothing is selected.
QString chooseFile(
    QWidget *parent, const QString &title, const QString &filter, const QString &okText)
{
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    // A typed name without extension gets the add dialog's default one; a mask is no extension.
    if (const auto *documents = qobject_cast<const TFStdBelge *>(parent)) {
        QString suffix = documents->DefaultExt;
        // Leading dots and asterisks are stripped, so '*.pdf' becomes 'pdf' and is set. '*.doc*'
        // becomes 'doc*', which still holds a wildcard and is not set. A bare '*' becomes empty
        // and is not set either.
        while (suffix.startsWith(u'.') || suffix.startsWith(u'*'))
            suffix.remove(0, 1);
        if (!suffix.isEmpty() && !suffix.contains(QRegularExpression(QStringLiteral("[*?\\[]"))))
            dialog.setDefaultSuffix(suffix);
    }
    // An empty okText keeps the dialog's own accept caption.
    if (!okText.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, okText);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// autoDefault is off, so the new bar button never turns into the default button when it takes
// focus.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Matches the whole file name against a shell wildcard, ignoring case. wildcardToRegularExpression
// anchors the pattern, so '125*' matches '125_fatura.pdf' but not 'x125.pdf'.
bool matchesMask(const QString &name, const QString &mask)
{
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// Names only the file, not its folder. True means the existing file may be replaced.
bool askOverwrite(const QString &path)
{
    return FSDM->ConfirmMsg(
        QFileInfo(path).fileName() + QStringLiteral(" adlı belge zaten var. Üzerine yazılsın mı?"));
}

} // namespace

TFStdBelge::FileChooser &TFStdBelge::OpenFileChooser()
{
    // A function-local static: a test can assign another chooser, and every later add uses it
    // until it is assigned back.
    static FileChooser chooser = chooseFile;
    return chooser;
}

TFStdBelge::TFStdBelge(QWidget *parent)
    : TFSimple(parent)
    , ui(std::make_unique<Ui::TFStdBelge>())
{
    setObjectName(QStringLiteral("FStdBelge"));
    setWindowTitle(QStringLiteral("İlgili Dökümanlar"));
    addBarButtons();
    ui->setupUi(Panel3);
    Model = new QFileSystemModel(this);
    // Only files are listed. With setNameFilterDisables(false), files outside the mask are hidden
    // rather than greyed out.
    Model->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    Model->setNameFilterDisables(false);
    ui->SLV->setModel(Model);
    ui->SLVDetay->setModel(Model);
    // Both views share SLV's selection model. A file chosen in details view stays chosen after
    // switching views, and BBSilClick only has to read SLV's selection.
    ui->SLVDetay->setSelectionModel(ui->SLV->selectionModel());
    // "Sil" works on the chosen files: with none chosen it is not offered.
    BBSil->setEnabled(false);
    connectSignals();
    ui->rgtipListe->setChecked(true);
    resize(620, 460);
}

TFStdBelge::~TFStdBelge() = default;

void TFStdBelge::addBarButtons()
{
    // The inherited post button is reused as "Ekle" instead of adding another button.
    BBEkle = BtnPost;
    BBEkle->setObjectName(QStringLiteral("BBEkle"));
    BBEkle->setText(QStringLiteral("&Ekle"));
    BtnVazgec->setText(QStringLiteral("&Kapat"));
    QWidget *bar = BtnPost->parentWidget();
    BBSil = button(bar, "BBSil", QStringLiteral("&Sil"));
    BBTara = button(bar, "BBTara", QStringLiteral("&Tara"));
    // Tara and then Sil are inserted at Kapat's index, so the row reads Sil, Tara, Kapat. If the
    // bar has no box layout, both stay unplaced children.
    if (auto *row = qobject_cast<QBoxLayout *>(bar->layout())) {
        const int at = row->indexOf(BtnVazgec);
        row->insertWidget(at, BBTara);
        row->insertWidget(at, BBSil);
    }
}

void TFStdBelge::connectSignals()
{
    // Drops every connection TFSimple made to the post button, so a click adds a document instead
    // of posting.
    disconnect(BBEkle, &QPushButton::clicked, nullptr, nullptr);
    connect(
        BBEkle, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnPostClick(); }); });
    connect(BBSil, &QPushButton::clicked, this, [this] { ui::guarded([this] { BBSilClick(); }); });
    connect(
        BBTara, &QPushButton::clicked, this, [this] { ui::guarded([this] { BBTaraClick(); }); });
    // Each switch also fires toggled(false) on the button being turned off; only the one turning
    // on reacts.
    for (QRadioButton *r : { ui->rgtipResim, ui->rgtipListe, ui->rgtipDetay })
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rgtipClick();
        });
    // Sil follows the selection but never lights up while m_deletes is false.
    connect(ui->SLV->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { BBSil->setEnabled(m_deletes && ui->SLV->selectionModel()->hasSelection()); });
    connect(ui->SLV, &QListView::doubleClicked, this,
        [this](const QModelIndex &index) { FSDM->OpenInNotepad(Model->filePath(index)); });
    connect(ui->SLVDetay, &QTreeView::doubleClicked, this,
        [this](const QModelIndex &index) { FSDM->OpenInNotepad(Model->filePath(index)); });
}

// Reads label/pattern pairs two items at a time, and a trailing label without a pattern is
// dropped. Semicolons in a pattern become spaces: 'Resim|*.jpg;*.png' gives 'Resim (*.jpg *.png)'.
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
    // Backslashes become slashes and a trailing slash is added, so 'C:\Belge' becomes 'C:/Belge/'.
    // Every path built by appending a name relies on that slash.
    HedefDizin.replace(u'\\', u'/');
    if (!HedefDizin.isEmpty() && !HedefDizin.endsWith(u'/'))
        HedefDizin += u'/';
    // An empty folder, or one that mkpath cannot create, is reported through ShowErrorAndAbort
    // before the model is touched.
    if (HedefDizin.isEmpty() || !QDir().mkpath(HedefDizin))
        FSDM->ShowErrorAndAbort(QStringLiteral("Klasör oluşturulamadı: ") + HedefDizin);
    ui->rgtip->setToolTip(HedefDizin);
    // An empty mask means no name filter; otherwise the single mask narrows the listing to this
    // record's files.
    Model->setNameFilters(
        HdfFilterFileExt.isEmpty() ? QStringList() : QStringList { HdfFilterFileExt });
    // setRootPath starts loading the folder and returns the index both views are rooted at.
    const QModelIndex root = Model->setRootPath(HedefDizin);
    ui->SLV->setRootIndex(root);
    ui->SLVDetay->setRootIndex(root);
}

QStringList TFStdBelge::ListedFiles() const
{
    // The model fills in the background; the folder itself is the truth.
    QDir dir(HedefDizin);
    QStringList names;
    // Applies the same mask as the model, through matchesMask, and returns the names sorted by
    // name.
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
        if (HdfFilterFileExt.isEmpty() || matchesMask(name, HdfFilterFileExt))
            names << name;
    return names;
}

// Replaces the whole selection. A name the model has not loaded yet gives an invalid index and is
// skipped.
void TFStdBelge::SelectFiles(const QStringList &names)
{
    ui->SLV->selectionModel()->clearSelection();
    for (const QString &name : names) {
        const QModelIndex index = Model->index(HedefDizin + name);
        if (index.isValid())
            ui->SLV->selectionModel()->select(
                index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// A name that already matches the mask is kept as it is. Otherwise the mask text before its first
// wildcard goes in front, joined by an underscore: with mask '125*', 'fatura.pdf' becomes
// '125_fatura.pdf'. With no filter, or a mask that starts with a wildcard, the name is unchanged.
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

// Rejects empty names, path separators, dot names and control characters. It then keeps the path
// only if its parent is exactly the folder: 'Form1' with '.jpg' gives HedefDizin plus 'Form1.jpg',
// or the key-prefixed name in a shared folder.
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
    // Ties the row to RecordID and TableName as OpenStdBelge set them; both are empty when the
    // opener was not a TFStdDev.
    FSDM->WriteLog(TableName, RecordID, operation, QStringLiteral("BELGE -> ") + path);
}

void TFStdBelge::BtnPostClick()
{
    QString types = FSDM->ReadConfig(
        QStringLiteral("Belge"), QStringLiteral("Izin Verilen Belge Turleri"), DefaultTypes);
    const QString defaultType = FSDM->ReadConfig(
        QStringLiteral("Belge"), QStringLiteral("Varsayilan Belge Turu"), QStringLiteral("*"));
    // Set before the chooser opens, because chooseFile reads DefaultExt from its parent dialog.
    DefaultExt = HdfFilterFileExt.isEmpty() ? defaultType : HdfFilterFileExt;
    // A blank configured type list passes an empty filter, so the dialog lists every file.
    const QString chosen = OpenFileChooser()(this, QStringLiteral("Dosyayı Seçiniz"),
        types.trimmed().isEmpty() ? QString() : DialogFilter(types), QString());
    if (chosen.isEmpty())
        return;
    if (!QFileInfo(chosen).isFile())
        FSDM->ShowErrorAndAbort(QStringLiteral("Dosya bulunamadı: ") + chosen);
    const QString target = HedefDizin + DocumentName(QFileInfo(chosen).fileName());
    // Picking the document already in the folder would copy a file onto itself, and canonical
    // paths catch that even through links. A target that does not exist yet gives an empty
    // canonical path, which never equals the existing chosen file's path.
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
    for (const QModelIndex &index : ui->SLV->selectionModel()->selectedIndexes()) {
        // siblingAtColumn(0) maps a size or date cell of the details view to the same file's path.
        const QString path = Model->filePath(index.siblingAtColumn(0));
        if (!paths.contains(path))
            paths << path;
    }
    // Each file is confirmed on its own, with No as the default. A refusal or a failed removal
    // moves on to the next file, and only removed files are logged.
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
    // The scanner window deletes itself on close, and the QPointer then reads null, so the next
    // click creates a new one. An open window is just brought to the front.
    if (!FStdBelgeTara)
        FStdBelgeTara = new TFStdBelgeTara(this, this);
    FStdBelgeTara->show();
    FStdBelgeTara->raise();
}

void TFStdBelge::rgtipClick()
{
    // Details shows the tree and the other two kinds show the list. Resim puts the list in icon
    // mode with 64-pixel icons on a 110x96 grid; an empty QSize clears the grid for list mode.
    const bool details = ui->rgtipDetay->isChecked();
    ui->SLVDetay->setVisible(details);
    ui->SLV->setVisible(!details);
    if (ui->rgtipResim->isChecked()) {
        ui->SLV->setViewMode(QListView::IconMode);
        ui->SLV->setIconSize(QSize(64, 64));
        ui->SLV->setGridSize(QSize(110, 96));
    } else {
        ui->SLV->setViewMode(QListView::ListMode);
        ui->SLV->setIconSize(QSize(16, 16));
        ui->SLV->setGridSize(QSize());
    }
    ui->SLV->setResizeMode(QListView::Adjust);
}

// ---- the older dialog ----

TFBelge::TFBelge(QWidget *parent)
    : TFStdBelge(parent)
{
    setObjectName(QStringLiteral("FBelge"));
    // With m_deletes false, the selection handler never enables Sil.
    m_deletes = false;
    BBSil->setEnabled(false);
    BBTara->hide();
    // These slots are not virtual, so the base connection would call TFStdBelge::BtnPostClick.
    // Rebinding makes the click reach this class's version.
    disconnect(BBEkle, &QPushButton::clicked, nullptr, nullptr);
    connect(
        BBEkle, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnPostClick(); }); });
}

void TFBelge::FormShow()
{
    // Skips TFStdBelge::FormShow and its configuration reads, going straight to the base form and
    // the listing.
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
    // Keeps the chosen file's own name, with no record key and no log row, unlike the standard
    // dialog.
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
    , ui(std::make_unique<Ui::TFStdBelgeTara>())
    , m_documents(documents)
{
    setObjectName(QStringLiteral("FStdBelgeTara"));
    // Deleting on close is what clears the owner's QPointer to this window.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    ui->PC->setTabEnabled(1, false); // nothing turns a page into text
    connectSignals();
}

TFStdBelgeTara::~TFStdBelgeTara() = default;

void TFStdBelgeTara::connectSignals()
{
    // Each button is connected through connectGuarded, the same guarding the documents dialog
    // wraps around its own clicks.
    auto on = [this](QPushButton *b, void (TFStdBelgeTara::*slot)()) {
        ui::connectGuarded(b, &QPushButton::clicked, this, slot);
    };
    on(ui->Label7, &TFStdBelgeTara::Label7Click);
    on(ui->btntara, &TFStdBelgeTara::btntaraClick);
    on(ui->BtnAyar, &TFStdBelgeTara::BtnAyarClick);
    on(ui->btnkaydet, &TFStdBelgeTara::btnkaydetClick);
    on(ui->btnKapat, &TFStdBelgeTara::btnKapatClick);
}

void TFStdBelgeTara::FormShow()
{
    TFormML::FormShow();
    // The device list is read again every time the window is shown.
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
        // The wait form is closed whether the search succeeds or throws; a thrown exception is
        // then passed on unchanged.
        FSDM->CloseWaitForm();
        throw;
    }
    FSDM->CloseWaitForm();
    ui->CB_TARAYICISec->clear();
    for (const scan::Device &device : found)
        ui->CB_TARAYICISec->addItem(device.label(), device.name);
    if (ui->CB_TARAYICISec->count() > 0)
        ui->CB_TARAYICISec->setCurrentIndex(0);
}

void TFStdBelgeTara::BtnAyarClick()
{
    // An index of -1 means the list is empty, as after a search that found no device.
    if (ui->CB_TARAYICISec->currentIndex() < 0)
        FSDM->ShowErrorAndAbort(QStringLiteral("Önce Tarayıcı veya KamerayıSeçiniz"));
    try {
        scan::Session session(ui->CB_TARAYICISec->currentData().toString());
        scan::OptionDialog dialog(session, this);
        if (dialog.exec() == QDialog::Accepted) {
            // apply returns the options the device refused, and they are listed to the user.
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
    if (ui->CB_TARAYICISec->currentIndex() < 0)
        FSDM->ShowErrorAndAbort(QStringLiteral("Önce Tarayıcı veya KamerayıSeçiniz"));
    QImage page;
    try {
        scan::Session session(ui->CB_TARAYICISec->currentData().toString());
        session.setOption(QStringLiteral("resolution"), 100); // a device without it keeps its own
        QProgressDialog progress(
            QStringLiteral("Taranıyor..."), QStringLiteral("İptal"), 0, 100, this);
        progress.setObjectName(QStringLiteral("ScanProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        // The callback gets the percent done, or a negative value when the device cannot tell,
        // which turns the bar into a busy indicator. Processing events lets the Cancel click
        // through, and returning false stops the scan.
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
    // The cropped page is shown scaled to the label's size, but no smaller than 200x200 in either
    // direction, keeping its aspect ratio.
    Image = scan::cropWhiteBorder(page);
    ui->Hedef->setPixmap(
        QPixmap::fromImage(Image.scaled(ui->Hedef->size().expandedTo(QSize(200, 200)),
            Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    ui->PC->setCurrentIndex(0);
    const qint64 counter = FSDM->NextCounterValue(QStringLiteral("TarananForm"));
    // The suggested name adds 100000 to the counter, so a counter of 7 gives 'Form100007'.
    ui->EFormAdi->setText(QStringLiteral("Form") + QString::number(counter + 100000));
}

void TFStdBelgeTara::btnkaydetClick()
{
    if (ui->EFormAdi->text().trimmed().isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Önce Form Adını Giriniz !"));
    if (Image.isNull())
        FSDM->ShowErrorAndAbort(QStringLiteral("Önce belgeyi taratınız."));
    if (!m_documents)
        FSDM->ShowErrorAndAbort(QStringLiteral("Belgeler penceresi kapalı."));
    // The path comes from the owning dialog, so a shared folder's key prefix applies to scanned
    // pages too.
    const QString path = m_documents->PathForName(ui->EFormAdi->text(), QStringLiteral(".jpg"));
    if (path.isEmpty())
        FSDM->ShowErrorAndAbort(
            QStringLiteral("Dosya adı bir klasör içeremez: ") + ui->EFormAdi->text());
    // Every check runs before any question, and the overwrite question comes only after the save
    // is confirmed.
    if (!FSDM->ConfirmMsg(QStringLiteral("Kaydetmek İstiyor musunuz ?")))
        return;
    if (QFileInfo::exists(path) && !askOverwrite(path))
        return;
    if (!Image.save(path, "JPG"))
        FSDM->ShowErrorAndAbort(QStringLiteral("Belge kaydedilemedi: ") + path);
    // Only a page that was actually saved is logged, under the owning dialog's record and table.
    m_documents->LogChange(QStringLiteral("EKLE"), path);
}

void TFStdBelgeTara::btnKapatClick()
{
    close();
}

bool OpenStdBelge(QWidget *opener, const QString &folder, const QString &nameFilter)
{
    // The dialog lives on the stack and exec blocks until it closes; the function returns true in
    // every case.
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
