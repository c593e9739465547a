/*
 * Opens application forms according to the current user's rights and keeps a tab bar listing the
 * open child forms. Rights come from USERD rows per user code and form caption; they are loaded
 * once into m_rightsCache, together with a matching " MENU" entry, and every opener asks HasRight
 * through it. Modal openings run their own event loop and free the form afterwards. Non-modal
 * child forms stay alive, are found again by object name, and are tracked by tabs whose data holds
 * the form's address. FormTabWatcher keeps each tab in step with its form's hiding, showing and
 * destruction.
 */
#include "core/SDM.h"

#include "core/Openers.h"
#include "core/RightsCache.h"
#include "core/SqlText.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QTabBar>
#include <QToolBar>
#include <functional>
#include <memory>

namespace {

// Standard forms carry a list data set "tDBG" and may carry a page control "PC".
bool isStandardForm(const QObject *form)
{
    return form->inherits("TFStdDev") || form->inherits("TFStdAdo");
}

// Only these form classes are checked for rights in ShowCreatedFormWithRights; all other classes
// open unchecked.
bool isRightsCheckedForm(const QObject *form)
{
    return form->inherits("TFormML") || form->inherits("TFSimple") || form->inherits("TFStdAdo");
}

TDDSet *listDataSet(QObject *form)
{
    return form->findChild<TDDSet *>(QStringLiteral("tDBG"));
}

void setPageIndex(QObject *form, int page)
{
    // The page control is set through its "currentIndex" property, so any object named "PC" with
    // that property works.
    if (QObject *pc = form->findChild<QObject *>(QStringLiteral("PC")))
        pc->setProperty("currentIndex", page);
}

// Shows a form modally whether or not it is a dialog, and answers its modal result.
int execModal(QWidget *form)
{
    if (auto *dialog = qobject_cast<QDialog *>(form))
        return dialog->exec();
    // The guard turns null if the form is deleted while it is shown, so the loop never touches a
    // freed widget.
    QPointer<QWidget> guard(form);
    form->setWindowModality(Qt::ApplicationModal);
    // Delete-on-close is turned off so that the caller, not the close, decides when the form is
    // freed.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    QEventLoop loop;
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Events are pumped until the form hides or is destroyed. A non-dialog form therefore always
    // answers 0.
    while (guard && guard->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return 0;
}

void freeForm(QPointer<QWidget> &form)
{
    delete form.data();
}

// The refusal of the openers that show a created form.
QString noOpenRightText(const QString &userG, const QString &caption)
{
    // A configured NoRightMessage overrides the built text for every refusal.
    return !NoRightMessage.isEmpty() ? NoRightMessage
                                     : userG + QStringLiteral(" Kodlu Grup veya Kullanicinin ")
            + caption + QStringLiteral(" Formunu Acma Yetkisi Yok");
}

// Runs `run` when the form may be opened, else shows `refusal`; the form is freed either way.
int runThenFree(
    QPointer<QWidget> &form, bool allowed, const QString &refusal, const std::function<int()> &run)
{
    // The form is freed on success, on refusal and on a thrown exception, which is rethrown after
    // the free.
    int result = 0;
    try {
        if (allowed)
            result = run();
        else
            FSDM->ShowMsg(refusal);
    } catch (...) {
        freeForm(form);
        throw;
    }
    freeForm(form);
    return result;
}

QWidget *findApplicationForm(const QString &name)
{
    // The name comparison ignores case, so "FCARI" finds a form named "FCari".
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

QMainWindow *mainWindow()
{
    // The window named "FMain" is preferred. Otherwise the first top-level QMainWindow is used.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("FMain"))
            return qobject_cast<QMainWindow *>(w);
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *mw = qobject_cast<QMainWindow *>(w))
            return mw;
    }
    return nullptr;
}

// A list whose table lacks a column of the form gets the column and opens again.
void reopenWithFilter(TDDSet &ds, const QString &filter)
{
    ds.seteFilter(filter);
    ds.close();
    // Clearing the command text makes the next open build its query from the new filter.
    ds.setCommandText(QString());
    try {
        ds.open();
    } catch (const std::exception &) {
        // When opening fails, the missing columns are added to the table instead of letting the
        // error propagate.
        FSDM->AddMissingFields(&ds);
    }
}

// The list's filter for an opener's: the form's own filter (what the form set itself, as the
// settings editor's mask over password rows) with the opener's added, never replaced by it. The
// own filter is the one the list had before its first opener's.
QString withOwnFilter(TDDSet &ds, const QString &filter)
{
    // The own filter is captured once, on the first call, and kept as a dynamic property. Later
    // openers' filters therefore never pile onto each other.
    if (!ds.property("OwnFilter").isValid())
        ds.setProperty("OwnFilter", ds.eFilter());
    const QString own = ds.property("OwnFilter").toString();
    if (own.isEmpty() || filter.isEmpty())
        return own.isEmpty() ? filter : own;
    // Example: own "X=1" and filter "Y=2" give "(X=1) AND (Y=2)". If either is empty, the other is
    // used alone.
    return QStringLiteral("(") + own + QStringLiteral(") AND (") + filter + QLatin1Char(')');
}

// A modal opening takes the place of a form of the same name.
void deleteApplicationForm(const QString &name)
{
    if (QWidget *existing = findApplicationForm(name)) {
        try {
            delete existing;
        } catch (...) {
            // A form that fails while going away must not stop the new one.
        }
    }
}

// The opener's filter and the opener itself, on the forms that keep them.
void handOverFilterAndOpener(QWidget *form, const QString &filter, QWidget *opener)
{
    // A TFStdDev form keeps the filter twice. A TFSimple form keeps only FCSRFilitre, and other
    // classes get neither.
    if (form->inherits("TFStdDev")) {
        form->setProperty("FCSRFilitre", filter);
        form->setProperty("OrgEFilter", filter);
    } else if (form->inherits("TFSimple")) {
        form->setProperty("FCSRFilitre", filter);
    }
    if (form->inherits("TFormML"))
        form->setProperty("FCSRSender", QVariant::fromValue<QObject *>(opener));
}

// The page a standard form opens on, and whether the form knows it is shown modally.
void setShowMode(QWidget *form, int mode, bool showModal, bool modal)
{
    if (isStandardForm(form)) {
        if (form->findChild<QObject *>(QStringLiteral("PC")))
            form->setProperty("AP", std::abs(mode));
        form->setProperty("Modal", showModal);
    } else if (form->inherits("TFSimple")) {
        form->setProperty("Modal", modal);
    }
}

// The refusal of the child-form opener.
QString noChildFormRightText(const QString &userG, const QString &caption)
{
    return !NoRightMessage.isEmpty() ? NoRightMessage
                                     : userG + QStringLiteral(" Kodlu Grup veya Kullanıcının ")
            + caption + QStringLiteral(" Formunu Açma Yetkisi Yok");
}

// The list as the mode asks: -1 empty with a new record, 1 the filtered record in edit, else
// the opener's filter added. Answers the warning when mode 1 finds no record, else nothing.
QString prepareList(TDDSet &ds, int mode, const QString &filter)
{
    if (mode == -1) {
        // The "1=0" filter returns no rows, leaving an empty list to which the new record is
        // appended.
        reopenWithFilter(ds, withOwnFilter(ds, QStringLiteral("1=0")));
        ds.append();
    } else if (mode == 1) {
        reopenWithFilter(ds, withOwnFilter(ds, filter));
        if (ds.isEmpty())
            return QStringLiteral("Aradığınız kayıt bulunmadı ! (") + ds.commandText()
                + QLatin1Char(')');
        // Edit mode is entered only when the data set allows modification. Otherwise the found
        // record is only shown.
        if (ds.eAllowedUpdateKinds().testFlag(TDDSet::ukModify))
            ds.edit();
    } else if (!filter.isEmpty()) {
        // The list is closed but not reopened here. Its next open applies the combined filter.
        ds.close();
        ds.seteFilter(withOwnFilter(ds, filter));
    }
    return {};
}

} // namespace

