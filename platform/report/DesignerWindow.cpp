/*
 * Runs the report designer window: DesignCanvas draws the current page of the Report held in
 * m_design and turns mouse drags into edits, while DesignerWindow owns that design, the side
 * panel, the toolbar and undo. The window keeps the selection only as a band name and an object
 * name and looks both up again on each use, because undo and redo swap in a freshly parsed design.
 * Every change follows one order: beginChange records a snapshot of the serialized design for
 * undo, the change is applied, endChange marks the design modified and repaints. refreshPanel
 * copies the selection into the panel with m_updating set, so the widgets' own change signals do
 * not come back as edits.
 */
#include "platform/report/DesignerWindow.h"

#include "platform/report/Error.h"
#include "platform/report/Fr3.h"
#include "platform/ui/MessagePresenter.h"
#include "ui_DesignerWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Gap in pixels between the widget's corner and the paper; updateSize adds it again past the
// paper's right and bottom edges.
constexpr double canvasOffset = 16;
// Millimetres to pixels at 96 dpi: 96 / 25.4 ≈ 3.78, so a 10 mm margin is about 37.8 px.
constexpr double pxPerMm = 96.0 / 25.4;
// Smallest vertical gap restack leaves between bands; addBand uses four of these below the last
// band and half of one after a selected band.
constexpr double bandGap = 4;
// Once the undo stack holds more than this many snapshots, beginChange drops the oldest.
constexpr std::size_t undoLimit = 200;

// Bands the add-band menu offers, in menu order: the kind, the action's object name, the menu
// caption and the prefix for new band names.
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

// Looks the kind up in bandKinds; kinds the table does not list (SubdetailData, ColumnHeader,
// ColumnFooter, Overlay, ...) get the prefix "Band".
QString prefixOf(BandKind kind)
{
    for (const auto &b : bandKinds)
        if (b.kind == kind)
            return QLatin1String(b.prefix);
    return QStringLiteral("Band");
}

// Canvas background of a band: one tint for data bands, one for group bands, one for page and
// column headers and footers, grey for the rest.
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

// Text the panel shows for a colour: "#rrggbb", or empty for an invalid colour, so "no fill" shows
// as an empty box.
QString colorText(const QColor &c)
{
    return c.isValid() ? c.name() : QString();
}

// An empty box gives an invalid colour (none); text that QColor cannot parse gives `fallback`,
// which for the fill box is also none.
QColor colorFrom(const QString &text, const QColor &fallback)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QColor c = QColor::fromString(t);
    return c.isValid() ? c : fallback;
}

