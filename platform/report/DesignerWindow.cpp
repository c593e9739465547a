#include "platform/report/DesignerWindow.h"

#include "platform/report/Error.h"
#include "platform/report/Fr3.h"
#include "platform/ui/MessagePresenter.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double canvasOffset = 16;
constexpr double pxPerMm = 96.0 / 25.4;
constexpr double bandGap = 4;
constexpr std::size_t undoLimit = 200;

const struct
{
    BandKind kind;
    const char *action;
    const char *caption;
    const char *prefix;
} bandKinds[] = {
    { BandKind::ReportTitle, "actAddReportTitle", "Rapor Başlığı", "ReportTitle" },
    { BandKind::PageHeader, "actAddPageHeader", "Sayfa Başlığı", "PageHeader" },
    { BandKind::Header, "actAddHeader", "Sütun Başlığı", "Header" },
    { BandKind::GroupHeader, "actAddGroupHeader", "Grup Başlığı", "GroupHeader" },
    { BandKind::MasterData, "actAddMasterData", "Ana Veri", "MasterData" },
    { BandKind::DetailData, "actAddDetailData", "Detay Veri", "DetailData" },
    { BandKind::GroupFooter, "actAddGroupFooter", "Grup Altlığı", "GroupFooter" },
    { BandKind::Footer, "actAddFooter", "Sütun Altlığı", "Footer" },
    { BandKind::ReportSummary, "actAddReportSummary", "Rapor Özeti", "ReportSummary" },
    { BandKind::PageFooter, "actAddPageFooter", "Sayfa Altlığı", "PageFooter" },
    { BandKind::Child, "actAddChild", "Alt Bant", "Child" },
};

QString prefixOf(BandKind kind)
{
    for (const auto &b : bandKinds)
        if (b.kind == kind)
            return QLatin1String(b.prefix);
    return QStringLiteral("Band");
}

QColor bandTint(BandKind kind)
{
    switch (kind) {
    case BandKind::MasterData:
    case BandKind::DetailData:
    case BandKind::SubdetailData:
        return QColor(0xFF, 0xFB, 0xE6);
    case BandKind::GroupHeader:
    case BandKind::GroupFooter:
        return QColor(0xE8, 0xF5, 0xE9);
    case BandKind::PageHeader:
    case BandKind::PageFooter:
    case BandKind::ColumnHeader:
    case BandKind::ColumnFooter:
        return QColor(0xE3, 0xF2, 0xFD);
    default:
        return QColor(0xF3, 0xF3, 0xF3);
    }
}

QString colorText(const QColor &c)
{
    return c.isValid() ? c.name() : QString();
}

QColor colorFrom(const QString &text, const QColor &fallback)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QColor c = QColor::fromString(t);
    return c.isValid() ? c : fallback;
}

QFont screenFont(const Font &spec, const QPaintDevice *device)
{
    QFont f(spec.name);
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    f.setPointSizeF(std::max(1.0, spec.size) * 96.0 / dpi);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setStrikeOut(spec.strikeOut);
    return f;
}

} // namespace

