#include "forms/ConfirmMsgForm.h"

#include "core/SDM.h"
#include "forms/LangDict.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QFrame *redPanel(QWidget *parent, const char *name, bool horizontal)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::red);
    panel->setPalette(palette);
    if (horizontal)
        panel->setFixedHeight(4);
    else
        panel->setFixedWidth(4);
    panel->hide();
    return panel;
}

QLabel *iconLabel(QWidget *parent, const char *name, QStyle::StandardPixmap pixmap)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(parent->style()->standardIcon(pixmap).pixmap(32, 32));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    label->hide();
    return label;
}

QString formatted(const QString &format, const QVariantList *args)
{
    return args ? TFSDM::FormatText(format, *args) : format;
}

} // namespace

TFConfirmMsgForm::TFConfirmMsgForm(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FConfirmMsgForm"));
    setWindowTitle(QStringLiteral("Message"));
    setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setProperty("Modal", true);

    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    pTop = redPanel(this, "pTop", true);
    pBottom = redPanel(this, "pBottom", true);
    pLeft = redPanel(this, "pLeft", false);
    pRight = redPanel(this, "pRight", false);
    outer->addWidget(pTop, 0, 0, 1, 3);
    outer->addWidget(pLeft, 1, 0);
    outer->addWidget(pRight, 1, 2);
    outer->addWidget(pBottom, 2, 0, 1, 3);

    cxScrollBox1 = new QScrollArea(this);
    cxScrollBox1->setObjectName(QStringLiteral("cxScrollBox1"));
    cxScrollBox1->setWidgetResizable(true);
    cxScrollBox1->setFrameShape(QFrame::NoFrame);
    outer->addWidget(cxScrollBox1, 1, 1);

    auto *area = new QWidget;
    auto *column = new QVBoxLayout(area);
    auto *row = new QHBoxLayout;
    Image1 = iconLabel(area, "Image1", QStyle::SP_MessageBoxQuestion);
    Image2 = iconLabel(area, "Image2", QStyle::SP_MessageBoxInformation);
    Image3 = iconLabel(area, "Image3", QStyle::SP_MessageBoxCritical);
    Image4 = iconLabel(area, "Image4", QStyle::SP_MessageBoxWarning);
    for (QLabel *icon : { Image1, Image2, Image3, Image4 })
        row->addWidget(icon);

    cxScrollBox2 = new QScrollArea(area);
    cxScrollBox2->setObjectName(QStringLiteral("cxScrollBox2"));
    cxScrollBox2->setWidgetResizable(true);
    cxScrollBox2->setFrameShape(QFrame::NoFrame);
    lblmsg = new QLabel;
    lblmsg->setObjectName(QStringLiteral("lblmsg"));
    lblmsg->setTextFormat(Qt::PlainText);
    lblmsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblmsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The message is translated as a message, never as an interface word.
    lblmsg->setProperty("vorlaneNoTranslate", true);
    cxScrollBox2->setWidget(lblmsg);
    row->addWidget(cxScrollBox2, 1);
    column->addLayout(row, 1);

    Panel2 = new QWidget(area);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(Panel2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *copyBox = new QHBoxLayout(Panel1);
    copyBox->setContentsMargins(0, 0, 0, 0);
    BitBtn1 = new QPushButton(Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtn1->setToolTip(QStringLiteral("Mesajı clipboarda kopyalar."));
    BitBtn1->setAutoDefault(false);
    copyBox->addWidget(BitBtn1);
    bar->addWidget(Panel1);
    btnDetails = new QPushButton(QStringLiteral("Ayrıntılar"), Panel2);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    btnDetails->setCheckable(true);
    btnDetails->setAutoDefault(false);
    btnDetails->hide();
    bar->addWidget(btnDetails);
    bar->addStretch(1);
    BtnPost = new QPushButton(QStringLiteral("&Evet"), Panel2);
    BtnPost->setObjectName(QStringLiteral("BtnPost"));
    btnNo = new QPushButton(QStringLiteral("&Hayır"), Panel2);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnCancel = new QPushButton(QStringLiteral("&Vazgeç"), Panel2);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->hide();
    for (QPushButton *b : { BtnPost, btnNo, btnCancel })
        bar->addWidget(b);
    column->addWidget(Panel2);
    memDetails = new QPlainTextEdit(area);
    memDetails->setObjectName(QStringLiteral("memDetails"));
    memDetails->setReadOnly(true);
    memDetails->setProperty("vorlaneNoTranslate", true);
    memDetails->hide();
    column->addWidget(memDetails);
    cxScrollBox1->setWidget(area);
    // The details open below the message at a readable height: the window grows by that much
    // (within the screen) and gives the room back when they close.
    connect(btnDetails, &QPushButton::toggled, this, [this](bool shown) {
        constexpr int detailsHeight = 180;
        memDetails->setMinimumHeight(shown ? detailsHeight : 0);
        memDetails->setVisible(shown);
        const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())
                                 ->availableGeometry();
        const int grown = shown ? detailsHeight + 12 : -(detailsHeight + 12);
        resize(qMin(qMax(width(), 480), screen.width()),
            qBound(120, height() + grown, screen.height()));
    });

    BtnPost->setDefault(true);
    connect(BtnPost, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFConfirmMsgForm::BitBtn1Click);
    resize(424, 120);
}

void TFConfirmMsgForm::FormCreate()
{
    TFormML::FormCreate();
    NoShowInWindowList = true;
}

void TFConfirmMsgForm::Prepare(Icon icon, const QString &msg, const QVariantList *args, bool yesNo,
    bool canCancel, bool redFrame)
{
    Image1->setVisible(icon == Icon::Question);
    Image2->setVisible(icon == Icon::Information);
    Image3->setVisible(icon == Icon::Error);
    Image4->setVisible(icon == Icon::Warning);
    for (QFrame *p : { pTop, pBottom, pLeft, pRight })
        p->setVisible(redFrame);
    BtnPost->setText(yesNo ? QStringLiteral("&Evet") : QStringLiteral("&Tamam"));
    btnNo->setVisible(yesNo);
    btnCancel->setVisible(canCancel);

    OrgMsg = msg;
    QString shown = formatted(msg, args);
    const QString key = TFSDM::FoldTurkishLetters(msg).toUpper();
    if (TranslationOn && FSDM) {
        QString translation = FSDM->LookupTranslation(key, true);
        if (translation.trimmed().isEmpty())
            translation = key;
        // A translated format comes from the database: it is used only when it fits the
        // arguments, otherwise the Turkish text is shown.
        if (TFSDM::FoldTurkishLetters(translation).toUpper() != key
            && (!args || FormatFitsArguments(translation, *args)))
            shown = formatted(translation, args);
    }
    lblmsg->setText(shown);
}

void TFConfirmMsgForm::FormShow()
{
    TFormML::FormShow();
    if (TranslationOn) {
        if (BtnPost->text() == QLatin1String("&Evet"))
            BtnPost->setText(QStringLiteral("&Yes"));
        else if (BtnPost->text() == QLatin1String("&Tamam"))
            BtnPost->setText(QStringLiteral("&OK"));
        btnNo->setText(QStringLiteral("&No"));
    }
    setWindowTitle(RunningProgramName + QStringLiteral(" Message"));

    // The window grows with its text up to the screen; beyond that the text scrolls.
    const QFontMetrics metrics(lblmsg->font());
    const QString text = lblmsg->text();
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    const QRect textRect = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, text);
    const QRect screen
        = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    int width = 424;
    const int needed = textRect.width() + 32 + 50 + 40;
    if (needed > 450)
        width = needed;
    if (width > screen.width() - 100)
        width = screen.width() - 100;
    int height = 120 + lines * metrics.height() + 2;
    if (height > screen.height())
        height = screen.height();
    resize(width, height);
}