// Scales the point size by 96 / dpi, so on a 120-dpi screen a 10-point memo font becomes 8 points,
// the same 13.3 pixels it covers at 96 dpi; sizes below 1 point count as 1. The colour is left to
// the caller's pen.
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
    // Created without a parent; the constructor hands it to the scroll area with setWidget, which
    // takes ownership.
    explicit DesignCanvas(DesignerWindow *owner)
        : QWidget(nullptr)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("designCanvas"));
        // Strong focus lets a click give it the keyboard, and keyPressEvent passes arrows, Delete
        // and shortcuts to the window.
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

    // Paper in canvas pixels; it grows past the page height so the lowest band and 40 px below it
    // stay visible. Example: a band at top 1100 with height 20 under a 10 mm top margin needs 37.8
    // + 1100 + 20 + 40 ≈ 1198 px.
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

    // Band rectangle in canvas pixels: band coordinates start inside the left and top margins, and
    // a width of 0 means the page's printable width. Expects a current page; each caller here
    // checks for one first.
    QRectF bandRect(const Band &band) const
    {
        const Page *p = m_owner->page();
        const double width = band.width > 0 ? band.width : p->printableWidthPx();
        return QRectF(canvasOffset + p->leftMargin * pxPerMm + band.left,
            canvasOffset + p->topMargin * pxPerMm + band.top, width, band.height);
    }

    // Object geometry is band-relative, so it is shifted by the band's canvas corner.
    QRectF objectRect(const Band &band, const ReportObject &object) const
    {
        return object.geometry.translated(bandRect(band).topLeft());
    }

    // 8×8 resize grip centred on the bottom-right corner of an object's rectangle.
    static QRectF handle(const QRectF &r) { return QRectF(r.right() - 4, r.bottom() - 4, 8, 8); }

    // The fixed size makes the scroll area scroll over the whole paper; it is called after every
    // change that can move or grow a band.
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
        // Dotted rectangle showing the margins.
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
            // A band gets the blue 2 px outline only when it is selected with no object in it;
            // otherwise the selected object carries the highlight.
            p.setPen(QPen(b.get() == selectedBand && !selectedObject ? QColor(0, 0x66, 0xCC)
                                                                     : QColor(0xB0, 0xB0, 0xB0),
                b.get() == selectedBand && !selectedObject ? 2 : 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            p.setFont(caption);
            p.setPen(QColor(0x80, 0x80, 0x80));
            // Caption at the band's bottom right: name, then ": dataset", " [condition]" and a
            // hidden marker when those apply.
            QString label = b->name;
            if (!b->dataSet.isEmpty())
                label += QStringLiteral(": ") + b->dataSet;
            if (!b->condition.isEmpty())
                label += QStringLiteral(" [") + b->condition + QLatin1Char(']');
            if (!b->visible)
                label += QString::fromUtf8(" (gizli)");
            p.drawText(r.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignBottom, label);
            // Objects are drawn in list order, so later ones lie on top; mousePressEvent walks the
            // list backwards to hit the topmost first.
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
            // Clipped so overflowing text stays inside the memo; the text itself is inset by gapX
            // and gapY, and the frame is drawn after clipping ends so its lines are not cut.
            p.setClipRect(r);
            p.drawText(r.adjusted(m.gapX, m.gapY, -m.gapX, -m.gapY), flags, m.effectiveText());
            p.setClipping(false);
            drawFrame(p, m.frame, r);
            break;
        }
        case ReportObject::Kind::Picture: {
            const auto &pic = static_cast<const Picture &>(o);
            // Bytes carried in the design come first; a file link is read only when it holds no
            // '[' (an expression is not evaluated here) and the file exists. The image is
            // stretched to the rectangle.
            QImage image;
            if (!pic.imageData.isEmpty())
                image.loadFromData(pic.imageData);
            else if (!pic.fileLink.isEmpty() && !pic.fileLink.contains(QLatin1Char('['))
                && QFile::exists(pic.fileLink))
                image.load(pic.fileLink);
            if (!image.isNull()) {
                p.drawImage(r, image);
            } else {
                // With no image, a shaded box shows the bound field's name or a generic word.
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
            // Width below 1 is drawn as 1 so thin lines stay visible.
            p.setPen(QPen(l.frame.color, std::max(1.0, l.frame.width), l.frame.style));
            // A diagonal line runs from top-left to bottom-right; otherwise zero width means
            // vertical along the left edge, and anything else is horizontal along the top.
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
            // Ellipse and rounded rectangle have their own shapes; rounded corners use one eighth
            // of the shorter side (a 40×16 shape gets radius 2). Every other form is drawn as a
            // plain rectangle.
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
        // Dashed outline one pixel outside the object, plus the filled resize grip from handle().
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
        // An object without frame sides still gets a faint dotted outline so it can be found on
        // the canvas.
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

    // Hit-testing goes from the last band backwards, and within a band from the last object
    // backwards, matching the drawing order. Inside each object the resize grip is tested before
    // the body, and the body has 2 px of slack so zero-height lines can be grabbed. A click in a
    // band's empty area starts a band move, a click within 3 px of its bottom edge a band resize,
    // and a click outside every band clears the selection.
    void mousePressEvent(QMouseEvent *event) override
    {
        setFocus();
        if (event->button() != Qt::LeftButton)
            return;
        // Any earlier drag state is dropped, including for non-left buttons that return above.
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
        // Until the pointer has moved at least 2 px no undo step is recorded, so a plain click
        // only selects. The first real move calls beginChange once with no merge key, making the
        // whole drag one undo step.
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
        // Offsets are rounded to whole pixels and applied to the geometry saved at press time
        // rather than step by step, so rounding never builds up over a drag.
        const double dx = std::round(delta.x()), dy = std::round(delta.y());
        switch (m_drag.mode) {
        case Drag::MoveObject:
            if (object)
                object->geometry.moveTopLeft(m_drag.geometry.topLeft() + QPointF(dx, dy));
            break;
        case Drag::ResizeObject:
            // Objects keep at least 2 px each way; lines may shrink to 0 so a horizontal or
            // vertical line stays flat.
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
        // The drag is copied and cleared before the follow-up calls, so later events see no drag
        // in progress.
        const Drag drag = m_drag;
        m_drag = Drag();
        if (!drag.changed)
            return;
        // A moved object whose middle now lies over another band changes owner; a moved or resized
        // band is re-sorted and pushed clear of its neighbours before endChange records the change
        // as done.
        if (drag.mode == Drag::MoveObject)
            dropIntoBand();
        if (drag.mode == Drag::MoveBand || drag.mode == Drag::ResizeBand)
            m_owner->restack();
        m_owner->endChange();
        // The panel's position and size boxes are updated only after the drag, not during it.
        m_owner->refreshPanel();
    }

    void keyPressEvent(QKeyEvent *event) override { m_owner->keyPressEvent(event); }

private:
    // One drag in progress: mode, press point in canvas pixels, the dragged item's geometry at
    // press time (for a band its left, top, width and height), and whether beginChange has run.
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
        // Selecting first refreshes the panel and repaints, so the grabbed item is highlighted
        // while it moves.
        m_owner->selectObject(&band, object);
        m_drag.mode = mode;
        m_drag.start = at;
        m_drag.geometry
            = object ? object->geometry : QRectF(band.left, band.top, band.width, band.height);
    }

    // An object dropped with its middle over another band moves into that band.
    void dropIntoBand()
    {
        // Runs after the move has been applied, so the object's middle is computed in its new
        // place.
        Band *from = m_owner->selectedBand();
        ReportObject *object = m_owner->selectedObject();
        Page *page = m_owner->page();
        if (!from || !object || !page)
            return;
        const QPointF middle = objectRect(*from, *object).center();
        // The first band in page order whose rectangle contains the middle wins; the object's own
        // band is skipped.
        for (const auto &b : page->bands) {
            if (b.get() == from || !bandRect(*b).contains(middle))
                continue;
            auto it = std::find_if(from->objects.begin(), from->objects.end(),
                [object](const auto &o) { return o.get() == object; });
            if (it == from->objects.end())
                return;
            std::unique_ptr<ReportObject> moved = std::move(*it);
            from->objects.erase(it);
            // Keeps the object where it appears on screen: if the old band starts at canvas y 100
            // and the new one at 150, an object at top 70 becomes top 20. The left offset is kept
            // as it is.
            moved->geometry.moveTop(
                moved->geometry.top() + bandRect(*from).top() - bandRect(*b).top());
            ReportObject *raw = moved.get();
            b->objects.push_back(std::move(moved));
            // The selection names the old band, so it is set again to the new one.
            m_owner->selectObject(b.get(), raw);
            return;
        }
    }

    DesignerWindow *m_owner;
    Drag m_drag;
};

DesignerWindow::DesignerWindow(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::DesignerWindow>())
{
    ui->setupUi(this);

    // One menu action per bandKinds entry, each named with the table's action name and adding that
    // kind.
    auto *bandMenu = new QMenu(ui->btnAddBand);
    bandMenu->setObjectName(QStringLiteral("mnuAddBand"));
    for (const auto &k : bandKinds) {
        QAction *a = bandMenu->addAction(QString::fromUtf8(k.caption));
        a->setObjectName(QLatin1String(k.action));
        const BandKind kind = k.kind;
        connect(a, &QAction::triggered, this, [this, kind] { addBand(kind); });
    }
    ui->btnAddBand->setMenu(bandMenu);

    m_canvas = new DesignCanvas(this);
    ui->designArea->setWidget(m_canvas);
    // Tab goes from the page to the field list, then through the panel.
    QWidget::setTabOrder(ui->designArea, m_canvas);
    QWidget::setTabOrder(m_canvas, ui->lstFields);
    // Canvas side gets three parts of the splitter's space for each part the field list gets.
    ui->sideSplitter->setStretchFactor(0, 3);
    ui->sideSplitter->setStretchFactor(1, 1);
    ui->mainSplitter->setStretchFactor(0, 1);

    connectToolBar();
    connectObjectEdits();
    connectMemoEdits();
    connectFormatEdits();
    connectFrameEdits();
    connectBandEdits();
    connectPageEdits();

    // Default file choosers; openDesign and saveDesignAs treat an empty result from either as
    // cancelled. The open dialog starts in the current file's folder.
    chooseOpenFile = [this](const QString &caption, const QString &filter) {
        return QFileDialog::getOpenFileName(this, caption, QFileInfo(m_path).path(), filter);
    };
    chooseSaveFile
        = [this](const QString &caption, const QString &filter, const QString &suggested) {
              return QFileDialog::getSaveFileName(this, caption, suggested, filter);
          };
    // A new window starts with an empty, unmodified design.
    setDesign(emptyDesign());
}

DesignerWindow::~DesignerWindow() = default;

void DesignerWindow::connectToolBar()
{
    // Without a window manager's title bar this is the only way out; it asks as the window's
    // close does.
    connect(ui->actClose, &QAction::triggered, this, &QWidget::close);
    // The close button goes through the close action, so closeEvent asks about unsaved changes.
    connect(ui->btnClose, &QToolButton::clicked, ui->actClose, &QAction::trigger);
    connect(ui->btnNew, &QToolButton::clicked, this, &DesignerWindow::newDesign);
    connect(ui->btnOpen, &QToolButton::clicked, this, &DesignerWindow::openDesign);
    // save() returns a result the button does not use, so it is wrapped in a lambda.
    connect(ui->btnSave, &QToolButton::clicked, this, [this] { save(); });
    connect(ui->btnSaveAs, &QToolButton::clicked, this, &DesignerWindow::saveDesignAs);
    connect(ui->btnUndo, &QToolButton::clicked, this, &DesignerWindow::undo);
    connect(ui->btnRedo, &QToolButton::clicked, this, &DesignerWindow::redo);
    connect(ui->btnAddMemo, &QToolButton::clicked, this,
        [this] { addObject(ReportObject::Kind::Memo); });
    connect(ui->btnAddPicture, &QToolButton::clicked, this,
        [this] { addObject(ReportObject::Kind::Picture); });
    connect(ui->btnAddLine, &QToolButton::clicked, this,
        [this] { addObject(ReportObject::Kind::Line); });
    connect(ui->btnAddShape, &QToolButton::clicked, this,
        [this] { addObject(ReportObject::Kind::Shape); });
    connect(ui->btnDelete, &QToolButton::clicked, this, &DesignerWindow::deleteSelected);
    // Preview hands the design as it stands in the window to whoever handles the signal, saved or
    // not.
    connect(
        ui->btnPreview, &QToolButton::clicked, this, [this] { emit previewRequested(m_design); });
    // activated fires only for the user's own choice, not when refreshAll refills the box.
    connect(
        ui->cmbPage, qOverload<int>(&QComboBox::activated), this, &DesignerWindow::setCurrentPage);
    connect(ui->lstFields, &QListWidget::itemDoubleClicked, this, &DesignerWindow::fieldActivated);
}

// Edits of the panel: each one undoable, typing in one box one step.
void DesignerWindow::connectObjectEdits()
{
    // Names must be unique across every object and band of the whole design, not just this page; a
    // refused name is reported and the box shows the old name again.
    connect(ui->txtObjectName, &QLineEdit::editingFinished, this, [this] {
        ReportObject *o = selectedObject();
        const QString name = ui->txtObjectName->text().trimmed();
        if (!o || name == o->name)
            return;
        if (name.isEmpty() || m_design.findObject(name) || m_design.findBand(name)) {
            ui::showMessage(
                ui::MsgKind::Warning, QString::fromUtf8("Bu ad kullanılamaz: %1").arg(name));
            ui->txtObjectName->setText(o->name);
            return;
        }
        // Each rename is its own undo step (empty merge key).
        applyObjectEdit(QString(), [&](ReportObject &object) { object.name = name; });
        // The selection is held by name, so it must follow the rename or it would point at
        // nothing.
        m_selObject = name;
    });
    // Each box gets its own merge key ("geometry0" to "geometry3"), so repeated steps in one box
    // on one object become a single undo step, while switching boxes starts a new one. Moving left
    // or top keeps the size; changing width or height keeps the corner.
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
    geometryEdit(ui->spnLeft, 0);
    geometryEdit(ui->spnTop, 1);
    geometryEdit(ui->spnWidth, 2);
    geometryEdit(ui->spnHeight, 3);
    connect(ui->chkVisible, &QCheckBox::toggled, this,
        [this](bool on) { applyObjectEdit(QString(), [&](ReportObject &o) { o.visible = on; }); });
}

void DesignerWindow::connectMemoEdits()
{
    // Fires on every keystroke; the shared "text" key folds a run of typing into one undo step.
    connect(ui->txtText, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = ui->txtText->toPlainText();
        applyMemoEdit(QStringLiteral("text"), [&](Memo &m) { m.text = text; });
    });
    connect(ui->cmbFont, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        applyMemoEdit(QString(), [&](Memo &m) { m.font.name = f.family(); });
    });
    connect(
        ui->spnFontSize, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) {
            applyMemoEdit(QStringLiteral("fontSize"), [&](Memo &m) { m.font.size = v; });
        });
    connect(ui->chkBold, &QCheckBox::toggled, this,
        [this](bool on) { applyMemoEdit(QString(), [&](Memo &m) { m.font.bold = on; }); });
    connect(ui->chkItalic, &QCheckBox::toggled, this,
        [this](bool on) { applyMemoEdit(QString(), [&](Memo &m) { m.font.italic = on; }); });
    connect(ui->chkUnderline, &QCheckBox::toggled, this,
        [this](bool on) { applyMemoEdit(QString(), [&](Memo &m) { m.font.underline = on; }); });
    connect(ui->txtFontColor, &QLineEdit::editingFinished, this, [this] {
        // An empty box or text QColor cannot parse both leave the font black.
        const QColor c = colorFrom(ui->txtFontColor->text(), Qt::black);
        applyMemoEdit(
            QString(), [&](Memo &m) { m.font.color = c.isValid() ? c : QColor(Qt::black); });
    });
    connect(ui->txtFill, &QLineEdit::editingFinished, this, [this] {
        // An empty box or unreadable text both remove the fill.
        const QColor c = colorFrom(ui->txtFill->text(), QColor());
        applyMemoEdit(QString(), [&](Memo &m) { m.fill = c; });
    });
    // The combo's item order must match the enum order, since the index is cast directly; the same
    // holds for the vertical alignment, stretch and format kind boxes.
    connect(ui->cmbHAlign, qOverload<int>(&QComboBox::activated), this,
        [this](int i) { applyMemoEdit(QString(), [&](Memo &m) { m.hAlign = HAlign(i); }); });
    connect(ui->cmbVAlign, qOverload<int>(&QComboBox::activated), this,
        [this](int i) { applyMemoEdit(QString(), [&](Memo &m) { m.vAlign = VAlign(i); }); });
    connect(ui->chkWordWrap, &QCheckBox::toggled, this,
        [this](bool on) { applyMemoEdit(QString(), [&](Memo &m) { m.wordWrap = on; }); });
    connect(ui->cmbStretch, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        applyMemoEdit(QString(), [&](Memo &m) { m.stretch = Memo::Stretch(i); });
    });
}

