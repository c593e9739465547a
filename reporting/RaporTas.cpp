/*
 * A report designer window built around a text memo (MM) whose first line is an SQL statement and
 * whose following lines are the report template. F2 (SQLCalistir) runs that line into a fresh
 * dataset q, shown through the data source ds in a grid DBG that is rebuilt for each result. The
 * other commands work from that state: F3 writes template lines from the grid's visible columns,
 * F4 writes the memo to the user's report file and opens TFFilitre on it, and F1/F5 load and save
 * template files. Further commands save the SQL and grid layout as an ini design, export or print
 * the grid, and store English captions in LANGSENT/LANGSENTD. m_savedMemo holds the last saved
 * memo text, and closing asks before discarding changes. Commands that need a result refuse while
 * q is not open.
 */
#include "reporting/RaporTas.h"
#include "ui_RaporTas.h"

#include "core/Errors.h"
#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/AlanSec.h"
#include "output/ExcelExport.h"
#include "output/GridPreview.h"
#include "output/GridRows.h"
#include "output/PrintDispatcher.h"
#include "output/StdDevOutput.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/ReadOnlySql.h"
#include "platform/grid/GridView.h"
#include "platform/grid/NavigatorBar.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Launcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/StoppableWait.h"
#include "platform/ui/WaitCursor.h"
#include "reporting/Filitre.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Points at the designer that ShowReportDesigner has open, for the length of its modal run. The
// destructor clears it only if it still points at that form.
TFRaporTas *FRaporTas = nullptr;

namespace {

// Every command reaches the system data module through here, so a missing FSDM becomes a
// std::logic_error instead of a null dereference.
TFSDM &module()
{
    if (!FSDM)
        throw std::logic_error("the system data module is not there");
    return *FSDM;
}

// The dataset's controls, off for a scope and back on after it, exception or not.
class ControlsOff
{
public:
    // The pointer is a QPointer, so if the dataset is destroyed inside the scope the destructor
    // finds null and skips enableControls.
    explicit ControlsOff(db::DataSet *dataset)
        : m_dataset(dataset)
    {
        if (m_dataset)
            m_dataset->disableControls();
    }
    ~ControlsOff()
    {
        if (m_dataset)
            m_dataset->enableControls();
    }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    QPointer<db::DataSet> m_dataset;
};

// A CRLF pair is turned into LF first, so it does not count as two breaks; a lone CR then becomes
// LF. Example: "a\r\nb\r\n" gives "a\nb\n", then ["a","b",""], then ["a","b"]. An empty text gives
// an empty list, so value(0) on it yields an empty line.
QStringList splitLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    // A last line break ends the last line; it starts no new one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every line, the last one too, is written as UTF-8 ending in CRLF. QSaveFile only replaces the
// target when open, write and commit all succeed, so a failure leaves the old file as it was and
// throws errors::FileError naming the path.
void writeLines(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw errors::FileError(QStringLiteral("%1 yazılamadı: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()),
            path);
}

// The bytes are decoded by output::DecodeTemplateText and then split by the same rule the memo
// uses. A file that cannot be opened throws errors::FileError.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw errors::FileError(QStringLiteral("%1 okunamadı: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()),
            path);
    return splitLines(output::DecodeTemplateText(file.readAll()));
}

// Gives the text that goes inside a detail bracket of the template. A whole-number type gets a '>'
// prefix and ":N", a fractional or currency type gets '$' and ":N", a date or time gets ":D", and
// anything else is the bare name. Example: AMOUNT of ftCurrency gives "$AMOUNT:N" (9 characters)
// and QTY of ftInteger gives ">QTY:N".
QString slotOf(const TFRaporTas::TemplateColumn &column)
{
    switch (column.type) {
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftBoolean:
    case db::ftAutoInc:
    case db::ftLargeint:
        return QLatin1Char('>') + column.fieldName + QStringLiteral(":N");
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftBCD:
    case db::ftFMTBcd:
        return QLatin1Char('$') + column.fieldName + QStringLiteral(":N");
    case db::ftDate:
    case db::ftTime:
    case db::ftDateTime:
        return column.fieldName + QStringLiteral(":D");
    default:
        return column.fieldName;
    }
}

// Gives the type word of a structure listing. Only string types show their size, e.g. a
// 30-character string gives "String(30)". All three date and time types read "Date", and any
// unlisted type reads "UnKnown".
QString structureTypeOf(const TFRaporTas::StructureField &field)
{
    switch (field.type) {
    case db::ftString:
    case db::ftWideString:
        return QStringLiteral("String(%1)").arg(field.size);
    case db::ftSmallint:
        return QStringLiteral("SmallInt");
    case db::ftInteger:
        return QStringLiteral("Integer");
    case db::ftWord:
        return QStringLiteral("Word");
    case db::ftBoolean:
        return QStringLiteral("Boolean");
    case db::ftFloat:
        return QStringLiteral("Float");
    case db::ftDate:
    case db::ftTime:
    case db::ftDateTime:
        return QStringLiteral("Date");
    case db::ftBytes:
    case db::ftByte:
        return QStringLiteral("Byte");
    case db::ftAutoInc:
        return QStringLiteral("AutoNumber");
    case db::ftMemo:
        return QStringLiteral("Memo");
    case db::ftLargeint:
        return QStringLiteral("LargeInt");
    default:
        return QStringLiteral("UnKnown");
    }
}

// The sentence tables are made by the first writer where they are still missing.
void ensureSentenceTables(db::Connection &connection)
{
    // Each table is checked on its own, so a database that has only one of them still gets the
    // other. storeTranslation and translateText call this before touching either table.
    if (!connection.tableExists(QStringLiteral("LANGSENT")))
        connection.execute(
            QStringLiteral("CREATE TABLE LANGSENT (LANGSENTID INT NOT NULL PRIMARY KEY, "
                           "FORMNAME NVARCHAR(50) NULL, COMPNAME NVARCHAR(50) NULL, "
                           "LANGSENT NVARCHAR(1000) NULL)"));
    if (!connection.tableExists(QStringLiteral("LANGSENTD")))
        connection.execute(
            QStringLiteral("CREATE TABLE LANGSENTD (LANGSENTDID INT NOT NULL PRIMARY KEY, "
                           "LANGSENTID INT NULL, LANGCODE NVARCHAR(10) NULL, "
                           "TRANSLATION NVARCHAR(1000) NULL, TRANSLATED BIT NULL)"));
}

// The LANGCODE value that English rows are looked up and written under.
const QString EnglishCode = QStringLiteral("EN");

} // namespace

// dropDown is emitted before the list opens, so TableCBDropDown can refill the items the user is
// about to see.
void TRaporTasTableBox::showPopup()
{
    emit dropDown();
    QComboBox::showPopup();
}

