/*
 * Gives the station's dialogs their shared behaviour: once-only setup on the first program-driven
 * show, caption editing by Ctrl+Shift+click, Ctrl+Alt+L and Ctrl+Alt+Y editor keys, and
 * Persian-calendar pickers over date edits and over line edits bound to date fields. Creation runs
 * once and installs event filters, while showing refreshes pickers, notifies the opener (found
 * through FCSRSender) and translates. Closing by the window and by done() both funnel into
 * runCloseHandler, which runs FormClose once per close and then clears its flag. Destruction runs
 * FormDestroy once, which notifies the opener and removes the window tab. The editor windows are
 * reached through global function slots that other units fill.
 */
#include "forms/FormMLU.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/LangDict.h"
#include "platform/db/Field.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendar>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QShortcut>

namespace {

// The text a caption edit reads and writes, by the kind of control.
QString controlText(QObject *o)
{
    // QAbstractButton covers push buttons, check boxes and radio buttons; any other control falls
    // back to a "Caption" property, which reads as empty when the control has none.
    if (auto *label = qobject_cast<QLabel *>(o))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(o))
        return button->text();
    if (auto *box = qobject_cast<QGroupBox *>(o))
        return box->title();
    if (auto *action = qobject_cast<QAction *>(o))
        return action->text();
    return o->property("Caption").toString();
}

// The property is written only when the class declares it, so an unknown control is never given a
// new dynamic "Caption".
void setControlText(QObject *o, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(o))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(o))
        button->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(o))
        box->setTitle(text);
    else if (auto *action = qobject_cast<QAction *>(o))
        action->setText(text);
    else if (o->metaObject()->indexOfProperty("Caption") >= 0)
        o->setProperty("Caption", text);
}

QString config(const QString &section, const QString &key, const QString &def)
{
    // Without FSDM every setting reads as its default.
    return FSDM ? FSDM->ReadConfig(section, key, def) : def;
}

// Caption editing rewrites the dictionary every user of the language shares, so it needs the
// system password once per run.
bool captionEditingAllowed()
{
    // Only a granted password is remembered for the run; a refusal asks again on the next attempt.
    static bool allowed = false;
    if (!allowed && FSDM)
        allowed = FSDM->AskSystemPassword();
    return allowed;
}

const char *const PickerFieldProp = "PickerField";

} // namespace

TFormML::InputQuery &TFormML::inputQuery()
{
    // `value` changes only when the dialog is accepted, so a cancel leaves the caller's text
    // untouched.
    static InputQuery query
        = [](QWidget *parent, const QString &title, const QString &prompt, QString &value) {
              bool ok = false;
              const QString answer
                  = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
              if (ok)
                  value = answer;
              return ok;
          };
    return query;
}

std::function<void(QWidget *)> &DictionaryEditorOpener()
{
    // Stays empty until a unit installs an opener; the callers test it before calling.
    static std::function<void(QWidget *)> opener;
    return opener;
}

std::function<void(QWidget *, const QString &)> &RightsEditorOpener()
{
    static std::function<void(QWidget *, const QString &)> opener;
    return opener;
}

void ShowDictionaryEditor(QWidget *form)
{
    // The caller form is recorded even when no editor is installed.
    DictionaryCallerForm = form;
    if (DictionaryEditorOpener())
        DictionaryEditorOpener()(form);
    else if (FSDM)
        FSDM->ShowMsg(QStringLiteral("Sözlük düzenleyicisi bu programda yok."));
}

TFormML::TFormML(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormML"));
    setWindowTitle(QStringLiteral("FormML"));
    // The shortcuts pass exactly Ctrl+Alt, the only combination FormKeyUp accepts.
    auto *dictionaryKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), this);
    connect(dictionaryKey, &QShortcut::activated, this,
        [this] { FormKeyUp(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier); });
    auto *rightsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Y), this);
    connect(rightsKey, &QShortcut::activated, this,
        [this] { FormKeyUp(Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier); });
}

TFormML::~TFormML()
{
    // FormDestroy guards itself, so a descendant that already ran it is not notified twice.
    FormDestroy();
}

bool TFormML::isShownModally() const
{
    // An opener marks modality with the "Modal" property, or the dialog itself is modal.
    return property("Modal").toBool() || isModal();
}