QString TFSDM::RightsQuerySql(const QString &code, const QString &caption)
{
    // An empty RightsFormWord falls back to " FORM " as the column compared with the caption.
    if (RightsFormWord.isEmpty())
        RightsFormWord = QStringLiteral(" FORM ");
    // The ten columns are read by TRightsCache::fromRow. Both values are quoted through sqltext,
    // never pasted raw.
    return QStringLiteral("SELECT LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY,GORUNTULE "
                          "FROM USERD WHERE KODU = ")
        + sqltext::sqlQuoted(code) + QStringLiteral(" AND ") + RightsFormWord
        + QStringLiteral(" = ") + sqltext::sqlQuoted(caption);
}

void TFSDM::LoadUserRights(const QString &code, const QString &caption)
{
    db::DataSet *q = nullptr;
    // The pointer q is filled by OpenQueryInto and owned by the unique_ptr from here, covering
    // both queries.
    const bool formRow = OpenQueryInto(q, RightsQuerySql(code, caption));
    std::unique_ptr<db::DataSet> owner(q);
    m_rightsCache.store(
        code, caption, formRow ? TRightsCache::fromRow(*q) : TRightsCache::fromLevel(UserLevel));

    // Menu rights are cached under the caption plus " MENU". Without a row, a user with UserLevel
    // above 0 gets rights 1 to 9, and everyone else gets none.
    const QString menuCaption = caption + QStringLiteral(" MENU");
    const bool menuRow = OpenQueryInto(q, RightsQuerySql(code, menuCaption));
    QList<int> menu;
    if (menuRow)
        menu = TRightsCache::fromRow(*q);
    else if (UserLevel > 0)
        menu = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    m_rightsCache.store(code, menuCaption, menu);
}