// A function-local static shared by every designer. Because it is returned by reference it can be
// replaced, and chooseFile checks that it is non-empty before calling it. An open dialog accepts
// only existing files. A cancel or an empty selection returns an empty string, which every caller
// takes as "do nothing".
TFRaporTas::FileChooser &TFRaporTas::fileChooser()
{
    static FileChooser chooser
        = [](QWidget *parent, bool save, const QString &folder, const QString &proposed) {
              QFileDialog dialog(parent);
              dialog.setObjectName(save ? QStringLiteral("SD") : QStringLiteral("FOD"));
              dialog.setOption(QFileDialog::DontUseNativeDialog);
              dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
              dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
              dialog.setNameFilter(QStringLiteral("Rapor Dosyaları (*)"));
              dialog.setDirectory(folder);
              if (!proposed.isEmpty())
                  dialog.selectFile(proposed);
              if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                  return QString();
              return dialog.selectedFiles().constFirst();
          };
    return chooser;
}

TFRaporTas::TFRaporTas(QWidget *parent)
    : TFormML(parent)
    , ui(std::make_unique<Ui::TFRaporTas>())
{
    // The form's name comes from its Designer file, as its widgets' names do.
    setObjectName(QString());
    // The Designer setup must run first, because everything below reaches widgets through ui.
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    ui->mainLayout->setMenuBar(ui->STdMenu);
    finishToolBar();

    // ds must exist before rebindGrid, which attaches the new grid to it. newDataSet then gives ds
    // its first q.
    ds = new db::DataSource(this);
    ds->setObjectName(QStringLiteral("ds"));
    rebindGrid();
    newDataSet();
    // Tab goes from the tool bar through the grid, then to the design panel.
    for (QWidget *w : std::initializer_list<QWidget *> { ui->cxButton9, ui->cxButton10,
             ui->cxButton1, ui->cxButton2, ui->cxButton3, ui->cxButton4, ui->cxButton8,
             ui->cxButton7, ui->EBaslik, ui->cxButton5, ui->cxButton6, ui->MM })
        QWidget::setTabOrder(previousInFocusChain(), w);
    // Equal stretch factors split extra space evenly between the splitter's two panes.
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 1);

    connectActions();
    connectControls();
    FormCreate();
    // Whatever text FormCreate leaves in the memo counts as saved, so closing straight away asks
    // nothing.
    markMemoSaved();
}

// The tool bar's icons are the style's own, and its separators stand between its widgets.
void TFRaporTas::finishToolBar()
{
    const std::pair<QToolButton *, QStyle::StandardPixmap> icons[] = {
        { ui->ToolButton6, QStyle::SP_FileIcon },
        { ui->ToolButton9, QStyle::SP_DialogOpenButton },
        { ui->ToolButton1, QStyle::SP_MediaPlay },
        { ui->ToolButton2, QStyle::SP_FileDialogContentsView },
        { ui->ToolButton7, QStyle::SP_DialogSaveButton },
        { ui->ToolButton5, QStyle::SP_DialogCloseButton },
    };
    for (const auto &[button, icon] : icons)
        button->setIcon(ui->ToolBar1->style()->standardIcon(icon));
    // The action list is taken before any insertion. For ToolButton5 and CBOto, a separator goes
    // before the action that follows the widget, which puts it just after the widget. A widget
    // that is last gets none.
    const QList<QAction *> items = ui->ToolBar1->actions();
    for (QWidget *after :
        { static_cast<QWidget *>(ui->ToolButton5), static_cast<QWidget *>(ui->CBOto) })
        for (qsizetype i = 0; i + 1 < items.size(); ++i)
            if (ui->ToolBar1->widgetForAction(items[i]) == after)
                ui->ToolBar1->insertSeparator(items[i + 1]);
    // The combo is editable, so key presses arrive at its line edit. Both are filtered so that
    // eventFilter sees Enter either way.
    ui->tableCB->installEventFilter(this);
    if (ui->tableCB->lineEdit())
        ui->tableCB->lineEdit()->installEventFilter(this);
}

// A command ends at its own boundary: an abort or an error never leaves the handler.
void TFRaporTas::connectActions()
{
    auto on = [this](QAction *action, void (TFRaporTas::*handler)()) {
        ui::connectGuarded(action, &QAction::triggered, this, handler);
    };
    on(ui->AExceleGonder, &TFRaporTas::AExceleGonderExecute);
    on(ui->AYazdir, &TFRaporTas::AYazdirExecute);
    on(ui->HTMLGonder, &TFRaporTas::HTMLGonderExecute);
    on(ui->OtoKolonGenis, &TFRaporTas::OtoKolonGenisExecute);
    on(ui->KolonTasSifirla, &TFRaporTas::cxButton2Click);
    on(ui->AKaydet, &TFRaporTas::AKaydetExecute);
    on(ui->AYukle, &TFRaporTas::AYukleExecute);
    on(ui->AVorlaneExcel, &TFRaporTas::AVorlaneExcelExecute);
    // Several commands share a handler: ASQLRun and SQLCalistir1 both run the query, SQLOlustur1/2
    // both build it, and SablonuOlustur1 and RaporSablonunuHazirla1 both make the template.
    on(ui->ASQLRun, &TFRaporTas::SQLCalistir);
    on(ui->YeniRaporaBasla1, &TFRaporTas::YeniRaporaBaslaClick);
    on(ui->SQLOlustur1, &TFRaporTas::SQLOlusturClick);
    on(ui->ListeDegisiklik1, &TFRaporTas::ListeDegisiklikClick);
    on(ui->FontDegistir1, &TFRaporTas::FontDegistirClick);
    on(ui->CiktilariEkranda1, &TFRaporTas::CiktilariEkrandaClick);
    on(ui->CiktilariDos1, &TFRaporTas::CiktilariDosClick);
    on(ui->XMLOlarakKaydet1, &TFRaporTas::XMLOlarakKaydetClick);
    connect(ui->Kapat1, &QAction::triggered, this, &QWidget::close);
    on(ui->RaporuSec1, &TFRaporTas::RaporSec);
    on(ui->SQLCalistir1, &TFRaporTas::SQLCalistir);
    on(ui->SablonuOlustur1, &TFRaporTas::SablonOlustur);
    on(ui->RaporuGoster1, &TFRaporTas::RaporGoster);
    on(ui->TasarimiKaydet1, &TFRaporTas::SablonKaydet);
    on(ui->DilDegistir1, &TFRaporTas::DilDegistir);
    on(ui->SQLOlustur2, &TFRaporTas::SQLOlusturClick);
    on(ui->RaporSablonunuHazirla1, &TFRaporTas::SablonOlustur);
    on(ui->SeciliSatirlariBirlestir1, &TFRaporTas::SeciliSatirlariBirlestirClick);
    on(ui->SeciliSatirlariBuyukHarfe1, &TFRaporTas::SeciliSatirlariBuyukHarfeClick);
}

