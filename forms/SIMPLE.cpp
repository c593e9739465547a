#include "forms/SIMPLE.h"

#include "core/SDM.h"
#include "forms/Help.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalResult.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A multi-line editor that takes typing: Enter is its new line.
bool isMultiLineEditor(const QObject *o)
{
    if (auto *text = qobject_cast<const QTextEdit *>(o))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(o))
        return !plain->isReadOnly();
    return false;
}

bool isDataGrid(const QObject *o)
{
    return o
        && (QLatin1String(o->metaObject()->className()) == QLatin1String("TDBGrid")
            || o->property("DBGrid").toBool());
}

// Our data-aware widgets carry the marker the old class names gave ("TDB...").
bool isDataAware(const QObject *o)
{
    return QString::fromLatin1(o->metaObject()->className()).contains(QLatin1String("TDB"))
        || o->property("DataAware").toBool();
}

QPointer<TFHelp> &sharedHelp()
{
    static QPointer<TFHelp> help;
    return help;
}

} // namespace

TFSimple::TFSimple(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FSimple"));
    setWindowTitle(QStringLiteral("Dialog"));

    auto *layout = new QVBoxLayout(this);
    Panel2 = new QGroupBox(QStringLiteral("Adı"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *title = new QHBoxLayout(Panel2);
    title->addStretch(1);
    SBHelp = new QToolButton(Panel2);
    SBHelp->setObjectName(QStringLiteral("SBHelp"));
    SBHelp->setText(TFSDM::IsSystemLanguageTurkish() ? QStringLiteral("&Yardım")
                                                     : QStringLiteral("&Help"));
    title->addWidget(SBHelp);
    layout->addWidget(Panel2);

    Panel3 = new QGroupBox(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    layout->addWidget(Panel3, 1);

    Panel1 = new QGroupBox(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(Panel1);
    btnStartDesign = new QToolButton(Panel1);
    btnStartDesign->setObjectName(QStringLiteral("btnStartDesign"));
    btnStartDesign->hide(); // the layout designer is not part of this program
    bar->addWidget(btnStartDesign);
    Panel44 = new QWidget(Panel1);
    Panel44->setObjectName(QStringLiteral("Panel44"));
    bar->addWidget(Panel44, 1);
    BtnPost = new QPushButton(QStringLiteral("&Kaydet"), Panel1);
    BtnPost->setObjectName(QStringLiteral("BtnPost"));
    BtnVazgec = new QPushButton(QStringLiteral("&Vazgeç"), Panel1);
    BtnVazgec->setObjectName(QStringLiteral("BtnVazgec"));
    for (QPushButton *b : { BtnPost, BtnVazgec }) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    layout->addWidget(Panel1);

    connect(BtnPost, &QPushButton::clicked, this, &TFSimple::BtnPostClick);
    connect(BtnVazgec, &QPushButton::clicked, this, &TFSimple::BtnVazgecClick);
    connect(SBHelp, &QToolButton::clicked, this, &TFSimple::SBHelpClick);
    // Key preview: the dialog sees Enter before its fields do.
    qApp->installEventFilter(this);
}

TFSimple::~TFSimple()
{
    FormDestroy();
}

QString TFSimple::RightsSql(const QString &group, const QString &caption)
{
    return QStringLiteral("SELECT KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY "
                          "FROM USERD WHERE KODU = ")
        + TFSDM::SqlQuoted(group) + QStringLiteral(" AND ") + RightsFormWord + QStringLiteral(" = ")
        + TFSDM::SqlQuoted(TFSDM::FoldTurkishLetters(caption).toUpper());
}

void TFSimple::FormShow()
{
    Panel2->setTitle(windowTitle());
    arrangeTabOrder();
    TFormML::FormShow();
    if (!FSDM)
        return;
    if (FSDM->ReadConfig(
            QStringLiteral("Sipmle Formlar"), QStringLiteral("Yetkilendirme"), QStringLiteral("0"))
        == QLatin1String("1"))
        Yetkilendirme(FSDM->UserG, windowTitle());
    CaptionKaydet();
}

void TFSimple::arrangeTabOrder()
{
    // The bars are made before the fields a descendant adds, so by creation order Tab would
    // leave the last field for the help button.
    QWidget *lastField = nullptr;
    QList<QWidget *> bars;
    QList<QWidget *> help;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        // Qt orders only widgets that take the focus by Tab.
        if (w->window() != this || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (Panel1->isAncestorOf(w))
            bars << w;
        else if (Panel2->isAncestorOf(w))
            help << w;
        else
            lastField = w;
    }
    if (!lastField)
        return;
    bars << help;
    QWidget *previous = lastField;
    for (QWidget *w : std::as_const(bars)) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void TFSimple::Yetkilendirme(const QString &UG, const QString &FC)
{
    FSDM->SetStatusText(QStringLiteral("User : ") + UG + QStringLiteral("    Form : ") + FC
        + QStringLiteral("  ve  ") + FC + QStringLiteral(" Menu "));
    // Post and the data-aware controls follow one answer; BtnVazgec always stays usable.
    auto apply = [this](bool allowed) {
        BtnPost->setEnabled(allowed);
        const auto children = findChildren<QWidget *>();
        for (QWidget *w : children) {
            if (w == BtnPost || w == BtnVazgec)
                continue;
            if (isDataGrid(w)) {
                if (auto *view = qobject_cast<QAbstractItemView *>(w))
                    view->setEditTriggers(allowed ? QAbstractItemView::AllEditTriggers
                                                  : QAbstractItemView::NoEditTriggers);
            } else if (isDataAware(w)) {
                w->setEnabled(allowed);
            }
        }
        BtnVazgec->setEnabled(true);
    };
    bool allowed = false;
    try {
        // Closed first, so that "active" afterwards tells an empty answer from a failed query.
        if (FSDM->qRapor)
            FSDM->qRapor->close();
        const bool found = FSDM->OpenReportQuery(RightsSql(UG, FC));
        if (found)
            allowed = FSDM->qRapor->fieldByName(QStringLiteral("EKLE"))->asBoolean();
        else if (FSDM->qRapor && FSDM->qRapor->active())
            allowed = UserLevel >= 1;
        // A failed query (shown by the query service) leaves everything denied.
    } catch (...) {
        apply(false);
        throw;
    }
    apply(allowed);
}

void TFSimple::CaptionKaydet()
{
    if (!FSDM
        || FSDM->ReadConfig(QStringLiteral("Sistem"), QStringLiteral("Form Adı Kaydet Modu"),
               QStringLiteral("0"))
            == QLatin1String("0"))
        return;
    // One writer for the list, so a list copied from a Windows station keeps its code page.
    FSDM->AddFormCaptionLine(windowTitle());
}

bool TFSimple::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Only the first delivery, to the field itself: an ignored key travels on to the
        // parents, and a grid's Enter must stay the grid's.
        if (w != this && w->window() == this && w == focusWidget()) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (FormKeyDown(w, key))
                return true;
        }
    }
    return TFormML::eventFilter(watched, event);
}

bool TFSimple::FormKeyDown(QWidget *focus, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    for (QWidget *w = focus; w && w != this; w = w->parentWidget())
        if (isDataGrid(w) || isMultiLineEditor(w))
            return false;
    // Enter on a button presses it, as Space does.
    if (auto *button = qobject_cast<QAbstractButton *>(focus)) {
        if (button->isEnabled())
            button->click();
        return true;
    }
    // The next tab stop after the field, whether or not the window has the focus right now.
    // Past the last field come the dialog's own bars: Enter there confirms the dialog.
    for (QWidget *next = focus->nextInFocusChain(); next && next != focus;
         next = next->nextInFocusChain()) {
        if (next->window() != this || !(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled()
            || !next->isVisibleTo(this))
            continue;
        if (Panel1->isAncestorOf(next) || Panel2->isAncestorOf(next)) {
            QPushButton *confirm = defaultButton();
            if (confirm && confirm->isEnabled() && confirm->isVisibleTo(this))
                confirm->click();
            return true;
        }
        next->setFocus(Qt::TabFocusReason);
        break;
    }
    return true;
}

QPushButton *TFSimple::defaultButton() const
{
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->isDefault())
            return b;
    return BtnPost;
}

void TFSimple::BtnPostClick()
{
    done(mrOk);
}

void TFSimple::BtnVazgecClick()
{
    done(mrCancel);
}

void TFSimple::SBHelpClick()
{
    QPointer<TFHelp> &help = sharedHelp();
    if (!help) {
        help = new TFHelp;
        // Lives until the program ends, like a form the application owns.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, help.data(), &QObject::deleteLater);
    }
    // Edited notes of the page on screen are saved or kept before another page is shown.
    if (help->isVisible() && !help->LeaveNotes())
        return;
    // A dialog waiting for its answer blocks every other window: the viewer opened from it goes
    // on top of it, so that it can be read and closed.
    const Qt::WindowModality modality
        = QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal;
    if (help->windowModality() != modality) {
        help->hide(); // a shown window keeps its modality
        help->setWindowModality(modality);
    }
    help->LDosya->setText(objectName());
    if (help->isVisible())
        help->FormShow(); // a viewer already open shows this form's pages now
    else
        help->show();
    help->raise();
    help->activateWindow();
}

void TFSimple::FormClose()
{
    TFormML::FormClose();
    if (!Modal && FSDM)
        FSDM->RemoveFormTab(this);
}

void TFSimple::FormDestroy()
{
    TFormML::FormDestroy();
    if (FSDM)
        FSDM->RemoveFormTab(this);
}