// The cache is loaded lazily, once per code and caption pair, until ClearRightsCache empties it.
QList<int> TFSDM::UserRights(const QString &code, const QString &caption)
{
    if (!m_rightsCache.contains(code, caption))
        LoadUserRights(code, caption);
    return m_rightsCache.rights(code, caption);
}

QString TFSDM::UserRightsText(const QString &code, const QString &caption)
{
    // The rights are concatenated digit by digit: rights [1, 2, 5] give "125".
    QString text;
    for (int right : UserRights(code, caption))
        text += QString::number(right);
    return text;
}

bool TFSDM::HasRight(const QString &code, const QString &caption, int right)
{
    return UserRights(code, caption).contains(right);
}

bool TFSDM::HasListRight(const QString &code, const QString &caption)
{
    return HasRight(code, caption, rtList);
}

bool TFSDM::HasEditRight(const QString &code, const QString &caption)
{
    return HasRight(code, caption, rtUpdate);
}

bool TFSDM::HasSelectRight(const QString &code, const QString &caption)
{
    return HasRight(code, caption, rtSelect);
}

bool TFSDM::ClearRightsCache()
{
    return m_rightsCache.clear();
}

int TFSDM::ShowCreatedFormWithRights(QWidget *created, int page, QWidget *opener)
{
    QPointer<QWidget> form(created);
    setPageIndex(form, page);
    const QString caption = form->windowTitle();
    bool allowed = true;
    // The login form is exempt so that a user without rights can still sign in. A nonzero page
    // needs the edit right, page 0 the list right.
    if (isRightsCheckedForm(form) && form->objectName() != QLatin1String("FLogin"))
        allowed = page != 0 ? HasEditRight(UserG, caption) : HasListRight(UserG, caption);
    // The opener is handed over before the rights check, even to a form that is then refused.
    if (opener && form->inherits("TFormML"))
        form->setProperty("FCSRSender", QVariant::fromValue<QObject *>(opener));

    return runThenFree(
        form, allowed, noOpenRightText(UserG, caption), [&] { return execModal(form); });
}