void TFRaporTas::connectControls()
{
    auto onClick = [this](QAbstractButton *button, void (TFRaporTas::*handler)()) {
        ui::connectGuarded(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(ui->ToolButton6, &TFRaporTas::YeniRaporaBaslaClick);
    onClick(ui->ToolButton9, &TFRaporTas::RaporSec);
    onClick(ui->ToolButton1, &TFRaporTas::SQLCalistir);
    onClick(ui->ToolButton2, &TFRaporTas::RaporGoster);
    onClick(ui->ToolButton7, &TFRaporTas::SablonKaydet);
    onClick(ui->ToolButton5, &TFRaporTas::ToolButton5Click);
    onClick(ui->BitBtn2, &TFRaporTas::BitBtn1Click);
    onClick(ui->BtnAlanSec, &TFRaporTas::BtnAlanSecClick);
    onClick(ui->cxButton10, &TFRaporTas::RefreshColumnsClick);
    // The design panel's buttons run the window's commands.
    const std::pair<QPushButton *, QAction *> panel[] = { { ui->cxButton9, ui->ASQLRun },
        { ui->cxButton1, ui->OtoKolonGenis }, { ui->cxButton2, ui->KolonTasSifirla },
        { ui->cxButton3, ui->AYazdir }, { ui->cxButton4, ui->AExceleGonder },
        { ui->cxButton8, ui->AVorlaneExcel }, { ui->cxButton7, ui->HTMLGonder },
        { ui->cxButton5, ui->AKaydet }, { ui->cxButton6, ui->AYukle } };
    // These buttons trigger the actions, so each handler runs once through the action's guarded
    // connection and not through a second one.
    for (const auto &[button, action] : panel)
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // The menu position comes from the viewport, because the plain text edit reports the request
    // in viewport coordinates.
    connect(ui->MM, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { ui->PPM->exec(ui->MM->viewport()->mapToGlobal(pos)); });
    connect(ui->tableCB, &TRaporTasTableBox::dropDown, this,
        [this] { ui::guarded([this] { TableCBDropDown(); }); });
    // SQLCalistir turns wrapping off while it runs and then restores it from this box.
    connect(ui->cb1, &QCheckBox::toggled, this, [this](bool on) {
        ui->MM->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    // DBG is read when the box toggles, so the setting reaches whichever grid is current.
    // rebindGrid also copies the box into each new grid.
    connect(ui->CBOto, &QCheckBox::toggled, this, [this](bool on) { DBG->setAutoColumnWidth(on); });
}

TFRaporTas::~TFRaporTas()
{
    if (FRaporTas == this)
        FRaporTas = nullptr;
}

// ---- memo ----

QStringList TFRaporTas::memoLines() const
{
    return splitLines(ui->MM->toPlainText());
}

void TFRaporTas::setMemoLines(const QStringList &lines)
{
    ui->MM->setPlainText(lines.join(u'\n'));
}

void TFRaporTas::markMemoSaved()
{
    // The saved state is a snapshot of the whole text. memoChanged compares the full text, so an
    // edit that is typed and then undone back to the same text counts as unchanged.
    m_savedMemo = ui->MM->toPlainText();
}

bool TFRaporTas::memoChanged() const
{
    return ui->MM->toPlainText() != m_savedMemo;
}

// ---- the rules ----

bool TFRaporTas::IsRefusedSql(const QString &line)
{
    // Matching is a case-insensitive substring test over the whole line. Any mention anywhere, a
    // column name or literal included, refuses the line; "SELECT USERNAME FROM X" is refused
    // because of "USER". FOLYOISL is refused only next to DELETE or UPDATE: "SELECT * FROM
    // FOLYOISL" passes, "DELETE FROM FOLYOISL" does not.
    const QString upper = line.toUpper();
    if (upper.contains(QLatin1String("PTARIH")) || upper.contains(QLatin1String("USER"))
        || upper.contains(QLatin1String("CONFIG")))
        return true;
    return upper.contains(QLatin1String("FOLYOISL"))
        && (upper.contains(QLatin1String("DELETE")) || upper.contains(QLatin1String("UPDATE")));
}

// Only these four case-sensitive contexts are replaced, and each keeps its leading character. With
// a literal D: " BUGUN " becomes " D  ", "=BUGUN " becomes "=D  ", "=BUGUN)" becomes "=D )", and
// ">BUGUN " becomes ">D  ". "TARIH>=BUGUN " matches through its "=BUGUN ". "<BUGUN" and "BUGUN,"
// stay as written.
QString TFRaporTas::ReplaceTodayMacro(QString text, const QString &dateLiteral)
{
    text.replace(
        QStringLiteral(" BUGUN "), QStringLiteral(" ") + dateLiteral + QStringLiteral("  "));
    text.replace(
        QStringLiteral("=BUGUN "), QStringLiteral("=") + dateLiteral + QStringLiteral("  "));
    text.replace(
        QStringLiteral("=BUGUN)"), QStringLiteral("=") + dateLiteral + QStringLiteral(" )"));
    text.replace(
        QStringLiteral(">BUGUN "), QStringLiteral(">") + dateLiteral + QStringLiteral("  "));
    return text;
}

// Only the first occurrence of each word counts. SELECT must start at index 0 to 3, so up to three
// leading blanks or a bracket are allowed: "  (SELECT" is at 3 and passes, while four blanks put
// it at 4 and fail. "UPDATE X SET A=(SELECT ...)" fails because its SELECT comes late. TRANSFORM
// must start before index 9.
bool TFRaporTas::IsQueryText(const QString &text)
{
    const QString upper = text.toUpper();
    const qsizetype select = upper.indexOf(QLatin1String("SELECT"));
    if (select >= 0 && select < 4)
        return true;
    const qsizetype transform = upper.indexOf(QLatin1String("TRANSFORM"));
    return transform >= 0 && transform < 9;
}

QStringList TFRaporTas::TemplateHeadingLines()
{
    // The 78-blank margin pushes the three bracketed fields to the right. Each of those lines is
    // 24 characters after the margin, so all three brackets end in the same column.
    const QString margin(78, u' ');
    return { QString(), QStringLiteral("Vorlane"),
        margin + QStringLiteral("Tarih       : [BUGUN   ]"),
        margin + QStringLiteral("Saat        :   [BUSAAT]"),
        margin + QStringLiteral("Alındığı T. : [GTARIH  ]"), QString(),
        QStringLiteral("                         ............      LİSTESİ  "), QString(),
        QString() };
}

// Columns of 7 pixels or less are left out. The character width is pixels/8, fixed at 20 above 167
// px, and widened to slot length + 2 so the brackets fit. Example: 100 px and "$AMOUNT:N" give 12,
// which holds against 11. The caption is padded to 12, the rule is 12 dashes, and the detail is "
// [" + slot padded to 10 + "]". The '{' replaces the other lines' leading blank, so each '[' sits
// under its caption's first letter.
QStringList TFRaporTas::TemplateColumnLines(const QList<TemplateColumn> &columns)
{
    QString captions;
    QString rules;
    QString details;
    for (const TemplateColumn &column : columns) {
        if (column.pixelWidth <= 7)
            continue;
        int width = column.pixelWidth > 167 ? 20 : column.pixelWidth / 8;
        const QString slot = slotOf(column);
        if (width < slot.size() + 2)
            width = int(slot.size()) + 2;
        captions += QLatin1Char(' ') + column.caption.leftJustified(width);
        rules += QLatin1Char(' ') + QString(width, u'-');
        details += QStringLiteral(" [") + slot.leftJustified(width - 2) + QLatin1Char(']');
    }
    return { QLatin1Char(' ') + captions, QLatin1Char(' ') + rules,
        QLatin1Char('{') + details + QLatin1Char('}') };
}

QStringList TFRaporTas::TableStructureLines(
    const QString &table, const QList<StructureField> &fields)
{
    // A name is padded to 15 characters and not cut. Example: ADI as a 30-character string gives
    // "ADI" + 12 blanks + " :  String(30)".
    QStringList lines { table, QString(), QString(),
        QStringLiteral("Field Name          Field Type "),
        QStringLiteral("---------------     ------------") };
    for (const StructureField &field : fields)
        lines << field.name.leftJustified(15) + QStringLiteral(" :  ") + structureTypeOf(field);
    return lines;
}

QString TFRaporTas::DesignPath(const QString &title) const
{
    // The trimmed title alone picks the file, so saving under the same title reaches the same
    // path. AKaydetExecute checks for that path before overwriting it.
    return module().GetProgramFolder(QStringLiteral("RprX"))
        + output::SafeFileName(title.trimmed(), QStringLiteral("Rapor"));
}

QString TFRaporTas::ReportFileName(const QString &userCode)
{
    // Only the first 8 characters of the user code are used: "ABCDEFGHIJ" gives a file named from
    // "ABCDEFGH".
    return output::SafeFileName(userCode.left(8), QStringLiteral("Rapor"));
}

QList<TFRaporTas::TemplateColumn> TFRaporTas::GridTemplateColumns() const
{
    QList<TemplateColumn> columns;
    const QHeaderView *header = DBG->tableView()->horizontalHeader();
    // Columns are walked in visual order, so the template follows columns the user has dragged.
    // Widths are read by logical index, because sectionSize takes the logical one.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int col = header->logicalIndex(visual);
        // Hidden columns and columns without a field give no template column.
        if (!DBG->columnVisible(col))
            continue;
        db::Field *field = DBG->columnField(col);
        if (!field)
            continue;
        TemplateColumn column;
        column.fieldName = field->fieldName();
        column.caption = DBG->columnCaption(col);
        column.type = field->dataType();
        column.pixelWidth = header->sectionSize(col);
        columns << column;
    }
    return columns;
}

// ---- show and close ----

void TFRaporTas::FormShow()
{
    // ds is re-pointed at the current q before the window appears.
    ds->setDataSet(q);
    ui->MM->setFocus();
    if (FSDM) {
        QFont font = ui->MM->font();
        font.setFamily(FSDM->ReadComputerConfig(QStringLiteral("Printer"),
            QStringLiteral("Ekran Çıktı Font Adı"), QStringLiteral("Courier")));
        font.setStyleHint(QFont::TypeWriter);
        bool ok = false;
        // The configured size is used only when it is a positive integer after trimming. " 11 "
        // gives 11, while "abc" or "0" fall back to 9.
        int size = FSDM->ReadComputerConfig(QStringLiteral("Printer"),
                           QStringLiteral("Ekran Çıktı Font Büyüklüğü"), QStringLiteral("9"))
                       .trimmed()
                       .toInt(&ok);
        if (!ok || size <= 0)
            size = 9;
        font.setPointSize(size);
        setMemoFont(font);
    }
    TFormML::FormShow();
}

void TFRaporTas::FormClose()
{
    // Every way out asks, Esc and the window's close box as the "Kapat" button; no keeps the
    // window open.
    if (isVisible() && memoChanged()
        && !module().ConfirmMsg(QStringLiteral(
            "Kapatılınca Kaydetmediğiniz Değişiklikler Kaybolacaktır  ; Emin misiniz ?")))
        ui::abortSilently();
    // The result is closed before the base form's own closing.
    if (q)
        q->close();
    TFormML::FormClose();
}

bool TFRaporTas::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the combo or its line edit are looked at. Every other event goes to the
    // base filter.
    if ((watched == ui->tableCB || watched == ui->tableCB->lineEdit())
        && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter builds the query; it never reaches the dialog's default button.
            ui::guarded([this] { SQLOlusturClick(); });
            return true;
        }
    }
    return TFormML::eventFilter(watched, event);
}

// The ruler counts the memo's columns only in the memo's own font.
void TFRaporTas::setMemoFont(const QFont &font)
{
    // Label1 gets the memo's font, and its left margin is the document margin plus the frame
    // width, so the ruler's characters stand over the memo's text columns.
    ui->MM->setFont(font);
    ui->Label1->setFont(font);
    ui->Label1->setContentsMargins(
        int(ui->MM->document()->documentMargin()) + ui->MM->frameWidth(), 0, 0, 0);
}

// ---- the dataset ----

void TFRaporTas::newDataSet()
{
    // ds lets go of q before q is deleted, so nothing bound through ds is left pointing at the old
    // dataset. Deleting a null q on the first call does nothing.
    ds->setDataSet(nullptr);
    delete q;
    q = new TDDSet(this);
    q->setObjectName(QStringLiteral("q"));
    if (FSDM)
        q->setConnection(FSDM->DB);
    ds->setDataSet(q);
}

// A fresh view: the columns of the last result (widths, hidden columns, grouping) are gone and
// the next open makes them anew from its fields.
void TFRaporTas::rebindGrid()
{
    // A new grid starts with editing and inserting as the ListeDegisiklik1 check shows, and with
    // the CBOto auto-width setting.
    const bool editing = ui->ListeDegisiklik1->isChecked();
    auto *fresh = new grid::GridView(ui->cxStdGrid);
    fresh->setObjectName(QStringLiteral("DBG"));
    fresh->setFilterRowVisible(true);
    fresh->setFooterVisible(true);
    fresh->setGroupByBoxVisible(true);
    fresh->setGroupFooters(grid::GridView::Visibility::NonEmpty);
    fresh->setEditing(editing);
    fresh->setInserting(editing);
    fresh->setAutoColumnWidth(ui->CBOto->isChecked());
    fresh->tableView()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fresh->tableView()->setSelectionBehavior(QAbstractItemView::SelectRows);
    fresh->setNavigatorVisible(true);
    // The navigator is shown but every one of its buttons is hidden.
    for (int i = 0; i < grid::NavigatorBar::ButtonCount; ++i)
        if (QToolButton *b = fresh->navigator()->button(i))
            b->hide();
    // The old grid takes its place in the layout, is detached and hidden, and is deleted later
    // from the event loop rather than at once, since rebindGrid runs from within command handlers.
    if (DBG) {
        ui->cxStdGrid->layout()->replaceWidget(DBG, fresh);
        DBG->setDataSource(nullptr);
        DBG->hide();
        DBG->deleteLater();
    } else {
        ui->cxStdGrid->layout()->addWidget(fresh);
    }
    DBG = fresh;
    DBG->setDataSource(ds);
    DBG->show();
}

// ---- F2: run the first line ----

void TFRaporTas::SQLCalistir()
{
    TFSDM &sdm = module();
    // Wrapping is forced off while the line runs. WrapBack puts the cb1 setting back on every exit
    // after it, error or abort included.
    ui->MM->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The previous result is dropped even when this run fails further on.
    newDataSet();
    ui->RCLABEL->setText(QStringLiteral("Kayıt  : "));
    const QString line = memoLines().value(0);
    if (IsRefusedSql(line))
        sdm.ShowErrorAndAbort(QStringLiteral("Bu tablolarla bu islemler yapilamaz"));
    struct WrapBack
    {
        TFRaporTas *form;
        ~WrapBack()
        {
            form->ui->MM->setLineWrapMode(
                form->ui->cb1->isChecked() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        }
    } wrapBack { this };
    TFSDM::WaitScope wait(&sdm);
    // The blank after the line lets a condition that ends the line (TARIH=BUGUN) take the date.
    QString text = ReplaceTodayMacro(line + QLatin1Char(' '), sdm.SqlProgramDate());
    // Outside SQL Server mode, the day interval of DATEDIFF is written as a quoted "d".
    if (!SqlServerMode)
        text.replace(QStringLiteral("DATEDIFF(d"), QStringLiteral("DATEDIFF(\"d\""));
    db::Connection *connection = q->connection();
    if (!connection->isOpen())
        connection->open();
    // The connection would not know of a transaction begun here: every pass stored after it
    // would be acknowledged and rolled back at exit.
    if (db::controlsTransaction(*connection, text))
        sdm.ShowErrorAndAbort(TransactionRefusalText());
    // A query is what the engine finds reading; a query text it cannot prepare opens below and
    // says why. Anything else changes the database.
    const db::SqlReading reading = db::checkReadOnlySql(*connection, text).reading;
    // The write branch covers statements the engine reports as writing, and invalid text that does
    // not look like a query. Users of level 6 or below are refused here.
    if (reading == db::SqlReading::Writes
        || (reading == db::SqlReading::Invalid && !IsQueryText(text))) {
        if (UserLevel <= 6)
            sdm.ShowErrorAndAbort(QStringLiteral("Yetki Seviyeni Yetersiz !"));
        // The trace goes in first, so a statement that fails half-way still leaves it.
        sdm.WriteLog(QStringLiteral("SQL"), QString(), QStringLiteral("UPDDEL"), text.left(100));
        // The rollback runs whether RunSql fails or succeeds. A failure rethrows after it, so the
        // error still reaches the command's guard.
        try {
            sdm.RunSql(text);
        } catch (...) {
            endLeftTransaction(*connection);
            throw;
        }
        // When a transaction was left open, or its rollback failed, a message has already been
        // shown, so the success message is skipped.
        if (endLeftTransaction(*connection))
            return;
        sdm.ShowMsg(QStringLiteral("İşlem Başarıyla Tamamlandı"));
        return;
    }
    // The grid is rebuilt before the open, so the new grid makes its columns from the new result's
    // fields.
    q->setCommandText(text);
    const int timeout = sdm.ReportTimeout();
    sdm.WriteLog(QStringLiteral("SQL"), QString(), QStringLiteral("UPDDEL"), text.left(100));
    rebindGrid();
    {
        // The report timeout holds only for this open. The scope ends right after it.
        db::CommandTimeoutScope scope(connection, timeout);
        q->open();
    }
    ui->RCLABEL->setText(QStringLiteral(" Listelenen  : ") + QString::number(q->recordCount()));
    if (ui->EBaslik->text().isEmpty()) {
        // The table as its user names it, without the brackets of the SQL.
        QString table = q->TableNameFind();
        if (table.startsWith(u'[') && table.endsWith(u']'))
            table = table.mid(1, table.size() - 2);
        ui->EBaslik->setText(table + QStringLiteral(" Listesi"));
    }
}

// Returns true when a transaction was left and rolled back, with a message shown, or when the
// rollback itself threw, with that error shown and not rethrown. It returns false only when
// nothing was left.
bool TFRaporTas::endLeftTransaction(db::Connection &connection)
{
    bool left = false;
    try {
        left = connection.rollbackLeftTransaction();
    } catch (const std::exception &e) {
        module().ShowMsg(TFSDM::FailureInWords(e), e);
        return true;
    }
    if (left)
        module().ShowMsg(LeftTransactionText());
    return left;
}

// ---- F3: the template from the grid ----

void TFRaporTas::SablonOlustur()
{
    TFSDM &sdm = module();
    if (!q || !q->active())
        sdm.ShowErrorAndAbort(QStringLiteral("Önce SQL i Yazıp, Çalıştırmalısınız."));
    QStringList lines = memoLines();
    // A memo of four or more lines already holds a design. A "yes" appends the new heading and
    // column lines after it, and nothing is removed.
    if (lines.size() >= 4
        && !sdm.ConfirmMsg(QStringLiteral("Önceki Tasarım Silinmemiş ; Emin misiniz ?  ")))
        return;
    lines << TemplateHeadingLines() << TemplateColumnLines(GridTemplateColumns());
    setMemoLines(lines);
}

// ---- F4: the report through the legacy report window ----

void TFRaporTas::RaporGoster()
{
    TFSDM &sdm = module();
    // Dataset controls stay off through writing the file and the report window.
    ControlsOff quiet(q);
    QString name;
    {
        TFSDM::WaitScope wait(&sdm);
        // A missing user code is filled in as "Rapor" on the module itself, so later calls see it
        // too.
        if (sdm.User.isEmpty())
            sdm.User = QStringLiteral("Rapor");
        name = ReportFileName(sdm.User);
        // Each user has one report file in the Rpr folder, overwritten on every F4.
        writeLines(sdm.GetRprFolder() + name, memoLines());
    }
    // The report window waits on its user: no wait cursor over it.
    TFFilitre report(this);
    report.RaporAdi = name;
    report.exec();
}

// ---- F1 and F5: template files ----

QString TFRaporTas::chooseFile(bool save, const QString &folder, const QString &proposed)
{
    // An unset chooser gives an empty string, which callers treat like a cancel.
    return fileChooser() ? fileChooser()(this, save, folder, proposed) : QString();
}

void TFRaporTas::RaporSec()
{
    const QString file
        = chooseFile(false, module().GetProgramFolder(QStringLiteral("Rpr")), QString());
    // On a cancel the memo, the saved state and LastTemplateFile stay as they were. Only the font
    // below changes.
    if (!file.isEmpty()) {
        const QStringList lines = readLines(file);
        ui->MM->clear();
        setMemoLines(lines);
        markMemoSaved();
        // SablonKaydet proposes this file's name the next time a template is saved.
        LastTemplateFile = file;
    }
    QFont font = ui->MM->font();
    font.setFamily(QStringLiteral("Lucida Console"));
    font.setStyleHint(QFont::TypeWriter);
    setMemoFont(font);
}

void TFRaporTas::SablonKaydet()
{
    // The dialog opens in the Rpr folder and proposes the last loaded file's name, if there is
    // one.
    const QString file
        = chooseFile(true, module().GetRprFolder(), QFileInfo(LastTemplateFile).fileName());
    if (file.isEmpty())
        return;
    writeLines(file, memoLines());
    markMemoSaved();
}

// ---- F6: English texts ----

void TFRaporTas::storeTranslation(const QString &key, const QString &translation)
{
    TFSDM &sdm = module();
    db::Connection *setup = sdm.DBSetup;
    if (!setup->isOpen())
        setup->open();
    ensureSentenceTables(*setup);
    TDDSet sentence;
    sentence.setConnection(setup);
    sentence.seteTableName(QStringLiteral("LANGSENT"));
    // The sentence is found by its key text. If no row has it yet, a row is appended with empty
    // form and component names.
    sentence.setCommandText(QStringLiteral("SELECT * FROM LANGSENT WHERE LANGSENT = :LANGSENT"));
    sentence.parameters().setValue(QStringLiteral("LANGSENT"), key);
    sentence.open();
    if (sentence.isEmpty()) {
        sentence.append();
        sentence.fieldByName(QStringLiteral("FORMNAME"))->setAsString(QString());
        sentence.fieldByName(QStringLiteral("COMPNAME"))->setAsString(QString());
        sentence.fieldByName(QStringLiteral("LANGSENT"))->setAsString(key);
        sentence.post();
    }
    // The sentence id read here keys the English detail row.
    const QVariant id = sentence.fieldByName(QStringLiteral("LANGSENTID"))->value();
    TDDSet detail;
    detail.setConnection(setup);
    detail.seteTableName(QStringLiteral("LANGSENTD"));
    detail.setCommandText(QStringLiteral(
        "SELECT * FROM LANGSENTD WHERE LANGSENTID=:LANGSENTID AND LANGCODE=:LANGCODE"));
    detail.parameters().setValue(QStringLiteral("LANGSENTID"), id);
    detail.parameters().setValue(QStringLiteral("LANGCODE"), EnglishCode);
    detail.open();
    // There is at most one English row per sentence: an existing one is edited, and a missing one
    // is appended. Either way it is marked as translated.
    if (detail.isEmpty()) {
        detail.append();
        detail.fieldByName(QStringLiteral("LANGSENTID"))->setValue(id);
        detail.fieldByName(QStringLiteral("LANGCODE"))->setAsString(EnglishCode);
    } else {
        detail.edit();
    }
    detail.fieldByName(QStringLiteral("TRANSLATION"))->setAsString(translation);
    detail.fieldByName(QStringLiteral("TRANSLATED"))->setValue(true);
    detail.post();
}

QString TFRaporTas::translateText(const QString &text)
{
    TFSDM &sdm = module();
    const QString trimmed = text.trimmed();
    // An empty key leaves the text exactly as given.
    const QString key = TFSDM::SentenceKey(trimmed);
    if (key.isEmpty())
        return text;
    db::Connection *setup = sdm.DBSetup;
    if (!setup->isOpen())
        setup->open();
    ensureSentenceTables(*setup);
    QString answer;
    // "Tüm aynı kelimeleri değiştir": the same text is not asked again in this pass.
    if (auto known = m_sameAnswers.constFind(key); known != m_sameAnswers.constEnd()) {
        answer = known.value();
    } else {
        answer = sdm.LookupSentenceTranslation(trimmed, EnglishCode);
        bool replaceAll = false;
        // If the user declines, the text comes back unchanged and nothing is stored.
        if (!sdm.AskReplaceText(QStringLiteral("EN Translation"), trimmed, answer, replaceAll))
            return text;
        if (replaceAll)
            m_sameAnswers.insert(key, answer);
        if (answer.trimmed().isEmpty())
            return text;
        storeTranslation(key, answer);
    }
    if (answer.trimmed().isEmpty())
        return text;
    // The result keeps to the text's length where it can. A longer answer is cut, and a shorter
    // one is padded with at most 18 blanks. Example: text "Miktar    " (10) and answer "Qty" give
    // "Qty" + 7 blanks. A 30-character text with a 5-character answer gives 23 characters.
    if (answer.size() > text.size())
        return answer.left(text.size());
    return answer + QString(std::min<qsizetype>(18, text.size() - answer.size()), u' ');
}

void TFRaporTas::DilDegistir()
{
    // The cache is cleared first, so replace-all answers last only for this pass.
    m_sameAnswers.clear();
    QStringList lines = memoLines();
    qsizetype rule = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(QLatin1String("----"))) {
            rule = i;
            break;
        }
    // The captions stand on the line above the rule; the first line is the SQL.
    if (rule < 2 || lines.at(rule - 1).trimmed().isEmpty())
        return;
    const QString ruler = lines.at(rule);
    QString captions = lines.at(rule - 1);
    struct Run
    {
        qsizetype start;
        qsizetype width;
    };
    QList<Run> runs;
    // Every run of dashes on the rule line is one column. Example: " ---- ------" gives runs {1,4}
    // and {6,6}.
    for (qsizetype i = 0; i < ruler.size();) {
        if (ruler.at(i) != u'-') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < ruler.size() && ruler.at(i) == u'-')
            ++i;
        runs << Run { start, i - start };
    }
    // From the right, so a caption that comes back shorter moves none still to be done.
    for (qsizetype r = runs.size() - 1; r >= 0; --r) {
        const Run &run = runs.at(r);
        if (run.start >= captions.size())
            continue;
        const bool last = r == runs.size() - 1;
        // A caption piece is its run's width plus the blank after it, or the rest of the line for
        // the last run. A run that starts past the caption line's end is skipped.
        const qsizetype length = last ? captions.size() - run.start
                                      : std::min(captions.size() - run.start, run.width + 1);
        const QString part = captions.mid(run.start, length);
        QString translated = translateText(part);
        // A translation shorter than its run is padded with at most 25 blanks.
        if (translated.size() < run.width)
            translated += QString(std::min<qsizetype>(25, run.width - translated.size()), u' ');
        captions.replace(run.start, length, translated);
    }
    lines[rule - 1] = captions;
    // A non-blank line three above the rule becomes its translated trimmed text, indented by half
    // the line's length, up to 45 blanks.
    if (rule - 3 >= 1 && !lines.at(rule - 3).trimmed().isEmpty()) {
        const QString title = lines.at(rule - 3);
        lines[rule - 3] = QString(std::min<qsizetype>(45, title.size() / 2), u' ')
            + translateText(title.trimmed());
    }
    for (qsizetype i = rule - 4; i >= 1; --i) {
        QString line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        for (const QString &word : words) {
            if (word == QLatin1String("[") || word == QLatin1String("]") || word.startsWith(u'['))
                continue;
            line.replace(word, translateText(word));
        }
        lines[i] = line;
    }
    setMemoLines(lines);
}

