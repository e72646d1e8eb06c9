#pragma once
// TDiagramDocument: the objects of a diagram in z-order, their selection and
// layers, the update / loading / moving brackets, the events, the stream walk
// and the undo history. It knows objects only through TDiagramControl; the
// diagram control (control/Diagram.h) adds view, input, output and the in-place
// editor on top, through the virtual hooks at the end of the public part.
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "diagram/Component.h"
#include "diagram/DiagramControl.h"
#include "diagram/DrawContext.h"

class TFont;
class TCustomDiagramBlock;
class TCustomDiagramLine;
class TDiagramUndoStack;
class TCanvas;
class TTextCell;
class QIODevice;
class TStreamSink;
struct TStreamObject;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TDControlEvent = std::function<void(TObject* Sender, TDiagramControl* ADControl)>;
using TBlockEvent = std::function<void(TObject* Sender, TCustomDiagramBlock* ABlock)>;
using TLinkEvent = std::function<void(TObject* Sender, TCustomDiagramLine* ALink)>;
using TDiagramLinkEvent = std::function<void(TObject* Sender, TDiagramControl* ADControl, TCustomDiagramLine* ALink, TLinkPoint* ALinkPoint)>;
using TAcceptAnchorEvent = std::function<void(TObject* Sender, TLinkPoint* ALink, TLinkPoint* AAnchor, bool& Accept)>;
using TAcceptLinkEvent = std::function<void(TObject* Sender, TCustomDiagramLine* ALink, TLinkPoint* Anchor1, TLinkPoint* Anchor2, bool& Accept)>;
// Block painting: a handler that sets APainted replaces the default drawing.
using TDrawBlockEvent = std::function<void(TObject* Sender, TCustomDiagramBlock* ABlock, TCanvas* Canvas, const TRect& ARect, bool& APainted)>;
using TDrawShapeEvent = std::function<void(TObject* Sender, TCustomDiagramBlock* ABlock, TCanvas* Canvas, const TRect& ARect, double AAngle, bool& APainted)>;
// Replaces a block's outline polygon when it returns at least three points.
using TGetSurroundPtsEvent = std::function<void(TObject* Sender, TCustomDiagramBlock* ABlock, TPointArray& APts)>;

class TDiagramDocument : public TComponent {
public:
    explicit TDiagramDocument(TComponent* owner = nullptr);
    ~TDiagramDocument() override;

    // ---- the four lists
    int DControlCount() const { return int(FDControls.size()); }
    TDiagramControl* DControls(int index) const { return FDControls[std::size_t(index)]; }
    // Blocks and lines as objects; the diagram control hands them out with their family's type.
    int BlockCount() const { return int(FBlocks.size()); }
    TDiagramControl* Blocks(int index) const { return FBlocks[std::size_t(index)]; }
    int LineCount() const { return int(FLines.size()); }
    TDiagramControl* Lines(int index) const { return FLines[std::size_t(index)]; }
    int SelectedCount() const { return int(FSelecteds.size()); }
    TDiagramControl* Selecteds(int index) const { return FSelecteds[std::size_t(index)]; }
    // The blocks and lines whose Selected reads true; kept as objects are
    // selected, unselected, restricted, inserted and removed, because the
    // commands ask after every event.
    int SelectedBlockCount() const { return FSelectedBlockCount; }
    int SelectedLineCount() const { return FSelectedLineCount; }
    int IndexOfDControl(const TDiagramControl* control) const;

    // ---- selection
    void SelectAll();
    void UnselectAll();
    void SelectInRect(const TRect& rect);
    void SelectDControl(TDiagramControl* control);
    void UnselectDControl(TDiagramControl* control);

    // ---- editing
    void DeleteSelection(TControlRestrictions mask);
    void BringToFront(TDiagramControl* control);
    void SendToBack(TDiagramControl* control);
    void BringSelectedToFront();
    void SendSelectedToBack();
    void MoveSelection(int dx, int dy);
    TDiagramControl* CreateDControl(const TClassInfo& cls, const QString& identifier);
    QString MakeUniqueName(const TDiagramControl* control) const;

    void Clear();
    virtual void ResetSettings();

    // ---- brackets; each Begin must be matched by its End, also on failure
    // (the guards below do that).
    void BeginSelectionChange();
    void EndSelectionChange();
    void BeginUpdate() { ++FUpdateDepth; }
    void EndUpdate();
    void BeginMoving() { ++FMoveDepth; }
    void EndMoving();
    void BeginLoading() { ++FLoadDepth; }
    void EndLoading();
    int UpdateDepth() const { return FUpdateDepth; }
    int SelectionChangeDepth() const { return FSelectionDepth; }
    int MoveDepth() const { return FMoveDepth; }
    int LoadDepth() const { return FLoadDepth; }
    bool Moving() const { return FMoveDepth > 0; }

