/*
 * Implements the phone book form over REHBER. The constructor sets up the standard list, puts the
 * print, SMS, customer-copy and mail commands in both menus, builds the record page whose editors
 * are bound to the current row, and relabels columns after every open. Commands act on the list's
 * selection through SelectedValues and turn addresses into mailto or http(s) links before opening
 * them. The customer copy runs inside a close and reopen of the list. Two static function slots,
 * the SMS runner and the option-file editor, can be swapped; editOptionFile is the default editor
 * and writes a list back in the encoding and line ends it came with.
 */
#include "messaging/Rehber.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/FieldBinder.h"
#include "forms/StdDevUi.h"
#include "messaging/SendSMS.h"
#include "messaging/ui_Rehber.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/net/MailAddress.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Launcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The phone book window handed to ShowChildForm on each opening; nothing else in this file assigns
// it.
TFRehber *FRehber = nullptr;

// Shows a plain text editor over an option list and saves it on Kaydet; returns false on cancel or
// when the file could not be written.
bool editOptionFile(QWidget *parent, const QString &file)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FOptEditor"));
    dialog.setWindowTitle(QFileInfo(file).fileName());
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QPlainTextEdit(&dialog);
    text->setObjectName(QStringLiteral("memOpt"));
    // Lists written by the Windows programs are in their code page, with CRLF line ends; the
    // file is written back the way it came.
    QByteArray bytes;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    // A UTF-8 byte order mark is remembered so that a list saved as UTF-8 keeps it.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bom ? bytes.mid(3) : bytes);
    Q_UNUSED(asUtf8); // decoding is what tells whether the bytes are UTF-8
    // The stateless decoder's error flag comes from the decode just above: bytes that are not
    // valid UTF-8 are taken as Windows-1254 and written back in it when possible.
    const bool windows1254 = utf8.hasError();
    // One CRLF anywhere in the file makes the whole list be saved with CRLF line ends.
    const bool crlf = bytes.contains("\r\n");
    // Carriage returns are dropped so the editor holds LF-only text; they are put back on save
    // when crlf is set.
    text->setPlainText(sys::decodeUtf8OrWindows1254(bytes).remove(u'\r'));
    auto *buttons
        = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Kaydet"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Vazgeç"));
    layout->addWidget(text);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(360, 420);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed write
    // leaves the old contents in place.
    QSaveFile out(file);
    QString content = text->toPlainText();
    // A non-empty list always ends with a newline and an empty one stays empty: "A\nB" is saved as
    // "A\nB\n", and with crlf as "A\r\nB\r\n".
    if (!content.isEmpty() && !content.endsWith(u'\n'))
        content += u'\n';
    if (crlf)
        content.replace(u'\n', QStringLiteral("\r\n"));
    // The final bytes: CP1254 when the file came in that code page and the text survives an encode
    // and decode round trip unchanged, otherwise UTF-8 with the mark only when the file had one.
    QByteArray written;
    // A letter the code page lacks turns the list into UTF-8 rather than lose it.
    if (windows1254 && sys::decode(sys::encode(content, "CP1254"), "CP1254") == content)
        written = sys::encode(content, "CP1254");
    else
        written = (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + content.toUtf8();
    // Opening, writing and committing can each fail; any failure is reported with the path and the
    // method returns false.
    if (!out.open(QIODevice::WriteOnly) || out.write(written) < 0 || !out.commit()) {
        FSDM->ShowMsg(QStringLiteral("Dosya kaydedilemedi: ") + file);
        return false;
    }
    return true;
}

} // namespace

// A function-local static, so one runner exists for the program; assigning through the returned
// reference changes how every later SMS window is shown. The default shows it modally with exec.
std::function<int(TFSendSMS &form)> &TFRehber::SmsWindowRunner()
{
    static std::function<int(TFSendSMS &)> runner = [](TFSendSMS &form) { return form.exec(); };
    return runner;
}

// Same pattern as SmsWindowRunner: the returned reference is the one editor SpeedButton1Click
// uses, editOptionFile by default.
std::function<bool(QWidget *, const QString &)> &TFRehber::OptionFileEditor()
{
    static std::function<bool(QWidget *, const QString &)> editor = editOptionFile;
    return editor;
}