// ---- a query from a table ----

QString TFRaporTas::chosenTable(bool refresh)
{
    // The list is refilled when asked, or when it has never been filled.
    if (refresh || ui->tableCB->count() == 0)
        TableCBDropDown();
    const QString typed = ui->tableCB->currentText().trimmed();
    if (typed.isEmpty())
        return QString();
    // MatchFixedString compares without case, and the list's own spelling comes back, so typing
    // "cari" gives "CARI". A name not in the list gives an empty string, so callers only receive a
    // table of the database.
    const int index = ui->tableCB->findText(typed, Qt::MatchFixedString);
    return index < 0 ? QString() : ui->tableCB->itemText(index);
}

void TFRaporTas::TableCBDropDown()
{
    TFSDM &sdm = module();
    // The typed text is kept across the refill, and signals are blocked so clearing and refilling
    // the list fire no change handlers.
    const QString typed = ui->tableCB->currentText();
    if (!sdm.DB->isOpen())
        sdm.DB->open();
    QStringList names = sdm.DB->tableNames();
    names.sort(Qt::CaseInsensitive);
    QSignalBlocker block(ui->tableCB);
    ui->tableCB->clear();
    ui->tableCB->addItems(names);
    // With index -1 no item is selected, and the edit text is put back afterwards.
    ui->tableCB->setCurrentIndex(-1);
    ui->tableCB->setEditText(typed);
}