QString TFSDM::LoginBranchFilterFor(const QString &branchId)
{
    // An empty branch id means no branch restriction. A non-numeric id limits rows to those with
    // no branch.
    if (branchId.isEmpty())
        return QStringLiteral(" 1=1 ");
    // The id goes into SQL text: only a whole number may stand there.
    bool ok = false;
    const qlonglong id = branchId.trimmed().toLongLong(&ok);
    if (!ok)
        return QStringLiteral(" (SUBEID IS NULL OR SUBEID=0) ");
    return QStringLiteral(" (SUBEID=0") + QString::number(id)
        + QStringLiteral(" OR SUBEID IS NULL OR SUBEID=0) ");
}

int TFSDM::ShowChildFormOf(const char *className, QWidget *(*create)(), QWidget *(*get)(void *),
    void (*assign)(void *, QWidget *), void *ref, int mode, QWidget *opener, bool modal,
    const QString &filter)
{
    // The object name is the class name without its first letter, in upper case: "TFCari" becomes
    // "FCARI".
    const QString name = QString::fromLatin1(className).mid(1).toUpper();
    // While a modal window waits, a child window beside it could take no input: it goes over it.
    const bool showModal = modal || !MdiModeOn || QApplication::activeModalWidget();
    if (!showModal) {
        // In MDI mode, a form of this name that is already open is raised and reused, and no new
        // form is created.
        if (QWidget *existing = RaiseOpenChildForm(name, mode, filter)) {
            assign(ref, existing);
            return 0;
        }
    } else {
        // A modal opening first deletes any open form of the same name, so that
        // findApplicationForm never sees two.
        deleteApplicationForm(name);
    }

    QPointer<QWidget> form(create());
    form->setObjectName(name);
    assign(ref, form);
    // For non-modal forms, the caller's reference is cleared when the form is destroyed later,
    // outside this call.
    if (!showModal)
        QObject::connect(form, &QObject::destroyed, this, [ref, get, assign, raw = form.data()] {
            // The reference may meanwhile name another form.
            if (get(ref) == raw)
                assign(ref, nullptr);
        });
    handOverFilterAndOpener(form, filter, opener);
    // The branch filter is rebuilt from LoginBranchId on every opening, before the form runs.
    LoginBranchFilter = LoginBranchFilterFor(LoginBranchId);
    setShowMode(form, mode, showModal, modal);

    // Release frees the form and clears the caller's reference. It is used whenever the form will
    // not stay open.
    const auto release = [&] {
        freeForm(form);
        assign(ref, nullptr);
    };
    return ShowNewChildForm(form, release, name, mode, filter, showModal);
}

int TFSDM::ShowNewChildForm(QWidget *form, const std::function<void()> &release,
    const QString &name, int mode, const QString &filter, bool showModal)
{
    const bool standard = isStandardForm(form);
    const QString caption = form->windowTitle();
    // A refused form is released before the message is shown, so the message never sits over a
    // half-built form.
    if (!MayOpenChildForm(name, caption, standard, mode)) {
        const QString text = noChildFormRightText(UserG, caption);
        release();
        ShowMsg(text);
        return 0;
    }
    try {
        // The previous selection is cleared so that a form closed without choosing leaves no stale
        // key.
        SelectedRecordKey.clear();
        TDDSet *ds = standard ? listDataSet(form) : nullptr;
        const QString missing = ds ? prepareList(*ds, mode, filter) : QString();
        if (!missing.isEmpty()) {
            release();
            ShowWarningMsg(missing);
            return 0;
        }
        if (!standard)
            RecordFormCaption(caption);
        // A non-modal form stays alive after this call: it is shown and tabbed, and the function
        // answers 0.
        if (!showModal) {
            form->show();
            AddFormTab(caption, form);
            return 0;
        }
        const int result = execModal(form);
        release();
        return result;
    } catch (...) {
        // On an exception only a modal form is released. A non-modal form that was already shown
        // remains open.
        if (showModal)
            release();
        throw;
    }
}

