// The older standard form's printing: the record, the list and the detail list through the
// text templates in "Tsr", the default templates, the design files and the small commands.

#include "forms/StdAdo.h"
#include "ui_StdAdo.h"

#include "core/Errors.h"
#include "core/LanguageDictionary.h"
#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/FormLinks.h"
#include "forms/Help.h"
#include "forms/YTLCevir.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/ModalResult.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>

namespace {

// Source literals here carry non-ASCII letters, so they are read as UTF-8 to keep those characters
// intact.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Writes through QSaveFile, so an existing file is replaced only when commit succeeds. An empty
// list still writes one CRLF, because every line, including the last, ends in CRLF.
void writeLines(const QString &path, const QStringList &lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    // An open failure, a short write or a failed commit all throw FileError carrying the native
    // path and the device's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw errors::FileError(QStringLiteral("%1 yazılamadı: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()),
            path);
}

// Controls of a dataset are off while it prints, and on again whatever happens.
struct ControlsOff
{
    // Holds only sets whose controls this object disabled, so the destructor re-enables exactly
    // those.
    QList<db::DataSet *> sets;
    ~ControlsOff()
    {
        for (db::DataSet *set : sets)
            if (set)
                set->enableControls();
    }
    // A null set is ignored. A set is recorded only after disableControls has run.
    void add(db::DataSet *set)
    {
        if (!set)
            return;
        set->disableControls();
        sets << set;
    }
};

} // namespace

// Builds a list template from the grid's columns. It has a blank line, three header lines, the
// title and a blank line, then a caption row, a dash rule and one detail row in braces.
QStringList AdoListTemplate(const QList<TAdoTemplateColumn> &columns, const QString &title,
    bool turkish, bool translationOn)
{
    QStringList lines;
    lines << QString();
    if (turkish)
        lines << QStringLiteral(" Vorlane Bilisim                                                  "
                                "                     Tarih : [BUGUN   ]")
              << QStringLiteral(" [UNVAN1                                                          "
                                "                   ] Saat  : [>BUSAAT ]")
              << QStringLiteral(" [UNVAN2                                                          "
                                "                   ] Yetki.: [PYETKILI]");
    else
        lines << QStringLiteral(" Vorlane                                                          "
                                "                     Date  : [BUGUN   ]")
              << QStringLiteral(" [UNVAN1                                                          "
                                "                   ] Time  : [>BUSAAT ]")
              << QStringLiteral(" [UNVAN2                                                          "
                                "                   ] User  : [PYETKILI]");
    lines << QLatin1Char(' ') + title << QString();
    QString captions;
    QString rule;
    QString detail;
    for (const TAdoTemplateColumn &c : columns) {
        // Pixel width divided by 8 gives the character width. The slot must fit the field name
        // plus its brackets. Example: width 80 and numeric field TUTAR with translation off gives
        // slot ">TUTAR", 6 characters, so a stays 10 and the detail reads " [>TUTAR    ]". Width
        // 16 and field ACIKLAMA gives a = 2, which is raised to 10.
        int a = c.width / 8;
        QString slot = c.fieldName;
        if (db::isNumericType(db::FieldType(c.dataType)))
            slot = (translationOn ? QStringLiteral("|") : QStringLiteral(">")) + slot;
        if (a < slot.size() + 2)
            a = int(slot.size()) + 2;
        const QString upper = slot.toUpper();
        // A date field gets at least 10 characters, whatever its pixel width.
        if ((upper == s("TARİH") || upper == QLatin1String("TARIH")) && a < 10)
            a = 10;
        // The caption is cut or padded to exactly a characters, so captions, rule and detail slots
        // stay in the same columns.
        captions += QLatin1Char(' ') + c.title.left(a).leftJustified(a, QLatin1Char(' '));
        rule += QLatin1Char(' ') + QString(a, QLatin1Char('-'));
        detail += QStringLiteral(" [") + slot.leftJustified(a - 2, QLatin1Char(' '))
            + QLatin1Char(']');
    }
    // The opening brace takes the place of the detail row's leading space, so its slots line up
    // under the captions. With no columns, the last three lines are empty, empty and "{}".
    lines << captions << rule << QLatin1Char('{') + detail.mid(1) + QLatin1Char('}');
    return lines;
}

