/*
 * Builds a report filter frame of up to RowCount rows, each a field box with From and To editors,
 * and turns the rows into a WHERE clause for the report's query. PrepareFilter takes the report
 * designer, learns the result's columns by describing its SQL without running it, reads the
 * layout's columns and lookup lists, and preselects the fields whose column is tagged 1. Row
 * widgets are made lazily by ensureRow; choosing a field in a row (fieldChosen) replaces its two
 * editors by ones fitting the field and fills them with the designer's defaults. Each editor
 * carries its EditorKind in a dynamic property, so EditorValue and SetEditorValue read and write
 * every kind the same way, with each kind's lowest value standing for empty. GetWhere collects the
 * rows, checks ranges and the free condition, and Up or Down in a text editor steps through the
 * report's own rows.
 */
#include "reporting/frmFilter.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnlySql.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/SilentAbort.h"
#include "reporting/FilterExpression.h"
#include "reporting/FilterSql.h"
#include "reporting/ReportDesigner.h"

#include "ui_frmFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimeEdit>

#include <climits>

namespace {

// The editor kinds the frame makes, kept on each editor so values are read the same way.
enum class EditorKind { Text, Date, DateTime, Time, Check, Currency, Integer, BigInteger, Lookup };
// Name of the dynamic property createEditor sets to the int of the EditorKind; eventFilter treats
// only widgets carrying it as filter editors.
const char *const kEditorKind = "vorlaneFilterEditor";

// A widget without the property reads as 0 through toInt, which is EditorKind::Text.
EditorKind kindOf(const QWidget *editor)
{
    return EditorKind(editor->property(kEditorKind).toInt());
}

// Date and number editors show their minimum as an empty box: a row without a first value
// does not count.
QDate emptyDate()
{
    // Used as the QDateEdit minimum, shown blank by its special value text; EditorValue turns this
    // date back into a null value and DateEditKeyDown leaves it unchanged.
    return QDate(1899, 12, 30);
}
// Lower bound of the currency spin box; a value equal to it reads as no value, so it can't be
// entered as a real amount.
constexpr double kEmptyCurrency = -1.0e15;

} // namespace

// Returns a criterion whose field name and value are set from the two arguments.
TFixFilterCriteria TFixFilterCriteria::CreateCriteria(
    const QString &AFieldName, const QString &AValue)
{
    TFixFilterCriteria c;
    c.SetFieldName(AFieldName);
    c.SetValue(AValue);
    return c;
}

// The designer's hook, when set, decides alone; otherwise a missing FSDM means no, else the user
// group's edit right on the named item decides.
bool MayDesignReports()
{
    if (TVorReportDesigner::CanDesignReports)
        return TVorReportDesigner::CanDesignReports();
    return FSDM && FSDM->HasEditRight(FSDM->UserG, QStringLiteral("Raporlama Aracı"));
}

// A static hook returned by reference so callers can replace it; callers check both that it holds
// a function and that the function returns true. The default asks MayDesignReports on each call.
std::function<bool()> &TfrmFilter::CanUseFreeCondition()
{
    static std::function<bool()> hook = [] { return MayDesignReports(); };
    return hook;
}

TfrmFilter::TfrmFilter(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TfrmFilter>())
{
    setObjectName(QStringLiteral("frmFilter"));
    // The rights button of the report (SpeedButton1) has nothing to do here: report rights are
    // edited in the tree. It stays for the layouts that name it, hidden.
    ui->setupUi(this);
    // The top join button shares the toggle slot with the per-row join buttons; its text is read
    // by GetWhere.
    connect(ui->cxButton1, &QPushButton::clicked, this, &TfrmFilter::butOp1Click);

    // Q is parented to the frame and is only used for stepping through values in TextEditKeyDown.
    Q = new db::Query(this);
    Q->setObjectName(QStringLiteral("Q"));
    // It steps through the report's own rows: the report's SQL only reads.
    Q->setReadOnlySql(true);
    // The free condition box starts enabled or cleared according to the hook.
    updateFreeConditionAccess();
}

TfrmFilter::~TfrmFilter()
{
    // Widgets go with their Qt parent; only the criteria list and the shared layout are released
    // here.
    FreeAll();
}

// Logically const accessor that builds a missing row on demand, so callers always get a row whose
// box exists; row must be below the seven entries of buildRow's name tables.
TfrmFilter::Row &TfrmFilter::ensureRow(int row) const
{
    Row &r = FRows[row];
    if (!r.box) {
        auto *self = const_cast<TfrmFilter *>(this);
        self->buildRow(row);
        // Shown already: the new row's widgets show with it.
        if (ui->GBKosul->isVisible()) {
            // Widgets added to an already shown parent stay hidden until shown explicitly; the
            // join button is left out because it is kept hidden.
            for (QWidget *w : { static_cast<QWidget *>(r.box), r.firstPanel, r.lastPanel,
                     static_cast<QWidget *>(r.copy) })
                w->show();
        }
    }
    return r;
}

