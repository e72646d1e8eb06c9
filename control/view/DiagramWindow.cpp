/*
 * Paints the diagram into an image kept between paints and copies that image to the viewport, so
 * previews can be drawn onto it without painting the diagram again. Changes set a dirty flag, and
 * the next paint or overlay renders a new frame first. Scrolling runs both ways: ShowScrollBar
 * sets the Qt bars, and bars the user moves come back through BarAction or scrollContentsBy, with
 * a flag that keeps the first from setting off the last. Mouse and key events are translated into
 * the diagram's own values and handed to it.
 */
#include "control/view/DiagramWindow.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "diagram/ErrorSink.h"
#include "control/Diagram.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "control/view/DiagramScrollBar.h"

namespace {

// Key events pass NoButton and yield modifiers only. Qt's mouse events give the buttons down after
// the event, so a press includes the new button and a release lacks the one let go.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (modifiers & Qt::ShiftModifier)
        s.Include(ssShift);
    if (modifiers & Qt::AltModifier)
        s.Include(ssAlt);
    if (modifiers & Qt::ControlModifier)
        s.Include(ssCtrl);
    if (buttons & Qt::LeftButton)
        s.Include(ssLeft);
    if (buttons & Qt::RightButton)
        s.Include(ssRight);
    if (buttons & Qt::MiddleButton)
        s.Include(ssMiddle);
    return s;
}

// Returns false and leaves out unset for a button with no counterpart, such as the back button, so
// callers test the result before reading out.
bool ButtonOf(Qt::MouseButton button, TMouseButton& out)
{
    switch (button) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    default: return false;
    }
}