void TFConfirmMsgForm::reject()
{
    done(btnCancel->isVisibleTo(this) ? mrCancel : mrNo);
}

void TFConfirmMsgForm::SetDetails(const QString &details)
{
    memDetails->setPlainText(details);
    btnDetails->setVisible(!details.isEmpty());
    btnDetails->setChecked(false);
}

void TFConfirmMsgForm::BitBtn1Click()
{
    // The copy carries the details too: they are what a support call needs.
    const QString details = memDetails->toPlainText();
    QGuiApplication::clipboard()->setText(
        details.isEmpty() ? lblmsg->text() : lblmsg->text() + QStringLiteral("\n\n") + details);
}

int TFConfirmMsgForm::run(Icon icon, const QString &msg, const QVariantList *args, bool yesNo,
    bool canCancel, bool redFrame)
{
    if (!dynamic_cast<TConfirmMsgPresenter *>(ui::presenter())) {
        ui::MessageRequest request;
        request.kind = icon == Icon::Question ? ui::MsgKind::Confirmation
            : icon == Icon::Warning           ? ui::MsgKind::Warning
            : icon == Icon::Error             ? ui::MsgKind::Error
                                              : ui::MsgKind::Information;
        request.caption = RunningProgramName + QStringLiteral(" Message");
        request.text = formatted(msg, args);
        if (yesNo) {
            request.buttons = { mrYes, mrNo };
            if (canCancel)
                request.buttons << mrCancel;
            request.defaultButton = mrYes;
        }
        const int answer = ui::presenter()->present(request);
        if (answer == mrYes || answer == mrOk)
            return mrOk;
        return answer == mrCancel ? mrCancel : mrNo;
    }
    TFConfirmMsgForm form;
    form.Prepare(icon, msg, args, yesNo, canCancel, redFrame);
    return form.exec();
}