// The page as designed: bands stacked at their places, objects in them; the mouse selects,
// moves and resizes.
class DesignCanvas : public QWidget
{
public:
    explicit DesignCanvas(DesignerWindow *owner)
        : QWidget(nullptr)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("designCanvas"));
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

    QRectF pageRect() const
    {
        const Page *p = m_owner->page();
        if (!p)
            return {};
        double height = p->heightPx();
        for (const auto &b : p->bands)
            height = std::max(height, p->topMargin * pxPerMm + b->top + b->height + 40);
        return QRectF(canvasOffset, canvasOffset, p->widthPx(), height);
    }

    QRectF bandRect(const Band &band) const
    {
        const Page *p = m_owner->page();
        const double width = band.width > 0 ? band.width : p->printableWidthPx();
        return QRectF(canvasOffset + p->leftMargin * pxPerMm + band.left,
            canvasOffset + p->topMargin * pxPerMm + band.top, width, band.height);
    }

    QRectF objectRect(const Band &band, const ReportObject &object) const
    {
        return object.geometry.translated(bandRect(band).topLeft());
    }

    static QRectF handle(const QRectF &r) { return QRectF(r.right() - 4, r.bottom() - 4, 8, 8); }

    void updateSize()
    {
        const QRectF r = pageRect();
        setFixedSize(int(r.right() + canvasOffset), int(r.bottom() + canvasOffset));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x90, 0x90, 0x90));
        const Page *page = m_owner->page();
        if (!page)
            return;
        const QRectF paper = pageRect();
        p.fillRect(paper, Qt::white);
        p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
        p.drawRect(paper.adjusted(page->leftMargin * pxPerMm, page->topMargin * pxPerMm,
            -page->rightMargin * pxPerMm, -page->bottomMargin * pxPerMm));
        const Band *selectedBand = m_owner->selectedBand();
        const ReportObject *selectedObject = m_owner->selectedObject();
        QFont caption = font();
        caption.setPointSizeF(7);
        for (const auto &b : page->bands) {
            const QRectF r = bandRect(*b);
            p.fillRect(r, bandTint(b->kind));
            p.setPen(QPen(b.get() == selectedBand && !selectedObject ? QColor(0, 0x66, 0xCC)
                                                                     : QColor(0xB0, 0xB0, 0xB0),
                b.get() == selectedBand && !selectedObject ? 2 : 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            p.setFont(caption);
            p.setPen(QColor(0x80, 0x80, 0x80));
            QString label = b->name;
            if (!b->dataSet.isEmpty())
                label += QStringLiteral(": ") + b->dataSet;
            if (!b->condition.isEmpty())
                label += QStringLiteral(" [") + b->condition + QLatin1Char(']');
            if (!b->visible)
                label += QString::fromUtf8(" (gizli)");
            p.drawText(r.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignBottom, label);
            for (const auto &o : b->objects)
                drawObject(p, *b, *o, o.get() == selectedObject);
        }
    }

    void drawObject(QPainter &p, const Band &band, const ReportObject &o, bool selected)
    {
        const QRectF r = objectRect(band, o);
        p.save();
        switch (o.kind()) {
        case ReportObject::Kind::Memo: {
            const auto &m = static_cast<const Memo &>(o);
            if (m.fill.isValid())
                p.fillRect(r, m.fill);
            p.setFont(screenFont(m.font, this));
            p.setPen(m.font.color);
            int flags = m.hAlign == HAlign::Right ? Qt::AlignRight
                : m.hAlign == HAlign::Center      ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
            flags |= m.vAlign == VAlign::Bottom ? Qt::AlignBottom
                : m.vAlign == VAlign::Center    ? Qt::AlignVCenter
                                                : Qt::AlignTop;
            if (m.wordWrap)
                flags |= Qt::TextWordWrap;
            p.setClipRect(r);
            p.drawText(r.adjusted(m.gapX, m.gapY, -m.gapX, -m.gapY), flags, m.effectiveText());
            p.setClipping(false);
            drawFrame(p, m.frame, r);
            break;
        }
        case ReportObject::Kind::Picture: {
            const auto &pic = static_cast<const Picture &>(o);
            QImage image;
            if (!pic.imageData.isEmpty())
                image.loadFromData(pic.imageData);
            else if (!pic.fileLink.isEmpty() && !pic.fileLink.contains(QLatin1Char('['))
                && QFile::exists(pic.fileLink))
                image.load(pic.fileLink);
            if (!image.isNull()) {
                p.drawImage(r, image);
            } else {
                p.fillRect(r, QColor(0xEE, 0xEE, 0xF8));
                p.setPen(QColor(0x70, 0x70, 0x90));
                p.drawText(r, Qt::AlignCenter,
                    pic.dataField.isEmpty() ? QStringLiteral("Resim") : pic.dataField);
            }
            drawFrame(p, pic.frame, r);
            break;
        }
        case ReportObject::Kind::Line: {
            const auto &l = static_cast<const Line &>(o);
            p.setPen(QPen(l.frame.color, std::max(1.0, l.frame.width), l.frame.style));
            if (l.diagonal || (r.width() != 0 && r.height() != 0 && l.diagonal))
                p.drawLine(r.topLeft(), r.bottomRight());
            else if (o.geometry.width() == 0)
                p.drawLine(r.topLeft(), r.bottomLeft());
            else
                p.drawLine(r.topLeft(), r.topRight());
            break;
        }
        case ReportObject::Kind::Shape: {
            const auto &s = static_cast<const Shape &>(o);
            p.setPen(QPen(s.frame.color, std::max(1.0, s.frame.width)));
            p.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
            if (s.form == Shape::Form::Ellipse)
                p.drawEllipse(r);
            else if (s.form == Shape::Form::RoundRectangle)
                p.drawRoundedRect(
                    r, std::min(r.width(), r.height()) / 8, std::min(r.width(), r.height()) / 8);
            else
                p.drawRect(r);
            break;
        }
        }
        if (selected) {
            p.setPen(QPen(QColor(0, 0x66, 0xCC), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(-1, -1, 1, 1));
            p.fillRect(handle(r), QColor(0, 0x66, 0xCC));
        }
        p.restore();
    }

    void drawFrame(QPainter &p, const Frame &f, const QRectF &r)
    {
        if (f.sides == 0) {
            p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            return;
        }
        p.setPen(QPen(f.color, std::max(1.0, f.width), f.style));
        if (f.sides & Frame::Top)
            p.drawLine(r.topLeft(), r.topRight());
        if (f.sides & Frame::Bottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
        if (f.sides & Frame::Left)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (f.sides & Frame::Right)
            p.drawLine(r.topRight(), r.bottomRight());
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        setFocus();
        if (event->button() != Qt::LeftButton)
            return;
        m_drag = Drag();
        Page *page = m_owner->page();
        if (!page)
            return;
        const QPointF at = event->position();
        for (auto it = page->bands.rbegin(); it != page->bands.rend(); ++it) {
            Band &band = **it;
            const QRectF br = bandRect(band);
            const bool onEdge = std::abs(at.y() - br.bottom()) <= 3 && at.x() >= br.left()
                && at.x() <= br.right();
            if (!br.contains(at) && !onEdge)
                continue;
            for (auto o = band.objects.rbegin(); o != band.objects.rend(); ++o) {
                const QRectF r = objectRect(band, **o);
                if (handle(r).contains(at)) {
                    startDrag(Drag::ResizeObject, band, o->get(), at);
                    return;
                }
                if (r.adjusted(-2, -2, 2, 2).contains(at)) {
                    startDrag(Drag::MoveObject, band, o->get(), at);
                    return;
                }
            }
            startDrag(onEdge ? Drag::ResizeBand : Drag::MoveBand, band, nullptr, at);
            return;
        }
        m_owner->selectObject(nullptr, nullptr);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_drag.mode == Drag::None || !(event->buttons() & Qt::LeftButton))
            return;
        const QPointF delta = event->position() - m_drag.start;
        if (!m_drag.changed) {
            if (std::abs(delta.x()) < 2 && std::abs(delta.y()) < 2)
                return;
            m_owner->beginChange();
            m_drag.changed = true;
        }
        Band *band = m_owner->selectedBand();
        ReportObject *object = m_owner->selectedObject();
        const double dx = std::round(delta.x()), dy = std::round(delta.y());
        switch (m_drag.mode) {
        case Drag::MoveObject:
            if (object)
                object->geometry.moveTopLeft(m_drag.geometry.topLeft() + QPointF(dx, dy));
            break;
        case Drag::ResizeObject:
            if (object) {
                object->geometry.setWidth(
                    std::max(object->kind() == ReportObject::Kind::Line ? 0.0 : 2.0,
                        m_drag.geometry.width() + dx));
                object->geometry.setHeight(
                    std::max(object->kind() == ReportObject::Kind::Line ? 0.0 : 2.0,
                        m_drag.geometry.height() + dy));
            }
            break;
        case Drag::ResizeBand:
            if (band)
                band->height = std::max(4.0, m_drag.geometry.height() + dy);
            break;
        case Drag::MoveBand:
            if (band)
                band->top = std::max(0.0, m_drag.geometry.top() + dy);
            break;
        case Drag::None:
            break;
        }
        updateSize();
    }

    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (m_drag.mode == Drag::None)
            return;
        const Drag drag = m_drag;
        m_drag = Drag();
        if (!drag.changed)
            return;
        if (drag.mode == Drag::MoveObject)
            dropIntoBand();
        if (drag.mode == Drag::MoveBand || drag.mode == Drag::ResizeBand)
            m_owner->restack();
        m_owner->endChange();
        m_owner->refreshPanel();
    }

    void keyPressEvent(QKeyEvent *event) override { m_owner->keyPressEvent(event); }

private:
    struct Drag
    {
        enum Mode { None, MoveObject, ResizeObject, MoveBand, ResizeBand };
        Mode mode = None;
        QPointF start;
        QRectF geometry;
        bool changed = false;
    };

    void startDrag(Drag::Mode mode, Band &band, ReportObject *object, const QPointF &at)
    {
        m_owner->selectObject(&band, object);
        m_drag.mode = mode;
        m_drag.start = at;
        m_drag.geometry
            = object ? object->geometry : QRectF(band.left, band.top, band.width, band.height);
    }

    // An object dropped with its middle over another band moves into that band.
    void dropIntoBand()
    {
        Band *from = m_owner->selectedBand();
        ReportObject *object = m_owner->selectedObject();
        Page *page = m_owner->page();
        if (!from || !object || !page)
            return;
        const QPointF middle = objectRect(*from, *object).center();
        for (const auto &b : page->bands) {
            if (b.get() == from || !bandRect(*b).contains(middle))
                continue;
            auto it = std::find_if(from->objects.begin(), from->objects.end(),
                [object](const auto &o) { return o.get() == object; });
            if (it == from->objects.end())
                return;
            std::unique_ptr<ReportObject> moved = std::move(*it);
            from->objects.erase(it);
            moved->geometry.moveTop(
                moved->geometry.top() + bandRect(*from).top() - bandRect(*b).top());
            ReportObject *raw = moved.get();
            b->objects.push_back(std::move(moved));
            m_owner->selectObject(b.get(), raw);
            return;
        }
    }

    DesignerWindow *m_owner;
    Drag m_drag;
};