bool TFRaporTas::chooseFields(const QString &table)
{
    TFSDM &sdm = module();
    auto *chooser = new TFAlanSec;
    chooser->TableName = table;
    chooser->Connection = sdm.DB;
    // The field chooser is given the memo, so the text it produces goes straight into MM.
    chooser->MM = ui->MM;
    chooser->setProperty("Modal", true);
    // Only an OK result counts as done.
    return sdm.ShowCreatedFormWithRights(chooser, 0, this) == mrOk;
}

void TFRaporTas::SQLOlusturClick()
{
    TFSDM &sdm = module();
    const QString table = chosenTable(false);
    if (table.isEmpty())
        return;
    // An empty memo is replaced without asking.
    if (!ui->MM->toPlainText().isEmpty()
        && !sdm.ConfirmMsg(QStringLiteral("SQL Yeniden Oluşturulacaktır ; Emin misiniz ?")))
        return;
    // The memo is cleared before the chooser opens, so it holds only what the chooser writes. A
    // cancelled chooser leaves it empty.
    ui->MM->clear();
    if (!chooseFields(table))
        return;
    // Each later step waits for its own confirmation, and any "no" stops the chain where it is.
    if (!sdm.ConfirmMsg(QStringLiteral("SQL Oluşturuldu, Çalıştırılacaktır ; Devam Edilsin mi ?")))
        return;
    SQLCalistir();
    if (!sdm.ConfirmMsg(QStringLiteral(
            "SQL Çalıştırıldı, Rapor Şablonu Oluşturulacaktır ; Devam Edilsin mi ?")))
        return;
    SablonOlustur();
    if (!sdm.ConfirmMsg(
            QStringLiteral("Rapor Tasarımı Tamamlandı , Rapor Örneğini Görmek İster misiniz ?")))
        return;
    RaporGoster();
    sdm.ShowMsg(
        QStringLiteral("Gerekli Değişiklikleri Yaptıktan Sonra Tasarımı Kaydetmeyi Unutmayınız"));
}