// Record skeleton with one "name : [name]" line per field. Names are padded to 20 characters but
// never cut, so a longer name pushes its colon right.
QStringList AdoRecordSkeleton(const QStringList &fieldNames)
{
    QStringList lines;
    for (const QString &name : fieldNames)
        lines << name.leftJustified(20, QLatin1Char(' ')) + QStringLiteral(" : [") + name
                + QLatin1Char(']');
    return lines;
}

// Returned by reference, so callers can swap the chooser. The default ignores the file list and
// reports the index of the chosen title.
TFStdAdo::TemplateChooserFn &TFStdAdo::templateChooser()
{
    // The choice among the layout's record templates; false when cancelled.
    static TemplateChooserFn chooser
        = [](QWidget *parent, const QStringList &titles, const QStringList &, int &index) {
              bool ok = false;
              const QString chosen = QInputDialog::getItem(
                  parent, s("Formu Seçiniz"), s("Formu Seçiniz"), titles, 0, false, &ok);
              index = int(titles.indexOf(chosen));
              return ok && index >= 0;
          };
    return chooser;
}

QString TFStdAdo::templatePath(const QString &name) const
{
    // Without FSDM the name comes back unchanged, as a relative path.
    return FSDM ? FSDM->GetTsrFolder() + name : name;
}

// Returns an empty string when there is no FSDM, or for blank, "." or ".." names or names holding
// a separator. Design files resolve in the FR3 folder, others in the Tsr folder.
QString TFStdAdo::recordTemplateFile(const QString &name, bool design) const
{
    // The name comes from the layout file: only a plain file name may become a path.
    const QString plain = name.trimmed();
    if (!FSDM || plain.isEmpty() || plain.contains(QLatin1Char('/'))
        || plain.contains(QLatin1Char('\\')) || plain == QLatin1String("..")
        || plain == QLatin1String("."))
        return QString();
    if (design)
        return QDir(FSDM->GetFr3Folder()).filePath(plain + QStringLiteral(".FR3"));
    return templatePath(plain + QStringLiteral(".Rpf"));
}

void TFStdAdo::PrintRecClick()
{
    printRecord();
}

// Reads the layout's "Raporlar" section and asks for a template when there are two or more
// entries. It then opens the detail sets and prints through either an FR3 design or an Rpf
// template.
void TFStdAdo::printRecord()
{
    if (!FSDM || !QFileInfo::exists(LayoutFilePath()))
        return;
    ini::IniFile &file = layout();
    const QString section = s("Raporlar");
    // An empty section is seeded with one entry, named after the form, whose value is the form's
    // name.
    if (file.readSection(section).isEmpty())
        file.writeString(section, objectName() + s(" Formu"), objectName());
    const QStringList keys = file.readSection(section);
    QString templateName = objectName();
    // Read before the choice, so that the chooser shows each template's file as it prints.
    QString useDesign = file.readString(s("Yazdır"), s("FRF Dizaynı Kullan"));
    // A missing design switch is written back as "1". Only the exact value "1" selects FR3
    // designs; anything else prints Rpf.
    if (useDesign.isEmpty()) {
        useDesign = QStringLiteral("1");
        file.writeString(s("Yazdır"), s("FRF Dizaynı Kullan"), useDesign);
    }
    // With fewer than two entries the template name stays the form's name, not the value of the
    // single entry.
    if (keys.size() >= 2) {
        QStringList files;
        for (const QString &key : keys)
            files << recordTemplateFile(
                file.readString(section, key), useDesign == QLatin1String("1"));
        int index = 0;
        if (!templateChooser()(this, keys, files, index))
            return;
        templateName = file.readString(section, keys.value(index));
    }

    db::DataSet *list = listDataSet();
    db::DataSet *rd = recordDetailSet();
    db::DataSet *d = ui->DBD && ui->DBD->dataSource() ? ui->DBD->dataSource()->dataSet() : nullptr;
    // Declared before closeAfter, so it is destroyed after it. Sets are closed first and their
    // controls re-enabled last, even when printing throws.
    ControlsOff off;
    off.add(list);
    struct CloseAfter
    {
        QList<db::DataSet *> sets;
        // Close errors are swallowed because this runs in a destructor, possibly during unwinding.
        ~CloseAfter()
        {
            for (db::DataSet *set : sets)
                try {
                    set->close();
                } catch (...) {
                }
        }
    } closeAfter;
    // Each set is recorded only after open succeeds. If open throws, only the sets opened earlier
    // are closed and re-enabled.
    for (db::DataSet *set : { rd, d }) {
        if (!set)
            continue;
        set->open();
        off.add(set);
        closeAfter.sets << set;
    }
    if (useDesign == QLatin1String("1")) {
        openers::RunReportOnDatasets(templateName + QStringLiteral(".FR3"), { list, rd, d });
        return;
    }
    const QString rpf = templateName + QStringLiteral(".Rpf");
    // Detail source for the Rpf print: the detail grid's set first, then the record detail set,
    // and finally the list itself.
    if (d)
        openers::PrintList(*FSDM, rpf, list, d, {});
    else if (rd)
        openers::PrintList(*FSDM, rpf, list, rd, {});
    else
        openers::PrintList(*FSDM, rpf, list, list, {});
}