TFRehber::TFRehber(QWidget *parent)
    : TFStdDev(parent)
    , recordUi(std::make_unique<Ui::TFRehberRecord>())
{
    setObjectName(QStringLiteral("FRehber"));
    setWindowTitle(QStringLiteral("Rehber"));
    // Without a data module the list gets no connection; the table and its order are set either
    // way.
    tDBG->setConnection(FSDM ? FSDM->DB : nullptr);
    tDBG->seteTableName(QStringLiteral("REHBER"));
    tDBG->seteOrder(QStringLiteral("ADISOYADI"));

    // Creates one action into the given member slot. Only actions with a key are added to the form
    // itself, which is what lets their shortcut fire anywhere in this window; the others act only
    // from menus.
    auto action = [this](QAction *&slot, const char *name, const QString &caption,
                      void (TFRehber::*handler)(), const QKeySequence &key = {}) {
        slot = new QAction(caption, this);
        slot->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            slot->setShortcut(key);
            slot->setShortcutContext(Qt::WindowShortcut);
            addAction(slot);
        }
        ui::connectGuarded(slot, &QAction::triggered, this, handler);
    };
    // The three print commands share one submenu, and its menu action, EtiketBastr1, is what both
    // menus receive.
    auto *print = new QMenu(QStringLiteral("&1 Adres Yazdır"), this);
    print->setObjectName(QStringLiteral("EtiketBastr1Menu"));
    EtiketBastr1 = print->menuAction();
    EtiketBastr1->setObjectName(QStringLiteral("EtiketBastr1"));
    action(
        ekEtiketBas1, "ekEtiketBas1", QStringLiteral("Etiket Bas"), &TFRehber::ekEtiketBas1Click);
    action(KkZarfBas1, "KkZarfBas1", QStringLiteral("Küçük Zarf Bas"), &TFRehber::KkZarfBas1Click);
    action(
        BykZarfBas1, "BykZarfBas1", QStringLiteral("Büyük Zarf Bas"), &TFRehber::BykZarfBas1Click);
    print->addActions({ ekEtiketBas1, KkZarfBas1, BykZarfBas1 });
    action(F2SMSGnder1, "F2SMSGnder1", QStringLiteral("F2 SMS Gönder"), &TFRehber::F2SMSGnder1Click,
        QKeySequence(Qt::Key_F2));
    action(MCari, "MCari", QStringLiteral("F3 Cari Kartları Ekle"), &TFRehber::MCariClick,
        QKeySequence(Qt::Key_F3));
    action(F4EMailAt1, "F4EMailAt1", QStringLiteral("F4 EMail At"), &TFRehber::F4EMailAt1Click,
        QKeySequence(Qt::Key_F4));
    // The same action objects go into the operations menu and the grid's popup, so hiding one, as
    // FormShow does with MCari, hides it in both.
    for (QMenu *menu : { ui->bbislem, ui->DBGPopup }) {
        menu->addAction(EtiketBastr1);
        menu->addActions({ F2SMSGnder1, MCari, F4EMailAt1 });
    }

    buildRecordPage();
    // The earlier AfterOpen handler is kept and called first, then the captions are applied, so
    // they are set again after every open, including the reopen after a customer copy.
    auto opened = tDBG->AfterOpen;
    tDBG->AfterOpen = [this, opened](db::DataSet &set) {
        if (opened)
            opened(set);
        applyLabels();
    };
}

TFRehber::~TFRehber() = default;