void TFRaporTas::BtnAlanSecClick()
{
    const QString table = chosenTable(false);
    if (table.isEmpty())
        module().ShowErrorAndAbort(QStringLiteral("Lütfen Listeden Bir Tablo Seçiniz"));
    chooseFields(table);
}

// ---- "Tablo Yapısı " ----

void TFRaporTas::BitBtn1Click()
{
    TFSDM &sdm = module();
    // The table's name goes into the dataset's SELECT: only a table of the database may.
    const QString table = chosenTable(false);
    if (table.isEmpty())
        sdm.ShowErrorAndAbort(QStringLiteral("Lütfen Listeden Bir Tablo Seçiniz"));
    if (!sdm.ConfirmMsg(
            QStringLiteral("Tablo Yapısı Tasarım Alanına Yazdırılacaktır ; Emin misiniz ?")))
        return;
    // A fresh dataset and grid are made before the table opens, as in SQLCalistir.
    newDataSet();
    rebindGrid();
    q->seteTableName(table);
    {
        ui::WaitCursor wait;
        q->open();
    }
    QList<StructureField> fields;
    // The listing is built from the opened dataset's fields, in their order.
    for (db::Field *field : q->fields())
        fields << StructureField { field->fieldName(), field->dataType(), field->size() };
    setMemoLines(TableStructureLines(table, fields));
    ui->RCLABEL->setText(QStringLiteral(" Listelenen  : ") + QString::number(q->recordCount()));
}