    // ---- change notification
    virtual void Redraw();
    // How many repaints were asked for (tests, and the view to coalesce).
    int RedrawRequests() const { return FRedrawRequests; }
    // Bumped whenever objects may have changed; data built from the objects
    // (the side lines' crossing index) is stale once it differs.
    unsigned ChangeStamp() const { return FChangeStamp; }
    // Where the line family keeps its crossing index for this diagram.
    std::shared_ptr<void>& LineCrossingCache() { return FLineCrossingCache; }
    virtual void NotifyModified();
    // The bracket of an editing step (diagram/EditStep.h): OnModified waits
    // for its end; EndEditStep is true when the outermost step saw a change.
    void BeginEditStep() { ++FEditDepth; }
    bool EndEditStep();
    bool IsLayerActive(int layer) const;

    // ---- document settings
    int ActiveLayers() const { return FActiveLayers; }
    void SetActiveLayers(int value);
    bool AutomaticNodes() const { return FAutomaticNodes; }
    void SetAutomaticNodes(bool value);
    bool ShowLinkPoints() const { return FShowLinkPoints; }
    void SetShowLinkPoints(bool value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    // The diagram's own font, which objects with DiagramFont on follow.
    TFont* Font() const { return FFont.get(); }

    virtual bool DoAfterDrawBlock(TCustomDiagramBlock* block, TCanvas* canvas, const TRect& rect);

    // ---- files, streams and the undo history
    // Writes the diagram text to a temporary file beside the target and puts
    // it in place only once complete: a failed save keeps the old file.
    void SaveToFile(const QString& fileName);
    // The same for a text made beforehand.
    static void SaveTextToFile(const QByteArray& text, const QString& fileName);
    void LoadFromFile(const QString& fileName);
    // The text form, or (text false) the compact in-memory form.
    void SaveToStream(QIODevice& stream, bool text = true);
    void LoadFromStream(QIODevice& stream, bool text = true);
    QByteArray SaveToText();
    // What SaveToText gives, converted from the undo history's current step
    // instead of walking every object again; none once the document changed
    // since that step.
    std::optional<QByteArray> UndoStepText();
    void LoadFromText(const QByteArray& text);
    // The walk the writers share: the diagram block, its settings and objects.
    void WriteDiagram(TStreamSink& sink);
    // Replaces the document by a parsed stream (the reading steps after parsing).
    void ReadStreamTree(const TStreamObject& root);
    // The same, letting go of each object's part of the parsed form once the
    // object is made, so a large file's parsed form and its objects do not
    // take their full room at the same time.
    void ReadStreamTree(TStreamObject&& root);
    void Loaded() override;

    void PushUndoStack(const QString& actionName);
    void ClearUndoStack();
    void Undo();
    void Redo();
    QString NextUndoAction() const;
    QString NextRedoAction() const;
    TDiagramUndoStack* UndoStack() const { return FUndoStack.get(); }
    // A run with no one to undo anything (checking or converting files from
    // a shell) keeps no history: no snapshot is taken after loading or
    // after a step. Turning it off drops what was kept.
    bool KeepsUndoHistory() const { return FKeepsUndoHistory; }
    void SetKeepsUndoHistory(bool keep);
    // Routes again each of `controls` that is a line whose ends drifted from
    // their anchors (after reading).
    void RerouteAnchoredLines(const std::vector<TDiagramControl*>& controls);

    // Expires when the document is destroyed: commands bound to a diagram
    // from outside hold this instead of reaching a dangling pointer.
    std::weak_ptr<const void> LifeToken() const { return FLifeToken; }

    // ---- events
    TDControlEvent OnInsertDControl;
    TDControlEvent OnRemoveDControl;
    TBlockEvent OnInsertBlock;
    TLinkEvent OnInsertLink;
    TDControlEvent OnSelectDControl;
    TDControlEvent OnUnselectDControl;
    TNotifyEvent OnSelectionChanging;
    TNotifyEvent OnSelectionChanged;
    TNotifyEvent OnModified;
    TDiagramLinkEvent OnLinkAdded;
    TDiagramLinkEvent OnLinkRemoved;
    TAcceptAnchorEvent OnAcceptAnchor;
    TAcceptLinkEvent OnAcceptLink;
    TDrawBlockEvent OnDrawBlock;
    TDrawShapeEvent OnDrawShape;
    TDrawBlockEvent OnAfterDrawBlock;
    TGetSurroundPtsEvent OnGetSurroundPts;

    // ---- used by TDiagramControl when an object joins or leaves
    void AddDControl(TDiagramControl* control);
    void RemoveDControl(TDiagramControl* control);
    void AddBlock(TDiagramControl* block);
    void RemoveBlock(TDiagramControl* block);
    void AddLine(TDiagramControl* line);
    void RemoveLine(TDiagramControl* line);
    // Brings the selection counts up to date with what the object's Selected reads now.
    void RecountSelected(TDiagramControl* control);

    // ---- what the document asks of whatever shows and edits it; a document
    // on its own has no view, so it answers for an unscaled screen.
    // The drawing context of the current output: how objects map diagram
    // units to the device outside a frame (previews, shape regions, the editor).
    virtual TDrawContext DrawContext(TCanvas* canvas = nullptr) const;
    // Where a joining object's corner goes when the snap grid forces it;
    // false when nothing is forced.
    virtual bool ForcedGridPoint(TPoint& p) const { return false; }
    // Closes the in-place editor without applying when it edits one of the object's cells.
    virtual void CloseEditorFor(TDiagramControl* control) {}
    // Opens the in-place editor on the object's first text cell.
    virtual void EditControlText(TDiagramControl* control) {}
    // Fits the scrollable area to the objects.
    virtual void UpdateExtent() {}
    // Asks the window showing the diagram, if any, to paint again.
    virtual void RequestRepaint() {}
    // One object changed (or joined): what is kept per object, such as the
    // view's culling rectangles, is brought up to date for it alone.
    virtual void ControlChanged(TDiagramControl* control) {}
    // An object of the diagram took a change mark; the undo history writes
    // these alone while no object came, went or changed places.
    void NoteChangeMark(TDiagramControl* control) { FMarkedControls.push_back(control); }
    // Bumped whenever objects come, go or change places.
    unsigned OrderStamp() const { return FOrderStamp; }

    static const TPropInfo& PropActiveLayers();
    static const TPropInfo& PropAutomaticNodes();
    static const TPropInfo& PropShowLinkPoints();

protected:
    // An object is leaving the document (before it is taken off the lists).
    virtual void ControlLeaving(TDiagramControl* control) {}
    // The whole document was cleared and its settings reset.
    virtual void Cleared() {}
    // The diagram follows its parent window's font until the font is changed;
    // while the parent's font is applied the change is not the user's own.
    bool FParentFont = true;
    bool FApplyingParentFont = false;

    // The control's view and input walk the lists directly, every frame and
    // every mouse move; they change them only through the operations above.
    std::deque<TDiagramControl*> FDControls;
    std::deque<TDiagramControl*> FBlocks;
    std::deque<TDiagramControl*> FLines;
    std::deque<TDiagramControl*> FSelecteds;
    int FUpdateDepth = 0;
    unsigned FChangeStamp = 0;

private:
    // Undo and Redo rebuild only the objects that differ, on the lists directly.
    friend class TDiagramUndoStack;
    // Both reading forms; `spent` is the parsed form itself when its object
    // blocks may be emptied as they are read.
    void ReadStreamTree(const TStreamObject& root, TStreamObject* spent);
    void DiagramFontChanged();

    void LeaveFamilyList(TDiagramControl* control);

    int FSelectedBlockCount = 0;
    int FSelectedLineCount = 0;
    int FSelectionDepth = 0;
    int FMoveDepth = 0;
    int FLoadDepth = 0;
    int FRedrawRequests = 0;
    int FEditDepth = 0;
    bool FEditModified = false;
    std::shared_ptr<void> FLineCrossingCache;
    std::vector<TDiagramControl*> FMarkedControls;
    unsigned FOrderStamp = 0;
    int FActiveLayers = 0;
    bool FAutomaticNodes = false;
    bool FShowLinkPoints = true;
    bool FShowHint = false;
    bool FKeepsUndoHistory = true;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TDiagramUndoStack> FUndoStack;
    std::shared_ptr<const void> FLifeToken = std::make_shared<char>(0);
};

// Scope guards for the document's brackets: the closing call runs also when an
// exception leaves the scope. A failure of the closing call itself is passed on,
// unless another failure is already on its way out.
template <void (TDiagramDocument::*Begin)(), void (TDiagramDocument::*End)()>
class DiagramBracket {
public:
    explicit DiagramBracket(TDiagramDocument& diagram)
        : FDiagram(diagram), FUncaught(std::uncaught_exceptions())
    {
        (FDiagram.*Begin)();
    }
    ~DiagramBracket() noexcept(false)
    {
        if (std::uncaught_exceptions() > FUncaught) {
            try {
                (FDiagram.*End)();
            } catch (...) {
            }
        } else {
            (FDiagram.*End)();
        }
    }
    DiagramBracket(const DiagramBracket&) = delete;
    DiagramBracket& operator=(const DiagramBracket&) = delete;

private:
    TDiagramDocument& FDiagram;
    int FUncaught;
};

using SelectionChangeGuard = DiagramBracket<&TDiagramDocument::BeginSelectionChange, &TDiagramDocument::EndSelectionChange>;
using UpdateGuard = DiagramBracket<&TDiagramDocument::BeginUpdate, &TDiagramDocument::EndUpdate>;
using MovingGuard = DiagramBracket<&TDiagramDocument::BeginMoving, &TDiagramDocument::EndMoving>;
using LoadingGuard = DiagramBracket<&TDiagramDocument::BeginLoading, &TDiagramDocument::EndLoading>;