// Polish comes before the first show, so all rows exist and the tab chain is set before the user
// sees the frame.
bool TfrmFilter::event(QEvent *event)
{
    // Every row is on the screen once the frame shows.
    if (event->type() == QEvent::Polish) {
        for (int row = 0; row < RowCount; ++row)
            ensureRow(row);
        orderTabs();
    }
    return QWidget::event(event);
}

void TfrmFilter::orderTabs()
{
    // Rows and editors are made after the free condition and the hotel list: Tab still goes
    // down the rows first, each row from its field to its last value.
    QList<QWidget *> chain;
    // Rows not built yet are skipped; a row without a chosen field contributes only its box and
    // copy button.
    for (const Row &r : FRows) {
        if (!r.box)
            continue;
        chain << r.box;
        if (r.first)
            chain << r.first;
        chain << r.copy;
        if (r.last)
            chain << r.last;
    }
    chain << ui->txtEkKosul << ui->txtOtelAdi;
    // Links each widget to the next in the chain, pair by pair.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// Row n goes on grid line n+1: join button in column 0, field box in 1, From panel in 2, copy
// button in 3, To panel in 4. Row 0 gets no join button of its own.
void TfrmFilter::buildRow(int row)
{
    QGridLayout *grid = ui->grid;
    Row &r = FRows[row];
    const int line = row + 1;
    if (row > 0) {
        // Kept hidden; its text is still toggled by clicks, copied by AssingSettings and read by
        // GetWhere as the row's join.
        r.join = new QPushButton(QStringLiteral("AND"), ui->GBKosul);
        r.join->setObjectName(QStringLiteral("butOp%1").arg(row));
        r.join->setVisible(false);
        connect(r.join, &QPushButton::clicked, this, &TfrmFilter::butOp1Click);
        grid->addWidget(r.join, line, 0);
    }
    r.box = new QComboBox(ui->GBKosul);
    r.box->setObjectName(QStringLiteral("TableCB%1").arg(row));
    // The Tag property tells the shared slots which row sent the signal.
    r.box->setProperty("Tag", row);
    r.box->setMinimumContentsLength(16);
    connect(r.box, &QComboBox::currentIndexChanged, this,
        &TfrmFilter::repFieldsPropertiesEditValueChanged);
    grid->addWidget(r.box, line, 1);

    // The panels keep the names the layouts gave them.
    static const char *const firstNames[]
        = { "Edeger0", "EDeger1", "EDeger2", "EDeger3", "EDeger4", "EDeger5", "EDeger6" };
    static const char *const lastNames[]
        = { "Edeger0s", "Edeger1s", "EDeger2s", "EDeger3s", "EDeger4s", "EDeger5s", "EDeger6s" };
    // Each panel holds at most one editor at a time, in a zero-margin horizontal layout.
    const auto panel = [&](const char *name) {
        auto *p = new QWidget(ui->GBKosul);
        p->setObjectName(QString::fromLatin1(name));
        auto *l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        p->setMinimumHeight(24);
        return p;
    };
    r.firstPanel = panel(firstNames[row]);
    r.lastPanel = panel(lastNames[row]);
    r.copy = new QPushButton(QStringLiteral(">"), ui->GBKosul);
    r.copy->setObjectName(QStringLiteral("BtnCopy%1").arg(row));
    r.copy->setProperty("Tag", row);
    r.copy->setFixedWidth(28);
    connect(r.copy, &QPushButton::clicked, this, &TfrmFilter::BtnCopyClick);
    grid->addWidget(r.firstPanel, line, 2);
    grid->addWidget(r.copy, line, 3);
    grid->addWidget(r.lastPanel, line, 4);
    // Filled from the current field list with signals blocked, so no editor is made yet.
    fillFieldBox(r.box);
}

void TfrmFilter::updateFreeConditionAccess()
{
    // A free condition is SQL the user writes into the report's query.
    const bool allowed = CanUseFreeCondition() && CanUseFreeCondition()();
    // A disabled box is also emptied, so no leftover free condition remains in it.
    ui->txtEkKosul->setEnabled(allowed);
    if (!allowed)
        ui->txtEkKosul->clear();
}

// Returns false when opening fails, after showing the failure; a SilentAbort thrown by the message
// is swallowed so the caller just sees false.
bool TfrmFilter::OpenQ(db::Query *query)
{
    try {
        query->open();
        return true;
    } catch (const db::Error &e) {
        try {
            FSDM->ShowErrorMsg(db::failureInWords(e), e);
        } catch (const ui::SilentAbort &) {
        }
    }
    return false;
}

// Resets all per-report state before anything else, so a failed preparation leaves an empty field
// list and not the previous report's fields.
void TfrmFilter::PrepareFilter(TVorReportDesigner *ADesigner)
{
    FFields.clear();
    FFieldList.clear();
    FixedFilterCriteria.clear();
    FDesigner = ADesigner;
    ui->lblReportTitle->setText(ADesigner ? ADesigner->ReportCaption() : QString());
    updateFreeConditionAccess();

    Q->close();
    // A limit of 1 marks Q as not yet opened for stepping; TextEditKeyDown reopens it while the
    // limit is 1.
    FStepLimit = 1;
    FSql.clear();
    FPrepareError.clear();
    FPrepareStatement.clear();
    FPrepareDetails.clear();
    // The fields come from the prepared statement: nothing of the report runs (or sorts) here.
    QVector<db::DataSetColumn> columns;
    if (ADesigner) {
        Q->setConnection(ADesigner->Cnn());
        const QString sql = ADesigner->GetSql();
        if (!sql.trimmed().isEmpty()) {
            // The same FSql, with its leading comment line, is later opened by TextEditKeyDown.
            FSql = QStringLiteral("--- filtre hazırlığı toplam 1 kayıt \r\n") + sql;
            try {
                // A missing connection is raised as db::Error so it lands in the same
                // prepare-error fields as a describe failure.
                if (!ADesigner->Cnn())
                    db::raiseDataSetError(Q, QStringLiteral("Veri kümesinin bağlantısı yok"));
                columns = db::describeReadOnlySql(*ADesigner->Cnn(), FSql);
            } catch (const db::Error &e) {
                FPrepareError = db::failureInWords(e);
                FPrepareStatement = sql;
                FPrepareDetails = db::failureDetails(e, sql);
            }
        }
    }

    // Only the layout's columns and lookup lists are read here: the frame shows no grid.
    FLayout = std::make_shared<TVorReportColumns>();
    if (ADesigner) {
        ReadGridLayoutFromDesigner(FLayout.get(), ADesigner);
        PrepareLookupColumns(FLayout.get(), ADesigner);
    }
    clearRows();

    QList<int> offered; // fields whose column is tagged 1, in result order
    {
        for (const db::DataSetColumn &c : std::as_const(columns)) {
            FieldEntry e;
            // Named as the result's dataset names its fields: a repeated name gets "_1", "_2"...
            e.name = c.name;
            // Example: three columns named A give A, A_1, A_2; the third one tries A, then A_1,
            // then takes A_2. The check is on upper case, so a later "a" becomes "a_1".
            for (int k = 1; FFields.contains(e.name.toUpper()); ++k)
                e.name = c.name + QStringLiteral("_%1").arg(k);
            e.type = c.type;
            // The layout column is looked up by the deduplicated name.
            if (const TVorGridColumn *c = FLayout->Column(e.name)) {
                e.hasColumn = true;
                e.column = *c;
                e.caption = c->Caption.isEmpty() ? e.name : c->Caption;
                // Records the index in FFieldList, which is the box index minus one.
                if (c->Tag == 1)
                    offered << int(FFieldList.size());
            } else {
                e.caption = e.name;
            }
            // FFields maps the upper-case name to the field's index in FFieldList.
            FFields.insert(e.name.toUpper(), int(FFieldList.size()));
            FFieldList << e;
        }
    }
    fillFieldBoxes();
    // Columns tagged beyond the seventh row are not offered: the frame has seven rows.
    for (int i = 0; i < offered.size() && i < RowCount; ++i)
        ensureRow(i).box->setCurrentIndex(offered[i] + 1);
}

void TfrmFilter::fillFieldBoxes()
{
    for (Row &r : FRows)
        if (r.box)
            fillFieldBox(r.box);
}

// Each item's data is the field name, which ChooseField and AssingSettings match against.
void TfrmFilter::fillFieldBox(QComboBox *box)
{
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QString()); // no field
    for (const FieldEntry &e : FFieldList)
        box->addItem(e.caption, e.name);
    box->setCurrentIndex(0);
}