DesignerWindow::DesignerWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QString::fromUtf8("Rapor Tasarımı"));
    resize(1200, 800);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(text);
        b->setAutoRaise(true);
        return b;
    };
    QToolButton *newButton = button("btnNew", QStringLiteral("Yeni"));
    QToolButton *openButton = button("btnOpen", QString::fromUtf8("Aç"));
    QToolButton *saveButton = button("btnSave", QStringLiteral("Kaydet"));
    QToolButton *saveAsButton = button("btnSaveAs", QStringLiteral("Farklı Kaydet"));
    m_undoButton = button("btnUndo", QStringLiteral("Geri Al"));
    m_redoButton = button("btnRedo", QStringLiteral("Yinele"));
    QToolButton *addBandButton = button("btnAddBand", QStringLiteral("Bant Ekle"));
    addBandButton->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(addBandButton);
    bandMenu->setObjectName(QStringLiteral("mnuAddBand"));
    for (const auto &k : bandKinds) {
        QAction *a = bandMenu->addAction(QString::fromUtf8(k.caption));
        a->setObjectName(QLatin1String(k.action));
        const BandKind kind = k.kind;
        connect(a, &QAction::triggered, this, [this, kind] { addBand(kind); });
    }
    addBandButton->setMenu(bandMenu);
    QToolButton *addMemo = button("btnAddMemo", QStringLiteral("Metin"));
    QToolButton *addPicture = button("btnAddPicture", QStringLiteral("Resim"));
    QToolButton *addLine = button("btnAddLine", QString::fromUtf8("Çizgi"));
    QToolButton *addShape = button("btnAddShape", QString::fromUtf8("Şekil"));
    m_deleteButton = button("btnDelete", QStringLiteral("Sil"));
    QToolButton *previewButton = button("btnPreview", QStringLiteral("Önizle"));
    m_pageBox = new QComboBox(this);
    m_pageBox->setObjectName(QStringLiteral("cmbPage"));
    // Without a window manager's title bar this is the only way out; it asks as the window's
    // close does.
    QToolButton *closeButton = button("btnClose", QStringLiteral("Kapat"));
    closeButton->setToolTip(QStringLiteral("Kapat (Esc)"));
    auto *closeAction = new QAction(QStringLiteral("Kapat"), this);
    closeAction->setObjectName(QStringLiteral("actClose"));
    closeAction->setShortcut(QKeySequence(Qt::Key_Escape));
    closeAction->setShortcutContext(Qt::WindowShortcut);
    addAction(closeAction);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    connect(closeButton, &QToolButton::clicked, closeAction, &QAction::trigger);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(2);
    for (QWidget *w : std::initializer_list<QWidget *> { newButton, openButton, saveButton,
             saveAsButton, m_undoButton, m_redoButton, addBandButton, addMemo, addPicture, addLine,
             addShape, m_deleteButton, previewButton, m_pageBox })
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(closeButton);

    m_canvas = new DesignCanvas(this);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("designArea"));
    m_area->setWidget(m_canvas);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_fieldList = new QListWidget(this);
    m_fieldList->setObjectName(QStringLiteral("lstFields"));
    m_fieldList->setToolTip(QString::fromUtf8("Bir alanı seçili banda eklemek için çift tıklayın"));

    auto *panel = new QWidget;
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    buildPanel();
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_objectBox, m_memoBox, m_frameBox, m_pictureBox, m_bandBox, m_pageSetup })
        panelLayout->addWidget(w);
    panelLayout->addStretch();
    auto *panelArea = new QScrollArea(this);
    panelArea->setObjectName(QStringLiteral("propertyPanel"));
    panelArea->setWidget(panel);
    panelArea->setWidgetResizable(true);
    panelArea->setMinimumWidth(300);

    auto *side = new QSplitter(Qt::Vertical, this);
    side->addWidget(panelArea);
    side->addWidget(m_fieldList);
    side->setStretchFactor(0, 3);
    side->setStretchFactor(1, 1);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_area);
    split->addWidget(side);
    split->setStretchFactor(0, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    layout->addWidget(m_status);

    connect(newButton, &QToolButton::clicked, this, &DesignerWindow::newDesign);
    connect(openButton, &QToolButton::clicked, this, &DesignerWindow::openDesign);
    connect(saveButton, &QToolButton::clicked, this, [this] { save(); });
    connect(saveAsButton, &QToolButton::clicked, this, &DesignerWindow::saveDesignAs);
    connect(m_undoButton, &QToolButton::clicked, this, &DesignerWindow::undo);
    connect(m_redoButton, &QToolButton::clicked, this, &DesignerWindow::redo);
    connect(addMemo, &QToolButton::clicked, this, [this] { addObject(ReportObject::Kind::Memo); });
    connect(addPicture, &QToolButton::clicked, this,
        [this] { addObject(ReportObject::Kind::Picture); });
    connect(addLine, &QToolButton::clicked, this, [this] { addObject(ReportObject::Kind::Line); });
    connect(
        addShape, &QToolButton::clicked, this, [this] { addObject(ReportObject::Kind::Shape); });
    connect(m_deleteButton, &QToolButton::clicked, this, &DesignerWindow::deleteSelected);
    connect(
        previewButton, &QToolButton::clicked, this, [this] { emit previewRequested(m_design); });
    connect(
        m_pageBox, qOverload<int>(&QComboBox::activated), this, &DesignerWindow::setCurrentPage);
    connect(m_fieldList, &QListWidget::itemDoubleClicked, this, &DesignerWindow::fieldActivated);

    chooseOpenFile = [this](const QString &caption, const QString &filter) {
        return QFileDialog::getOpenFileName(this, caption, QFileInfo(m_path).path(), filter);
    };
    chooseSaveFile
        = [this](const QString &caption, const QString &filter, const QString &suggested) {
              return QFileDialog::getSaveFileName(this, caption, suggested, filter);
          };
    setDesign(emptyDesign());
}

DesignerWindow::~DesignerWindow() = default;