void TFRehber::buildRecordPage()
{
    // The record widget goes first in TSR's layout with stretch 1; the cast requires that layout
    // to be a QVBoxLayout.
    auto *record = new QWidget(ui->TSR);
    recordUi->setupUi(record);
    static_cast<QVBoxLayout *>(ui->TSR->layout())->insertWidget(0, record, 1);
    ui->Panel3->setVisible(false); // the phone book has no record-detail grid
    // Every box shows the current entry, whichever way the list moves, and typing into one
    // edits it.
    Binder = new TFieldBinder(dsDBG, this);
    // Every line edit named ed plus a field name is bound to that field, so edEMAIL edits EMAIL;
    // editors named otherwise stay unbound. The combos and the notes memo are bound by name below.
    for (QLineEdit *edit : record->findChildren<QLineEdit *>()) {
        const QString name = edit->objectName();
        if (name.startsWith(QLatin1String("ed")))
            Binder->bind(edit, name.mid(2));
    }
    Binder->bind(recordUi->DBGrup, QStringLiteral("GRUBU"));
    Binder->bind(recordUi->DBCins, QStringLiteral("CINSIYETI"));
    Binder->bind(recordUi->DBYazisma, QStringLiteral("YAZISMA"));
    Binder->bind(recordUi->memNOTLAR, QStringLiteral("NOTLAR"));
    const auto click = [this](QPushButton *button, void (TFRehber::*handler)()) {
        ui::connectGuarded(button, &QPushButton::clicked, this, handler);
    };
    click(recordUi->SpeedButton1, &TFRehber::SpeedButton1Click);
    click(recordUi->btnWeb, &TFRehber::btnWebClick);
    click(recordUi->btnEmail, &TFRehber::btnEmailClick);
}

void TFRehber::applyLabels()
{
    // Field name to caption, read as UTF-8 for the Turkish letters; a name the open dataset lacks
    // gives no field and is skipped, so REHBER may miss any of them.
    static const std::pair<const char *, const char *> labels[] = { { "COUNTER", "Counter" },
        { "ADISOYADI", "Adı Soyadı" }, { "DYERI", "D.Yeri" }, { "BABAADI", "Baba Adı" },
        { "DTARIHI", "D. Tarihi" }, { "CINSIYETI", "Cins." }, { "YAZISMA", "Yazış Adr." },
        { "NOT", "Notlar" }, { "FIRMA", "Firma" }, { "ISADRES", "İş Adresi" },
        { "ISADRES2", "İş Adresi" }, { "ISADRES3", "İş Adresi 2" }, { "ISPKODU", "İş PKodu" },
        { "VD", "Vergi D" }, { "VDNO", "VD No" }, { "EMAIL", "E Mail" }, { "ISTEL", "İş Tel" },
        { "ISTEL2", "İş Tel 2" }, { "ISTEL3", "İş Tel 3" }, { "ISFAXNO", "İş Fax No" },
        { "CEPTEL", "Cep Tel" }, { "EVADRES", "Ev Adresi" }, { "EVADRES2", "Ev Adresi 2" },
        { "EVADRES3", "Ev Adresi 3" }, { "EVPKODU", "Ev P.Kodu" }, { "EVTEL", "Ev Tel" },
        { "EVFAX", "Ev Fax" }, { "GRUBU", "Grubu" }, { "GOREVI", "Görevi" },
        { "ARACTEL", "Araç Tel" }, { "NOTLAR", "Notlar 2" }, { "WEB", "Web Adresi" },
        { "OzelKod1", "ÖzelKod1" }, { "OzelKod2", "Özel Kod2" } };
    for (const auto &[name, label] : labels)
        if (db::Field *f = tDBG->fieldByName(QString::fromLatin1(name)))
            f->setDisplayLabel(QString::fromUtf8(label));
}

void TFRehber::FormShow()
{
    // The customer-card copy is hidden while module 1 is the active one.
    MCari->setVisible(ActiveModuleNo != 1);
    loadChoiceLists();
    TFStdDev::FormShow();
}

void TFRehber::loadChoiceLists()
{
    // The files start from the design's choices (the .ui's items) when they are missing.
    FSDM->LoadComboItems(recordUi->DBGrup, QStringLiteral("TelGrup.txt"));
    FSDM->LoadComboItems(recordUi->DBCins, QStringLiteral("Cins.txt"));
    // Refreshing after the combos are refilled makes the current row's group and sex show again in
    // lists that were just cleared and reloaded.
    Binder->refresh();
}