// ---- stored designs ----

void TFRaporTas::AKaydetExecute()
{
    TFSDM &sdm = module();
    const QString title = ui->EBaslik->text().trimmed();
    if (title.isEmpty()) {
        ui->EBaslik->setFocus();
        sdm.ShowErrorAndAbort(QStringLiteral("Lütfen Rapor Adını/Başlığını Giriniz"));
    }
    if (!sdm.ConfirmMsg(title + QStringLiteral(" Adlı Rapor Tasarımı Saklanacak ; Emin misiniz ?")))
        return;
    const QString path = DesignPath(title);
    if (QFileInfo::exists(path)
        && !sdm.ConfirmMsg(
            title + QStringLiteral(" Eski Tasarımın Üzerine Kopyalanacak ; Emin misiniz ?")))
        return;
    // Auto-save is off, so every change below reaches the file in the single updateFile call.
    ini::IniFile file(path);
    file.setAutoSave(false);
    // The grid's section is erased before the layout is saved, so keys left from an earlier layout
    // do not survive into the new one.
    file.eraseSection(DBG->objectName());
    DBG->saveLayout(file, DBG->objectName());
    // Only the memo's first line is stored in the design.
    file.writeString(QStringLiteral("Rapor Tasarim"), QStringLiteral("SQL"), memoLines().value(0));
    file.updateFile();
    // The design keeps the first line only: template lines under it are still unsaved.
    if (memoLines().size() <= 1)
        markMemoSaved();
}

void TFRaporTas::AYukleExecute()
{
    const QString folder = module().GetProgramFolder(QStringLiteral("RprX"));
    const QString path = chooseFile(false, folder, QString());
    if (path.isEmpty())
        return;
    const ini::IniFile file(path);
    setMemoLines({ file.readString(QStringLiteral("Rapor Tasarim"), QStringLiteral("SQL")) });
    markMemoSaved();
    // The title is set before the query runs, so SQLCalistir keeps the file name as the title and
    // does not make one from the table.
    ui->EBaslik->setText(QFileInfo(path).fileName());
    SQLCalistir();
    // The layout is restored after the run, because the run rebuilds the grid and that would throw
    // away a layout applied earlier.
    DBG->restoreLayout(file, DBG->objectName());
}

// ---- exports and printing ----

void TFRaporTas::exportGrid(const QString &extension)
{
    if (!q || !q->active())
        module().ShowErrorAndAbort(QStringLiteral("Önce SQL i Yazıp, Çalıştırmalısınız."));
    output::GridRows rows(*DBG);
    // The file is named from the window title and the extension, inside the program folder.
    const QString path
        = module().GetProgramFolder() + output::GridExportName(windowTitle().trimmed(), extension);
    ui::StoppableWait wait(QStringLiteral("Liste aktarılıyor: %1").arg(QFileInfo(path).fileName()));
    // The wait's poll answer decides whether writing goes on. A stop makes the writer return
    // false, and then no file is opened.
    const output::ExportProgress progress
        = [&wait](qint64 done, qint64 total) { return wait.poll(done, total); };
    const bool whole = extension == QLatin1String("html")
        ? output::WriteGridHtml(rows, path, windowTitle(), progress)
        : output::WriteGridWorkbook(rows, path, false, progress);
    if (!whole)
        return; // "Durdur": no file
    // A file that cannot be opened is reported by its native path.
    if (!sys::openFile(path))
        module().ShowMsg(QStringLiteral("%1 açılamadı").arg(QDir::toNativeSeparators(path)));
}