void DesignerWindow::buildPanel()
{
    auto spin = [this](const char *name, double max, double step = 1) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, max);
        s->setDecimals(2);
        s->setSingleStep(step);
        s->setKeyboardTracking(false);
        return s;
    };
    auto check = [this](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto line = [this](const char *name) {
        auto *l = new QLineEdit(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto combo = [this](const char *name, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        return c;
    };

    m_objectBox = new QGroupBox(QStringLiteral("Nesne"), this);
    auto *of = new QFormLayout(m_objectBox);
    m_objectName = line("txtObjectName");
    m_left = spin("spnLeft", 5000);
    m_top = spin("spnTop", 5000);
    m_width = spin("spnWidth", 5000);
    m_height = spin("spnHeight", 5000);
    m_visible = check("chkVisible", QString::fromUtf8("Görünür"));
    of->addRow(QStringLiteral("Ad"), m_objectName);
    of->addRow(QStringLiteral("Sol"), m_left);
    of->addRow(QString::fromUtf8("Üst"), m_top);
    of->addRow(QString::fromUtf8("Genişlik"), m_width);
    of->addRow(QString::fromUtf8("Yükseklik"), m_height);
    of->addRow(m_visible);

    m_memoBox = new QGroupBox(QStringLiteral("Metin"), this);
    auto *mf = new QFormLayout(m_memoBox);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtText"));
    m_text->setMaximumHeight(80);
    m_fontName = new QFontComboBox(this);
    m_fontName->setObjectName(QStringLiteral("cmbFont"));
    m_fontSize = spin("spnFontSize", 200, 0.5);
    m_fontSize->setMinimum(1);
    m_bold = check("chkBold", QStringLiteral("Kalın"));
    m_italic = check("chkItalic", QString::fromUtf8("Eğik"));
    m_underline = check("chkUnderline", QString::fromUtf8("Altı Çizili"));
    m_fontColor = line("txtFontColor");
    m_fontColor->setPlaceholderText(QStringLiteral("#000000"));
    m_fill = line("txtFill");
    m_fill->setPlaceholderText(QStringLiteral("saydam"));
    m_hAlign = combo("cmbHAlign",
        { QStringLiteral("Sol"), QString::fromUtf8("Sağ"), QStringLiteral("Orta"),
            QStringLiteral("İki Yana") });
    m_vAlign = combo(
        "cmbVAlign", { QString::fromUtf8("Üst"), QStringLiteral("Alt"), QStringLiteral("Orta") });
    m_wordWrap = check("chkWordWrap", QStringLiteral("Satır Kaydır"));
    m_stretch = combo("cmbStretch",
        { QStringLiteral("Sabit"), QStringLiteral("Metin Kadar"), QStringLiteral("Bant Kadar") });
    m_formatKind = combo("cmbFormatKind",
        { QStringLiteral("Metin"), QString::fromUtf8("Sayı"), QStringLiteral("Tarih/Saat"),
            QString::fromUtf8("Mantıksal") });
    m_formatStr = line("txtFormat");
    m_formatStr->setPlaceholderText(QStringLiteral("%2.2n, #,##0.00, dd.mm.yyyy"));
    m_highlight = line("txtHighlight");
    m_highlight->setPlaceholderText(QStringLiteral("<Line> mod 2 = 0"));
    auto *styles = new QHBoxLayout;
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_underline);
    mf->addRow(m_text);
    mf->addRow(QStringLiteral("Yazı"), m_fontName);
    mf->addRow(QStringLiteral("Boyut"), m_fontSize);
    mf->addRow(styles);
    mf->addRow(QStringLiteral("Renk"), m_fontColor);
    mf->addRow(QStringLiteral("Zemin"), m_fill);
    mf->addRow(QStringLiteral("Yatay"), m_hAlign);
    mf->addRow(QStringLiteral("Dikey"), m_vAlign);
    mf->addRow(m_wordWrap);
    mf->addRow(QString::fromUtf8("Uzama"), m_stretch);
    mf->addRow(QString::fromUtf8("Biçim"), m_formatKind);
    mf->addRow(QString::fromUtf8("Biçim Metni"), m_formatStr);
    mf->addRow(QString::fromUtf8("Vurgu Koşulu"), m_highlight);

    m_frameBox = new QGroupBox(QStringLiteral("Çerçeve"), this);
    auto *ff = new QHBoxLayout(m_frameBox);
    m_frameLeft = check("chkFrameLeft", QStringLiteral("Sol"));
    m_frameTop = check("chkFrameTop", QString::fromUtf8("Üst"));
    m_frameRight = check("chkFrameRight", QString::fromUtf8("Sağ"));
    m_frameBottom = check("chkFrameBottom", QStringLiteral("Alt"));
    m_frameWidth = spin("spnFrameWidth", 20, 0.5);
    m_frameWidth->setMinimum(0.1);
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_frameLeft, m_frameTop, m_frameRight, m_frameBottom, m_frameWidth })
        ff->addWidget(w);

    m_pictureBox = new QGroupBox(QStringLiteral("Resim"), this);
    auto *pf = new QFormLayout(m_pictureBox);
    m_pictureFile = line("txtPictureFile");
    m_pictureField = line("txtPictureField");
    m_pictureField->setPlaceholderText(QStringLiteral("frDB.RESIM"));
    pf->addRow(QStringLiteral("Dosya"), m_pictureFile);
    pf->addRow(QStringLiteral("Alan"), m_pictureField);

    m_bandBox = new QGroupBox(QStringLiteral("Bant"), this);
    auto *bf = new QFormLayout(m_bandBox);
    m_bandName = line("txtBandName");
    m_bandDataSet = combo("cmbBandDataSet", {});
    m_bandDataSet->setEditable(true);
    m_bandCondition = line("txtBandCondition");
    m_bandCondition->setPlaceholderText(QStringLiteral("frDB.\"GRUP\""));
    m_bandHeight = spin("spnBandHeight", 2000);
    m_bandHeight->setMinimum(1);
    m_bandStretched = check("chkBandStretched", QStringLiteral("Uzayabilir"));
    m_bandNewPage = check("chkBandNewPage", QStringLiteral("Yeni Sayfada Başlar"));
    m_bandVisible = check("chkBandVisible", QString::fromUtf8("Görünür"));
    bf->addRow(QStringLiteral("Ad"), m_bandName);
    bf->addRow(QString::fromUtf8("Veri Kümesi"), m_bandDataSet);
    bf->addRow(QString::fromUtf8("Koşul"), m_bandCondition);
    bf->addRow(QString::fromUtf8("Yükseklik"), m_bandHeight);
    bf->addRow(m_bandStretched);
    bf->addRow(m_bandNewPage);
    bf->addRow(m_bandVisible);

    m_pageSetup = new QGroupBox(QStringLiteral("Sayfa"), this);
    auto *gf = new QFormLayout(m_pageSetup);
    m_landscape = check("chkLandscape", QStringLiteral("Yatay"));
    m_marginLeft = spin("spnMarginLeft", 100);
    m_marginTop = spin("spnMarginTop", 100);
    m_marginRight = spin("spnMarginRight", 100);
    m_marginBottom = spin("spnMarginBottom", 100);
    gf->addRow(m_landscape);
    gf->addRow(QStringLiteral("Sol (mm)"), m_marginLeft);
    gf->addRow(QString::fromUtf8("Üst (mm)"), m_marginTop);
    gf->addRow(QString::fromUtf8("Sağ (mm)"), m_marginRight);
    gf->addRow(QStringLiteral("Alt (mm)"), m_marginBottom);

    // Edits of the panel: each one undoable, typing in one box one step.
    connect(m_objectName, &QLineEdit::editingFinished, this, [this] {
        ReportObject *o = selectedObject();
        const QString name = m_objectName->text().trimmed();
        if (!o || name == o->name)
            return;
        if (name.isEmpty() || m_design.findObject(name) || m_design.findBand(name)) {
            ui::showMessage(
                ui::MsgKind::Warning, QString::fromUtf8("Bu ad kullanılamaz: %1").arg(name));
            m_objectName->setText(o->name);
            return;
        }
        applyObjectEdit(QString(), [&](ReportObject &object) { object.name = name; });
        m_selObject = name;
    });
    auto geometryEdit = [this](QDoubleSpinBox *box, int which) {
        connect(
            box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, which](double v) {
                applyObjectEdit(QStringLiteral("geometry%1").arg(which), [&](ReportObject &o) {
                    QRectF g = o.geometry;
                    if (which == 0)
                        g.moveLeft(v);
                    else if (which == 1)
                        g.moveTop(v);
                    else if (which == 2)
                        g.setWidth(v);
                    else
                        g.setHeight(v);
                    o.geometry = g;
                });
            });
    };
    geometryEdit(m_left, 0);
    geometryEdit(m_top, 1);
    geometryEdit(m_width, 2);
    geometryEdit(m_height, 3);
    connect(m_visible, &QCheckBox::toggled, this,
        [this](bool on) { applyObjectEdit(QString(), [&](ReportObject &o) { o.visible = on; }); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        applyMemoEdit(QStringLiteral("text"), [&](Memo &m) { m.text = text; });
    });
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        applyMemoEdit(QString(), [&](Memo &m) { m.font.name = f.family(); });
    });
    connect(m_fontSize, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        applyMemoEdit(QStringLiteral("fontSize"), [&](Memo &m) { m.font.size = v; });
    });
    connect(m_bold, &QCheckBox::toggled, this,
        [this](bool on) { applyMemoEdit(QString(), [&](Memo &m) { m.font.bold = on; }); });
    connect(m_italic, &QCheckBox::toggled, this,
        [this](bool on) { applyMemoEdit(QString(), [&](Memo &m) { m.font.italic = on; }); });
    connect(m_underline, &QCheckBox::toggled, this,
        [this](bool on) { applyMemoEdit(QString(), [&](Memo &m) { m.font.underline = on; }); });
    connect(m_fontColor, &QLineEdit::editingFinished, this, [this] {
        const QColor c = colorFrom(m_fontColor->text(), Qt::black);
        applyMemoEdit(
            QString(), [&](Memo &m) { m.font.color = c.isValid() ? c : QColor(Qt::black); });
    });
    connect(m_fill, &QLineEdit::editingFinished, this, [this] {
        const QColor c = colorFrom(m_fill->text(), QColor());
        applyMemoEdit(QString(), [&](Memo &m) { m.fill = c; });
    });
    connect(m_hAlign, qOverload<int>(&QComboBox::activated), this,
        [this](int i) { applyMemoEdit(QString(), [&](Memo &m) { m.hAlign = HAlign(i); }); });
    connect(m_vAlign, qOverload<int>(&QComboBox::activated), this,
        [this](int i) { applyMemoEdit(QString(), [&](Memo &m) { m.vAlign = VAlign(i); }); });
    connect(m_wordWrap, &QCheckBox::toggled, this,
        [this](bool on) { applyMemoEdit(QString(), [&](Memo &m) { m.wordWrap = on; }); });
    connect(m_stretch, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        applyMemoEdit(QString(), [&](Memo &m) { m.stretch = Memo::Stretch(i); });
    });
    connect(m_formatKind, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        applyMemoEdit(QString(), [&](Memo &m) { m.displayFormat.kind = DisplayFormat::Kind(i); });
    });
    connect(m_formatStr, &QLineEdit::editingFinished, this, [this] {
        const QString text = m_formatStr->text();
        applyMemoEdit(QString(), [&](Memo &m) {
            m.displayFormat.formatStr = text;
            if (!text.isEmpty() && m.displayFormat.kind == DisplayFormat::Text)
                m.displayFormat.kind = DisplayFormat::Numeric;
        });
        refreshPanel();
    });
    connect(m_highlight, &QLineEdit::editingFinished, this, [this] {
        const QString condition = m_highlight->text().trimmed();
        applyMemoEdit(QString(), [&](Memo &m) {
            if (condition.isEmpty()) {
                m.highlights.clear();
                return;
            }
            if (m.highlights.isEmpty()) {
                Highlight h;
                h.font = m.font;
                h.font.color = Qt::red;
                m.highlights.append(h);
            }
            m.highlights.first().condition = condition;
        });
    });
    auto frameEdit = [this](QCheckBox *box, int side) {
        connect(box, &QCheckBox::toggled, this, [this, side](bool on) {
            applyObjectEdit(QString(), [&](ReportObject &o) {
                Frame *f = o.kind() == ReportObject::Kind::Memo ? &static_cast<Memo &>(o).frame
                    : o.kind() == ReportObject::Kind::Picture   ? &static_cast<Picture &>(o).frame
                                                                : nullptr;
                if (f)
                    f->sides = on ? (f->sides | side) : (f->sides & ~side);
            });
        });
    };
    frameEdit(m_frameLeft, Frame::Left);
    frameEdit(m_frameTop, Frame::Top);
    frameEdit(m_frameRight, Frame::Right);
    frameEdit(m_frameBottom, Frame::Bottom);
    connect(m_frameWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        applyObjectEdit(QStringLiteral("frameWidth"), [&](ReportObject &o) {
            switch (o.kind()) {
            case ReportObject::Kind::Memo:
                static_cast<Memo &>(o).frame.width = v;
                break;
            case ReportObject::Kind::Picture:
                static_cast<Picture &>(o).frame.width = v;
                break;
            case ReportObject::Kind::Line:
                static_cast<Line &>(o).frame.width = v;
                break;
            case ReportObject::Kind::Shape:
                static_cast<Shape &>(o).frame.width = v;
                break;
            }
        });
    });
    connect(m_pictureFile, &QLineEdit::editingFinished, this, [this] {
        const QString file = m_pictureFile->text().trimmed();
        applyObjectEdit(QString(), [&](ReportObject &o) {
            if (o.kind() == ReportObject::Kind::Picture)
                static_cast<Picture &>(o).fileLink = file;
        });
    });
    connect(m_pictureField, &QLineEdit::editingFinished, this, [this] {
        const QString text = m_pictureField->text().trimmed();
        const int dot = text.indexOf(QLatin1Char('.'));
        applyObjectEdit(QString(), [&](ReportObject &o) {
            if (o.kind() != ReportObject::Kind::Picture)
                return;
            auto &p = static_cast<Picture &>(o);
            p.dataSet = dot > 0 ? text.left(dot) : QString();
            p.dataField = dot > 0 ? text.mid(dot + 1).remove(QLatin1Char('"')) : text;
        });
    });
    connect(m_bandName, &QLineEdit::editingFinished, this, [this] {
        Band *b = selectedBand();
        const QString name = m_bandName->text().trimmed();
        if (!b || name == b->name)
            return;
        if (name.isEmpty() || m_design.findBand(name) || m_design.findObject(name)) {
            ui::showMessage(
                ui::MsgKind::Warning, QString::fromUtf8("Bu ad kullanılamaz: %1").arg(name));
            m_bandName->setText(b->name);
            return;
        }
        const QString old = b->name;
        applyBandEdit(QString(), [&](Band &band) {
            band.name = name;
            // Bands that name this one as their child keep it.
            for (const auto &other : page()->bands)
                if (other->child == old)
                    other->child = name;
        });
        m_selBand = name;
    });
    connect(m_bandDataSet, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        applyBandEdit(QStringLiteral("dataSet"), [&](Band &b) {
            b.dataSet = text.trimmed();
            if (!b.dataSet.isEmpty() && !m_design.dataSets.contains(b.dataSet, Qt::CaseInsensitive))
                m_design.dataSets.append(b.dataSet);
        });
    });
    connect(m_bandCondition, &QLineEdit::editingFinished, this, [this] {
        const QString text = m_bandCondition->text().trimmed();
        applyBandEdit(QString(), [&](Band &b) { b.condition = text; });
    });
    connect(m_bandHeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        applyBandEdit(QStringLiteral("bandHeight"), [&](Band &b) { b.height = v; });
        restack();
        m_canvas->updateSize();
    });
    connect(m_bandStretched, &QCheckBox::toggled, this,
        [this](bool on) { applyBandEdit(QString(), [&](Band &b) { b.stretched = on; }); });
    connect(m_bandNewPage, &QCheckBox::toggled, this,
        [this](bool on) { applyBandEdit(QString(), [&](Band &b) { b.startNewPage = on; }); });
    connect(m_bandVisible, &QCheckBox::toggled, this,
        [this](bool on) { applyBandEdit(QString(), [&](Band &b) { b.visible = on; }); });
    connect(m_landscape, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating || !page())
            return;
        beginChange();
        page()->setLandscape(on);
        endChange();
    });
    auto marginEdit = [this](QDoubleSpinBox *box, double Page::*margin) {
        connect(
            box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, margin](double v) {
                if (m_updating || !page())
                    return;
                beginChange(QStringLiteral("margin"));
                page()->*margin = v;
                for (auto &b : page()->bands)
                    b->width = page()->printableWidthPx();
                endChange();
            });
    };
    marginEdit(m_marginLeft, &Page::leftMargin);
    marginEdit(m_marginTop, &Page::topMargin);
    marginEdit(m_marginRight, &Page::rightMargin);
    marginEdit(m_marginBottom, &Page::bottomMargin);
}