// The copy maps UNVANI to ADISOYADI, GSM to CEPTEL, STATUSU to ISADRES3 and so on. NOT EXISTS
// compares names, and the IS NULL pair makes a nameless card match a nameless entry, which a plain
// = would not.
QString TFRehber::CariImportSql()
{
    return QStringLiteral(
        "INSERT INTO REHBER ( ADISOYADI, ISADRES, ISADRES2, EMAIL, CEPTEL, ISFAXNO, ISTEL, "
        "ISTEL2,GRUBU,ISADRES3 )  SELECT CARI.UNVANI, CARI.ADRES1, CARI.ADRES2, CARI.EMAIL, "
        "CARI.GSM, CARI.FAX, CARI.TEL1, CARI.TEL2,CARI.GRUBU,CARI.STATUSU FROM CARI WHERE  NOT "
        "EXISTS (SELECT 1 FROM REHBER WHERE REHBER.ADISOYADI = CARI.UNVANI OR "
        "(REHBER.ADISOYADI IS NULL AND CARI.UNVANI IS NULL) )");
}

QStringList TFRehber::SelectedValues(const QString &field)
{
    QStringList values;
    // A closed list gives an empty result rather than reading fields.
    if (!tDBG->active())
        return values;
    // From the last chosen to the first.
    QList<int> rows = ui->DBG->selectedRowsInChosenOrder();
    // With no selection the current row is used; recNo is 1-based and rows are 0-based, so recNo 4
    // gives row 3, and a recNo of 0 adds nothing.
    if (rows.isEmpty() && tDBG->recNo() > 0)
        rows << tDBG->recNo() - 1;
    // Reversing the chosen order puts the last chosen first: rows chosen as 2, 5, 1 are read as 1,
    // 5, 2.
    std::reverse(rows.begin(), rows.end());
    for (int row : rows) {
        // Moving to each row changes the dataset's current record; it is left on the last row
        // read, which is the first one chosen.
        tDBG->setRecNo(row + 1);
        const db::Field *f = tDBG->fieldByName(field);
        // A missing field gives an empty string for the row, so the result keeps one entry per
        // row.
        values << (f ? f->asString().trimmed() : QString());
    }
    return values;
}

QString TFRehber::MailtoFor(const QStringList &addresses, const QString &body)
{
    // One plain address each: nothing that could add a header or another part to the link.
    const QStringList usable = net::splitPlainMailAddresses(addresses).plain;
    // An empty string is what callers take as no usable address.
    if (usable.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Addresses go into the path joined by commas, as a@x,b@y.
    url.setPath(usable.join(u','));
    // Without a body no query is added, so the link is only the address list.
    if (!body.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(
            QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(body)));
        url.setQuery(query);
    }
    return url.toString(QUrl::FullyEncoded);
}

QString TFRehber::WebUrlFor(const QString &value)
{
    QString text = value.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.contains(QLatin1String("://")))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

void TFRehber::F2SMSGnder1Click()
{
    // The question counts the selected rows, or 1 for the current row when nothing is selected and
    // the list has rows; an empty list with no selection asks about 0.
    const int count = std::max<int>(int(ui->DBG->selectedRows().size()), tDBG->isEmpty() ? 0 : 1);
    if (!FSDM->AskYesNoCancel(QString::number(count)
            + FSDM->TranslateOrKeep(
                QStringLiteral(" Adet Seçili Kayıda SMS Gönderilecektir. Emin misiniz ? "))))
        return;
    TFSendSMS form(this);
    // The numbers are read when the SMS window calls this, so the selection at that moment is what
    // counts.
    form.PhoneBookNumbers = [this] { return SelectedValues(QStringLiteral("CEPTEL")); };
    // Shown through the replaceable runner; its result is not used.
    SmsWindowRunner()(form);
}

void TFRehber::MCariClick()
{
    if (!FSDM->ConfirmMsg(
            QStringLiteral("Rehberde Olmayan Cari Kartlar Eklenecektir; Emin misiniz ?")))
        return;
    // A missing CARI table is reported before the list is closed.
    if (!FSDM->TableExists(QStringLiteral("CARI")))
        FSDM->ShowErrorAndAbort(QString::fromUtf8(
            "Cari kartlar tablosu (CARI) bu veritabanında yok; rehbere cari kart eklenemedi."));
    // The list is closed while the INSERT runs and reopened afterwards, on success below and
    // through the rethrow on failure.
    tDBG->close();
    try {
        FSDM->RunSql(CariImportSql());
    } catch (...) {
        // The book stays listed when the copy failed (no CARI table, a locked database).
        tDBG->open();
        throw;
    }
    tDBG->open();
}