QWidget *TFSDM::RaiseOpenChildForm(const QString &name, int mode, const QString &filter)
{
    // The tab bar is made sure to exist before SelectFormTab needs it.
    EnsureOpenFormsBar();
    QWidget *form = findApplicationForm(name);
    if (!form)
        return nullptr;
    if (TDDSet *ds = isStandardForm(form) ? listDataSet(form) : nullptr) {
        // The list is reopened only when the combined filter differs, so raising the form with the
        // same filter keeps the current record.
        if (const QString wanted = withOwnFilter(*ds, filter); ds->eFilter() != wanted)
            reopenWithFilter(*ds, wanted);
        if (mode == 1)
            ds->edit();
    }
    if (form->isMinimized())
        form->showNormal();
    else
        form->show();
    form->raise();
    SelectFormTab(form);
    return form;
}

bool TFSDM::MayOpenChildForm(const QString &name, const QString &caption, bool standard, int mode)
{
    // Both login forms open without any rights check.
    if (name == QLatin1String("FLOGIN") || name == QLatin1String("FLOGIN2"))
        return true;
    if (standard)
        return mode == 0 ? HasListRight(UserG, caption)
                         : HasEditRight(UserG, caption) || HasSelectRight(UserG, caption);
    return HasEditRight(UserG, caption);
}

int TFSDM::ShowCreatedFormFiltered(QWidget *created, const QString &filter)
{
    QPointer<QWidget> form(created);
    const bool standard = isStandardForm(form);
    if (form->inherits("TFStdDev")) {
        form->setProperty("FCSRFilitre", filter);
        form->setProperty("Modal", true);
    }
    if (standard) {
        // Standard forms open in selection mode on their first page.
        form->setProperty("SecModu", true);
        form->setProperty("AP", 0);
        setPageIndex(form, 0);
    }

    const QString caption = form->windowTitle();
    const bool allowed = standard ? HasListRight(UserG, caption) : HasEditRight(UserG, caption);
    // An empty filter becomes " 1=1 " so that the AND below always has a right-hand side.
    const QString condition = filter.isEmpty() ? QStringLiteral(" 1=1 ") : filter;

    return runThenFree(form, allowed, noOpenRightText(UserG, caption), [&] {
        SelectedRecordKey.clear();
        if (TDDSet *ds = standard ? listDataSet(form) : nullptr)
            ds->seteFilter(ds->eFilter().isEmpty()
                    ? condition
                    : ds->eFilter() + QStringLiteral(" AND ") + condition);
        if (!standard)
            RecordFormCaption(caption);
        const int result = execModal(form);
        // When a standard form still exists and has set "Secildi", the answer is 99, which marks a
        // chosen record; otherwise it is the modal result.
        return standard && form && form->property("Secildi").toBool() ? 99 : result;
    });
}

int TFSDM::ShowTableList(const QString &text, const QString &filter, const QString &title)
{
    // The first word of the text names the listed table only for the duration of this call; it is
    // cleared on every exit, including a thrown one.
    TableListFormName = text.section(QLatin1Char(' '), 0, 0);
    const QString caption = title.isEmpty() ? text : title;
    if (!HasListRight(UserG, caption)) {
        ShowMsg(UserG + QStringLiteral(" Kodlu Grup veya Kullanıcının ") + caption
            + QStringLiteral(" Formunu Açma Yetkisi Yok"));
        TableListFormName.clear();
        return 0;
    }

    int result = 0;
    try {
        // Without a title, the form caption is the text followed by " Listesi", while the rights
        // check above uses the bare text.
        const QString formCaption = title.isEmpty() ? text + QStringLiteral(" Listesi") : title;
        result = openers::ShowTableList(DB, text, filter, formCaption);
    } catch (...) {
        TableListFormName.clear();
        throw;
    }
    TableListFormName.clear();
    return result;
}