Page *DesignerWindow::page() const
{
    if (m_pageIndex < 0 || m_pageIndex >= int(m_design.pages.size()))
        return nullptr;
    return m_design.pages[std::size_t(m_pageIndex)].get();
}

void DesignerWindow::setDesign(const Report &design, const QString &path)
{
    m_design = design;
    if (m_design.pages.empty())
        m_design.pages.push_back(std::make_unique<Page>());
    m_path = path;
    m_undo.clear();
    m_redo.clear();
    m_lastKey.clear();
    m_pageIndex = 0;
    m_selBand.clear();
    m_selObject.clear();
    setModified(false);
    refreshAll();
}

bool DesignerWindow::load(const QString &path)
{
    QString notShown;
    Report loaded;
    try {
        loaded = loadDesign(path, &notShown);
    } catch (const Error &e) {
        ui::showMessage(ui::MsgKind::Error, e.text());
        return false;
    }
    setDesign(loaded, path);
    if (!notShown.isEmpty())
        ui::showMessage(ui::MsgKind::Information, notShown);
    return true;
}

bool DesignerWindow::save()
{
    if (saveHandler) {
        if (!saveHandler(m_design))
            return false;
        setModified(false);
        emit saved(QString());
        return true;
    }
    if (m_path.isEmpty())
        return saveDesignAs();
    return saveAs(m_path);
}

