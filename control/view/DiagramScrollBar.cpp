/*
 * Keeps one scroll bar's settings and position, and turns line, page and direct scroll requests
 * into position changes. Update derives the scrollable range and the page step from the view size,
 * and later moves are clamped to that range. Moves go through ApplyPosition, which informs the
 * host's bar and, if asked, redraws the diagram; only while the diagram loads is a position stored
 * as it comes. Changed settings are handed to the diagram, which updates its scroll bars.
 */
#include "control/view/DiagramScrollBar.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "control/view/ViewHost.h"

const TEnumInfo& ScrollBarStyleInfo()
{
    static const TEnumInfo info{"TScrollBarStyle", {"ssRegular", "ssFlat", "ssHotTrack"}};
    return info;
}

const TClassInfo& TDiagramScrollBar::StaticClassInfo()
{
    using S = TDiagramScrollBar;
    static const TPropInfo color = props::Color<S>("Color", &S::Color, &S::SetColor, clBtnHighlight);
    static const TPropInfo increment = props::StoredIf(props::Int<S>("Increment", &S::Increment, &S::SetIncrement, 8), &S::IsIncrementStored);
    static const TPropInfo margin = props::Int<S>("Margin", &S::Margin, &S::SetMargin, 0);
    static const TPropInfo parentColor = props::Bool<S>("ParentColor", &S::ParentColor, &S::SetParentColor, true);
    static const TPropInfo position = props::Int<S>("Position", &S::Position, &S::SetPosition, 0);
    static const TPropInfo range = props::StoredIf(props::Int<S>("Range", &S::Range, &S::SetRange, 0), &S::IsRangeStored);
    static const TPropInfo smooth = props::Bool<S>("Smooth", &S::Smooth, &S::SetSmooth, false);
    static const TPropInfo size = props::Int<S>("Size", &S::Size, &S::SetSize, 0);
    static const TPropInfo style = props::Enum<S, TScrollBarStyle>("Style", ScrollBarStyleInfo(), &S::Style, &S::SetStyle, ssRegular);
    static const TPropInfo thumbSize = props::Int<S>("ThumbSize", &S::ThumbSize, &S::SetThumbSize, 0);
    static const TPropInfo tracking = props::Bool<S>("Tracking", &S::Tracking, &S::SetTracking, false);
    static const TPropInfo visible = props::Bool<S>("Visible", &S::Visible, &S::SetVisible, true);
    static const TClassInfo info{"TDiagramScrollBar", nullptr, {},
        {&color, &increment, &margin, &parentColor, &position, &range, &smooth, &size, &style, &thumbSize, &tracking, &visible},
        {}};
    return info;
}

TDiagramScrollBar::TDiagramScrollBar(TatDiagram* diagram, TScrollBarKind kind)
    : FDiagram(diagram), FKind(kind)
{
}

TPersistent* TDiagramScrollBar::GetOwner() const
{
    return FDiagram;
}

bool TDiagramScrollBar::IsRangeStored() const
{
    return !FDiagram->AutoScroll() && !FDiagram->AutoPage();
}

void TDiagramScrollBar::Changed()
{
    FDiagram->UpdateScrollBars();
}