// Keeps each built row's box but drops its editors; signals are blocked so fieldChosen does not
// run while the field list is being replaced.
void TfrmFilter::clearRows()
{
    for (Row &r : FRows) {
        if (!r.box)
            continue;
        delete r.first;
        delete r.last;
        r.first = r.last = nullptr;
        r.field = -1;
        const QSignalBlocker block(r.box);
        r.box->setCurrentIndex(r.box->count() ? 0 : -1);
    }
}

// Matches an exact caption, then an exact name, then a name ignoring case, where the last such
// match wins. Returns false and leaves the row as it is when nothing matches.
bool TfrmFilter::ChooseField(int row, const QString &captionOrName)
{
    QComboBox *box = ensureRow(row).box;
    int index = box->findText(captionOrName);
    if (index < 0)
        index = box->findData(captionOrName);
    if (index < 0) {
        for (int i = 1; i < box->count(); ++i) {
            if (box->itemData(i).toString().compare(captionOrName, Qt::CaseInsensitive) == 0)
                index = i;
        }
    }
    if (index < 0)
        return false;
    // Setting the current index again would not signal, so the editors are rebuilt and defaults
    // reapplied directly.
    if (box->currentIndex() == index)
        fieldChosen(row);
    else
        box->setCurrentIndex(index);
    return true;
}