void TFRaporTas::AExceleGonderExecute()
{
    // Workbooks only: the stack has no writer of the old binary format.
    exportGrid(QStringLiteral("xlsx"));
}

void TFRaporTas::HTMLGonderExecute()
{
    exportGrid(QStringLiteral("html"));
}

void TFRaporTas::AVorlaneExcelExecute()
{
    if (!q || !q->active())
        module().ShowErrorAndAbort(QStringLiteral("Önce SQL i Yazıp, Çalıştırmalısınız."));
    ui::WaitCursor wait;
    openers::ExportGridToExcelOrCsv(DBG, q, windowTitle());
}

void TFRaporTas::AYazdirExecute()
{
    if (!q || !q->active())
        module().ShowErrorAndAbort(QStringLiteral("Önce SQL i Yazıp, Çalıştırmalısınız."));
    const QString title = ui->EBaslik->text();
    output::GridRows rows(*DBG);
    // The page header is the report's title, in 12 points.
    output::GridPreview preview(rows, title, this, 12);
    preview.exec();
}

void TFRaporTas::XMLOlarakKaydetClick()
{
    if (!q || !q->active())
        module().ShowErrorAndAbort(QStringLiteral("Önce SQL i Yazıp, Çalıştırmalısınız."));
    // There is one fixed file name in the program folder, so each save overwrites the last one.
    q->saveToFile(module().GetProgramFolder() + QStringLiteral("Rapor.XML"));
}

void TFRaporTas::OtoKolonGenisExecute()
{
    DBG->applyBestFit();
}

void TFRaporTas::RefreshColumnsClick()
{
    rebindGrid();
}

void TFRaporTas::cxButton2Click()
{
    // Every column of the current grid is hidden, whatever its state was before.
    for (int col = 0; col < DBG->columnCount(); ++col)
        DBG->setColumnVisible(col, false);
}

// ---- other commands ----

void TFRaporTas::ListeDegisiklikClick()
{
    TFSDM &sdm = module();
    // The check follows the rights, not the click.
    const bool wanted = ui->ListeDegisiklik1->isChecked();
    ui->ListeDegisiklik1->setChecked(!wanted);
    if (UserLevel <= 6)
        sdm.ShowErrorAndAbort(QStringLiteral("Yetki Seviyeni Yetersiz !"));
    if (!sdm.AskSystemPassword())
        sdm.ShowErrorAndAbort(QStringLiteral("Şifreyi Bilmiyorsunuz !"));
    ui->ListeDegisiklik1->setChecked(wanted);
    DBG->setEditing(wanted);
    DBG->setInserting(wanted);
}

void TFRaporTas::FontDegistirClick()
{
    QFontDialog dialog(ui->MM->font(), this);
    dialog.setObjectName(QStringLiteral("FD"));
    // Only monospaced fonts are offered, since the ruler and the template count characters by
    // columns.
    dialog.setOption(QFontDialog::MonospacedFonts);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont font = dialog.selectedFont();
    setMemoFont(font);
    TFSDM &sdm = module();
    // Name and size are saved per computer, and FormShow reads them back on the next opening.
    sdm.WriteComputerConfig(
        QStringLiteral("Printer"), QStringLiteral("Ekran Çıktı Font Adı"), font.family());
    sdm.WriteComputerConfig(QStringLiteral("Printer"), QStringLiteral("Ekran Çıktı Font Büyüklüğü"),
        QString::number(font.pointSize()));
}

void TFRaporTas::CiktilariEkrandaClick()
{
    // This setting goes through WriteConfig, while the file-output command writes its two settings
    // through WriteComputerConfig.
    module().WriteConfig(
        QStringLiteral("Printer"), QStringLiteral("Çıktıyı Ekranda Göster"), QStringLiteral("1"));
}

void TFRaporTas::CiktilariDosClick()
{
    TFSDM &sdm = module();
    sdm.WriteComputerConfig(
        QStringLiteral("Printer"), QStringLiteral("Çıktıyı Ekranda Göster"), QStringLiteral("0"));
    sdm.WriteComputerConfig(
        QStringLiteral("Printer"), QStringLiteral("Dos Çıktısı Kullan"), QStringLiteral("1"));
}

void TFRaporTas::SeciliSatirlariBirlestirClick()
{
    QTextCursor cursor = ui->MM->textCursor();
    if (!cursor.hasSelection())
        return;
    // selectedText returns line breaks as U+2029, so those are replaced along with plain breaks.
    // "A", break, "B" becomes "A B", one line.
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u' ');
    text.replace(QChar::LineSeparator, u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    cursor.insertText(text);
}

void TFRaporTas::SeciliSatirlariBuyukHarfeClick()
{
    QTextCursor cursor = ui->MM->textCursor();
    if (!cursor.hasSelection())
        return;
    // A paragraph separator stays one: the lines keep their breaks.
    const QString text = cursor.selectedText().toUpper();
    // The selection is set again over the inserted text. Its length is taken from the uppercased
    // text, which can differ from the original's.
    const int start = cursor.selectionStart();
    cursor.insertText(text);
    cursor.setPosition(start);
    cursor.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
    ui->MM->setTextCursor(cursor);
}

void TFRaporTas::YeniRaporaBaslaClick()
{
    // The question comes every time, whether or not the memo has changed.
    if (!module().ConfirmMsg(
            QStringLiteral("Değişiklikleri Kaydetmediyseniz Kaybolacaktır  ; Emin misiniz ?")))
        return;
    ui->MM->clear();
    if (q)
        q->close();
    ui->RCLABEL->setText(QStringLiteral("Kayıt  : "));
}

void TFRaporTas::ToolButton5Click()
{
    // The closing asks about a changed memo; a "no" keeps the window open.
    ui::guarded([this] { close(); });
}

// ---- opening ----

bool ShowReportDesigner(QWidget *opener, const QString &sql)
{
    // The form lives on the stack and runs modal, so this call returns only after it closes.
    TFRaporTas form(opener);
    form.setProperty("Modal", true);
    if (opener)
        form.setProperty("FCSRSender", QVariant::fromValue<QObject *>(opener));
    // Only the first line runs: a SELECT written over several lines comes in as one.
    QString line = sql;
    // Example: "SELECT *" CRLF "FROM X" arrives as "SELECT * FROM X", one line.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    // The SQL is appended after whatever text the form's creation left in the memo.
    QStringList lines = form.memoLines();
    lines << line;
    form.setMemoLines(lines);
    // The opener's SQL is where the user starts, not a change of his.
    form.markMemoSaved();
    // The global points at this form only while it runs. This function always returns true.
    FRaporTas = &form;
    form.exec();
    FRaporTas = nullptr;
    return true;
}