// The shapes of the window system's cursors the diagram names.
Qt::CursorShape CursorShapeOf(TCursor cursor)
{
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crDrag: case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

// The diagram is not owned and must outlive the window, since the destructor still calls it.
TDiagramWindow::TDiagramWindow(TatDiagram* diagram, QWidget* parent)
    : QAbstractScrollArea(parent), FDiagram(diagram)
{
    setFocusPolicy(Qt::StrongFocus);
    // The frame covers the whole viewport: no background erase, no system fill.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // actionTriggered comes after Qt has moved the slider position but before that becomes the
    // value, so BarAction can still put it back.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { RunReportingErrors([&] { BarAction(sbHorizontal, a); }); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { RunReportingErrors([&] { BarAction(sbVertical, a); }); });
    resize(200, 200);
    BorderChanged();
    FDiagram->View()->SetHost(this);
    FDiagram->SetGestureOverlay(this);
    // BorderChanged reported the area before this window was the view's host; this call repeats it
    // with the host in place.
    UpdateClientArea();
}

// Each link is cleared only if it still points here, because another window may have taken over
// the diagram.
TDiagramWindow::~TDiagramWindow()
{
    if (FDiagram->View()->Host() == this)
        FDiagram->View()->SetHost(nullptr);
    if (FDiagram->GestureOverlay() == this)
        FDiagram->SetGestureOverlay(nullptr);
}

// ---- the host side

void TDiagramWindow::InvalidateView()
{
    FFrameDirty = true;
    viewport()->update();
}

void TDiagramWindow::RepaintView()
{
    FFrameDirty = true;
    viewport()->repaint();
}

void TDiagramWindow::ShowScrollBar(TScrollBarKind kind, bool enabled, int maximum, int page, int position)
{
    QScrollBar* bar = kind == sbHorizontal ? horizontalScrollBar() : verticalScrollBar();
    const TDiagramScrollBar* settings = kind == sbHorizontal ? FDiagram->HorzScrollBar() : FDiagram->VertScrollBar();
    // Changing the range or value can make Qt call scrollContentsBy, which would send the position
    // back to the diagram. With the value at 80, a new maximum of 50 pulls it to 50 before the
    // wanted position is set.
    FSyncingBars = true;
    if (kind == sbHorizontal)
        setHorizontalScrollBarPolicy(enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    else
        setVerticalScrollBarPolicy(enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // ScrollBarAsNeeded shows a bar only while its range is not empty, so an enabled bar with
    // maximum 0 stays hidden.
    bar->setRange(0, maximum);
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(std::max(1, settings->Increment()));
    bar->setTracking(settings->Tracking());
    if (bar->value() != position)
        bar->setValue(position);
    FSyncingBars = false;
}

int TDiagramWindow::ScrollBarExtent() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

int TDiagramWindow::LogicalDpi() const
{
    return logicalDpiY();
}

int TDiagramWindow::TextHeight(const TFont& font) const
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font()->Assign(font);
    return canvas.TextHeight();
}

void TDiagramWindow::TakeFocus()
{
    setFocus();
}

void TDiagramWindow::BorderChanged()
{
    if (FDiagram->BorderStyle() == bsSingle) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, ToQColor(FDiagram->BorderColor()));
        setPalette(p);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    update();
    // The frame's width comes off the contents: a window of 200 by 200 with the one-pixel border
    // leaves 198 by 198.
    UpdateClientArea();
}

void TDiagramWindow::UpdateClientArea()
{
    // The area inside the border, scroll bars included: the diagram decides
    // which bars show and what room they leave.
    QRect area = contentsRect();
    RunReportingErrors([&] { FDiagram->View()->SetClientArea(area.width(), area.height(), ScrollBarExtent()); });
}

// ---- painting

void TDiagramWindow::RenderFrame()
{
    // On a screen of more pixels than logical units the frame has the
    // screen's pixels, so shapes and text are drawn sharp, not scaled up.
    const qreal ratio = viewport()->devicePixelRatioF();
    // Rounded to whole pixels: at ratio 1.5 a viewport of 201 by 101 needs 301.5 by 151.5, so the
    // image is 302 by 152. An empty viewport counts as 1 by 1, since an image without size cannot
    // be painted on.
    const QSize size = (QSizeF(viewport()->size().expandedTo(QSize(1, 1))) * ratio).toSize();
    // While nothing is dirty and size and ratio match, the image is left alone, and with it
    // whatever was drawn over the frame.
    if (!FFrameDirty && FFrame.size() == size && FFrame.devicePixelRatio() == ratio)
        return;
    if (FFrame.size() != size)
        FFrame = QImage(size, QImage::Format_RGB32);
    // A new image starts at ratio 1; with the ratio set, QPainter works on it in the viewport's
    // logical units.
    FFrame.setDevicePixelRatio(ratio);
    // Cleared before painting, so an InvalidateView made while the diagram paints marks the frame
    // dirty again and is not lost.
    FFrameDirty = false;
    ++FFrameSerial;
    RunReportingErrors([&] {
        TCanvas canvas(&FFrame);
        FDiagram->PaintDiagram(&canvas, omScreen, TPoint{});
        // A gesture under way keeps its preview on the new frame, so the
        // next step erases exactly what it drew.
        FDiagram->DrawGesturePreview(&canvas);
    });
    // An open text editor follows the fresh frame (scrolled or zoomed).
    RunReportingErrors([&] { FDiagram->UpdateEditor(); });
}

TCanvas* TDiagramWindow::BeginOverlay()
{
    // Rendering comes first because it can replace the image the canvas draws on. The window owns
    // the canvas, and EndOverlay destroys it, so the caller must not use it after that.
    RenderFrame();
    FOverlayCanvas = std::make_unique<TCanvas>(&FFrame);
    return FOverlayCanvas.get();
}

void TDiagramWindow::EndOverlay()
{
    FOverlayCanvas.reset();
    // Without the dirty flag the next paint copies the image as it is, drawing included;
    // InvalidateView would paint the diagram afresh.
    viewport()->update();
}

// The canvas lives only for the call to draw, so draw must not keep the pointer.
void TDiagramWindow::DrawOverFrame(const std::function<void(TCanvas*)>& draw)
{
    RenderFrame();
    RunReportingErrors([&] {
        TCanvas canvas(&FFrame);
        draw(&canvas);
    });
    viewport()->update();
}

void TDiagramWindow::paintEvent(QPaintEvent*)
{
    RenderFrame();
    QPainter painter(viewport());
    painter.drawImage(0, 0, FFrame);
}

bool TDiagramWindow::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        QString hint;
        TRect valid;
        bool shown = false;
        RunReportingErrors([&] { shown = FDiagram->HintAt(TPoint{help->pos().x(), help->pos().y()}, hint, valid); });
        // Qt hides the tip once the mouse leaves the given rectangle, so a hint lasts only over
        // the area it is valid for.
        if (shown && !hint.isEmpty())
            QToolTip::showText(help->globalPos(), hint, viewport(),
                               QRect(valid.Left, valid.Top, valid.Width(), valid.Height()));
        else
            QToolTip::hideText();
        return true;
    }
    case QEvent::Leave:
        RunReportingErrors([&] { FDiagram->MouseLeave(); });
        ApplyCursor();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TDiagramWindow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateClientArea();
    FFrameDirty = true;
}

// ---- scrolling