TFormML *TFormML::openerForm() const
{
    // FCSRSender is a QPointer, so an opener that has gone reads as null here.
    QObject *s = FCSRSender.data();
    if (!s)
        return nullptr;
    if (auto *form = qobject_cast<TFormML *>(s))
        return form;
    // A frame or control of a form: the form that holds it.
    if (auto *w = qobject_cast<QWidget *>(s))
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *form = qobject_cast<TFormML *>(p))
                return form;
    return nullptr;
}

void TFormML::createDesignHandles()
{
    // Handles take cursors by i % 4 in the order of the points below: 0 top-left and 4
    // bottom-right share the falling diagonal, 1 and 5 the vertical, 2 and 6 the rising diagonal,
    // 3 and 7 the horizontal.
    static const Qt::CursorShape cursors[4]
        = { Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor };
    for (int i = 0; i < 8; ++i) {
        auto *node = new QFrame(this);
        node->setObjectName(QStringLiteral("Node%1").arg(i));
        node->setFixedSize(5, 5);
        node->setFrameShape(QFrame::NoFrame);
        node->setAutoFillBackground(true);
        QPalette palette = node->palette();
        palette.setColor(QPalette::Window, Qt::black);
        node->setPalette(palette);
        node->setCursor(cursors[i % 4]);
        node->hide();
        FNodes << node;
    }
}

void TFormML::placeDesignHandles(QWidget *control)
{
    // Made on first use: most forms never show them.
    if (FNodes.isEmpty())
        createDesignHandles();
    FCurrentNodeControl = control;
    // Handles are children of the form, so the control's rectangle is mapped into the form's
    // coordinates.
    const QRect r(control->mapTo(this, QPoint(0, 0)), control->size());
    const QPoint points[8] = { r.topLeft(), QPoint(r.center().x(), r.top()), r.topRight(),
        QPoint(r.right(), r.center().y()), r.bottomRight(), QPoint(r.center().x(), r.bottom()),
        r.bottomLeft(), QPoint(r.left(), r.center().y()) };
    for (int i = 0; i < FNodes.size() && i < 8; ++i) {
        // Shifting a 5x5 handle by (2,2) centres it on its point.
        FNodes[i]->move(points[i] - QPoint(2, 2));
        FNodes[i]->show();
        FNodes[i]->raise();
    }
}

void TFormML::hideDesignHandles()
{
    for (QFrame *node : FNodes)
        node->hide();
    FCurrentNodeControl = nullptr;
}

void TFormML::FormCreate()
{
    // showEvent calls this on every program-driven show; the flag keeps the work to the first.
    if (m_created)
        return;
    m_created = true;
    if (SolarCalendarOn && (inherits("TFStdDev") || inherits("TFSimple")))
        createSolarPickers();
    // Labels, buttons, check boxes, panels and group boxes take the caption-edit click.
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Qt's internal widgets and the design handles, which are frames too, get no caption
        // filter.
        if (w->objectName().startsWith(QLatin1String("qt_")) || FNodes.contains(w))
            continue;
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)
            || qobject_cast<QGroupBox *>(w) || qobject_cast<QFrame *>(w))
            w->installEventFilter(this);
    }
}

void TFormML::createSolarPickers()
{
    const auto edits = findChildren<QDateEdit *>();
    for (QDateEdit *edit : edits) {
        // Existing pickers and edits hidden within the form are skipped, so a picker is not made
        // twice or over nothing.
        if (edit->objectName().startsWith(QLatin1String("PERS_")) || !edit->isVisibleTo(this))
            continue;
        auto *picker = new QDateEdit(edit->parentWidget());
        picker->setObjectName(QStringLiteral("PERS_") + edit->objectName());
        picker->setCalendar(QCalendar(QCalendar::System::Jalali));
        picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        picker->setCalendarPopup(true);
        picker->setDate(edit->date());
        picker->setGeometry(edit->geometry());
        const QString field = edit->property("DataField").toString();
        // A bound edit's picker writes to the record; an unbound one keeps its edit in step.
        picker->setProperty(PickerFieldProp, field.isEmpty() ? edit->objectName() : field);
        picker->setProperty("PickerBound", !field.isEmpty());
        if (QLayout *layout = edit->parentWidget() ? edit->parentWidget()->layout() : nullptr)
            delete layout->replaceWidget(edit, picker, Qt::FindChildrenRecursively);
        edit->hide();
        picker->show();
        connect(picker, &QDateEdit::editingFinished, this, &TFormML::SolarPickerExit);
        connect(picker, &QDateEdit::dateChanged, this, &TFormML::SolarPickerSync);
        // Dates flow both ways; the equality tests in SolarPickerSync end the loop after one
        // round.
        connect(edit, &QDateEdit::dateChanged, this, &TFormML::SolarPickerSync);
        SemsiTakvim << picker;
    }
}