void TFStdAdo::ReportClick()
{
    if (!FSDM)
        return;
    // Stops when the output choice is cancelled.
    if (!links::ChooseListOutput(this))
        return;
    db::DataSet *list = listDataSet();
    if (!list || !list->active() || list->isEmpty())
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(s("Yazdırılacak Kayıt Yok ! ")));
    // The list template is generated from the grid only when it is missing, so hand edits to an
    // existing file survive.
    if (!QFileInfo::exists(templatePath(TemplateName8() + QStringLiteral(".Lst"))))
        RaporOlustur(ui->DBG);
    const QString title = ui->Panel1Caption->text();
    if (!FSDM->AskYesNoCancel(title + QLatin1Char(' ')
            + FSDM->TranslateOrKeep(s("Yazdırılacaktır. Emin misiniz ? "))))
        return;
    ControlsOff off;
    off.add(list);
    // Makes every field of the list visible again on exit. Fields hidden before the print are not
    // restored to hidden.
    struct ShowAll
    {
        db::DataSet *set;
        ~ShowAll()
        {
            for (int i = 0; i < set->fieldCount(); ++i)
                set->field(i)->setVisible(true);
        }
    } showAll { list };
    ReportTitle = title;
    QStringList shown;
    for (int col = 0; col < ui->DBG->columnCount(); ++col)
        if (ui->DBG->columnVisible(col) && ui->DBG->columnField(col))
            shown << ui->DBG->columnField(col)->fieldName().toUpper();
    // Only fields shown in the grid print. They are matched by name, ignoring case.
    for (int i = 0; i < list->fieldCount(); ++i)
        list->field(i)->setVisible(shown.contains(list->field(i)->fieldName().toUpper()));
    openers::PrintList(*FSDM, TemplateName8() + QStringLiteral(".Lst"), list, list, {});
}

// Walks the header in visual order through logicalIndex, so columns follow any reordering the user
// made. Hidden columns and columns without a field are skipped.
QList<TAdoTemplateColumn> TFStdAdo::templateColumns(grid::GridView *D) const
{
    QList<TAdoTemplateColumn> columns;
    QHeaderView *header = D->tableView()->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int col = header->logicalIndex(v);
        db::Field *f = D->columnField(col);
        if (!f || !D->columnVisible(col))
            continue;
        columns.append(
            { f->fieldName(), D->columnCaption(col), D->columnWidth(col), f->dataType() });
    }
    return columns;
}

void TFStdAdo::RaporOlustur(grid::GridView *D)
{
    if (!FSDM || !D)
        return;
    // CTSG becomes the report title.
    writeLines(templatePath(TemplateName8() + QStringLiteral(".Lst")),
        AdoListTemplate(templateColumns(D), CTSG,
            TLanguageDictionary::isTurkishOrEmpty(UserLanguage), TranslationOn));
}

void TFStdAdo::ListektsnOtomaikDizaynEt1Click()
{
    if (!FSDM || !FSDM->ConfirmMsg(s("Mevcut Forma Göre Liste Çıktı Dizaynı Yeniden Yapılacak")))
        return;
    // The old file is removed first so RaporOlustur builds the template anew from the current
    // grid.
    QFile::remove(templatePath(TemplateName8() + QStringLiteral(".Lst")));
    RaporOlustur(ui->DBG);
    FSDM->ShowMsg(s("Mevcut Forma Göre Liste Çıktı Dizaynı Yapıldı"));
}