void TfrmFilter::repFieldsPropertiesEditValueChanged()
{
    const QObject *s = sender();
    if (!s)
        return;
    // The row number comes from the sender's Tag property set in buildRow.
    fieldChosen(s->property("Tag").toInt());
}

// The old editors are deleted first; the empty choice (index 0) leaves the row without a field,
// which GetWhere then skips.
void TfrmFilter::fieldChosen(int row)
{
    Row &r = FRows[row];
    delete r.first;
    delete r.last;
    r.first = r.last = nullptr;
    r.field = -1;
    const int index = r.box->currentIndex() - 1;
    if (index < 0 || index >= FFieldList.size())
        return;
    r.field = index;
    const FieldEntry &field = FFieldList[index];
    r.first = createEditor(field, r.firstPanel, true);
    r.last = createEditor(field, r.lastPanel, false);
    r.firstPanel->layout()->addWidget(r.first);
    r.lastPanel->layout()->addWidget(r.last);
    applyDefault(row, true);
    applyDefault(row, false);
    // While hidden, the tab order is set later by the Polish handler.
    if (ui->GBKosul->isVisible())
        orderTabs();
}

namespace {

// The editor a field's column asks for, else the one its type asks for.
EditorKind editorKindOf(const TfrmFilter::FieldEntry &field)
{
    // The column's editor wins over the field type: a date column on a time field gets a time
    // editor, and a number column gets a currency box even for whole numbers. Without a column, a
    // DateTime field gets a date-only editor and a large integer gets a text box, because QSpinBox
    // holds only int.
    EditorKind kind = EditorKind::Text;
    const reporting::CriterionKind byType = reporting::criterionKind(field.type);
    const TVorColumnEditor editor
        = field.hasColumn ? ColumnEditorOf(field.column.Properties) : TVorColumnEditor::None;
    switch (editor) {
    case TVorColumnEditor::Date:
        kind = byType == reporting::CriterionKind::Time ? EditorKind::Time : EditorKind::Date;
        break;
    case TVorColumnEditor::Check:
        kind = EditorKind::Check;
        break;
    case TVorColumnEditor::Number:
        kind = EditorKind::Currency;
        break;
    case TVorColumnEditor::Lookup:
        kind = EditorKind::Lookup;
        break;
    case TVorColumnEditor::Text:
    case TVorColumnEditor::Other:
        kind = EditorKind::Text;
        break;
    case TVorColumnEditor::None:
        switch (byType) {
        case reporting::CriterionKind::Date:
        case reporting::CriterionKind::DateTime:
            kind = EditorKind::Date;
            break;
        case reporting::CriterionKind::Time:
            kind = EditorKind::Time;
            break;
        case reporting::CriterionKind::Integer:
            kind = field.type == db::ftLargeint ? EditorKind::BigInteger : EditorKind::Integer;
            break;
        case reporting::CriterionKind::Boolean:
            kind = EditorKind::Check;
            break;
        default:
            kind = EditorKind::Text;
        }
        break;
    }
    return kind;
}

// Currency, whole numbers and the numbers too long for a spin box; an empty value shows blank.
QWidget *numberEditor(EditorKind kind, QWidget *panel)
{
    // Returns null for kinds other than the three number kinds.
    QWidget *w = nullptr;
    switch (kind) {
    case EditorKind::Currency: {
        auto *s = new QDoubleSpinBox(panel);
        s->setDecimals(2);
        // The range starts at the empty marker and the box starts there, so a new editor shows
        // blank.
        s->setRange(kEmptyCurrency, 1.0e15);
        s->setSpecialValueText(QStringLiteral(" "));
        s->setValue(kEmptyCurrency);
        s->setGroupSeparatorShown(true);
        w = s;
        break;
    }
    case EditorKind::Integer: {
        auto *s = new QSpinBox(panel);
        s->setRange(INT_MIN, INT_MAX);
        s->setSpecialValueText(QStringLiteral(" "));
        // INT_MIN is the empty marker, so it can't be entered as a value.
        s->setValue(INT_MIN);
        w = s;
        break;
    }
    case EditorKind::BigInteger: {
        auto *e = new QLineEdit(panel);
        // Accepts an optional minus and up to 19 digits; an empty text is allowed and reads as no
        // value.
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]{0,19}")), e));
        w = e;
        break;
    }
    default:
        break;
    }
    return w;
}