void TDiagramScrollBar::SetColor(TColor value)
{
    // Cleared before the comparison, so that setting even the current colour detaches it from the
    // parent colour.
    FParentColor = false;
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TDiagramScrollBar::SetParentColor(bool value)
{
    if (value == FParentColor)
        return;
    FParentColor = value;
    // Turning the parent colour off keeps the colour as it is; only turning it on puts the default
    // back.
    if (value)
        FColor = clBtnHighlight;
    Changed();
}

void TDiagramScrollBar::SetIncrement(int value)
{
    // A line step of 0 or less would never move the view.
    value = std::max(1, value);
    if (value == FIncrement)
        return;
    FIncrement = value;
    Changed();
}

void TDiagramScrollBar::SetRange(int value)
{
    value = std::max(0, value);
    if (value == FRange)
        return;
    FRange = value;
    Changed();
}

void TDiagramScrollBar::SetSmooth(bool value)
{
    if (value == FSmooth)
        return;
    FSmooth = value;
    Changed();
}

void TDiagramScrollBar::SetSize(int value)
{
    if (value == FSize)
        return;
    FSize = value;
    Changed();
}

void TDiagramScrollBar::SetStyle(TScrollBarStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

void TDiagramScrollBar::SetThumbSize(int value)
{
    if (value == FThumbSize)
        return;
    FThumbSize = value;
    Changed();
}

void TDiagramScrollBar::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    Changed();
}

void TDiagramScrollBar::SetPosition(int value)
{
    // The range may still be unknown while loading, and clamping to it could lose the position
    // read; Update leaves it alone until loading is over.
    if (FDiagram->IsLoading()) {
        FPosition = value;
        return;
    }
    ApplyPosition(value, true);
}

// Positions outside 0 to FCalcRange are pulled to the nearer end. When that leaves the position
// unchanged, neither the host nor the diagram hears of it, so scrolling on at the end costs no
// repaint.
void TDiagramScrollBar::ApplyPosition(int value, bool repaint)
{
    value = std::clamp(value, 0, FCalcRange);
    if (value == FPosition)
        return;
    FPosition = value;
    if (TDiagramViewHost* host = FDiagram->View()->Host())
        host->ShowScrollBar(FKind, FVisible, FCalcRange, FViewSize, FPosition);
    if (repaint)
        FDiagram->Redraw();
}

// Takes the new view size and recomputes what depends on it. The host is told at the end in every
// case, because ApplyPosition stays silent when the position is unchanged although the range or
// view size may have changed.
void TDiagramScrollBar::Update(int viewSize)
{
    FViewSize = std::max(0, viewSize);
    // A range of 1,000 in a view of 400 leaves positions 0 to 600. A hidden bar gets 0, which also
    // returns its position to 0 once the diagram is loaded.
    FCalcRange = FVisible ? std::max(0, FRange - FViewSize) : 0;
    FPageIncrement = FViewSize * 9 / 10;
    // Smooth mode replaces the increment that was set: a view of 400 gives a page step of 360 and
    // a line step of 36.
    if (FSmooth)
        FIncrement = std::max(1, FPageIncrement / 10);
    // Re-applying the position clamps it to the new range. While the diagram
    // loads, the range is not known yet: a position read from the file waits
    // for the drawing it scrolls.
    if (!FDiagram->IsLoading())
        ApplyPosition(FPosition, false);
    // Flat-style settings (Style, Size, ThumbSize, Color) have no Qt counterpart
    // on this platform: they are kept for the stream only.
    if (TDiagramViewHost* host = FDiagram->View()->Host())
        host->ShowScrollBar(FKind, FVisible, FCalcRange, FViewSize, FPosition);
}

// A smooth scroll runs to its end inside this call, sleeping between the parts, so the calling
// thread is held until then.
void TDiagramScrollBar::StepBy(int amount, int steps)
{
    if (!FSmooth || steps <= 1) {
        ApplyPosition(FPosition + amount, true);
        return;
    }
    // Smooth scrolling: equal parts at least FDelay ms apart, each painted,
    // then the remainder of the division as one last step.
    int part = amount / steps;
    QElapsedTimer timer;
    for (int i = 0; i < steps; ++i) {
        if (i > 0) {
            qint64 waited = timer.isValid() ? timer.elapsed() : 0;
            if (waited < FDelay)
                QThread::msleep(static_cast<unsigned long>(FDelay - waited));
        }
        // Started before the move and the repaint, so the time they take counts toward the delay
        // and a slow repaint shortens the sleep.
        timer.start();
        ApplyPosition(FPosition + part, true);
        if (TDiagramViewHost* host = FDiagram->View()->Host())
            host->RepaintView();
    }
    // Scrolling by 100 in 8 steps moves 8 times 12 and then 4. Division truncates toward zero, so
    // scrolling back by 100 gives -12 and -4. An amount smaller than the number of steps moves
    // only here.
    if (int rest = amount - part * steps)
        ApplyPosition(FPosition + rest, true);
}

void TDiagramScrollBar::LineBy(int direction)
{
    StepBy(direction * FIncrement, FLineDiv);
}

void TDiagramScrollBar::PageBy(int direction)
{
    // A smooth page moves nine tenths of the view, so a strip of the old content stays in sight; a
    // plain one moves the full view size.
    if (FSmooth)
        StepBy(direction * FPageIncrement, FPageDiv);
    else
        StepBy(direction * FViewSize, 1);
}

void TDiagramScrollBar::ScrollTo(int position)
{
    ApplyPosition(position, true);
}

void TDiagramScrollBar::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TDiagramScrollBar*>(&source);
    if (!other)
        return TPersistent::Assign(source);
    FColor = other->FColor;
    FParentColor = other->FParentColor;
    FIncrement = other->FIncrement;
    FMargin = other->FMargin;
    FRange = other->FRange;
    FSmooth = other->FSmooth;
    FSize = other->FSize;
    FStyle = other->FStyle;
    FThumbSize = other->FThumbSize;
    FTracking = other->FTracking;
    FVisible = other->FVisible;
    // The copied range and visibility are passed on before the position is set, because
    // SetPosition clamps to the calculated range, not to Range itself.
    Changed();
    SetPosition(other->FPosition);
}