void TFStdAdo::BitBtn7Click()
{
    db::DataSet *list = listDataSet();
    db::DataSet *d = detailSet();
    // Needs an open, non-empty list and a detail set. Otherwise it returns silently.
    if (!FSDM || !list || !list->active() || list->isEmpty() || !d)
        return;
    // The detail record prints with "D" + seven letters: that is the file the skeleton is for.
    const QString name = QStringLiteral("D") + TemplateName7() + QStringLiteral(".Rpf");
    // The skeleton is written only when the file is missing. The detail is opened, if needed, just
    // to read its field names.
    if (!QFileInfo::exists(templatePath(name))) {
        if (!d->active())
            d->open();
        QStringList fields;
        for (int i = 0; i < d->fieldCount(); ++i)
            fields << d->field(i)->fieldName();
        writeLines(templatePath(name), AdoRecordSkeleton(fields));
    }
    ui::MessageRequest request;
    request.kind = ui::MsgKind::Confirmation;
    request.caption = windowTitle();
    request.text = s("Kayıt Yazdırılacaktır. Emin misiniz ? ");
    request.buttons = { mrYes, mrNo };
    request.defaultButton = mrYes;
    request.platformBox = true;
    if (ui::presenter()->present(request) != mrYes)
        return;
    // The detail set is both master and detail of this print.
    openers::PrintList(*FSDM, name, d, d, {});
}

void TFStdAdo::BitBtn8Click()
{
    db::DataSet *d = detailSet();
    if (!FSDM || !d)
        return;
    if (!d->active() || d->isEmpty())
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(s("Gönderilecek Kayıt Yok ! ")));
    const QString title = ui->Panel1Caption->text();
    // Unless the setting is exactly "0", with "1" as the default, the detail goes to Excel and no
    // template is used.
    if (FSDM->ReadConfig(
            QStringLiteral("StdForm"), s("Detay Listede Excel Aktif"), QStringLiteral("1"))
        != QLatin1String("0")) {
        openers::ExportToExcel(d, title);
        return;
    }
    const QString name = QStringLiteral("D") + TemplateName7() + QStringLiteral(".Lst");
    // The first print builds the template from the detail grid, titled with the panel caption plus
    // " Raporu".
    if (!QFileInfo::exists(templatePath(name)))
        writeLines(templatePath(name),
            AdoListTemplate(templateColumns(ui->DBD), title + s(" Raporu"),
                TLanguageDictionary::isTurkishOrEmpty(UserLanguage), TranslationOn));
    if (!FSDM->AskYesNoCancel(title + QLatin1Char(' ')
            + FSDM->TranslateOrKeep(s("Yazdırılacaktır. Emin misiniz ? "))))
        return;
    openers::PrintList(*FSDM, name, d, d, {});
}

void TFStdAdo::IslemleriIleYazdir()
{
    db::DataSet *list = listDataSet();
    if (!FSDM || !list || !list->active() || list->isEmpty())
        return;
    // The field list is written before the confirmation, so it is written even when the user
    // declines.
    openers::WriteFieldList(*FSDM, list, objectName());
    if (!FSDM->ConfirmMsg(s("Kayıt Yazdırılacaktır. Emin misiniz ? ")))
        return;
    db::DataSet *d = ui->DBD && ui->DBD->dataSource() ? ui->DBD->dataSource()->dataSet() : nullptr;
    // A detail set that was already open stays open afterwards. Only one opened here is closed,
    // and its close errors are swallowed.
    const bool wasOpen = d && d->active();
    struct Close
    {
        db::DataSet *set;
        bool keep;
        ~Close()
        {
            if (set && !keep)
                try {
                    set->close();
                } catch (...) {
                }
        }
    } close { d, wasOpen };
    if (d)
        d->open();
    // With no detail grid set, the list serves as its own detail.
    openers::PrintList(*FSDM, TemplateName8() + QStringLiteral(".Rpf"), list, d ? d : list, {});
}

// ---- design files

void TFStdAdo::designFile(const QString &name)
{
    // Needs the system password.
    if (!FSDM || !FSDM->AskSystemPassword())
        return;
    const QString path = templatePath(name);
    if (!QFileInfo::exists(path))
        writeLines(path, {}); // the editor opens an empty template rather than nothing
    openNotepad(path);
}