void TFSDM::EnsureOpenFormsBar()
{
    QMainWindow *main = mainWindow();
    // The bar is created only once per main window, and not at all without a main window.
    if (!main || main->findChild<QTabBar *>(QStringLiteral("PCForms")))
        return;
    auto *holder = new QToolBar(main);
    holder->setObjectName(QStringLiteral("PCFormsHolder"));
    holder->setMovable(false);
    holder->setFloatable(false);
    auto *bar = new QTabBar(holder);
    bar->setObjectName(QStringLiteral("PCForms"));
    // Its tabs are the open forms' captions, translated with their forms: no words of its own.
    bar->setProperty("vorlaneNoTranslate", true);
    bar->setFixedHeight(25);
    bar->setTabsClosable(true);
    bar->setExpanding(false);
    holder->addWidget(bar);
    main->addToolBar(Qt::BottomToolBarArea, holder);
    connect(bar, &QTabBar::tabBarClicked, this, &TFSDM::PCFFormShow);
    connect(bar, &QTabBar::tabCloseRequested, this, &TFSDM::CloseFormTab);
    OpenFormsTabBar = bar;
    // The pointer is reset when the bar is destroyed, so that FormTabIndex and the others see no
    // bar rather than a freed one.
    connect(bar, &QObject::destroyed, this, [] { OpenFormsTabBar = nullptr; });
}

int TFSDM::FormTabIndex(QWidget *form) const
{
    if (!OpenFormsTabBar)
        return -1;
    for (int i = 0; i < OpenFormsTabBar->count(); ++i) {
        // Each tab's data holds the form's address as an integer, so the match is made by
        // identity, not by caption.
        if (OpenFormsTabBar->tabData(i).value<quintptr>() == reinterpret_cast<quintptr>(form))
            return i;
    }
    return -1;
}

QString TFSDM::FormTabCaption(const QString &caption)
{
    const int dash = caption.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return caption;
    // The caption is kept up to the first dash plus at most 20 characters from the dash on.
    // Example: "Kart-" followed by 30 characters keeps "Kart" and 20 characters starting at the
    // dash.
    return caption.left(dash) + caption.mid(dash, 20);
}

namespace {
// A form closed with its "Kapat" may only hide, kept for its next opening: its tab goes when it
// hides (not when the window system minimises it), and it comes back with the form's next show.
class FormTabWatcher : public QObject
{
public:
    FormTabWatcher(TFSDM *sdm, QWidget *form, const QString &caption)
        : QObject(form), m_sdm(sdm), m_caption(caption)
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *form = static_cast<QWidget *>(watched);
        // Only hides and shows caused by the application count. Minimising by the window system
        // leaves the tab in place.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            m_sdm->RemoveFormTab(form);
        else if (event->type() == QEvent::Show && !event->spontaneous()
            && m_sdm->FormTabIndex(form) < 0)
            m_sdm->AddFormTab(m_caption, form);
        // Returning false lets the form still receive every event.
        return false;
    }

private:
    TFSDM *m_sdm;
    QString m_caption;
};
} // namespace

void TFSDM::AddFormTab(const QString &caption, QWidget *form)
{
    EnsureOpenFormsBar();
    if (!OpenFormsTabBar || !form || FormTabIndex(form) >= 0)
        return;
    // New tabs go in front at index 0, which is why the hint and current index use 0.
    OpenFormsTabBar->insertTab(0, QString());
    OpenFormsTabBar->setTabData(0, QVariant::fromValue(reinterpret_cast<quintptr>(form)));
    SetFormTabCaption(caption, form);
    OpenFormsTabBar->setTabToolTip(0, GetFormTabHint(0));
    // A form that goes away without the form base's clean-up must not leave its tab behind.
    if (!form->findChild<FormTabWatcher *>(QString(), Qt::FindDirectChildrenOnly)) {
        connect(form, &QObject::destroyed, this, [this, form] { RemoveFormTab(form); });
        new FormTabWatcher(this, form, caption);
    }
    OpenFormsTabBar->setCurrentIndex(0);
}