// The memo's display format and its highlight.
void DesignerWindow::connectFormatEdits()
{
    connect(ui->cmbFormatKind, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        applyMemoEdit(QString(), [&](Memo &m) { m.displayFormat.kind = DisplayFormat::Kind(i); });
    });
    // A format string on a memo still set to plain text switches its kind to numeric; the panel is
    // refreshed so the kind box shows that.
    connect(ui->txtFormat, &QLineEdit::editingFinished, this, [this] {
        const QString text = ui->txtFormat->text();
        applyMemoEdit(QString(), [&](Memo &m) {
            m.displayFormat.formatStr = text;
            if (!text.isEmpty() && m.displayFormat.kind == DisplayFormat::Text)
                m.displayFormat.kind = DisplayFormat::Numeric;
        });
        refreshPanel();
    });
    // The panel edits only the first highlight: an empty condition removes them all, and a memo
    // without one gets a new highlight using its own font in red.
    connect(ui->txtHighlight, &QLineEdit::editingFinished, this, [this] {
        const QString condition = ui->txtHighlight->text().trimmed();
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
}

void DesignerWindow::connectFrameEdits()
{
    // Side boxes change only memo and picture frames; for lines and shapes the edit is recorded
    // but changes nothing, and refreshPanel hides these boxes for them.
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
    frameEdit(ui->chkFrameLeft, Frame::Left);
    frameEdit(ui->chkFrameTop, Frame::Top);
    frameEdit(ui->chkFrameRight, Frame::Right);
    frameEdit(ui->chkFrameBottom, Frame::Bottom);
    // Frame width applies to all four object kinds; a line's frame width is its thickness.
    connect(ui->spnFrameWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
        [this](double v) {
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
    connect(ui->txtPictureFile, &QLineEdit::editingFinished, this, [this] {
        const QString file = ui->txtPictureFile->text().trimmed();
        applyObjectEdit(QString(), [&](ReportObject &o) {
            if (o.kind() == ReportObject::Kind::Picture)
                static_cast<Picture &>(o).fileLink = file;
        });
    });
    // Text with a dot after its first character is split into dataset and field with the field's
    // quotes removed: frDB."Photo" gives dataSet frDB and dataField Photo. Without such a dot the
    // whole text becomes the field and the dataset is cleared.
    connect(ui->txtPictureField, &QLineEdit::editingFinished, this, [this] {
        const QString text = ui->txtPictureField->text().trimmed();
        const int dot = text.indexOf(QLatin1Char('.'));
        applyObjectEdit(QString(), [&](ReportObject &o) {
            if (o.kind() != ReportObject::Kind::Picture)
                return;
            auto &p = static_cast<Picture &>(o);
            p.dataSet = dot > 0 ? text.left(dot) : QString();
            p.dataField = dot > 0 ? text.mid(dot + 1).remove(QLatin1Char('"')) : text;
        });
    });
}

void DesignerWindow::connectBandEdits()
{
    connect(ui->txtBandName, &QLineEdit::editingFinished, this, [this] {
        Band *b = selectedBand();
        const QString name = ui->txtBandName->text().trimmed();
        if (!b || name == b->name)
            return;
        // The same uniqueness rule as object names, across the whole design.
        if (name.isEmpty() || m_design.findBand(name) || m_design.findObject(name)) {
            ui::showMessage(
                ui::MsgKind::Warning, QString::fromUtf8("Bu ad kullanılamaz: %1").arg(name));
            ui->txtBandName->setText(b->name);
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
    // currentTextChanged also fires when refreshPanel refills the box; applyBandEdit ignores those
    // while m_updating is set. A name the design does not list yet is added to its datasets,
    // compared without case.
    connect(ui->cmbBandDataSet, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        applyBandEdit(QStringLiteral("dataSet"), [&](Band &b) {
            b.dataSet = text.trimmed();
            if (!b.dataSet.isEmpty() && !m_design.dataSets.contains(b.dataSet, Qt::CaseInsensitive))
                m_design.dataSets.append(b.dataSet);
        });
    });
    connect(ui->txtBandCondition, &QLineEdit::editingFinished, this, [this] {
        const QString text = ui->txtBandCondition->text().trimmed();
        applyBandEdit(QString(), [&](Band &b) { b.condition = text; });
    });
    connect(ui->spnBandHeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
        [this](double v) {
            applyBandEdit(QStringLiteral("bandHeight"), [&](Band &b) { b.height = v; });
            // Runs after each step so a taller band at once pushes the bands below it down; the
            // undo snapshot was taken before the height and the restack changed.
            restack();
            m_canvas->updateSize();
        });
    connect(ui->chkBandStretched, &QCheckBox::toggled, this,
        [this](bool on) { applyBandEdit(QString(), [&](Band &b) { b.stretched = on; }); });
    connect(ui->chkBandNewPage, &QCheckBox::toggled, this,
        [this](bool on) { applyBandEdit(QString(), [&](Band &b) { b.startNewPage = on; }); });
    connect(ui->chkBandVisible, &QCheckBox::toggled, this,
        [this](bool on) { applyBandEdit(QString(), [&](Band &b) { b.visible = on; }); });
}

void DesignerWindow::connectPageEdits()
{
    connect(ui->chkLandscape, &QCheckBox::toggled, this, [this](bool on) {
        // Has no apply helper, so it checks m_updating itself to ignore refreshPanel setting the
        // box. Each toggle is its own undo step.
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
                // All four margin boxes share the "margin" key, so successive margin steps made
                // with the same selection merge into one undo step.
                beginChange(QStringLiteral("margin"));
                page()->*margin = v;
                // Every band on the page is set to the new printable width, including bands that
                // had a width of their own.
                for (auto &b : page()->bands)
                    b->width = page()->printableWidthPx();
                endChange();
            });
    };
    marginEdit(ui->spnMarginLeft, &Page::leftMargin);
    marginEdit(ui->spnMarginTop, &Page::topMargin);
    marginEdit(ui->spnMarginRight, &Page::rightMargin);
    marginEdit(ui->spnMarginBottom, &Page::bottomMargin);
}

// Null when the page index does not point at a page, for example on an empty design before
// setDesign adds one.
Page *DesignerWindow::page() const
{
    if (m_pageIndex < 0 || m_pageIndex >= int(m_design.pages.size()))
        return nullptr;
    return m_design.pages[std::size_t(m_pageIndex)].get();
}

void DesignerWindow::setDesign(const Report &design, const QString &path)
{
    m_design = design;
    // The canvas and panel expect a page, so a design without pages gets a default one.
    if (m_design.pages.empty())
        m_design.pages.push_back(std::make_unique<Page>());
    m_path = path;
    // Undo history, merge key, page and selection all belong to the previous design and are reset;
    // the new design counts as unmodified.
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
    // loadDesign fills notShown with text about parts of the file the designer does not show; it
    // is reported after the design is in place.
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

// A letter read as the replacement character would be lost for good in the file.
bool DesignerWindow::keepReplacedLetters()
{
    const QChar replacement(0xFFFD);
    QString where;
    for (const auto &page : m_design.pages) {
        auto look = [&](const std::vector<std::unique_ptr<ReportObject>> &objects) {
            for (const auto &o : objects)
                if (where.isEmpty() && o->kind() == ReportObject::Kind::Memo
                    && static_cast<const Memo &>(*o).text.contains(replacement))
                    where = o->name;
        };
        look(page->objects);
        for (const auto &band : page->bands)
            look(band->objects);
    }
    for (const Variable &v : m_design.variables)
        if (where.isEmpty() && v.value.contains(replacement))
            where = v.name;
    if (where.isEmpty())
        return true;
    return ui::showMessage(ui::MsgKind::Confirmation,
               QString::fromUtf8("%1 metninde okunamamış harfler (\uFFFD) var; "
                                 "kaydedilirse bu harfler dosyada da kaybolur. Yine de "
                                 "kaydedilsin mi?")
                   .arg(where),
               QString::fromUtf8("Rapor Tasarımı"), { mrYes, mrNo }, mrNo)
        == mrYes;
}

bool DesignerWindow::save()
{
    // With a save handler set, the design goes to the handler instead of a file: the path is
    // neither used nor changed, and saved is emitted with an empty path.
    if (saveHandler) {
        if (!keepReplacedLetters())
            return false;
        if (!saveHandler(m_design))
            return false;
        setModified(false);
        emit saved(QString());
        return true;
    }
    // A design that never had a file asks for one.
    if (m_path.isEmpty())
        return saveDesignAs();
    return saveAs(m_path);
}

bool DesignerWindow::saveAs(const QString &path)
{
    if (!keepReplacedLetters())
        return false;
    try {
        saveDesign(m_design, path);
    } catch (const Error &e) {
        ui::showMessage(ui::MsgKind::Error, e.text());
        return false;
    }
    // Only a successful write adopts the path and clears the modified mark; the status line shows
    // the new path.
    m_path = path;
    setModified(false);
    refreshActions();
    emit saved(path);
    return true;
}

bool DesignerWindow::saveDesignAs()
{
    // A new design suggests "Rapor.fr3"; otherwise the current path. Without a chooser, or if the
    // user cancels, nothing is saved and the result is false.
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
    // Cancelling the save question keeps the current design.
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
    // Cancelling the file dialog keeps the current design, even if the user chose not to save it.
    if (!path.isEmpty())
        load(path);
}

// Dataset name → field names; feeds the field list and the dataset choices of the band panel.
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
    // Band and object names are looked up on the current page, so the selection is cleared when
    // the page changes.
    m_selBand.clear();
    m_selObject.clear();
    refreshAll();
}

ReportObject *DesignerWindow::selectedObject() const
{
    Band *b = selectedBand();
    // Searched only in the selected band, by name, on every call; pointers it returns are good
    // only until the design changes.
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
        // Band names compare without case; the first band that matches, or that holds the named
        // object, wins. Only the current page is searched.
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

// Canvas pixels of a band or object on the current page; an empty rectangle when the name is found
// on none.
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
    // Clearing the merge key makes the next edit a new undo step even when it uses the same key as
    // the last one.
    m_lastKey.clear();
    refreshPanel();
    refreshActions();
    m_canvas->update();
    emit selectionChanged();
}

DesignerWindow::State DesignerWindow::state() const
{
    // Snapshot for undo and redo: the whole design serialized by writeDesign, the selection as one
    // name (the object if any, else the band) and the page index.
    return { writeDesign(m_design), m_selObject.isEmpty() ? m_selBand : m_selObject, m_pageIndex };
}

void DesignerWindow::restore(const State &s)
{
    // The design is parsed again from the snapshot, so all earlier pointers into it are gone; the
    // page index is clamped into range.
    m_design = readDesign(s.xml);
    m_pageIndex = std::clamp(s.page, 0, std::max(0, int(m_design.pages.size()) - 1));
    m_selBand.clear();
    m_selObject.clear();
    if (!s.selection.isEmpty()) {
        if (Page *p = page()) {
            // A band with the saved name selects that band; otherwise a band holding an object
            // with that name selects both. The loop does not stop, so the last match on the page
            // wins.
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
    // The merge key joins the selection and the edit kind, e.g. "Memo1MasterData1:geometry2". An
    // empty key always records a snapshot; a key equal to the last one adds none, so typing "abc"
    // in a memo records one snapshot, taken before the "a".
    const QString key
        = mergeKey.isEmpty() ? QString() : m_selObject + m_selBand + QLatin1Char(':') + mergeKey;
    if (key.isEmpty() || key != m_lastKey || m_undo.empty()) {
        m_undo.push_back(state());
        if (m_undo.size() > undoLimit)
            m_undo.erase(m_undo.begin());
    }
    // Any new change makes the redo history unreachable.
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
    // The present state goes onto the other stack before restoring, so undo and redo can
    // alternate; the design counts as modified afterwards even when it returns to the saved state.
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
    // modifiedChanged is emitted only when the flag actually changes.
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
    // Stable sort keeps the list order of bands with equal tops. Each band then starts at least
    // bandGap below the previous band's bottom: bands at top 0 (height 20) and top 10 become tops
    // 0 and 24. Bands are only ever pushed down.
    std::stable_sort(p->bands.begin(), p->bands.end(),
        [](const auto &a, const auto &b) { return a->top < b->top; });
    double bottom = -bandGap;
    for (auto &b : p->bands) {
        b->top = std::max(b->top, bottom + bandGap);
        bottom = b->top + b->height;
    }
}

// Where new objects go: the selected band, else the page's first data band, else its first band;
// null on a page without bands.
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
    // By default the new band goes 16 px below the lowest band bottom. Below a selected band it
    // goes 2 px under that band, which restack turns into 4 px: under a band at 0 with height 20
    // it lands at 24, and a band already at 24 is pushed to 48.
    for (const auto &b : p->bands)
        top = std::max(top, b->top + b->height + bandGap * 4);
    // A band goes where its kind stands in the flow: after the selected band, else at the end.
    if (Band *after = selectedBand())
        top = after->top + after->height + bandGap / 2;
    // Page headers and report titles start 30 px tall, other bands 20; the name is the kind's
    // prefix plus the first number no object or band uses.
    Band *band = p->addBand(kind, m_design.uniqueName(prefixOf(kind)), top,
        kind == BandKind::PageHeader || kind == BandKind::ReportTitle ? 30 : 20);
    // New data bands read the design's first dataset when it has one.
    if (isDataBand(kind) && !m_design.dataSets.isEmpty())
        band->dataSet = m_design.dataSets.first();
    // A new child band is attached to the selected band only if that band has no child yet.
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
    // Default object height is the band height minus 2, kept between 4 and 18: a 20 px band gives
    // 18, a 10 px band 8, a 5 px band 4.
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
        // A picture takes at least the band's height minus 2, so in a tall band it fills nearly
        // all of it.
        p->geometry = QRectF(4, 1, 64, std::max(height, band->height - 2));
        object = p;
        break;
    }
    case ReportObject::Kind::Line: {
        Line *l = band->add<Line>(m_design.uniqueName(QStringLiteral("Line")));
        // A new line is horizontal (height 0) at half the default height.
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
    // The field as an expression, e.g. [frDB."Name"].
    const QString text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
    // Into a selected memo's text, or as a new memo.
    if (selected && selected->kind() == ReportObject::Kind::Memo) {
        // Appending to a selected memo is one undo step with no merge key; the panel is refreshed
        // to show the new text.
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
    // A dataset the design did not list yet is added, compared without case.
    if (!m_design.dataSets.contains(dataSet, Qt::CaseInsensitive))
        m_design.dataSets.append(dataSet);
    double left = 4;
    // The new memo goes 4 px right of the rightmost object in the band: if objects end at 104 it
    // starts at 108.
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
    // One undo step covers deleting either an object or a whole band with its objects.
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
    // Bands on the current page that named the deleted band as their child lose that link.
    for (const auto &other : p->bands)
        if (other->child == name)
            other->child.clear();
    p->bands.erase(std::remove_if(p->bands.begin(), p->bands.end(),
                       [band](const auto &b) { return b.get() == band; }),
        p->bands.end());
    endChange();
    selectObject(nullptr, nullptr);
}

// Arrow keys move by one pixel; the "move" key makes a run of presses on the same selection one
// undo step. Objects stop at 0 on the left and top; bands move only vertically, and restack may
// hold a band that moves up behind the band above.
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

// Shift+arrow resizes: objects keep the same minimum as a mouse resize (0 for lines, 2 for
// others), bands stay at least 4 tall and only their height changes.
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

// The three apply helpers do nothing while refreshPanel fills the widgets, or when nothing
// suitable is selected, so no empty undo step is recorded.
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
    // Band edits apply only while no object is selected, the only time the band panel is shown.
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
    // The roles hold the dataset and field that refreshFields stored in each item.
    insertField(item->data(Qt::UserRole).toString(), item->data(Qt::UserRole + 1).toString());
}

bool DesignerWindow::askToSave()
{
    if (!m_modified)
        return true;
    // Yes saves and goes on only if saving succeeds; No goes on without saving; Cancel stops. Yes
    // is the default.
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
    // Ignoring the event keeps the window open when the user cancels or saving fails.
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
    // Ctrl+Z undoes, Ctrl+Y redoes and Ctrl+S saves before any arrow or Delete handling.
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
    // Keys the designer does not use go to the base widget.
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Shift turns an arrow into a resize of width or height by one pixel.
    if (shift)
        resizeSelected(dx, dy);
    else
        moveSelected(dx, dy);
}

void DesignerWindow::refreshAll()
{
    {
        // Signals are blocked while the page box is refilled so rebuilding it triggers no page
        // change; it is hidden when the design has only one page.
        QSignalBlocker block(ui->cmbPage);
        ui->cmbPage->clear();
        for (const auto &p : m_design.pages)
            ui->cmbPage->addItem(p->name);
        ui->cmbPage->setCurrentIndex(m_pageIndex);
        ui->cmbPage->setVisible(m_design.pages.size() > 1);
    }
    m_canvas->updateSize();
    refreshFields();
    refreshPanel();
    refreshActions();
}

void DesignerWindow::refreshFields()
{
    ui->lstFields->clear();
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        for (const QString &field : it.value()) {
            // Each item shows "dataset.field" and keeps both parts in its data roles for
            // fieldActivated.
            auto *item = new QListWidgetItem(it.key() + QLatin1Char('.') + field, ui->lstFields);
            item->setData(Qt::UserRole, it.key());
            item->setData(Qt::UserRole + 1, field);
        }
    }
}

void DesignerWindow::refreshActions()
{
    ui->btnUndo->setEnabled(canUndo());
    ui->btnRedo->setEnabled(canRedo());
    // Delete is enabled whenever a band is selected, since a selected object always has a band.
    ui->btnDelete->setEnabled(selectedBand() != nullptr);
    // Status line: file path or a new-design label, " *" when modified, then the selected object's
    // or band's name.
    QString status = m_path.isEmpty() ? QString::fromUtf8("(yeni tasarım)") : m_path;
    if (m_modified)
        status += QStringLiteral(" *");
    if (ReportObject *o = selectedObject())
        status += QStringLiteral(" — ") + o->name;
    else if (Band *b = selectedBand())
        status += QStringLiteral(" — ") + b->name;
    ui->lblStatus->setText(status);
}

void DesignerWindow::refreshPanel()
{
    // While set, the edit handlers ignore the change signals that setValue, setChecked and setText
    // raise below.
    m_updating = true;
    ReportObject *o = selectedObject();
    Band *b = selectedBand();
    // Object groups show for a selected object, the band group for a band without an object, and
    // the page group only when no band is selected.
    ui->grpObject->setVisible(o);
    ui->grpMemo->setVisible(o && o->kind() == ReportObject::Kind::Memo);
    ui->grpFrame->setVisible(o);
    ui->grpPicture->setVisible(o && o->kind() == ReportObject::Kind::Picture);
    ui->grpBand->setVisible(b && !o);
    ui->grpPage->setVisible(!b);
    if (o) {
        ui->txtObjectName->setText(o->name);
        ui->spnLeft->setValue(o->geometry.left());
        ui->spnTop->setValue(o->geometry.top());
        ui->spnWidth->setValue(o->geometry.width());
        ui->spnHeight->setValue(o->geometry.height());
        ui->chkVisible->setChecked(o->visible);
        const Frame *frame = nullptr;
        switch (o->kind()) {
        case ReportObject::Kind::Memo: {
            const auto &m = static_cast<const Memo &>(*o);
            frame = &m.frame;
            // Set only when different, so the text box is not reset while the user types in it.
            if (ui->txtText->toPlainText() != m.text)
                ui->txtText->setPlainText(m.text);
            ui->cmbFont->setCurrentFont(QFont(m.font.name));
            ui->spnFontSize->setValue(m.font.size);
            ui->chkBold->setChecked(m.font.bold);
            ui->chkItalic->setChecked(m.font.italic);
            ui->chkUnderline->setChecked(m.font.underline);
            ui->txtFontColor->setText(colorText(m.font.color));
            ui->txtFill->setText(colorText(m.fill));
            ui->cmbHAlign->setCurrentIndex(int(m.hAlign));
            ui->cmbVAlign->setCurrentIndex(int(m.vAlign));
            ui->chkWordWrap->setChecked(m.wordWrap);
            ui->cmbStretch->setCurrentIndex(int(m.stretch));
            ui->cmbFormatKind->setCurrentIndex(int(m.displayFormat.kind));
            ui->txtFormat->setText(m.displayFormat.formatStr);
            ui->txtHighlight->setText(
                m.highlights.isEmpty() ? QString() : m.highlights.first().condition);
            break;
        }
        case ReportObject::Kind::Picture: {
            const auto &p = static_cast<const Picture &>(*o);
            frame = &p.frame;
            ui->txtPictureFile->setText(p.fileLink);
            ui->txtPictureField->setText(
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
        // Frame side boxes are shown only for memos and pictures; every object kind has a frame,
        // so `frame` is set for all four.
        const bool sides
            = o->kind() == ReportObject::Kind::Memo || o->kind() == ReportObject::Kind::Picture;
        for (QCheckBox *c :
            { ui->chkFrameLeft, ui->chkFrameTop, ui->chkFrameRight, ui->chkFrameBottom })
            c->setVisible(sides);
        ui->chkFrameLeft->setChecked(frame->sides & Frame::Left);
        ui->chkFrameTop->setChecked(frame->sides & Frame::Top);
        ui->chkFrameRight->setChecked(frame->sides & Frame::Right);
        ui->chkFrameBottom->setChecked(frame->sides & Frame::Bottom);
        ui->spnFrameWidth->setValue(frame->width);
    } else if (b) {
        ui->txtBandName->setText(b->name);
        ui->cmbBandDataSet->clear();
        // Choices are the design's datasets plus data-field datasets not already listed, after an
        // empty first item for no dataset.
        QStringList sets = m_design.dataSets;
        for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
            if (!sets.contains(it.key(), Qt::CaseInsensitive))
                sets.append(it.key());
        ui->cmbBandDataSet->addItem(QString());
        ui->cmbBandDataSet->addItems(sets);
        ui->cmbBandDataSet->setCurrentText(b->dataSet);
        // Dataset applies only to data bands and the condition only to group headers; the other
        // bands show them disabled.
        ui->cmbBandDataSet->setEnabled(isDataBand(b->kind));
        ui->txtBandCondition->setText(b->condition);
        ui->txtBandCondition->setEnabled(b->kind == BandKind::GroupHeader);
        ui->spnBandHeight->setValue(b->height);
        ui->chkBandStretched->setChecked(b->stretched);
        ui->chkBandNewPage->setChecked(b->startNewPage);
        ui->chkBandVisible->setChecked(b->visible);
    }
    // Page values are refreshed on every call, visible or not, so the page group is current when
    // shown.
    if (Page *p = page()) {
        ui->chkLandscape->setChecked(p->landscape);
        ui->spnMarginLeft->setValue(p->leftMargin);
        ui->spnMarginTop->setValue(p->topMargin);
        ui->spnMarginRight->setValue(p->rightMargin);
        ui->spnMarginBottom->setValue(p->bottomMargin);
    }
    m_updating = false;
}

} // namespace report