void TFStdAdo::RaporFormat1Click()
{
    designFile(TemplateName8() + QStringLiteral(".Lst"));
}

void TFStdAdo::YazdrFormat1Click()
{
    designFile(TemplateName8() + QStringLiteral(".Rpf"));
}

// The detail designs open the files the detail prints use.
void TFStdAdo::DetayRaporFormu1Click()
{
    designFile(QStringLiteral("D") + TemplateName7() + QStringLiteral(".Lst"));
}

void TFStdAdo::DetayYazdrFormu1Click()
{
    designFile(QStringLiteral("D") + TemplateName7() + QStringLiteral(".Rpf"));
}

void TFStdAdo::LanguageDesign1Click()
{
    if (!FSDM)
        return;
    // Language file named after the form in the program's Lng folder. An empty one is created
    // first when it is missing.
    const QString path
        = FSDM->GetProgramFolder(QStringLiteral("Lng")) + objectName() + QStringLiteral(".Lng");
    if (!QFileInfo::exists(path))
        writeLines(path, {});
    openNotepad(path);
}

void TFStdAdo::AktifParametreler1Click()
{
    if (!FSDM || !FSDM->AskSystemPassword())
        return;
    TDDSet *t = listSet();
    QStringList lines;
    lines << QStringLiteral("Form : ") + objectName()
          << s("Tasarım dosyası : ") + QDir::toNativeSeparators(LayoutFilePath());
    // Table settings appear only when the form has a list set.
    if (t)
        lines << QStringLiteral("eTableName : ") + t->eTableName()
              << QStringLiteral("eFilter : ") + t->eFilter()
              << QStringLiteral("eOrder : ") + t->eOrder() << QStringLiteral("eTop : ") + t->eTop();
    lines << QStringLiteral("AllFilter : ") + AllFilter
          << QStringLiteral("Max Kayıt : ") + QString::number(StdListRecordLimit)
          << QStringLiteral("AP : ") + QString::number(AP)
          << QStringLiteral("SecModu : ") + (SecModu ? QStringLiteral("1") : QStringLiteral("0"));
    FSDM->ShowMsg(lines.join(QLatin1Char('\n')));
}

void TFStdAdo::elefonRehberi1Click()
{
    links::OpenPhoneBook(this);
}

void TFStdAdo::HesapMakinesi1Click()
{
    if (FSDM && !FSDM->RunCalculator())
        FSDM->ShowMsg(links::NotAvailableText(QStringLiteral("Hesap makinesi")));
}

void TFStdAdo::RaporTasarm1Click()
{
    if (!FSDM || !FSDM->AskOperationPassword(s("Rapor Tasarıma Giriş Şifresi")))
        return;
    db::DataSet *list = listDataSet();
    links::OpenReportDesigner(this, list ? list->commandText() : QString());
}

void TFStdAdo::LOGOClick()
{
    if (!FSDM)
        return;
    db::DataSet *list = listDataSet();
    QString text = list ? list->commandText() : QString();
    // Appends the detail query and whether the detail is open, when a detail grid set exists.
    if (db::DataSet *d
        = ui->DBD && ui->DBD->dataSource() ? ui->DBD->dataSource()->dataSet() : nullptr)
        text += QLatin1Char('\n')
            + (d->active() ? QStringLiteral("Detay : (Acık) ")
                           : QStringLiteral("Detay : (Kapalı) "))
            + d->commandText();
    FSDM->ShowMsg(text);
}

void TFStdAdo::SBHelpClick()
{
    // One help window for the whole program.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FHelp") && qobject_cast<TFHelp *>(w)) {
            // A reused window keeps the form name it was created with.
            w->show();
            w->raise();
            return;
        }
    auto *help = new TFHelp;
    help->setObjectName(QStringLiteral("FHelp"));
    help->setAttribute(Qt::WA_DeleteOnClose);
    // The help window is given this form's name.
    help->LDosya->setText(objectName());
    help->show();
}

void TFStdAdo::Manual1Click()
{
    links::OpenManual(this, 0);
}

void TFStdAdo::BtncevirClick()
{
    if (!FSDM)
        return;
    // Starts as null and is handed to ShowFormWithRights with this form as parent.
    TFYTLCevir *converter = nullptr;
    FSDM->ShowFormWithRights(converter, 0, this);
}