// The lookup list of the field's column: its list texts over its keys, an empty choice first.
QWidget *lookupEditor(const TfrmFilter::FieldEntry &field, db::DataSource *lookup, QWidget *panel)
{
    // Keys come from the first name in KeyFieldNames, else the list's first field; texts from the
    // first name in ListFieldNames, else the second field, else the key itself.
    auto *c = new QComboBox(panel);
    c->addItem(QString());
    db::DataSet *list = lookup->dataSet();
    const QString keyName = field.column.KeyFieldNames.section(u';', 0, 0).trimmed();
    const QString listName = field.column.ListFieldNames.section(u';', 0, 0).trimmed();
    db::Field *key = list->findField(keyName);
    db::Field *text = list->findField(listName);
    if (!key && list->fieldCount() > 0)
        key = list->field(0);
    if (!text)
        text = list->fieldCount() > 1 ? list->field(1) : key;
    // The list's position is saved and restored, and controls are disabled around the walk, so the
    // walk leaves the list where it was.
    const db::Bookmark mark = list->bookmark();
    list->disableControls();
    // Without a key field the loop adds nothing, leaving only the empty choice.
    for (list->first(); key && !list->eof(); list->next())
        c->addItem(text->asString(), key->value());
    if (list->bookmarkValid(mark))
        list->gotoBookmark(mark);
    list->enableControls();
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

// Every other editor; the date and text boxes pass their keys to `filter`.
QWidget *plainEditor(
    EditorKind kind, const TfrmFilter::FieldEntry &field, QWidget *panel, QObject *filter)
{
    QWidget *w = nullptr;
    switch (kind) {
    case EditorKind::Date:
    case EditorKind::DateTime: {
        auto *d = new QDateEdit(panel);
        d->setCalendarPopup(true);
        // Dates are shown in the user's short date format, the same one SetEditorValue uses to
        // parse strings.
        d->setDisplayFormat(sys::FormatSettings::current().shortDateFormat);
        d->setMinimumDate(emptyDate());
        d->setSpecialValueText(QStringLiteral(" "));
        d->setDate(emptyDate());
        d->installEventFilter(filter);
        w = d;
        break;
    }
    case EditorKind::Time: {
        auto *t = new QTimeEdit(panel);
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        // A time editor has no empty state: 00:00:00 is a value, so a time row counts in GetWhere
        // as soon as its field is chosen.
        t->setTime(QTime(0, 0));
        w = t;
        break;
    }
    case EditorKind::Check: {
        // The third state is "no value": a Boolean row counts only once the user set it.
        auto *c = new QCheckBox(panel);
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
        w = c;
        break;
    }
    case EditorKind::Currency:
    case EditorKind::Integer:
    case EditorKind::BigInteger:
        return numberEditor(kind, panel);
    case EditorKind::Lookup:
    case EditorKind::Text: {
        auto *e = new QLineEdit(panel);
        // The field name lets Up and Down step through the report's own values of the field.
        e->setProperty("FieldName", field.name);
        e->installEventFilter(filter);
        w = e;
        break;
    }
    }
    return w;
}

} // namespace

// The kind stored on the editor is the one after fallback, so a lookup field without an active
// list is read as text. The editor's object name follows its panel, e.g. EDeger1Editor.
QWidget *TfrmFilter::createEditor(const FieldEntry &field, QWidget *panel, bool first)
{
    EditorKind kind = editorKindOf(field);
    // A lookup column without a list to show falls back to typing the key.
    db::DataSource *lookup = nullptr;
    if (kind == EditorKind::Lookup) {
        lookup = FLayout ? FLayout->LookupSource(field.name) : nullptr;
        if (!lookup || !lookup->dataSet() || !lookup->dataSet()->active())
            kind = EditorKind::Text;
    }

    QWidget *w = kind == EditorKind::Lookup ? lookupEditor(field, lookup, panel)
                                            : plainEditor(kind, field, panel, this);
    w->setProperty(kEditorKind, int(kind));
    w->setObjectName(QStringLiteral("%1Editor").arg(panel->objectName()));
    Q_UNUSED(first);
    return w;
}

