// The layout file of the older standard form: the columns of its three grids, the filter row,
// the titles, the date filter and the tab strip, and the commands that change the file.

#include "forms/StdAdo.h"
#include "ui_AlanSec.h"
#include "ui_StdAdo.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/KolonD.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace {

// Section name that most of the layout file's keys share. Like every section and key literal here,
// it goes through s(), so its Turkish letters reach the ini reader as UTF-8.
const char *const General = "Genel";

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

bool isDateTimeType(int type)
{
    return type == db::ftDate || type == db::ftDateTime || type == db::ftTimeStamp;
}

// The layout's colours are Delphi $BBGGRR values.
QColor fromBgr(unsigned bgr)
{
    // Example: 0x80FFFF gives red 0xFF, green 0xFF and blue 0x80. DBGTitleClick builds these same
    // triples directly as RGB and compares against them.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

// Splits a stored column value of the form caption,width at its first comma. "Kod,120" gives
// caption Kod and width 120, and "120" gives an empty caption and 120. The readers' default "Alan"
// has no comma and is no number, so it gives an empty caption and width 30.
void AdoSplitColumnValue(const QString &value, QString &caption, int &width)
{
    const int comma = int(value.indexOf(QLatin1Char(',')));
    // A caption cannot hold a comma: "a,b,80" gives caption a, and since "b,80" is no number,
    // width 30.
    const QString widthText = comma < 0 ? value : value.mid(comma + 1);
    caption = comma < 0 ? QString() : value.left(comma);
    bool ok = false;
    width = widthText.trimmed().toInt(&ok);
    if (!ok)
        width = 30;
}

QList<int> AdoChosenWidths(int count, int gridWidth)
{
    // Up to 15 columns share the grid; more get the width of one in 20 each, and without the
    // last column's remainder when fewer than 20 were chosen.
    QList<int> widths;
    if (count <= 0)
        return widths;
    const int n = count > 15 ? 20 : count;
    int sum = 0;
    // Only qMin(count, n) widths come back, so with more than 20 chosen columns the list is
    // shorter than the count; AlanlarListedenSe1Click keeps stored values for the extra names.
    for (int i = 0; i < qMin(count, n); ++i) {
        int w = (gridWidth - 39) / n;
        // Example: 3 columns on a 639-pixel grid get (639-39)/3 = 200 and 200, then 639-400-45 =
        // 194 for the last.
        if (i == n - 1)
            w = gridWidth - sum - 45;
        widths << w;
        sum += w;
    }
    return widths;
}

QString TFStdAdo::LayoutName() const
{
    // Generic forms share one object name, so their window titles keep their layouts apart. Either
    // name is cut to 8 characters, so two forms whose first 8 characters match share one layout
    // file.
    const QString name = objectName() == QLatin1String("FGeneric") ? windowTitle() : objectName();
    return name.left(8);
}

QString TFStdAdo::LayoutFilePath() const
{
    // Without FSDM the path is empty; AlanlariOku and the menu commands check FSDM before they
    // call layout().
    return FSDM ? FSDM->TnmFilePath(LayoutName()) : QString();
}

ini::IniFile &TFStdAdo::layout()
{
    const QString path = LayoutFilePath();
    // The ini object is cached and rebuilt only when the path changes, for example after a generic
    // form's title changes. mkpath makes the folder first, so the file can be written there.
    if (!m_layout || m_layoutPath != path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_layout = std::make_unique<ini::IniFile>(path);
        // A layout marked read-only is the frozen one: the defaults its missing keys get stay
        // with this form, and only a save the user asks for is refused.
        if (m_layout->isReadOnly())
            m_layout->setAutoSave(false);
        m_layoutPath = path;
    }
    return *m_layout;
}

QString TFStdAdo::TemplateName8() const
{
    // The same 8-character cut as LayoutName, but always from the object name, even for FGeneric.
    return objectName().left(8);
}

QString TFStdAdo::TemplateName7() const
{
    return objectName().left(7);
}

QLineEdit *TFStdAdo::FilterBox(const QString &field) const
{
    // Only direct children of the filter row are searched, and the first name that matches
    // case-insensitively wins. The red dead boxes of missing columns are QLineEdits too, so they
    // are found as well.
    for (QObject *child : ui->PFilter->children())
        if (auto *edit = qobject_cast<QLineEdit *>(child))
            if (edit->objectName().compare(field, Qt::CaseInsensitive) == 0)
                return edit;
    return nullptr;
}

// Runs `work` with the dataset's fields in place: a closed dataset without fields is opened on
// no rows and closed again afterwards.
void TFStdAdo::openWithFieldsOnly(TDDSet *set, const std::function<void()> &work)
{
    // Calculated and lookup fields are there before any open: only data fields count.
    const QList<db::Field *> fields = set ? set->fields() : QList<db::Field *>();
    // With no set, an open set, or a set that already has data fields, the work runs directly and
    // nothing is opened or closed.
    if (!set || set->active()
        || std::any_of(fields.cbegin(), fields.cend(),
            [](const db::Field *f) { return f->fieldKind() == db::fkData; })) {
        work();
        return;
    }
    const QString filter = set->eFilter();
    // The 1=0 filter lets the open bring the field list without loading any row.
    set->seteFilter(QStringLiteral("1=0"));
    struct Restore
    {
        TDDSet *set;
        QString filter;
        // The guard is built before open(), so it runs when open() or the work throws as well as
        // on return. A failing close is swallowed so that the dataset's own filter is still put
        // back.
        ~Restore()
        {
            try {
                set->close();
            } catch (...) {
            }
            set->seteFilter(filter);
        }
    } restore { set, filter };
    set->open();
    work();
}

void TFStdAdo::readDateFilter(ini::IniFile &file)
{
    // The flag is reset on each read, so a key turned off disables the date filter at the next
    // AlanlariOku. The field name and time flag then keep their last values.
    TarihFiltresiAktif = false;
    const QString dateOn = file.readString(s(General), s("Tarih Filitresi Aktif"));
    // Missing keys are written back with their defaults, so the file shows each option; any value
    // other than "1" counts as off.
    if (dateOn.isEmpty())
        file.writeString(s(General), s("Tarih Filitresi Aktif"), QStringLiteral("0"));
    if (dateOn == QLatin1String("1")) {
        TarihFiltresiAktif = true;
        TarihFilitrelemeAlani = file.readString(s(General), s("Tablodaki Tarih Alaninin Adi"));
        if (TarihFilitrelemeAlani.isEmpty()) {
            TarihFilitrelemeAlani = QStringLiteral("TARIH");
            file.writeString(s(General), s("Tablodaki Tarih Alaninin Adi"), TarihFilitrelemeAlani);
        }
        const QString hasTime = file.readString(
            s(General), s("Tablodaki Tarih Filtresi Alanı Saat Bilgisi İçeriyor"));
        if (hasTime.isEmpty())
            file.writeString(s(General), s("Tablodaki Tarih Filtresi Alanı Saat Bilgisi İçeriyor"),
                QStringLiteral("0"));
        // When this is true, AdoColumnCondition compares the day value of the date column instead
        // of the column itself.
        TarihFiltreAlanSaatIceriyor = hasTime == QLatin1String("1");
        ui->cbTarihFiltreVar->setVisible(true);
    }
}

void TFStdAdo::AlanlariOku()
{
    if (!FSDM)
        return;
    ini::IniFile &file = layout();
    // The window size and list limit are written into the same file when the form is made, so
    // a file without a column section is a first run too.
    if (!QFileInfo::exists(file.fileName()) || !file.sectionExists(s("Alanlar"))) {
        // A first run reads neither the date filter, the titles, the detail grids nor the tab
        // strip; they come with the next call, once the column section exists.
        writeFirstLayout(file);
        return;
    }

    // The date filter must be read before the columns are built: buildFilterBox uses its flag and
    // field name to place the date picker.
    readDateFilter(file);
    ZorunluAlanlar = file.readSection(s("Zorunlu Alanlar"));

    // The columns are built with the list's fields in place even when its dataset is still closed,
    // so findField can resolve each key.
    openWithFieldsOnly(listSet(), [&] { buildListColumns(file); });

    // titles
    auto title = [&](const char *key) {
        // A missing title is filled with the window caption and written back, so the file gets all
        // three keys on the first full read.
        QString t = file.readString(s("Başlık"), s(key));
        if (t.isEmpty()) {
            t = windowTitle();
            file.writeString(s("Başlık"), s(key), t);
        }
        return t;
    };
    CTSG = title("Liste Başlığı");
    CTSR = title("Kart Başlığı");
    CTSD = title("Detay Başlığı");

    // Any value but 1 reads as editable, and the key is written back normalised to 1 or 0.
    const bool listReadOnly
        = file.readString(s(General), s("Listeden Bilgi Girilemesin"), QStringLiteral("0"))
        == QLatin1String("1");
    file.writeString(s(General), s("Listeden Bilgi Girilemesin"),
        listReadOnly ? QStringLiteral("1") : QStringLiteral("0"));
    ui->DBG->setEditing(!listReadOnly);

    // detail grid
    if (!findChild<QObject *>(QStringLiteral("DBD"), Qt::FindChildrenRecursively))
        ui->BtnDetay->setEnabled(false);
    // Each detail grid is set up only when it has a data source; buildDetailColumns also returns
    // when that source has no dataset.
    if (ui->DBD->dataSource()) {
        const bool detailReadOnly = file.readString(s(General),
                                        s("Detay Listeden Bilgi Girilemesin"), QStringLiteral("0"))
            == QLatin1String("1");
        file.writeString(s(General), s("Detay Listeden Bilgi Girilemesin"),
            detailReadOnly ? QStringLiteral("1") : QStringLiteral("0"));
        ui->DBD->setEditing(!detailReadOnly);
        buildDetailColumns(file, ui->DBD, s("Detay Alanlar"), false);
    }
    // The record page's detail grid gets its own section and, through the true flag, its
    // edit-button and drop-down column settings.
    if (ui->RDBD->dataSource())
        buildDetailColumns(file, ui->RDBD, s("Record Form Detay Alanlar"), true);

    // The tab strip is rebuilt last on every full read.
    buildTabs(file);
}

void TFStdAdo::writeFirstLayout(ini::IniFile &file)
{
    // The first run writes the grid's default columns; they are applied from the next show on.
    file.setAutoSave(false);
    openWithFieldsOnly(listSet(), [&] {
        for (int col = 0; col < ui->DBG->columnCount(); ++col) {
            db::Field *f = ui->DBG->columnField(col);
            // Hidden columns and columns without a field are left out. A width of zero or less
            // falls back to the header's default section size.
            if (!f || !ui->DBG->columnVisible(col))
                continue;
            int width = ui->DBG->columnWidth(col);
            if (width <= 0)
                width = ui->DBG->tableView()->horizontalHeader()->defaultSectionSize();
            // Each key is the field name, and its value is caption,width in the form
            // AdoSplitColumnValue reads back. Here the caption is the field's display label.
            file.writeString(s("Alanlar"), f->fieldName(),
                f->displayLabel() + QLatin1Char(',') + QString::number(width));
            // Required fields go into their own section under the grid's caption; AlanlariOku
            // loads that section into ZorunluAlanlar.
            if (f->required())
                file.writeString(s("Zorunlu Alanlar"), f->fieldName(), ui->DBG->columnCaption(col));
        }
    });
    file.setAutoSave(true);
    file.updateFile();
    // Until the file gives titles of its own the pages carry the form's caption, as the next
    // show writes them.
    for (QString *title : { &CTSG, &CTSR, &CTSD })
        if (title->isEmpty())
            *title = windowTitle();
}

void TFStdAdo::buildListColumns(ini::IniFile &file)
{
    // The section's key order is the column order, since specs are appended as the keys come.
    const QStringList keys = file.readSection(s("Alanlar"));
    db::DataSet *list = listDataSet();
    QList<grid::GridView::ColumnSpec> specs;
    // Filter boxes of an earlier build go; the clear button stays.
    delete m_datePicker;
    m_datePicker = nullptr;
    const QObjectList boxes = ui->PFilter->children();
    for (QObject *child : boxes)
        if (child != static_cast<QObject *>(ui->SBSil) && child->isWidgetType())
            delete child;
    // Colours are rebuilt from scratch and keyed by upper-cased field name, so showColumnColours
    // and DBGTitleClick look names up without regard to case.
    m_colours.clear();
    int previousWidth = 0;
    for (int i = 0; i < keys.size(); ++i) {
        const QString &name = keys.at(i);
        QString caption;
        int width = 30;
        AdoSplitColumnValue(
            file.readString(s("Alanlar"), name, QStringLiteral("Alan")), caption, width);
        specs.append({ name, width });
        ui->DBG->setColumnCaption(name, caption);
        db::Field *f = list ? list->findField(name) : nullptr;
        // PMargin is the running left edge of each box: 13 for the first, then the previous edge
        // plus the previous width plus one. Widths 100 and 80 put the first three boxes at 13, 114
        // and 195; layoutFilterRow later moves them onto the drawn columns.
        PMargin = i == 0 ? 13 : PMargin + previousWidth + 1;
        previousWidth = width;
        // A column without a field stays in the layout, so it still takes its width in the grid.
        if (!f) {
            // A column the dataset does not have: the status bar says so and its box is dead.
            if (FSDM)
                FSDM->SetStatusText(QStringLiteral("Alan bulunamadı: ") + name);
            // The dead box is a QLineEdit named after its column, so FilterBox finds it and
            // ListQuery counts it among the boxes.
            auto *dead = new QLineEdit(ui->PFilter);
            dead->setObjectName(name);
            dead->setGeometry(PMargin, 1, width, 22);
            dead->setStyleSheet(QStringLiteral("background: #FF8080; border: none;"));
            dead->setEnabled(false);
            dead->show();
            continue;
        }
        setUpField(f);
        // DBGTitleClick relies on these exact lookup and calculated colours to spare such columns
        // when it moves the sort marker.
        if (f->fieldKind() == db::fkLookup)
            m_colours.insert(name.toUpper(), fromBgr(0x80FFFF));
        else if (f->isCalculated())
            m_colours.insert(name.toUpper(), fromBgr(0xFFFF80));
        else
            m_colours.insert(name.toUpper(), QColor(Qt::white));
        // buildFilterBox takes its left edge from PMargin as set for this column just above.
        buildFilterBox(f, i, width, i == 0);
    }
    // A sort column from an earlier build keeps its marker only if it is still a column here.
    // Otherwise the sort field is cleared, and the next list query falls back to the dataset's own
    // order.
    if (!m_sortField.isEmpty() && m_colours.contains(m_sortField.toUpper()))
        m_colours.insert(m_sortField.toUpper(), fromBgr(0xBBFFFF));
    else
        m_sortField.clear();
    ui->DBG->setColumnLayout(specs);
    showColumnColours(ui->DBG);
    ui->DBG->tableView()->horizontalHeader()->installEventFilter(this);
    // The boxes then move from their PMargin positions onto the columns as the grid now draws
    // them.
    layoutFilterRow();
}

void TFStdAdo::setUpField(db::Field *f)
{
    // Date and date-time fields get a day/month/year edit mask, except those whose name contains
    // SAAT and those whose Tag property is 9.
    if (isDateTimeType(f->dataType()) && !f->fieldName().toUpper().contains(QLatin1String("SAAT"))
        && f->property("Tag").toInt() != 9)
        f->setProperty("EditMask", QStringLiteral("!99/99/0000;1;_"));
    // Booleans get the two display words only when no display values are set, so values a
    // descendant sets are kept.
    if (f->dataType() == db::ftBoolean && f->property("DisplayValues").toString().isEmpty())
        f->setProperty("DisplayValues", s("Evet;Hayır"));
}

void TFStdAdo::showColumnColours(grid::GridView *view)
{
    // A grid without a data source or dataset gets no colours.
    db::DataSet *set = view && view->dataSource() ? view->dataSource()->dataSet() : nullptr;
    if (!set)
        return;
    for (db::Field *f : set->fields()) {
        QColor colour;
        // The main grid takes its colours from m_colours, so the sort marker shows there. A field
        // not in the map gets an invalid colour, the same as a plain column.
        if (view == ui->DBG)
            colour = m_colours.value(f->fieldName().toUpper());
        else if (f->fieldKind() == db::fkLookup)
            colour = fromBgr(0x80FFFF);
        else if (f->isCalculated())
            colour = fromBgr(0xFFFF80);
        // Plain columns take the rows' stripes.
        view->setColumnColor(f->fieldName(), colour == QColor(Qt::white) ? QColor() : colour);
        // The detail grids' titles tell lookup (yellow) and calculated (blue) columns apart.
        QColor title;
        if (view != ui->DBG && f->fieldKind() == db::fkLookup)
            title = QColor(Qt::yellow);
        else if (view != ui->DBG && f->isCalculated())
            title = QColor(Qt::blue);
        view->setColumnTitleColor(f->fieldName(), title);
        // Number cells are right-aligned; their titles stand over them.
        const bool number = db::isNumericType(f->dataType()) && f->dataType() != db::ftBoolean;
        view->setColumnTitleAlignment(f->fieldName(), number ? Qt::AlignRight : Qt::Alignment());
    }
}

// The index and first-column arguments are not read; the box's left edge is PMargin, which
// buildListColumns sets just before the call.
void TFStdAdo::buildFilterBox(db::Field *f, int, int width, bool)
{
    auto *edit = new QLineEdit(ui->PFilter);
    edit->setObjectName(f->fieldName());
    // Tag 99 marks date boxes wider than 55 pixels; narrower date columns get 0, like every other
    // box.
    const bool dateBox = isDateTimeType(f->dataType()) && width > 55;
    edit->setProperty("Tag", dateBox ? 99 : 0);
    edit->setFrame(false);
    edit->setGeometry(PMargin, 5, width + 1, 22);
    // Only data and lookup columns can be typed into; other kinds get a disabled box without the
    // tint.
    const bool usable = f->fieldKind() == db::fkData || f->fieldKind() == db::fkLookup;
    edit->setEnabled(usable);
    edit->setStyleSheet(usable ? QStringLiteral("background: #FCFDC8; border: none;")
                               : QStringLiteral("border: none;"));
    if (usable)
        edit->setToolTip(
            s("Aramak istediğiniz bilgiyi yazarak Enter a basınız. ") + f->fieldName());
    edit->installEventFilter(this);
    edit->show();
    // The picker is made only for the configured date column, and today's date is typed into its
    // box, so the next filter run reads that date.
    if (AP == 0 && TarihFiltresiAktif
        && f->fieldName().toUpper() == TarihFilitrelemeAlani.toUpper()) {
        edit->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        m_datePicker = new QDateEdit(QDate::currentDate(), ui->PFilter);
        m_datePicker->setObjectName(QStringLiteral("dtp") + f->fieldName());
        m_datePicker->setCalendarPopup(true);
        m_datePicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // The picker sits over its box and is raised above it. It shows only while the date
        // checkbox is ticked, and layoutFilterRow keeps it on the box's geometry.
        m_datePicker->setGeometry(edit->geometry());
        m_datePicker->setEnabled(usable);
        m_datePicker->setVisible(ui->cbTarihFiltreVar->isChecked());
        m_datePicker->raise();
        m_datePicker->installEventFilter(this);
        // dtpEFiltreCloseUp runs only once the picker has lost focus; while it still has focus,
        // the edit counts as unfinished.
        connect(m_datePicker, &QDateEdit::editingFinished, this, [this] {
            if (m_datePicker && m_datePicker->hasFocus())
                return; // still typing; Enter or leaving the picker runs the filter
            ui::guarded([this] { dtpEFiltreCloseUp(); });
        });
    }
}

// The boxes stand over their columns as the grid draws them: after the row numbers, scrolled
// with the grid and resized with the titles, one pixel apart so that each box reads as its own.
void TFStdAdo::layoutFilterRow()
{
    QHeaderView *header = ui->DBG->tableView()->horizontalHeader();
    // left is the header's x offset inside the filter row. It turns a header section position into
    // a box x and covers the grid's row-number column.
    const int left
        = header->mapTo(this, QPoint(0, 0)).x() - ui->PFilter->mapTo(this, QPoint(0, 0)).x();
    // No box may start left of the clear button's right edge.
    const int first = ui->SBSil->geometry().right() + 1;
    for (int col = 0; col < header->count(); ++col) {
        db::Field *f = ui->DBG->columnField(col);
        QLineEdit *box = f ? FilterBox(f->fieldName()) : nullptr;
        if (!box)
            continue;
        if (!ui->DBG->columnVisible(col)) {
            box->hide();
            continue;
        }
        const int x = left + header->sectionViewportPosition(col);
        const int from = qMax(x, first);
        // Each section is clipped to the clear button on the left and to the header's width on the
        // right. Example: left 40 and a section at 100 of size 80 give x 140, to 219 and a box 79
        // wide, one pixel short of the next box at 220.
        const int to = qMin(x + header->sectionSize(col) - 1, left + header->width());
        // A box clipped to 4 pixels or less, such as a column scrolled almost out of view, is
        // hidden.
        box->setVisible(to - from > 4);
        box->setGeometry(from, box->y(), qMax(0, to - from), 22);
        // The picker is matched by its dtp-prefixed name, so it moves with its own column's box.
        if (m_datePicker
            && m_datePicker->objectName().compare(
                   QStringLiteral("dtp") + f->fieldName(), Qt::CaseInsensitive)
                == 0)
            m_datePicker->setGeometry(box->geometry());
    }
}

void TFStdAdo::buildDetailColumns(
    ini::IniFile &file, grid::GridView *view, const QString &section, bool recordDetail)
{
    db::DataSet *set = view->dataSource() ? view->dataSource()->dataSet() : nullptr;
    if (!set)
        return;
    // An empty section is first filled from the grid's current columns, so a detail grid keeps its
    // designed columns until the user saves others.
    if (file.readSection(section).isEmpty()) {
        const bool wasOpen = set->active();
        // For the record detail, tAcikRD records whether its dataset was open before this open.
        if (recordDetail)
            tAcikRD = wasOpen;
        // Unlike the list, this opens the dataset with its rows, and it closes it again only if it
        // was closed before.
        set->open();
        file.setAutoSave(false);
        for (int col = 0; col < view->columnCount(); ++col) {
            db::Field *f = view->columnField(col);
            if (!f)
                continue;
            int width = view->columnWidth(col);
            if (width <= 0)
                width = view->tableView()->horizontalHeader()->defaultSectionSize();
            file.writeString(section, f->fieldName(),
                view->columnCaption(col) + QLatin1Char(',') + QString::number(width));
        }
        file.setAutoSave(true);
        file.updateFile();
        if (!wasOpen)
            set->close();
    }
    const QStringList keys = file.readSection(section);
    if (recordDetail) {
        // Fewer than two keys: the missing default is empty (no ellipsis or drop-down column).
        const QString params = s("Record Form Detay Parametreleri");
        FieldEditButton = file.readString(params, s("Edit Buton Kolonu"), keys.value(0)).toUpper();
        FieldDown = file.readString(params, s("Otomatik Acilacak Kolon"), keys.value(1)).toUpper();
        // Both settings are kept upper-cased whatever case the file holds, and each is written
        // back in that form only when it is not empty.
        if (!FieldEditButton.isEmpty())
            file.writeString(params, s("Edit Buton Kolonu"), FieldEditButton);
        if (!FieldDown.isEmpty())
            file.writeString(params, s("Otomatik Acilacak Kolon"), FieldDown);
    }
    QList<grid::GridView::ColumnSpec> specs;
    for (const QString &name : keys) {
        QString caption;
        int width = 30;
        AdoSplitColumnValue(file.readString(section, name, QStringLiteral("Alan")), caption, width);
        specs.append({ name, width });
        view->setColumnCaption(name, caption);
        if (db::Field *f = set->findField(name))
            setUpField(f);
    }
    view->setColumnLayout(specs);
    showColumnColours(view);
}

void TFStdAdo::buildTabs(ini::IniFile &file)
{
    const QString section = s("Ilk Formdaki Tab Ayarlari");
    // The key is written back even when empty, so the file always has a place for the tab field's
    // name. An empty name leaves the strip cleared and hidden.
    const QString field = file.readString(section, s("Tab de kullanilacak Alan"));
    file.writeString(section, s("Tab de kullanilacak Alan"), field);
    // Old tabs are removed on every read, so a changed file never adds to them.
    while (ui->TabG->count() > 0)
        ui->TabG->removeTab(0);
    ui->TabG->hide();
    if (field.isEmpty())
        return;
    // FilitrelemeAlani is the column that TabGChange compares each tab value against.
    FilitrelemeAlani = field;
    int tabWidth = file.readInteger(section, s("Tab Genisligi"), 0);
    file.writeInteger(section, s("Tab Genisligi"), tabWidth);
    // A width of 0 or 1 means the style default; 2 or more fixes every tab to that many pixels.
    if (tabWidth < 2)
        tabWidth = 0;
    ui->TabG->setStyleSheet(
        tabWidth > 0 ? QStringLiteral("QTabBar::tab { width: %1px; }").arg(tabWidth) : QString());
    QStringList captions;
    const QString sql = file.readString(section, QStringLiteral("SQL")).trimmed();
    if (!sql.isEmpty()) {
        // The layout file is the installation's configuration, yet its query runs on the company
        // connection: it runs only as a statement that reads.
        if (!FSDM)
            return;
        try {
            ui::WaitCursor wait;
            auto q = std::make_unique<db::Query>();
            q->setSql(sql);
            q->setReadOnlySql(true);
            FSDM->OpenQuery(*q);
            int n = 1;
            // Each row's first column becomes a tab numbered from 1 in query order: rows A and B
            // give "&1 A" and "&2 B". AdoTabValue skips this prefix up to the first blank.
            for (q->first(); !q->eof(); q->next(), ++n)
                captions << QStringLiteral("&%1 %2").arg(n).arg(q->field(0)->asString());
        } catch (const std::exception &) {
            return; // a failing tab query leaves the strip without tabs
        }
        if (captions.isEmpty())
            return;
        // Only the strip built from the query gets a fixed height of 24 pixels.
        ui->TabG->setFixedHeight(24);
    } else {
        // Keys 1 to 100 are read and empty ones skipped, but each tab keeps its key's number: 1=A
        // and 3=C give "&1 A" and "&3 C".
        for (int i = 1; i <= 100; ++i) {
            const QString value = file.readString(section, QString::number(i));
            if (!value.isEmpty())
                captions << QStringLiteral("&%1 %2").arg(i).arg(value);
        }
    }
    // Signals are blocked, so adding tabs and selecting the first one run neither TabGChange nor a
    // list query during the build.
    QSignalBlocker block(ui->TabG);
    // The all-rows tab always comes first and is selected; AdoTabValue reads its caption as no tab
    // filter.
    ui->TabG->addTab(QStringLiteral("&0 HEPSI"));
    for (const QString &c : captions)
        ui->TabG->addTab(c);
    ui->TabG->setCurrentIndex(0);
    ui->TabG->setVisible(true);
}

// ---- the commands of the popup menu

void TFStdAdo::AlanlarListedenSe1Click()
{
    // Choosing columns always asks for the system password.
    if (!FSDM || !FSDM->AskSystemPassword())
        return;
    ini::IniFile &file = layout();
    const QString section = s("Alanlar");
    // present holds the keys in their current order and seeds the dialog's DstList.
    const QStringList present = file.readSection(section);
    QStringList available;
    if (db::DataSet *list = listDataSet())
        openWithFieldsOnly(listSet(), [&] {
            for (int i = 0; i < list->fieldCount(); ++i)
                if (file.readString(section, list->field(i)->fieldName(), QStringLiteral("-1"))
                    == QLatin1String("-1"))
                    available << list->field(i)->fieldName();
        });
    TFKolonD design(this);
    // SrcList starts with the available fields and DstList with the present keys; only DstList's
    // contents after acceptance are used.
    design.ui->SrcList->addItems(available);
    design.ui->DstList->addItems(present);
    if (design.exec() != QDialog::Accepted)
        return;
    QStringList chosen;
    for (int i = 0; i < design.ui->DstList->count(); ++i)
        chosen << design.ui->DstList->item(i)->text();

    // The section is written again in the chosen order, which is the order of the columns.
    QHash<QString, QString> stored;
    // Stored values are keyed upper-cased, so each chosen name finds its old value whatever its
    // case.
    for (const QString &key : present)
        stored.insert(key.toUpper(), file.readString(section, key));
    file.setAutoSave(false);
    // Every old key is deleted before the rewrite, so a column left out of DstList leaves the
    // file, and the order of the rewrite becomes the key order.
    for (const QString &key : present)
        file.deleteKey(section, key);
    // Widths are worked out again from the grid's current width.
    const QList<int> widths = AdoChosenWidths(int(chosen.size()), ui->DBG->width());
    for (int i = 0; i < chosen.size(); ++i) {
        const QString &name = chosen.at(i);
        const QString value = stored.value(name.toUpper());
        if (i >= widths.size()) {
            // Chosen fields past those widths keep their stored values; new ones get a place.
            file.writeString(section, name, value.isEmpty() ? QStringLiteral(",30") : value);
            continue;
        }
        QString caption;
        // A stored value keeps its caption and gives up its width. A new field takes the dataset's
        // display label, or no caption if the field is not found.
        if (!value.isEmpty()) {
            int ignored = 0;
            AdoSplitColumnValue(value, caption, ignored);
        } else if (db::DataSet *list = listDataSet(); list && list->findField(name)) {
            caption = list->findField(name)->displayLabel();
        }
        file.writeString(section, name, caption + QLatin1Char(',') + QString::number(widths.at(i)));
    }
    file.setAutoSave(true);
    file.updateFile();
    // After the single write, the columns are rebuilt from the file at once.
    AlanlariOku();
    // The search goes on the first column, which the new order may have changed.
    showSearchField();
    update();
}

void TFStdAdo::ListeAlanlarnKaydet1Click()
{
    if (!FSDM)
        return;
    // The password is asked only when the configuration key is 1; otherwise the layout is saved
    // without one.
    if (FSDM->ReadConfig(s(General), s("Form Tasarımını Kaydet Şifreli"), QStringLiteral("0"))
            == QLatin1String("1")
        && !FSDM->AskSystemPassword())
        return;
    ini::IniFile &file = layout();
    // Each column is written with the title it shows, so a caption in the file survives.
    auto save = [&file](grid::GridView *view, const QString &section, int minWidth) {
        file.setAutoSave(false);
        // The section is erased first, so only the columns written below remain.
        file.eraseSection(section);
        QHeaderView *header = view->tableView()->horizontalHeader();
        // Columns are walked in visual order, so a column the user dragged is saved in its new
        // place.
        for (int v = 0; v < header->count(); ++v) {
            const int col = header->logicalIndex(v);
            db::Field *f = view->columnField(col);
            // Hidden columns and columns no wider than the minimum (10 pixels for the list, 20 for
            // the detail grids) are dropped, so narrowing a column that far removes it from the
            // file.
            if (!f || !view->columnVisible(col) || view->columnWidth(col) <= minWidth)
                continue;
            file.writeString(section, f->fieldName(),
                view->columnCaption(col) + QLatin1Char(',')
                    + QString::number(view->columnWidth(col)));
        }
        file.setAutoSave(true);
        file.updateFile();
    };
    // Only the current page's grid is saved; on any other page nothing is written, but the layout
    // is still read again.
    if (ui->PC->currentWidget() == ui->TSG)
        save(ui->DBG, s("Alanlar"), 10);
    else if (ui->TSD && ui->PC->currentWidget() == ui->TSD)
        save(ui->DBD, s("Detay Alanlar"), 20);
    else if (ui->TSR && ui->PC->currentWidget() == ui->TSR && ui->RDBD->dataSource())
        save(ui->RDBD, s("Record Form Detay Alanlar"), 20);
    AlanlariOku();
    update();
}

void TFStdAdo::ListeAlanlar1Click()
{
    if (!FSDM || !FSDM->AskSystemPassword())
        return;
    const QString path = LayoutFilePath();
    // A missing file is first written from the cached layout object, so the editor opens a file
    // that exists.
    if (!QFileInfo::exists(path))
        layout().updateFile();
    openNotepad(path);
}

bool TFStdAdo::openNotepad(const QString &file)
{
    // The file goes to the editor as one argument; no command line is built from its name.
    if (FSDM->OpenInNotepad(file))
        return true;
    FSDM->ShowMsg(QDir::toNativeSeparators(file) + QStringLiteral(" açılamadı"));
    return false;
}

void TFStdAdo::cbTarihFiltreVarClick()
{
    // Nothing happens unless the layout turned the date filter on and the date column has a box.
    if (!TarihFiltresiAktif)
        return;
    QLineEdit *box = FilterBox(TarihFilitrelemeAlani);
    if (!box)
        return;
    if (ui->cbTarihFiltreVar->isChecked()) {
        if (m_datePicker)
            m_datePicker->setVisible(true);
        // Only the first 10 characters are read as dd.MM.yyyy, so a box that starts with an
        // operator such as >= does not parse and is reset to today.
        const QDate typed = QDate::fromString(box->text().left(10), QStringLiteral("dd.MM.yyyy"));
        // A valid date already in the box only moves the picker; the list is not queried again.
        if (!box->text().isEmpty() && typed.isValid()) {
            if (m_datePicker)
                m_datePicker->setDate(typed);
        } else {
            box->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
            if (m_datePicker)
                m_datePicker->setDate(QDate::currentDate());
            Filitrele();
        }
    } else {
        if (m_datePicker)
            m_datePicker->setVisible(false);
        // Unticking clears the date box and queries again only when the box held text.
        if (!box->text().isEmpty()) {
            box->clear();
            Filitrele();
        }
    }
}

void TFStdAdo::dtpEFiltreCloseUp()
{
    if (!TarihFiltresiAktif)
        return;
    QLineEdit *box = FilterBox(TarihFilitrelemeAlani);
    if (!box)
        return;
    // The picker's date is copied into the box only while the checkbox is ticked, but the list is
    // queried again in every case.
    if (ui->cbTarihFiltreVar->isChecked() && m_datePicker)
        box->setText(m_datePicker->date().toString(QStringLiteral("dd.MM.yyyy")));
    Filitrele();
}