bool DesignerWindow::saveAs(const QString &path)
{
    try {
        saveDesign(m_design, path);
    } catch (const Error &e) {
        ui::showMessage(ui::MsgKind::Error, e.text());
        return false;
    }
    m_path = path;
    setModified(false);
    refreshActions();
    emit saved(path);
    return true;
}

bool DesignerWindow::saveDesignAs()
{
    QString suggested = m_path.isEmpty() ? QStringLiteral("Rapor.fr3") : m_path;
    const QString path = chooseSaveFile ? chooseSaveFile(QStringLiteral("Farklı Kaydet"),
                             QString::fromUtf8("Rapor Tasarımı (*.fr3)"), suggested)
                                        : QString();
    if (path.isEmpty())
        return false;
    return saveAs(path);
}

void DesignerWindow::newDesign()
{
    if (!askToSave())
        return;
    setDesign(emptyDesign());
}

void DesignerWindow::openDesign()
{
    if (!askToSave())
        return;
    const QString path = chooseOpenFile ? chooseOpenFile(QString::fromUtf8("Tasarım Aç"),
                             QString::fromUtf8("Rapor Tasarımı (*.fr3)"))
                                        : QString();
    if (!path.isEmpty())
        load(path);
}

void DesignerWindow::setDataFields(const QMap<QString, QStringList> &fields)
{
    m_fields = fields;
    refreshFields();
    refreshPanel();
}

void DesignerWindow::setCurrentPage(int index)
{
    if (index < 0 || index >= int(m_design.pages.size()))
        return;
    m_pageIndex = index;
    m_selBand.clear();
    m_selObject.clear();
    refreshAll();
}

ReportObject *DesignerWindow::selectedObject() const
{
    Band *b = selectedBand();
    return b && !m_selObject.isEmpty() ? b->findObject(m_selObject) : nullptr;
}

Band *DesignerWindow::selectedBand() const
{
    Page *p = page();
    return p && !m_selBand.isEmpty() ? p->findBand(m_selBand) : nullptr;
}

bool DesignerWindow::select(const QString &name)
{
    Page *p = page();
    if (!p)
        return false;
    for (const auto &b : p->bands) {
        if (b->name.compare(name, Qt::CaseInsensitive) == 0) {
            selectObject(b.get(), nullptr);
            return true;
        }
        if (ReportObject *o = b->findObject(name)) {
            selectObject(b.get(), o);
            return true;
        }
    }
    return false;
}

QRectF DesignerWindow::canvasRect(const QString &name) const
{
    Page *p = page();
    if (!p)
        return {};
    for (const auto &b : p->bands) {
        if (b->name.compare(name, Qt::CaseInsensitive) == 0)
            return m_canvas->bandRect(*b);
        if (ReportObject *o = b->findObject(name))
            return m_canvas->objectRect(*b, *o);
    }
    return {};
}

void DesignerWindow::selectObject(Band *band, ReportObject *object)
{
    m_selBand = band ? band->name : QString();
    m_selObject = object ? object->name : QString();
    m_lastKey.clear();
    refreshPanel();
    refreshActions();
    m_canvas->update();
    emit selectionChanged();
}

DesignerWindow::State DesignerWindow::state() const
{
    return { writeDesign(m_design), m_selObject.isEmpty() ? m_selBand : m_selObject, m_pageIndex };
}

void DesignerWindow::restore(const State &s)
{
    m_design = readDesign(s.xml);
    m_pageIndex = std::clamp(s.page, 0, std::max(0, int(m_design.pages.size()) - 1));
    m_selBand.clear();
    m_selObject.clear();
    if (!s.selection.isEmpty()) {
        if (Page *p = page()) {
            for (const auto &b : p->bands) {
                if (b->name == s.selection) {
                    m_selBand = b->name;
                } else if (b->findObject(s.selection)) {
                    m_selBand = b->name;
                    m_selObject = s.selection;
                }
            }
        }
    }
}

void DesignerWindow::beginChange(const QString &mergeKey)
{
    const QString key
        = mergeKey.isEmpty() ? QString() : m_selObject + m_selBand + QLatin1Char(':') + mergeKey;
    if (key.isEmpty() || key != m_lastKey || m_undo.empty()) {
        m_undo.push_back(state());
        if (m_undo.size() > undoLimit)
            m_undo.erase(m_undo.begin());
    }
    m_redo.clear();
    m_lastKey = key;
}

void DesignerWindow::endChange()
{
    setModified(true);
    m_canvas->updateSize();
    refreshActions();
}

void DesignerWindow::undo()
{
    if (m_undo.empty())
        return;
    m_redo.push_back(state());
    restore(m_undo.back());
    m_undo.pop_back();
    m_lastKey.clear();
    setModified(true);
    refreshAll();
}