void TFSDM::SetFormTabCaption(const QString &caption, QWidget *form)
{
    const int index = FormTabIndex(form);
    if (index >= 0)
        OpenFormsTabBar->setTabText(index, FormTabCaption(caption));
}

void TFSDM::SelectFormTab(QWidget *form)
{
    const int index = FormTabIndex(form);
    // Index 0 is left as it is; only a tab further along is made current.
    if (index > 0)
        OpenFormsTabBar->setCurrentIndex(index);
}

void TFSDM::RemoveFormTab(QWidget *form)
{
    if (!OpenFormsTabBar)
        return;
    try {
        const int index = FormTabIndex(form);
        if (index >= 0)
            OpenFormsTabBar->removeTab(index);
    } catch (const std::exception &e) {
        // A failure while removing the tab is reported, not propagated to the closing form.
        ShowMsg(db::failureInWords(e), e);
    }
}

namespace {
QWidget *tabForm(int index)
{
    if (!OpenFormsTabBar || index < 0 || index >= OpenFormsTabBar->count())
        return nullptr;
    const auto raw = OpenFormsTabBar->tabData(index).value<quintptr>();
    // Only a form that is still a live top-level window is dereferenced.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The address is compared with live windows only, so a tab whose form is gone yields null
        // instead of a dangling pointer.
        if (reinterpret_cast<quintptr>(w) == raw)
            return w;
    }
    return nullptr;
}

// Shows the form (restored when minimised) in front of the others, with the focus.
void bringToFront(QWidget *form)
{
    if (form->isMinimized())
        form->showNormal();
    else
        form->show();
    form->raise();
    // Activation gives the form keyboard focus as well as raising it.
    form->activateWindow();
}
} // namespace

void TFSDM::PCFFormShow(int index)
{
    QWidget *form = tabForm(index);
    if (!form) {
        // A tab whose form no longer exists is removed when it is clicked.
        if (OpenFormsTabBar && index >= 0 && index < OpenFormsTabBar->count())
            OpenFormsTabBar->removeTab(index);
        return;
    }
    bringToFront(form);
}

void TFSDM::CloseFormTab(int index)
{
    // Closing the form hides it, and the watcher then removes its tab. A tab with no live form is
    // removed directly.
    if (QWidget *form = tabForm(index))
        form->close();
    else if (OpenFormsTabBar && index >= 0 && index < OpenFormsTabBar->count())
        OpenFormsTabBar->removeTab(index);
}

QString TFSDM::GetFormTabHint(int index) const
{
    QWidget *form = tabForm(index);
    return form ? form->windowTitle() : QString();
}

void TFSDM::ShowNavForm(QObject *sender)
{
    if (!sender)
        return;
    // The sender's name with its first four characters dropped must equal the form's object name,
    // ignoring case.
    QWidget *form = findApplicationForm(sender->objectName().mid(4));
    if (!form)
        return;
    bringToFront(form);
}

void TFSDM::ApplyMenuShortcut(QObject *button)
{
    auto *action = qobject_cast<QAction *>(button);
    if (!action)
        return;
    const QString caption = action->text();
    // The shortcut is read from the "Sistem" section under a key built from the action's text.
    // With no entry, the action is left unchanged.
    const QString text = ReadConfig(QStringLiteral("Sistem"),
        QStringLiteral("Standart Form ") + caption + QStringLiteral(" Kısayolu"), QString());
    if (text.isEmpty())
        return;
    const QKeySequence shortcut = QKeySequence::fromString(text);
    action->setShortcut(shortcut);
    // The shortcut's text is appended to the tooltip, so each call adds it again.
    action->setToolTip(
        action->toolTip() + QStringLiteral(" (") + shortcut.toString() + QLatin1Char(')'));
}