void TDiagramWindow::BarAction(TScrollBarKind kind, int action)
{
    TDiagramScrollBar* bar = kind == sbHorizontal ? FDiagram->HorzScrollBar() : FDiagram->VertScrollBar();
    QScrollBar* qbar = kind == sbHorizontal ? horizontalScrollBar() : verticalScrollBar();
    if (!bar->Visible())
        return;
    // Smooth line and page steps are animated by the diagram's bar; the
    // plain steps, the thumb and the ends Qt moves itself (scrollContentsBy).
    if (!bar->Smooth())
        return;
    int direction = 0;
    bool page = false;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: direction = 1; break;
    case QAbstractSlider::SliderSingleStepSub: direction = -1; break;
    case QAbstractSlider::SliderPageStepAdd: direction = 1; page = true; break;
    case QAbstractSlider::SliderPageStepSub: direction = -1; page = true; break;
    default: return;
    }
    // Qt takes the slider position as the value when this handler returns. Putting back the
    // diagram's position cancels Qt's own step, which would otherwise come on top of the animated
    // one: from 40 with a step of 10, the slider stands at 50 here and returns to 40.
    qbar->setSliderPosition(bar->Position());
    RunReportingErrors([&] {
        if (page)
            bar->PageBy(direction);
        else
            bar->LineBy(direction);
    });
    setFocus();
}

// The distances are not needed, as the bars already hold their new values; only an axis whose bar
// differs from the diagram is scrolled.
void TDiagramWindow::scrollContentsBy(int, int)
{
    if (FSyncingBars)
        return;
    RunReportingErrors([&] {
        if (FDiagram->HorzScrollBar()->Position() != horizontalScrollBar()->value())
            FDiagram->HorzScrollBar()->ScrollTo(horizontalScrollBar()->value());
        if (FDiagram->VertScrollBar()->Position() != verticalScrollBar()->value())
            FDiagram->VertScrollBar()->ScrollTo(verticalScrollBar()->value());
        FDiagram->Redraw();
    });
    setFocus();
}

void TDiagramWindow::wheelEvent(QWheelEvent* event)
{
    // No scrolling of Qt's own: the diagram's wheel mode decides.
    int delta = event->angleDelta().y();
    if (delta == 0)
        delta = event->angleDelta().x();
    RunReportingErrors([&] { FDiagram->View()->MouseWheel(delta); });
    event->accept();
}

// ---- input

void TDiagramWindow::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    TMouseButton button;
    if (!ButtonOf(event->button(), button))
        return;
    QPoint p = event->position().toPoint();
    // A press on the diagram applies an open text edit first.
    RunReportingErrors([&] {
        if (FDiagram->IsEditingText())
            FDiagram->CloseEditor(true);
    });
    RunReportingErrors([&] { FDiagram->MouseDown(button, ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y()); });
    ApplyCursor();
}

void TDiagramWindow::ApplyCursor()
{
    const Qt::CursorShape shape = CursorShapeOf(FDiagram->ScreenCursor());
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void TDiagramWindow::mouseMoveEvent(QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    RunReportingErrors([&] { FDiagram->MouseMove(ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y()); });
    ApplyCursor();
}

void TDiagramWindow::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!ButtonOf(event->button(), button))
        return;
    QPoint p = event->position().toPoint();
    RunReportingErrors([&] { FDiagram->MouseUp(button, ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y()); });
    ApplyCursor();
}

// Qt sends this event in place of the second press, so MouseDown is called here, with ssDouble
// added, ahead of DblClick.
void TDiagramWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    TShiftState shift = ShiftOf(event->modifiers(), event->buttons());
    shift.Include(ssDouble);
    TMouseButton button;
    QPoint p = event->position().toPoint();
    RunReportingErrors([&] {
        if (ButtonOf(event->button(), button))
            FDiagram->MouseDown(button, shift, p.x(), p.y());
        FDiagram->DblClick();
    });
}

void TDiagramWindow::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // KeyDown shows that it took the key by setting key to 0, which the test below relies on.
    RunReportingErrors([&] { FDiagram->KeyDown(key, ShiftOf(event->modifiers(), Qt::NoButton)); });
    // Keys the diagram did not take go to the window around it (shortcuts);
    // the scroll area's own arrow-key scrolling is not wanted.
    if (key == 0)
        event->accept();
    else
        event->ignore();
}

void TDiagramWindow::keyReleaseEvent(QKeyEvent* event)
{
    int key = event->key();
    RunReportingErrors([&] { FDiagram->KeyUp(key, ShiftOf(event->modifiers(), Qt::NoButton)); });
    // Keys the diagram did not take go to the window around it (shortcuts);
    // the scroll area's own arrow-key scrolling is not wanted.
    if (key == 0)
        event->accept();
    else
        event->ignore();
}