void DesignerWindow::redo()
{
    if (m_redo.empty())
        return;
    m_undo.push_back(state());
    restore(m_redo.back());
    m_redo.pop_back();
    m_lastKey.clear();
    setModified(true);
    refreshAll();
}

void DesignerWindow::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

// Bands keep their order by top and never overlap.
void DesignerWindow::restack()
{
    Page *p = page();
    if (!p)
        return;
    std::stable_sort(p->bands.begin(), p->bands.end(),
        [](const auto &a, const auto &b) { return a->top < b->top; });
    double bottom = -bandGap;
    for (auto &b : p->bands) {
        b->top = std::max(b->top, bottom + bandGap);
        bottom = b->top + b->height;
    }
}

Band *DesignerWindow::targetBand() const
{
    if (Band *b = selectedBand())
        return b;
    Page *p = page();
    if (!p)
        return nullptr;
    for (const auto &b : p->bands)
        if (isDataBand(b->kind))
            return b.get();
    return p->bands.empty() ? nullptr : p->bands.front().get();
}

Band *DesignerWindow::addBand(BandKind kind)
{
    Page *p = page();
    if (!p)
        return nullptr;
    beginChange();
    double top = 0;
    for (const auto &b : p->bands)
        top = std::max(top, b->top + b->height + bandGap * 4);
    // A band goes where its kind stands in the flow: after the selected band, else at the end.
    if (Band *after = selectedBand())
        top = after->top + after->height + bandGap / 2;
    Band *band = p->addBand(kind, m_design.uniqueName(prefixOf(kind)), top,
        kind == BandKind::PageHeader || kind == BandKind::ReportTitle ? 30 : 20);
    if (isDataBand(kind) && !m_design.dataSets.isEmpty())
        band->dataSet = m_design.dataSets.first();
    if (kind == BandKind::Child) {
        if (Band *parentBand = selectedBand();
            parentBand && parentBand != band && parentBand->child.isEmpty())
            parentBand->child = band->name;
    }
    restack();
    endChange();
    selectObject(band, nullptr);
    return band;
}

ReportObject *DesignerWindow::addObject(ReportObject::Kind kind)
{
    Band *band = targetBand();
    if (!band) {
        ui::showMessage(ui::MsgKind::Warning, QString::fromUtf8("Önce bir bant ekleyin."));
        return nullptr;
    }
    beginChange();
    ReportObject *object = nullptr;
    const double height = std::max(4.0, std::min(18.0, band->height - 2));
    switch (kind) {
    case ReportObject::Kind::Memo: {
        Memo *m = band->add<Memo>(m_design.uniqueName(QStringLiteral("Memo")));
        m->geometry = QRectF(4, 1, 100, height);
        m->font.size = 8;
        object = m;
        break;
    }
    case ReportObject::Kind::Picture: {
        Picture *p = band->add<Picture>(m_design.uniqueName(QStringLiteral("Picture")));
        p->geometry = QRectF(4, 1, 64, std::max(height, band->height - 2));
        object = p;
        break;
    }
    case ReportObject::Kind::Line: {
        Line *l = band->add<Line>(m_design.uniqueName(QStringLiteral("Line")));
        l->geometry = QRectF(4, height / 2, 100, 0);
        object = l;
        break;
    }
    case ReportObject::Kind::Shape: {
        Shape *s = band->add<Shape>(m_design.uniqueName(QStringLiteral("Shape")));
        s->geometry = QRectF(4, 1, 40, height);
        object = s;
        break;
    }
    }
    endChange();
    selectObject(band, object);
    return object;
}

Memo *DesignerWindow::insertField(const QString &dataSet, const QString &field)
{
    ReportObject *selected = selectedObject();
    const QString text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
    // Into a selected memo's text, or as a new memo.
    if (selected && selected->kind() == ReportObject::Kind::Memo) {
        applyMemoEdit(QString(), [&](Memo &m) { m.text += text; });
        refreshPanel();
        return static_cast<Memo *>(selected);
    }
    Band *band = targetBand();
    if (!band) {
        ui::showMessage(ui::MsgKind::Warning, QString::fromUtf8("Önce bir bant ekleyin."));
        return nullptr;
    }
    beginChange();
    if (!m_design.dataSets.contains(dataSet, Qt::CaseInsensitive))
        m_design.dataSets.append(dataSet);
    double left = 4;
    for (const auto &o : band->objects)
        left = std::max(left, o->geometry.right() + 4);
    Memo *m = band->add<Memo>(m_design.uniqueName(QStringLiteral("Memo")));
    m->geometry = QRectF(left, 1, 100, std::max(4.0, std::min(18.0, band->height - 2)));
    m->text = text;
    m->font.size = 8;
    endChange();
    selectObject(band, m);
    return m;
}

void DesignerWindow::deleteSelected()
{
    Band *band = selectedBand();
    if (!band)
        return;
    ReportObject *object = selectedObject();
    beginChange();
    if (object) {
        auto &list = band->objects;
        list.erase(std::remove_if(list.begin(), list.end(),
                       [object](const auto &o) { return o.get() == object; }),
            list.end());
        endChange();
        selectObject(band, nullptr);
        return;
    }
    Page *p = page();
    const QString name = band->name;
    for (const auto &other : p->bands)
        if (other->child == name)
            other->child.clear();
    p->bands.erase(std::remove_if(p->bands.begin(), p->bands.end(),
                       [band](const auto &b) { return b.get() == band; }),
        p->bands.end());
    endChange();
    selectObject(nullptr, nullptr);
}

void DesignerWindow::moveSelected(double dx, double dy)
{
    if (ReportObject *o = selectedObject()) {
        beginChange(QStringLiteral("move"));
        o->geometry.translate(dx, dy);
        if (o->geometry.left() < 0)
            o->geometry.moveLeft(0);
        if (o->geometry.top() < 0)
            o->geometry.moveTop(0);
        endChange();
        refreshPanel();
    } else if (Band *b = selectedBand()) {
        beginChange(QStringLiteral("move"));
        b->top = std::max(0.0, b->top + dy);
        restack();
        endChange();
        refreshPanel();
    }
}

void DesignerWindow::resizeSelected(double dw, double dh)
{
    if (ReportObject *o = selectedObject()) {
        beginChange(QStringLiteral("resize"));
        const double minimum = o->kind() == ReportObject::Kind::Line ? 0 : 2;
        o->geometry.setWidth(std::max(minimum, o->geometry.width() + dw));
        o->geometry.setHeight(std::max(minimum, o->geometry.height() + dh));
        endChange();
        refreshPanel();
    } else if (Band *b = selectedBand()) {
        beginChange(QStringLiteral("resize"));
        b->height = std::max(4.0, b->height + dh);
        restack();
        endChange();
        refreshPanel();
    }
}

void DesignerWindow::applyObjectEdit(
    const QString &key, const std::function<void(ReportObject &)> &edit)
{
    if (m_updating)
        return;
    ReportObject *o = selectedObject();
    if (!o)
        return;
    beginChange(key);
    edit(*o);
    endChange();
}

void DesignerWindow::applyMemoEdit(const QString &key, const std::function<void(Memo &)> &edit)
{
    if (m_updating)
        return;
    ReportObject *o = selectedObject();
    if (!o || o->kind() != ReportObject::Kind::Memo)
        return;
    beginChange(key);
    edit(static_cast<Memo &>(*o));
    endChange();
}