// From editors take DefaultValues and To editors DefaultValues2; when several entries match the
// field, ignoring case, the last one wins.
void TfrmFilter::applyDefault(int row, bool first)
{
    Row &r = FRows[row];
    if (!FDesigner || r.field < 0)
        return;
    const QString name = FFieldList[r.field].name;
    const auto &list = first ? FDesigner->DefaultValues() : FDesigner->DefaultValues2();
    QString expression;
    for (const auto &[column, value] : list) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            expression = value;
    }
    if (expression.trimmed().isEmpty())
        return;
    reporting::ExpressionContext context;
    context.now = sys::Clock::now();
    try {
        // Any exception leaves the program date unset in the context.
        context.programDate = FSDM->GetProgramDate();
    } catch (const std::exception &) {
        // Without PTARIH only the program date is missing; the evaluator says so if it is used.
    }
    QString error;
    const QVariant value = reporting::evaluateExpression(expression, context, &error);
    // A failed expression is reported and the editor keeps the empty value it was built with.
    if (!error.isEmpty()) {
        FSDM->ShowMsg(QStringLiteral("%1 alanının varsayılan değeri hesaplanamadı: %2\n%3")
                          .arg(FFieldList[r.field].caption, expression, error));
        return;
    }
    SetEditorValue(first ? r.first : r.last, value);
}

// Each kind's empty marker is turned into an invalid QVariant; whole numbers come back as qint64,
// so rangeIsBackwards compares them as numbers.
QVariant TfrmFilter::EditorValue(const QWidget *editor)
{
    if (!editor)
        return {};
    switch (kindOf(editor)) {
    case EditorKind::Date:
    case EditorKind::DateTime: {
        const QDate d = static_cast<const QDateEdit *>(editor)->date();
        return d == emptyDate() ? QVariant() : QVariant(d);
    }
    case EditorKind::Time:
        return static_cast<const QTimeEdit *>(editor)->time();
    case EditorKind::Check: {
        const Qt::CheckState state = static_cast<const QCheckBox *>(editor)->checkState();
        return state == Qt::PartiallyChecked ? QVariant() : QVariant(state == Qt::Checked);
    }
    case EditorKind::Currency: {
        const double v = static_cast<const QDoubleSpinBox *>(editor)->value();
        return v == kEmptyCurrency ? QVariant() : QVariant(v);
    }
    case EditorKind::Integer: {
        const int v = static_cast<const QSpinBox *>(editor)->value();
        return v == INT_MIN ? QVariant() : QVariant(qint64(v));
    }
    case EditorKind::Lookup: {
        const auto *c = static_cast<const QComboBox *>(editor);
        return c->currentIndex() > 0 ? c->currentData() : QVariant();
    }
    case EditorKind::BigInteger:
    case EditorKind::Text: {
        const QString t = static_cast<const QLineEdit *>(editor)->text();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    }
    return {};
}

void TfrmFilter::SetEditorValue(QWidget *editor, const QVariant &value)
{
    if (!editor)
        return;
    const bool empty = !value.isValid() || value.isNull();
    switch (kindOf(editor)) {
    case EditorKind::Date:
    case EditorKind::DateTime: {
        auto *d = static_cast<QDateEdit *>(editor);
        QDate day
            = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        // A string is parsed with the short date format; an unparsable one leaves the date empty.
        if (!empty && !day.isValid() && value.typeId() == QMetaType::QString)
            day = QDate::fromString(
                value.toString(), sys::FormatSettings::current().shortDateFormat);
        d->setDate(empty || !day.isValid() ? emptyDate() : day);
        break;
    }
    case EditorKind::Time: {
        const QTime t
            = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        static_cast<QTimeEdit *>(editor)->setTime(t.isValid() ? t : QTime(0, 0));
        break;
    }
    case EditorKind::Check:
        static_cast<QCheckBox *>(editor)->setCheckState(empty ? Qt::PartiallyChecked
                : value.toBool()                              ? Qt::Checked
                                                              : Qt::Unchecked);
        break;
    case EditorKind::Currency: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        static_cast<QDoubleSpinBox *>(editor)->setValue(empty || !ok ? kEmptyCurrency : v);
        break;
    }
    case EditorKind::Integer: {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        static_cast<QSpinBox *>(editor)->setValue(
            empty || !ok || v <= INT_MIN || v > INT_MAX ? INT_MIN : int(v));
        break;
    }
    case EditorKind::Lookup: {
        auto *c = static_cast<QComboBox *>(editor);
        // Looks up by key first, then by shown text; no match selects the empty choice.
        int index = empty ? 0 : c->findData(value);
        if (index < 0)
            index = c->findText(value.toString());
        c->setCurrentIndex(qMax(0, index));
        break;
    }
    case EditorKind::BigInteger:
    case EditorKind::Text: {
        QString t;
        // Dates put into a text box use the same short date format as date editors.
        if (value.typeId() == QMetaType::QDate)
            t = value.toDate().toString(sys::FormatSettings::current().shortDateFormat);
        else if (!empty)
            t = value.toString();
        static_cast<QLineEdit *>(editor)->setText(t);
        break;
    }
    }
}

