#pragma once
// The diagram's input: the gesture in charge and what gestures share (the
// gesture start, the pressed object, the cursors, the hit snapshot).
// TatDiagram's mouse and key entry points hand their events to it.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "control/Diagram.h"
#include "control/input/HitIndex.h"

class EditStep;
class TDiagramView;
class TGesture;
struct TMouseInput;

class TDiagramInput {
public:
    explicit TDiagramInput(TatDiagram& diagram);
    ~TDiagramInput();
    TDiagramInput(const TDiagramInput&) = delete;
    TDiagramInput& operator=(const TDiagramInput&) = delete;

    TatDiagram& Diagram() const { return FDiagram; }
    TDiagramView& View() const { return *FDiagram.View(); }
    TGesture& Gesture() const { return *FGesture; }
    TDiagramMouseState State() const;

    // Puts a gesture in charge. The one it replaces lives on until the event
    // being handled is over, as it may be the one that asked for the change.
    void Switch(std::unique_ptr<TGesture> gesture);
    template <class G, class... Args>
    G& Start(Args&&... args)
    {
        auto gesture = std::make_unique<G>(*this, std::forward<Args>(args)...);
        G& started = *gesture;
        Switch(std::move(gesture));
        return started;
    }
    void Idle();
    // The mode of a waiting state; any other state counts as msIdle.
    void EnterMode(TDiagramMouseState state);

    // Brackets one event: gestures replaced during it go when it is over.
    class EventScope {
    public:
        explicit EventScope(TDiagramInput& input);
        ~EventScope();
        EventScope(const EventScope&) = delete;
        EventScope& operator=(const EventScope&) = delete;

    private:
        TDiagramInput& FInput;
    };

    // ---- the control's entry points: the window's mouse and keyboard events,
    // positions in client coordinates, keys as Qt key codes. KeyDown leaves
    // the key as it is: the window passes every key on.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void KeyDown(int& key, TShiftState shift);
    void SetMouseState(TDiagramMouseState state);
    void SelectNeighbour(TSelectDirection direction);
    void StartPanMode();
    void StartZoomMode(bool zoomIn);
    // The topmost shown object at a diagram point (blocks only when asked);
    // during a gesture it is looked up where objects were when it began.
    TDiagramControl* FindControlAt(TPoint p, bool blocksOnly);
    // A handle of a selected object within 5 pixels of a diagram point.
    TStretchHandle* FindHandleAt(TPoint p) const;
    void DrawGesturePreview(TCanvas* canvas);

    void ControlRemoved(TDiagramControl* control);
    void InvalidateHits() { Hits.Invalidate(); }

    // ---- what the gestures share
    // A link point from which the line being inserted may start, or none.
    TLinkPoint* SourceAt(TPoint p) const;
    // Whether a link point may be the source anchor of a line like the template.
    bool AcceptsAsSource(TLinkPoint* candidate, TDiagramControl* lineTemplate) const;
    bool DefaultLineAccepts(TLinkPoint* candidate) const;
    static TPoint LinkPointPosition(const TLinkPoint* linkPoint);
    // The click (when it is the pressed object) and mouse-up events of a release.
    void RaiseClickAndUp(TDiagramControl* control, const TMouseInput& e);
    TPoint ScrollPosition() const;
    void ScrollTo(TPoint position);
    // Ends a move or a handle drag: back to idle; one that changed something
    // raises `after` and marks the step changed; the step is committed.
    void FinishEdit(bool applied, const TNotifyEvent& after, EditStep& step);
    // Ends an insertion of the template by gesture: the template is applied
    // (apply) and joins the diagram as the undo step "insert", or is dropped.
    // True when it joined.
    bool CompleteInsertion(TGesture& gesture, bool cancelled, const std::function<void(TDiagramControl*)>& apply);

    TPoint GestureStart;          // client coordinates
    TDiagramControl* Pressed = nullptr;
    TCursor SavedCursor = crDefault;
    TCursor ScreenCursor = crDefault;
    bool ZoomModeIn = true;       // the zoom mode's direction
    // Where objects were when the gesture began; nothing moves until it ends.
    THitIndex Hits;

private:
    TatDiagram& FDiagram;
    std::unique_ptr<TGesture> FGesture;
    std::vector<std::unique_ptr<TGesture>> FRetired;
    int FEventDepth = 0;
};