void DesignerWindow::applyBandEdit(const QString &key, const std::function<void(Band &)> &edit)
{
    if (m_updating)
        return;
    Band *b = selectedBand();
    if (!b || selectedObject())
        return;
    beginChange(key);
    edit(*b);
    endChange();
}

void DesignerWindow::fieldActivated(QListWidgetItem *item)
{
    if (!item)
        return;
    insertField(item->data(Qt::UserRole).toString(), item->data(Qt::UserRole + 1).toString());
}

bool DesignerWindow::askToSave()
{
    if (!m_modified)
        return true;
    const int answer = ui::showMessage(ui::MsgKind::Confirmation,
        QString::fromUtf8("Tasarım değişti. Kaydedilsin mi?"), QString::fromUtf8("Rapor Tasarımı"),
        { mrYes, mrNo, mrCancel }, mrYes);
    if (answer == mrCancel)
        return false;
    if (answer == mrYes)
        return save();
    return true;
}

void DesignerWindow::closeEvent(QCloseEvent *event)
{
    if (!askToSave()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void DesignerWindow::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (control && event->key() == Qt::Key_Z) {
        undo();
        return;
    }
    if (control && (event->key() == Qt::Key_Y || (shift && event->key() == Qt::Key_Z))) {
        redo();
        return;
    }
    if (control && event->key() == Qt::Key_S) {
        save();
        return;
    }
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    case Qt::Key_Delete:
        deleteSelected();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (shift)
        resizeSelected(dx, dy);
    else
        moveSelected(dx, dy);
}

void DesignerWindow::refreshAll()
{
    {
        QSignalBlocker block(m_pageBox);
        m_pageBox->clear();
        for (const auto &p : m_design.pages)
            m_pageBox->addItem(p->name);
        m_pageBox->setCurrentIndex(m_pageIndex);
        m_pageBox->setVisible(m_design.pages.size() > 1);
    }
    m_canvas->updateSize();
    refreshFields();
    refreshPanel();
    refreshActions();
}

void DesignerWindow::refreshFields()
{
    m_fieldList->clear();
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        for (const QString &field : it.value()) {
            auto *item = new QListWidgetItem(it.key() + QLatin1Char('.') + field, m_fieldList);
            item->setData(Qt::UserRole, it.key());
            item->setData(Qt::UserRole + 1, field);
        }
    }
}

void DesignerWindow::refreshActions()
{
    m_undoButton->setEnabled(canUndo());
    m_redoButton->setEnabled(canRedo());
    m_deleteButton->setEnabled(selectedBand() != nullptr);
    QString status = m_path.isEmpty() ? QString::fromUtf8("(yeni tasarım)") : m_path;
    if (m_modified)
        status += QStringLiteral(" *");
    if (ReportObject *o = selectedObject())
        status += QStringLiteral(" — ") + o->name;
    else if (Band *b = selectedBand())
        status += QStringLiteral(" — ") + b->name;
    m_status->setText(status);
}

void DesignerWindow::refreshPanel()
{
    m_updating = true;
    ReportObject *o = selectedObject();
    Band *b = selectedBand();
    m_objectBox->setVisible(o);
    m_memoBox->setVisible(o && o->kind() == ReportObject::Kind::Memo);
    m_frameBox->setVisible(o);
    m_pictureBox->setVisible(o && o->kind() == ReportObject::Kind::Picture);
    m_bandBox->setVisible(b && !o);
    m_pageSetup->setVisible(!b);
    if (o) {
        m_objectName->setText(o->name);
        m_left->setValue(o->geometry.left());
        m_top->setValue(o->geometry.top());
        m_width->setValue(o->geometry.width());
        m_height->setValue(o->geometry.height());
        m_visible->setChecked(o->visible);
        const Frame *frame = nullptr;
        switch (o->kind()) {
        case ReportObject::Kind::Memo: {
            const auto &m = static_cast<const Memo &>(*o);
            frame = &m.frame;
            if (m_text->toPlainText() != m.text)
                m_text->setPlainText(m.text);
            m_fontName->setCurrentFont(QFont(m.font.name));
            m_fontSize->setValue(m.font.size);
            m_bold->setChecked(m.font.bold);
            m_italic->setChecked(m.font.italic);
            m_underline->setChecked(m.font.underline);
            m_fontColor->setText(colorText(m.font.color));
            m_fill->setText(colorText(m.fill));
            m_hAlign->setCurrentIndex(int(m.hAlign));
            m_vAlign->setCurrentIndex(int(m.vAlign));
            m_wordWrap->setChecked(m.wordWrap);
            m_stretch->setCurrentIndex(int(m.stretch));
            m_formatKind->setCurrentIndex(int(m.displayFormat.kind));
            m_formatStr->setText(m.displayFormat.formatStr);
            m_highlight->setText(
                m.highlights.isEmpty() ? QString() : m.highlights.first().condition);
            break;
        }
        case ReportObject::Kind::Picture: {
            const auto &p = static_cast<const Picture &>(*o);
            frame = &p.frame;
            m_pictureFile->setText(p.fileLink);
            m_pictureField->setText(
                p.dataField.isEmpty() ? QString() : p.dataSet + QLatin1Char('.') + p.dataField);
            break;
        }
        case ReportObject::Kind::Line:
            frame = &static_cast<const Line &>(*o).frame;
            break;
        case ReportObject::Kind::Shape:
            frame = &static_cast<const Shape &>(*o).frame;
            break;
        }
        const bool sides
            = o->kind() == ReportObject::Kind::Memo || o->kind() == ReportObject::Kind::Picture;
        for (QCheckBox *c : { m_frameLeft, m_frameTop, m_frameRight, m_frameBottom })
            c->setVisible(sides);
        m_frameLeft->setChecked(frame->sides & Frame::Left);
        m_frameTop->setChecked(frame->sides & Frame::Top);
        m_frameRight->setChecked(frame->sides & Frame::Right);
        m_frameBottom->setChecked(frame->sides & Frame::Bottom);
        m_frameWidth->setValue(frame->width);
    } else if (b) {
        m_bandName->setText(b->name);
        m_bandDataSet->clear();
        QStringList sets = m_design.dataSets;
        for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
            if (!sets.contains(it.key(), Qt::CaseInsensitive))
                sets.append(it.key());
        m_bandDataSet->addItem(QString());
        m_bandDataSet->addItems(sets);
        m_bandDataSet->setCurrentText(b->dataSet);
        m_bandDataSet->setEnabled(isDataBand(b->kind));
        m_bandCondition->setText(b->condition);
        m_bandCondition->setEnabled(b->kind == BandKind::GroupHeader);
        m_bandHeight->setValue(b->height);
        m_bandStretched->setChecked(b->stretched);
        m_bandNewPage->setChecked(b->startNewPage);
        m_bandVisible->setChecked(b->visible);
    }
    if (Page *p = page()) {
        m_landscape->setChecked(p->landscape);
        m_marginLeft->setValue(p->leftMargin);
        m_marginTop->setValue(p->topMargin);
        m_marginRight->setValue(p->rightMargin);
        m_marginBottom->setValue(p->bottomMargin);
    }
    m_updating = false;
}

} // namespace report