bool TfrmFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(watched);
        // Only Up and Down on widgets made by createEditor are handled; other keys and widgets go
        // the normal way.
        if (editor && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            && editor->property(kEditorKind).isValid()) {
            const EditorKind kind = kindOf(editor);
            if (kind == EditorKind::Date || kind == EditorKind::DateTime)
                return DateEditKeyDown(editor, key);
            if (kind == EditorKind::Text)
                return TextEditKeyDown(editor, key);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true so QDateEdit does not step the section under the cursor itself.
bool TfrmFilter::DateEditKeyDown(QWidget *editor, QKeyEvent *event)
{
    auto *d = static_cast<QDateEdit *>(editor);
    // An empty box stays empty; a date moves by whole days whatever part the cursor is on.
    if (d->date() != emptyDate())
        d->setDate(d->date().addDays(event->key() == Qt::Key_Up ? 1 : -1));
    return true;
}

// Every path returns true, so Up and Down never reach the line edit, even when there is no SQL or
// the open fails.
bool TfrmFilter::TextEditKeyDown(QWidget *editor, QKeyEvent *event)
{
    if (FSql.isEmpty())
        return true;
    // A failed open leaves the limit at 50,000 with Q inactive, so the next key press tries again.
    if (FStepLimit == 1 || !Q->active()) {
        // The values stepped through are the report's first 50,000 rows.
        Q->close();
        FStepLimit = 50000;
        Q->setFetchSize(1000);
        Q->setSql(FSql);
        if (!OpenQ(Q))
            return true;
    }
    db::Field *field = Q->findField(editor->property("FieldName").toString());
    if (!field || Q->isEmpty())
        return true;
    // Shows the current row's value and then moves: after opening, Down shows row 1 and moves to
    // row 2; an Up then shows row 2 and moves back to row 1.
    static_cast<QLineEdit *>(editor)->setText(field->asString());
    if (event->key() == Qt::Key_Up)
        Q->prior();
    else if (Q->recNo() < FStepLimit)
        Q->next();
    return true;
}

void TfrmFilter::BtnCopyClick()
{
    const QObject *s = sender();
    if (!s)
        return;
    // Both editors of a row belong to the same field, so the From value fits the To editor.
    const Row &r = FRows[s->property("Tag").toInt()];
    if (r.first && r.last)
        SetEditorValue(r.last, EditorValue(r.first));
}

void TfrmFilter::butOp1Click()
{
    auto *b = qobject_cast<QPushButton *>(sender());
    if (!b)
        return;
    // Toggles whichever button sent the click; GetWhere reads the resulting text.
    b->setText(b->text() == u"AND" ? QStringLiteral("OR") : QStringLiteral("AND"));
}

namespace {

// Whether the From value of a range comes after its To value; texts are not compared, their
// order is the server's collation.
bool rangeIsBackwards(const QVariant &first, const QVariant &last)
{
    const auto numeric = [](const QVariant &v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
    };
    if (first.typeId() == QMetaType::QDate && last.typeId() == QMetaType::QDate)
        return first.toDate() > last.toDate();
    if (first.typeId() == QMetaType::QTime && last.typeId() == QMetaType::QTime)
        return first.toTime() > last.toTime();
    if (numeric(first) && numeric(last))
        return first.toDouble() > last.toDouble();
    return false;
}

} // namespace

QString TfrmFilter::GetWhere()
{
    // Uses the report's connection engine when there is one, else the engine of FSDM's database.
    const db::Engine engine
        = FDesigner && FDesigner->Cnn() ? FDesigner->Cnn()->engine() : FSDM->DB->engine();
    QList<reporting::FilterRowCondition> rows;
    for (int i = 0; i < RowCount; ++i) {
        const Row &r = FRows[i];
        reporting::FilterRowCondition c;
        c.join = r.join ? r.join->text() : QString();
        const QVariant first = EditorValue(r.first);
        const QVariant last = EditorValue(r.last);
        // A value counts only if it is valid and its text is not empty, so a blank line edit or an
        // empty marker does not count.
        const bool hasFirst = first.isValid() && !first.toString().isEmpty();
        const bool hasLast = last.isValid() && !last.toString().isEmpty();
        // Each of the RowCount rows is appended, with its join, even when it has no condition, so
        // filterWhereSql sees the rows in order.
        if (r.field >= 0 && (hasFirst || hasLast)) {
            const FieldEntry &f = FFieldList[r.field];
            const QString caption = f.caption.isEmpty() ? f.name : f.caption;
            // A range the user gave only half of, or backwards, would select nothing or all.
            if (!hasFirst)
                FSDM->ShowErrorAndAbort(
                    QStringLiteral("%1 için başlangıç değeri girilmedi.").arg(caption));
            try {
                // The SQL is built before the order check, so a value error is reported before a
                // backwards range.
                c.condition = reporting::fieldConditionSql(f.name, f.type, first, last, engine);
            } catch (const reporting::FilterValueError &e) {
                FSDM->ShowErrorAndAbort(e.text);
            }
            if (hasLast && rangeIsBackwards(first, last))
                FSDM->ShowErrorAndAbort(
                    QStringLiteral("%1 için başlangıç değeri bitiş değerinden büyük olamaz.")
                        .arg(caption));
        }
        rows << c;
    }
    QString free;
    // The free condition is read only while the hook allows it, and must pass isSingleCondition.
    if (CanUseFreeCondition() && CanUseFreeCondition()()) {
        free = ui->txtEkKosul->text();
        if (!reporting::isSingleCondition(free))
            FSDM->ShowErrorAndAbort(QStringLiteral(
                "Özel filtre tek bir koşul olmalı: ';', açıklama, kapanmayan tırnak ve eşleşmeyen "
                "parantez olamaz."));
    }
    // The top join button's text and the hotel name box are passed along with the rows and the
    // free condition.
    return reporting::filterWhereSql(rows, ui->cxButton1->text(), free, ui->txtOtelAdi->text());
}

// Fields are chosen by name first, so the editors exist before values are copied; values copied
// later overwrite the defaults that choosing a field applied.
void TfrmFilter::AssingSettings(TfrmFilter *AMaster)
{
    if (!AMaster)
        return;
    for (int i = 0; i < RowCount; ++i) {
        const QString name = AMaster->FRows[i].field >= 0
            ? AMaster->FFieldList[AMaster->FRows[i].field].name
            : QString();
        // A name that doesn't match in this frame clears the row; a row never built here and empty
        // in the master stays unbuilt.
        if ((name.isEmpty() || !ChooseField(i, name)) && FRows[i].box) {
            FRows[i].box->setCurrentIndex(0);
            fieldChosen(i);
        }
        // A row the master never made still joins with AND.
        const QString join
            = AMaster->FRows[i].join ? AMaster->FRows[i].join->text() : QStringLiteral("AND");
        // A row is built here only to carry a join other than AND; rows that already exist take
        // the master's join whatever it is.
        if (i > 0 && (FRows[i].box || join != u"AND"))
            ensureRow(i).join->setText(join);
    }
    ui->cxButton1->setText(AMaster->ui->cxButton1->text());
    ui->txtOtelAdi->setText(AMaster->ui->txtOtelAdi->text());
    // A disabled free condition box stays empty.
    if (ui->txtEkKosul->isEnabled())
        ui->txtEkKosul->setText(AMaster->ui->txtEkKosul->text());
    for (int i = 0; i < RowCount; ++i) {
        const Row &mine = FRows[i];
        const Row &theirs = AMaster->FRows[i];
        // Values are copied only between editors of the same kind, since the same field can get a
        // different editor in each frame, such as text when a lookup list is not active.
        if (mine.first && theirs.first && kindOf(mine.first) == kindOf(theirs.first))
            SetEditorValue(mine.first, EditorValue(theirs.first));
        if (mine.last && theirs.last && kindOf(mine.last) == kindOf(theirs.last))
            SetEditorValue(mine.last, EditorValue(theirs.last));
    }
}

// Shares the designer and the same layout object with the source; fields and rows are not copied.
void TfrmFilter::CopyFrom(TfrmFilter *Source)
{
    if (!Source || Source == this)
        return;
    FDesigner = Source->FDesigner;
    FLayout = Source->FLayout;
}

void TfrmFilter::FreeAll()
{
    FixedFilterCriteria.clear();
    // Drops this frame's share of the layout; a frame that got it through CopyFrom keeps its own
    // share.
    FLayout.reset();
}