namespace {

// Record pages bind dates to line edits: each visible one over a date field of the form's record
// gets its picker once the record's fields are known.
void createSolarPickersForLineEdits(TFormML &form)
{
    // Field types come from the open record, so without an active one no picker can be placed.
    if (!form.TRecDDSET || !form.TRecDDSET->active())
        return;
    const auto edits = form.findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        const QString fieldName = edit->property("DataField").toString();
        // FormShow runs this on each show; the PERS_ name test keeps one picker per edit.
        if (fieldName.isEmpty() || edit->isHidden()
            || form.findChild<QDateEdit *>(QStringLiteral("PERS_") + edit->objectName()))
            continue;
        db::Field *field = form.TRecDDSET->findField(fieldName);
        const db::FieldType type = field ? field->dataType() : db::ftUnknown;
        if (type != db::ftDate && type != db::ftDateTime && type != db::ftTimeStamp)
            continue;
        auto *picker = new QDateEdit(edit->parentWidget());
        picker->setObjectName(QStringLiteral("PERS_") + edit->objectName());
        picker->setCalendar(QCalendar(QCalendar::System::Jalali));
        picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        picker->setCalendarPopup(true);
        // An empty field shows an empty picker.
        picker->setMinimumDate(QDate(1899, 12, 30));
        picker->setSpecialValueText(QStringLiteral(" "));
        picker->setGeometry(edit->geometry());
        picker->setProperty(PickerFieldProp, fieldName);
        picker->setProperty("PickerBound", true);
        if (QLayout *layout = edit->parentWidget() ? edit->parentWidget()->layout() : nullptr)
            delete layout->replaceWidget(edit, picker, Qt::FindChildrenRecursively);
        edit->hide();
        picker->show();
        // The record shown in the hidden edit is the record the picker shows.
        // (The record may go before its edits do: the edit is emptied as it goes.)
        const QPointer<QDateEdit> shown(picker);
        const QPointer<TDDSet> record(form.TRecDDSET);
        const auto follow = [&form, shown, record, fieldName] {
            // A record that was freed or replaced on the form counts as none, and the picker goes
            // blank.
            TDDSet *rec = record && record == form.TRecDDSET ? record.data() : nullptr;
            db::Field *f = shown && rec && rec->active() && !rec->isEmpty()
                ? rec->findField(fieldName)
                : nullptr;
            if (!shown)
                return;
            // Blocking signals keeps this programmatic set from reaching SolarPickerSync, and
            // ShownDate records what the user saw.
            const QSignalBlocker block(shown.data());
            shown->setDate(f && !f->isNull() ? f->asDateTime().date() : shown->minimumDate());
            shown->setProperty("ShownDate", shown->date());
        };
        // The picker is the context, so the link goes when the picker is destroyed.
        QObject::connect(edit, &QLineEdit::textChanged, picker, follow);
        QObject::connect(picker, &QDateEdit::editingFinished, &form, &TFormML::SolarPickerExit);
        follow();
        form.SemsiTakvim << picker;
    }
}

} // namespace

void TFormML::SolarPickerExit()
{
    auto *picker = qobject_cast<QDateEdit *>(sender());
    // Unbound pickers and forms without a record write nothing here.
    if (!picker || !picker->property("PickerBound").toBool() || !TRecDDSET)
        return;
    // Passing through a picker without picking leaves the record as it is.
    if (picker->property("ShownDate").toDate() == picker->date())
        return;
    db::Field *field = TRecDDSET->findField(picker->property(PickerFieldProp).toString());
    if (!field)
        return;
    // Only a browsing record is put into edit; one already inserting or editing takes the value as
    // it is.
    if (TRecDDSET->state() == db::dsBrowse)
        TRecDDSET->edit();
    field->setAsDateTime(QDateTime(picker->date(), QTime(0, 0)));
}