bool TFConfirmMsgForm::Confirm(const QString &msg)
{
    return Confirm(msg, false);
}

bool TFConfirmMsgForm::Confirm(const QString &msg, const QVariantList &args)
{
    return run(Icon::Question, msg, &args, true, false, false) == mrOk;
}

bool TFConfirmMsgForm::Confirm(const QString &msg, bool canCancel)
{
    const int answer = run(Icon::Question, msg, nullptr, true, canCancel, false);
    if (canCancel && answer == mrCancel)
        throw ui::SilentAbort();
    return answer == mrOk;
}

bool TFConfirmMsgForm::Confirm(const QString &msg, bool canCancel, const QVariantList &args)
{
    const int answer = run(Icon::Question, msg, &args, true, canCancel, false);
    if (canCancel && answer == mrCancel)
        throw ui::SilentAbort();
    return answer == mrOk;
}

void TFConfirmMsgForm::ShowMsg(const QString &msg)
{
    run(Icon::Information, msg, nullptr, false, false, false);
}

void TFConfirmMsgForm::ShowMsg(const QString &msg, const QVariantList &args)
{
    run(Icon::Information, msg, &args, false, false, false);
}

void TFConfirmMsgForm::ShowWarning(const QString &msg)
{
    run(Icon::Warning, msg, nullptr, false, false, false);
}

void TFConfirmMsgForm::ShowWarning(const QString &msg, const QVariantList &args)
{
    run(Icon::Warning, msg, &args, false, false, false);
}

void TFConfirmMsgForm::ShowError(const QString &msg)
{
    run(Icon::Error, msg, nullptr, false, false, true);
    throw ui::SilentAbort();
}

void TFConfirmMsgForm::ShowError(const QString &msg, const QVariantList &args)
{
    run(Icon::Error, msg, &args, false, false, false);
    throw ui::SilentAbort();
}

int TConfirmMsgPresenter::present(const ui::MessageRequest &request)
{
    if (request.platformBox)
        return ui::QMessageBoxPresenter().present(request);
    using Icon = TFConfirmMsgForm::Icon;
    const bool question = request.kind == ui::MsgKind::Confirmation;
    const Icon icon = question                 ? Icon::Question
        : request.kind == ui::MsgKind::Warning ? Icon::Warning
        : request.kind == ui::MsgKind::Error   ? Icon::Error
                                               : Icon::Information;
    const bool canCancel = question && request.buttons.contains(mrCancel);
    TFConfirmMsgForm form;
    form.Prepare(
        icon, request.text, nullptr, question, canCancel, request.kind == ui::MsgKind::Error);
    form.SetDetails(request.details);
    const int answer = form.exec();
    if (!question)
        return mrOk;
    if (answer == mrOk)
        return request.buttons.contains(mrYes) ? mrYes : mrOk;
    if (answer == mrNo)
        return mrNo;
    return canCancel ? mrCancel : mrNo;
}

ui::MessagePresenter *ConfirmMsgPresenter()
{
    static TConfirmMsgPresenter presenter;
    return &presenter;
}