void TFRehber::F4EMailAt1Click()
{
    const QStringList addresses = SelectedValues(QStringLiteral("EMAIL"));
    // Addresses that fail the plain-address check are listed to the user but do not stop the mail
    // to the rest.
    const QStringList dropped = net::splitPlainMailAddresses(addresses).dropped;
    if (!dropped.isEmpty())
        FSDM->ShowMsg(QString::fromUtf8("Bu e-posta adresleri geçersiz, alınmadı: ")
            + dropped.join(QStringLiteral(", ")));
    const QString url = MailtoFor(addresses);
    if (url.isEmpty()) {
        FSDM->ShowMsg(QStringLiteral("Seçili kayıtlarda geçerli bir e-posta adresi yok."));
        return;
    }
    sys::openUrl(url);
}

void TFRehber::printDesign(const QString &design, const QString &question)
{
    if (!FSDM->ConfirmMsg(question))
        return;
    // The design is run over tDBG, the list as it stands, after the user confirms.
    FSDM->RunFastReportOnDatasets(design, tDBG);
}

void TFRehber::ekEtiketBas1Click()
{
    printDesign(QStringLiteral("Etiket"),
        QStringLiteral("Listedeki Kayıtlara Etiket Basılacaktır ; Onaylar mısınız ?"));
}

void TFRehber::KkZarfBas1Click()
{
    printDesign(QStringLiteral("KZarf"),
        QStringLiteral("Listedeki Kayıtlara Küçük Zarf Basılacaktır ; Onaylar mısınız ?"));
}

void TFRehber::BykZarfBas1Click()
{
    printDesign(QStringLiteral("BZarf"),
        QStringLiteral("Listedeki Kayıtlara Büyük Zarf Basılacaktır ; Onaylar mısınız ?"));
}

void TFRehber::btnWebClick()
{
    // A closed list, or one without a WEB field, counts as an empty value and the click does
    // nothing.
    const db::Field *field = tDBG->active() ? tDBG->fieldByName(QStringLiteral("WEB")) : nullptr;
    const QString value = field ? field->asString() : QString();
    if (value.trimmed().isEmpty())
        return;
    const QString url = WebUrlFor(value);
    if (url.isEmpty()) {
        FSDM->ShowMsg(QStringLiteral("Yalnız http ve https adresleri açılır: ") + value);
        return;
    }
    sys::openUrl(url);
}

void TFRehber::btnEmailClick()
{
    const db::Field *field = tDBG->active() ? tDBG->fieldByName(QStringLiteral("EMAIL")) : nullptr;
    const QString value = field ? field->asString() : QString();
    if (value.trimmed().isEmpty())
        return;
    // The user's name becomes the body of the mail.
    const QString url = MailtoFor({ value }, FSDM->UserName);
    if (url.isEmpty()) {
        FSDM->ShowMsg(QStringLiteral("Geçerli bir e-posta adresi değil: ") + value);
        return;
    }
    sys::openUrl(url);
}

void TFRehber::SpeedButton1Click()
{
    // When the group list is missing, LoadComboItems is called first so the file exists with the
    // design's choices before it is edited.
    const QString file = FSDM->GetOptFolder() + QStringLiteral("TelGrup.txt");
    if (!QFileInfo::exists(file))
        FSDM->LoadComboItems(recordUi->DBGrup, QStringLiteral("TelGrup.txt"));
    // Only a saved edit reloads the combo and refreshes the binder.
    if (OptionFileEditor()(this, file)) {
        FSDM->LoadComboItems(recordUi->DBGrup, QStringLiteral("TelGrup.txt"));
        Binder->refresh();
    }
}

// Returns 0 without opening anything when there is no data module; otherwise whatever
// ShowChildForm returns.
int ShowPhoneBook(QWidget *opener, int mode, const QString &filter)
{
    if (!FSDM)
        return 0;
    // Over a modal window (a list opened modally) a child window could not take input.
    const bool modal = QApplication::activeModalWidget() != nullptr;
    return FSDM->ShowChildForm(FRehber, mode, opener, modal, filter);
}