void TFormML::SolarPickerSync()
{
    auto *changed = qobject_cast<QDateEdit *>(sender());
    if (!changed)
        return;
    // A bound picker is fed by the record, not by the hidden edit, so it pushes nothing back.
    if (changed->objectName().startsWith(QLatin1String("PERS_"))) {
        if (changed->property("PickerBound").toBool())
            return;
        auto *edit = findChild<QDateEdit *>(changed->property(PickerFieldProp).toString());
        if (edit && edit->date() != changed->date())
            edit->setDate(changed->date());
    } else if (auto *picker
        = findChild<QDateEdit *>(QStringLiteral("PERS_") + changed->objectName())) {
        if (picker->date() != changed->date())
            picker->setDate(changed->date());
    }
}

void TFormML::showEvent(QShowEvent *event)
{
    // Shows from the window system, such as restoring a minimized window, are spontaneous and skip
    // the setup.
    if (!event->spontaneous()) {
        FormCreate();
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFormML::FormShow()
{
    // Line-edit pickers wait until show, when the record's field types are known.
    if (SolarCalendarOn && (inherits("TFStdDev") || inherits("TFSimple")))
        createSolarPickersForLineEdits(*this);
    if (TRecDDSET) {
        // A null field leaves its picker's date as it was.
        for (QDateEdit *picker : SemsiTakvim) {
            db::Field *field = TRecDDSET->findField(picker->property(PickerFieldProp).toString());
            if (field && !field->isNull())
                picker->setDate(field->asDateTime().date());
        }
    }
    if (TFormML *opener = openerForm(); opener && opener->StdFormOnShow)
        opener->StdFormOnShow(this);
    if (FSDM && TranslatesOnShow())
        FSDM->TranslateComponentTree(this);
    // A caption control named mnuFormCaption supplies the window title.
    if (!NoShowInWindowList) {
        if (QObject *caption = findChild<QObject *>(QStringLiteral("mnuFormCaption")))
            setWindowTitle(controlText(caption));
    }
}

void TFormML::closeEvent(QCloseEvent *event)
{
    // If FormClose has run, QDialog::closeEvent's reject() reaches done(), whose runCloseHandler
    // sees the flag and skips. The pointer guards resetting the flag after the form may be gone.
    QPointer<TFormML> self(this);
    // A closing handler that refuses throws: the event stays ignored and the window open.
    event->ignore();
    runCloseHandler();
    event->accept();
    QDialog::closeEvent(event); // a visible dialog goes on through reject() and done()
    if (self)
        m_closeHandled = false;
}

void TFormML::done(int result)
{
    // Qt's done() hides the dialog without a close event, so the buttons would skip FormClose.
    QPointer<TFormML> self(this);
    // Called from closeEvent the handler has already run and returns at once.
    runCloseHandler();
    QDialog::done(result);
    if (self)
        m_closeHandled = false;
}

void TFormML::runCloseHandler()
{
    if (m_closeHandled)
        return;
    try {
        FormClose();
    } catch (...) {
        // The throw leaves the close unfinished, so the next attempt runs FormClose again.
        m_closeHandled = false; // the window stays open; the next close tries again
        throw;
    }
    m_closeHandled = true;
}

void TFormML::FormClose()
{
    // A descendant that runs FormClose itself before done() gets it only once too.
    m_closeHandled = true;
    // A dialog driven without being shown has no size to keep and belongs to whoever holds it.
    if (!isVisible())
        return;
    // Both settings default to "0", so sizes are saved only when auto-save is set to "1" and
    // maximized size is left at "0".
    if (SavesSizeOnClose()
        && config(
            QStringLiteral("StdForm"), QStringLiteral("Form Boyutu Max Olsun"), QStringLiteral("0"))
            == QLatin1String("0")
        && config(QStringLiteral("StdForm"), QStringLiteral("Form Boyutlarını Otomatik Kaydet"),
               QStringLiteral("0"))
            == QLatin1String("1")
        && FSDM)
        FSDM->FormBoyutlariniKaydet(this);
    // A standard form's opener decides; a modal window is freed by the opener that waits on it.
    if (!inherits("TFStdDev") && !isShownModally())
        setAttribute(Qt::WA_DeleteOnClose);
}

void TFormML::FormDestroy()
{
    // The destructor and a descendant may both call this; only the first does the work.
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (TFormML *opener = openerForm(); opener && opener->StdFormOnDestroy)
        opener->StdFormOnDestroy(this);
    if (!NoShowInWindowList && FSDM)
        FSDM->RemoveFormTab(this);
    // The list is cleared; the pickers themselves stay children of the form.
    SemsiTakvim.clear();
}

void TFormML::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // Extra modifiers such as Shift make the keys do nothing.
    if (modifiers != (Qt::ControlModifier | Qt::AltModifier))
        return;
    if (key == Qt::Key_L) {
        ShowDictionaryEditor(this);
    } else if (key == Qt::Key_Y && FSDM && FSDM->AskSystemPassword()) {
        RightsEditorFormCaption = windowTitle();
        // For a title T the filter reads (FORM=<quoted T> OR FORM=<quoted "T Menu">), taking the
        // form's own rights and its menu's.
        const QString filter = QStringLiteral("(FORM=") + TFSDM::SqlQuoted(windowTitle())
            + QStringLiteral(" OR FORM=")
            + TFSDM::SqlQuoted(windowTitle() + QStringLiteral(" Menu")) + QLatin1Char(')');
        if (RightsEditorOpener())
            RightsEditorOpener()(this, filter);
        else
            FSDM->ShowMsg(QStringLiteral("Yetki düzenleyicisi bu programda yok."));
    }
}

bool TFormML::eventFilter(QObject *watched, QEvent *event)
{
    // Only widget presses can start a caption edit; a handled press is swallowed.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (LabelEditMouseDown(watched, mouse))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormML::captionEditingOn() const
{
    // Caption editing is for users of a language other than Turkish, and it is on unless the
    // setting is changed from "1".
    return FSDM && !TLanguageDictionary::isTurkishOrEmpty(UserLanguage)
        && config(QStringLiteral("Language"),
               QStringLiteral("Etikete DblClick Ile Translation Gir"), QStringLiteral("1"))
        == QLatin1String("1");
}

bool TFormML::LabelEditMouseDown(QObject *control, QMouseEvent *event)
{
    const Qt::KeyboardModifiers held = event->modifiers();
    // Ctrl and Shift must both be held; other modifiers may be held as well.
    if (!(held & Qt::ControlModifier) || !(held & Qt::ShiftModifier))
        return false;
    // Without caption editing the click is the control's own.
    if (!captionEditingOn())
        return false;
    // eventFilter passes only widgets here.
    auto *w = static_cast<QWidget *>(control);
    // The handles only mark the control; nothing grabs the mouse, since the password and
    // caption prompts that follow must take the clicks.
    inReposition = true;
    placeDesignHandles(w);
    // The guard hides the handles and clears inReposition however EtiketOku ends, a throw
    // included.
    struct HideHandles
    {
        TFormML *form;
        ~HideHandles()
        {
            form->hideDesignHandles();
            form->inReposition = false;
        }
    } hideHandles { this };
    EtiketOku(control);
    return true;
}

void TFormML::EtiketOku(QObject *control)
{
    if (!control || !captionEditingOn())
        return;
    if (!captionEditingAllowed())
        return;
    // Message windows key their translation by the untranslated OrgMsg; other controls key it by
    // the caption turned back into its source text.
    const bool message = inherits("TFConfirmMsgForm")
        || QLatin1String(metaObject()->className()) == QLatin1String("TFMesajForm");
    const QString keyText = message ? OrgMsg : FSDM->ReverseTranslate(controlText(control));
    QString answer = controlText(control);
    if (!inputQuery()(
            this, FSDM->TranslateOrKeep(QStringLiteral("Yeni Etiket"), false), keyText, answer))
        return;
    // An empty or unchanged answer stores nothing.
    if (answer.isEmpty() || answer == keyText)
        return;
    // Message texts are stored folded and upper-cased with 1, captions folded with 0.
    if (message)
        FSDM->SaveDictionaryTranslation(TFSDM::FoldTurkishLetters(OrgMsg).toUpper(), 1, answer);
    else
        FSDM->SaveDictionaryTranslation(TFSDM::FoldTurkishLetters(keyText), 0, answer);
    // The new caption shows at once, without waiting for the next translation pass.
    setControlText(control, answer);
}
