#pragma once
// TatDiagram: the diagram control. It is at once the document (the objects, in
// z-order, with their selection and layers), its view and its controller.
// This header holds the document side; the view (diagram/view), the input state
// machine (diagram/input) and the output (diagram/output) add to the same class.
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "diagram/Component.h"
#include "diagram/DiagramControl.h"

class TFont;
class TCustomDiagramBlock;
class TCustomDiagramLine;
class TDiagramUndoStack;
class TCanvas;
class TStretchHandle;
class TGestureOverlay;
class TDiagramInput;
enum TDragMode : int;
class TTextCell;
class TDiagramMemo;
class QWidget;
class TDiagramRuler;
class TSnapGrid;
class TDiagramBackground;
class TDiagramScrollBar;
class TDiagramViewHost;
class TPageLines;
class TMargins;
class QIODevice;
class TStreamSink;
struct TStreamObject;
class QImage;
class QPicture;
enum TExportExtent : int;
struct TExportArea;

enum TDiagramKeyAction { kaEscape, kaMove, kaPage, kaResize, kaSelect };
using TDiagramKeyActions = TSet<TDiagramKeyAction>;
const TEnumInfo& DiagramKeyActionInfo();

enum TDiagramMouseState {
    msIdle, msRubberBand, msInserting, msInsertWait, msMoving, msHandleDrag, msPointWait, msPointInsert,
    msPanWait, msPanning, msCollapseClick, msZoomWait, msZooming
};

enum TMouseWheelMode { mwOff, mwHorizontal, mwVertical };
const TEnumInfo& MouseWheelModeInfo();
enum TBorderStyle { bsNone, bsSingle };
const TEnumInfo& BorderStyleInfo();
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
const TEnumInfo& BevelCutInfo();
enum THelpType { htKeyword, htContext };
const TEnumInfo& HelpTypeInfo();

// Output modes of a frame: the screen, a preview page, a printer page, an exported bitmap.
enum TOutputMode { omScreen = 0, omPreview = 1, omPrinter = 2, omExport = 3 };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TDiagramPaintEvent = std::function<void(TObject* Sender, TCanvas* ACanvas)>;
using TDControlEvent = std::function<void(TObject* Sender, TDiagramControl* ADControl)>;
using TBlockEvent = std::function<void(TObject* Sender, TCustomDiagramBlock* ABlock)>;
using TLinkEvent = std::function<void(TObject* Sender, TCustomDiagramLine* ALink)>;
using TDiagramCloseEditorEvent = std::function<void(TObject* Sender, TTextCell* ATextCell, bool AUpdate)>;
using TDControlMouseEvent = std::function<void(TObject* Sender, TDiagramControl* ADControl, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TDControlMouseMoveEvent = std::function<void(TObject* Sender, TDiagramControl* ADControl, TShiftState Shift, int X, int Y)>;
using TDiagramPosEvent = std::function<void(TObject* Sender, int X, int Y)>;
// The four ways SelectNeighbour looks from the selection.
enum TSelectDirection { sdUp, sdLeft, sdDown, sdRight };
using TDiagramLinkEvent = std::function<void(TObject* Sender, TDiagramControl* ADControl, TCustomDiagramLine* ALink, TLinkPoint* ALinkPoint)>;
using TAcceptAnchorEvent = std::function<void(TObject* Sender, TLinkPoint* ALink, TLinkPoint* AAnchor, bool& Accept)>;
using TAcceptLinkEvent = std::function<void(TObject* Sender, TCustomDiagramLine* ALink, TLinkPoint* Anchor1, TLinkPoint* Anchor2, bool& Accept)>;
using TDiagramDrawLinkPointEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TLinkPoint* ALinkPoint, const TPoint& APoint, bool& DrawingDone)>;
// Block painting: a handler that sets APainted replaces the default drawing.
using TDrawBlockEvent = std::function<void(TObject* Sender, TCustomDiagramBlock* ABlock, TCanvas* Canvas, const TRect& ARect, bool& APainted)>;
using TDrawShapeEvent = std::function<void(TObject* Sender, TCustomDiagramBlock* ABlock, TCanvas* Canvas, const TRect& ARect, double AAngle, bool& APainted)>;
// Replaces a block's outline polygon when it returns at least three points.
using TGetSurroundPtsEvent = std::function<void(TObject* Sender, TCustomDiagramBlock* ABlock, TPointArray& APts)>;

class TatDiagram : public TComponent {
    QM_CLASS_INFO
public:
    explicit TatDiagram(TComponent* owner = nullptr);
    ~TatDiagram() override;

    // ---- the four lists
    int DControlCount() const { return int(FDControls.size()); }
    TDiagramControl* DControls(int index) const { return FDControls[std::size_t(index)]; }
    int BlockCount() const { return int(FBlocks.size()); }
    TCustomDiagramBlock* Blocks(int index) const { return FBlocks[std::size_t(index)]; }
    int LineCount() const { return int(FLines.size()); }
    TCustomDiagramLine* Lines(int index) const { return FLines[std::size_t(index)]; }
    int SelectedCount() const { return int(FSelecteds.size()); }
    TDiagramControl* Selecteds(int index) const { return FSelecteds[std::size_t(index)]; }
    int SelectedBlockCount() const;
    int SelectedLineCount() const;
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
    TDiagramMouseState StartInsert(const QString& identifier, bool keepInserting);
    void CancelInsert();
    TDiagramControl* InsertingControl() const { return FInsertingControl; }
    bool KeepInserting() const { return FKeepInserting; }
    // The interaction state, as the gesture under way or the armed mode sees it.
    TDiagramMouseState MouseState() const;
    // Enters a waiting mode (msIdle, msInsertWait, msPointWait, msPanWait,
    // msZoomWait), dropping any gesture under way; the other states are
    // entered by gestures only and count as msIdle here.
    void SetMouseState(TDiagramMouseState state);
    // Hands the insertion template over to the diagram as the insertion completes.
    TDiagramControl* TakeInsertingControl();
    TDiagramControl* HoveredControl() const { return FHovered; }
    void SetHoveredControl(TDiagramControl* control) { FHovered = control; }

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
    void Redraw();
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
    TDiagramKeyActions KeyActions() const { return FKeyActions; }
    void SetKeyActions(TDiagramKeyActions value) { FKeyActions = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    // The diagram's own font, which objects with DiagramFont on follow.
    TFont* Font() const { return FFont.get(); }
    // The tooltip for a point in client coordinates; empty when none is shown.
    // The rectangle (client coordinates) is where the tooltip stays valid.
    bool HintAt(TPoint clientPoint, QString& hint, TRect& validRect) const;

    // ---- view (diagram/view): coordinates, zoom, scrolling, the frame
    // The window showing the diagram, if any; it tells the diagram its size.
    TDiagramViewHost* Host() const { return FHost; }
    void SetHost(TDiagramViewHost* host);
    // The area inside the window's border, scroll bars included, and the
    // thickness of a scroll bar. The client size is that area less the bars shown.
    void SetClientArea(int width, int height, int scrollBarExtent);
    int ClientWidth() const;
    int ClientHeight() const;

    TPoint DiagramToClient(TPoint p) const;
    TPoint DiagramToClient(TPointX p) const;
    TRect DiagramToClient(const TRect& r) const;
    TPoint ClientToDiagram(TPoint p) const;
    TRect ClientToDiagram(const TRect& r) const;
    // The client position of diagram point (0, 0).
    TPoint ViewOrigin() const;
    // The ruler under a client point, or none.
    TDiagramRuler* RulerAt(TPoint p) const;

    int Zoom() const;
    void SetZoom(int value);
    double ZoomFactor() const { return FZoomFactor; }
    double PrintZoomFactor() const { return FPrintZoomFactor; }
    void SetPrintZoomFactor(double value) { FPrintZoomFactor = value; }
    // The zoom factor of the current output mode.
    double EffectiveZoomFactor() const;
    // One step in or out (a click), or zoom to show a rectangle (diagram coordinates).
    void ZoomStep(bool up, const TRect& rect);
    static const double ZoomSteps[17];

    TOutputMode OutputMode() const { return FOutputMode; }
    TPoint OutputOffset() const { return FOutputOffset; }
    // Printer-to-screen ratios (printer dots per inch / screen dots per inch).
    double PrinterRatioX() const { return FPrinterRatioX; }
    double PrinterRatioY() const { return FPrinterRatioY; }
    void SetPrinterRatios(double kx, double ky);
    // Page margins in printer pixels (left, top, right, bottom).
    TRect PageMargins() const { return FPageMargins; }
    void SetPageMargins(const TRect& margins) { FPageMargins = margins; }
    // The export background colour of output mode 3.
    TColor ExportColor() const { return FExportColor; }
    void SetExportColor(TColor value) { FExportColor = value; }
    // The printer page geometry: false when there is no printer. Printing fills this.
    bool PrinterPageGeometry(double& kx, double& ky, int& printableWidth, int& printableHeight) const;
    // ---- output (diagram/output): printed pages, page pictures, bitmaps
    // The page count and offsets, printing and page pictures fail when there is
    // no printer or its page leaves nothing inside the margins.
    int PageCount() const;
    // The drawing offset in printer pixels that brings page N (from 1) to the page origin.
    TPoint PageOffset(int page) const;
    // Prints every page on the current printer (after the caller's print dialog).
    void Print();
    // Page N as it prints, recorded; the caller owns it.
    std::unique_ptr<QPicture> PageMetafile(int page);
    TExportArea GetExportExtent(TExportExtent kind) const;
    void CopyToBitmap(QImage& bitmap, TExportExtent kind);
    void CopyBitmapToClipboard(TExportExtent kind);
    // Opens the print preview window over all pages, modally.
    void ShowPreview();

    // Paints one frame in an output mode; mode 0 is restored afterwards, also on failure.
    void PaintDiagram(TCanvas* canvas, TOutputMode mode, TPoint offset);
    TRect GetClipRect(TCanvas* canvas) const;
    bool Painting() const { return FPainting; }
    int ScreenDPI() const;
    void UpdateScrollBars();
    // The mouse wheel: positive delta scrolls up/left.
    void MouseWheel(int delta);

    // ---- input (diagram/input): the window forwards its mouse and keyboard
    // events here, positions in client coordinates, keys as Qt key codes.
    // KeyDown leaves the key as it is: the window passes every key on.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void DblClick();
    void MouseLeave();
    void KeyDown(int& key, TShiftState shift);
    void KeyUp(int& key, TShiftState shift);

    // ---- view settings
    TDiagramRuler* LeftRuler() const { return FLeftRuler.get(); }
    TDiagramRuler* TopRuler() const { return FTopRuler.get(); }
    TSnapGrid* SnapGrid() const { return FSnapGrid.get(); }
    TDiagramBackground* Background() const { return FBackground.get(); }
    TDiagramScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
    TDiagramScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
    TPageLines* PageLines() const { return FPageLines.get(); }
    TMargins* Margins() const { return FMargins.get(); }
    // Rounds a point in diagram units to the snap grid while it is active.
    TPoint SnapPoint(TPoint p) const;
    // Snaps a client point through diagram coordinates while the grid is active.
    TPoint SnapClientPoint(TPoint p) const;

    bool PaintLinesFirst() const { return FPaintLinesFirst; }
    void SetPaintLinesFirst(bool value);
    int NettoExportOffset() const { return FNettoExportOffset; }
    void SetNettoExportOffset(int value) { FNettoExportOffset = value; }
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value);
    bool AutoPage() const { return FAutoPage; }
    void SetAutoPage(bool value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TMouseWheelMode MouseWheelMode() const { return FMouseWheelMode; }
    void SetMouseWheelMode(TMouseWheelMode value) { FMouseWheelMode = value; }
    TCursor LinkCursor() const { return FLinkCursor; }
    void SetLinkCursor(TCursor value) { FLinkCursor = value; }
    TCursor PanCursor() const { return FPanCursor; }
    void SetPanCursor(TCursor value) { FPanCursor = value; }
    TCursor ZoomCursor() const { return FZoomCursor; }
    void SetZoomCursor(TCursor value) { FZoomCursor = value; }
    bool IgnoreScreenDPI() const { return FIgnoreScreenDPI; }
    void SetIgnoreScreenDPI(bool value);
    bool ShowCrossIndicators() const { return FShowCrossIndicators; }
    void SetShowCrossIndicators(bool value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // The colour the screen frame is filled with.
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    bool IsColorStored() const { return !FParentColor; }
    bool IsFontStored() const { return !FParentFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool value) { FParentCtl3D = value; }
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value) { FBevelInner = value; }
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value) { FBevelOuter = value; }
    // General window properties kept for the stream.
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool value) { FAlignWithMargins = value; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value) { FCursor = value; }
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& value) { FHint = value; }
    THelpType HelpType() const { return FHelpType; }
    void SetHelpType(THelpType value) { FHelpType = value; }
    const QString& HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const QString& value) { FHelpKeyword = value; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }

    TDiagramPaintEvent OnBeforePaint;
    TDiagramPaintEvent OnAfterPaint;

    // ---- virtual operations, in slot order
    virtual void ToggleCollapse(TLinkPoint* linkPoint);
    virtual bool AcceptLink(TCustomDiagramLine* link, TLinkPoint* anchor1, TLinkPoint* anchor2);
    virtual void DrawDiagram(TCanvas* canvas);
    virtual const TClassInfo& StreamDiagramClass() const;
    virtual bool DoAfterDrawBlock(TCustomDiagramBlock* block, TCanvas* canvas, const TRect& rect);
    bool AcceptAnchor(TLinkPoint* linkPoint, TLinkPoint* anchor);

    // The link point within 5 units of P (diagram coordinates) on both axes:
    // blocks first, topmost first, then every object from the top of the
    // z-order. Hidden objects, the excluded one and, on request, selected ones
    // are skipped; with onlyCollapsable only points showing a collapse box count.
    TLinkPoint* FindLinkPointAt(TPoint p, const TDiagramControl* exclude = nullptr, bool onlyCollapsable = false,
                                bool skipSelected = false) const;
    // Draws one link point at its client position: the OnDrawLinkPoint
    // handler's drawing, a collapse box, or a small cross.
    void DrawLinkPoint(TCanvas* canvas, TLinkPoint* linkPoint, TPoint clientPoint);

    // ---- seams filled by the view, the stream and undo
    void UpdateExtent();
    // Asks the window showing the diagram, if any, to paint again.
    void RequestRepaint();
    void PushUndoStack(const QString& actionName);
    void ClearUndoStack();
    // Draws the link points of a block just painted (screen frames, ShowLinkPoints on).
    void DrawLinkPoints(TCanvas* canvas, TDiagramControl* control);
    // Draws the collapse boxes of an object over everything else (screen frames).
    void DrawCollapseBoxes(TCanvas* canvas, TDiagramControl* control);
    // Draws the page lines over the grid (screen frames).
    void DrawPageLines(TCanvas* canvas);
    // Moves a joining block's left-top corner onto the snap grid when the grid forces it.
    void ForceToGrid(TCustomDiagramBlock* block);
    // Closes the in-place editor without applying when it edits one of the object's cells.
    void CloseEditorFor(TDiagramControl* control);
    // Opens the in-place editor on the object's first text cell.
    void EditControlText(TDiagramControl* control);

    // ---- the in-place text editor
    // True while the editor is open; the cell it edits is then not drawn.
    bool IsEditingText() const;
    TTextCell* EditingCell() const;
    void EditCell(TTextCell* cell);
    void OpenEditor(TTextCell* cell);
    // Applies the edit when update is set, then hides the editor.
    void CloseEditor(bool update);
    TDiagramMemo* Editor() const { return FEditor; }
    // Puts an open editor back over its cell and redraws it (after each frame).
    void UpdateEditor();
    // The widget the editor lives on: the diagram window's drawing area.
    QWidget* EditorParent() const;
    // ---- files, streams and the undo history
    // Writes the diagram text to a temporary file beside the target and puts
    // it in place only once complete: a failed save keeps the old file.
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);
    // The text form, or (text false) the compact in-memory form.
    void SaveToStream(QIODevice& stream, bool text = true);
    void LoadFromStream(QIODevice& stream, bool text = true);
    QByteArray SaveToText();
    void LoadFromText(const QByteArray& text);
    // The walk the writers share: the diagram block, its settings and objects.
    void WriteDiagram(TStreamSink& sink);
    // Replaces the document by a parsed stream (the reading steps after parsing).
    void ReadStreamTree(const TStreamObject& root);
    void Loaded() override;

    // ---- the clipboard (diagram/Clipboard.cpp): diagram text plus an empty
    // entry of the private format that says the text is ours.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // The clipboard holds diagram objects.
    static bool CanPaste();
    // The text a copy of the selection puts on the clipboard.
    QByteArray CopyText();
    // Pastes diagram text; a text that fails to read leaves the diagram as it was.
    void PasteText(const QByteArray& text);

    void Undo();
    void Redo();
    QString NextUndoAction() const;
    QString NextRedoAction() const;
    TDiagramUndoStack* UndoStack() const { return FUndoStack.get(); }

    // ---- gestures (diagram/input). A double click arrives as a press with
    // ssDouble in the shift state.
    // The topmost shown object at a diagram point (blocks only when asked).
    TDiagramControl* FindControlAt(TPoint p, bool blocksOnly) const;
    // A handle of a selected object within 5 pixels of a diagram point.
    TStretchHandle* FindHandleAt(TPoint p) const;
    void SelectNeighbour(TSelectDirection direction);
    // Pan and zoom modes; the pointer command (CancelInsert) leaves them.
    // A press with Shift held zooms the other way.
    void StartPanMode();
    void StartZoomMode(bool zoomIn);
    // The cursor the window should show now.
    TCursor ScreenCursor() const;
    // The line class a press on a link point starts (set by the connection-line command).
    const QString& DefaultLineClass() const { return FDefaultLineClass; }
    void SetDefaultLineClass(const QString& identifier) { FDefaultLineClass = identifier; }
    TGestureOverlay* GestureOverlay() const { return FOverlay; }
    void SetGestureOverlay(TGestureOverlay* overlay) { FOverlay = overlay; }
    // Draws the preview of the gesture under way once more, onto a frame that
    // was painted afresh while the preview was showing.
    void DrawGesturePreview(TCanvas* canvas);
    // The gesture's start point (client coordinates).
    TPoint GestureStart() const;

    TDControlMouseEvent OnDControlMouseDown;
    TDControlMouseEvent OnDControlMouseUp;
    TDControlMouseMoveEvent OnDControlMouseMove;
    TDControlEvent OnDControlClick;
    TDControlEvent OnDControlDblClick;
    TBlockEvent OnBlockMouseEnter;
    TBlockEvent OnBlockMouseLeave;
    TNotifyEvent OnBeforeMove;
    TNotifyEvent OnAfterMove;
    TNotifyEvent OnBeforeResize;
    TNotifyEvent OnAfterResize;
    TDiagramPosEvent OnMoving;
    TDiagramPosEvent OnDControlResizing;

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
    TDiagramCloseEditorEvent OnCloseEditor;
    TAcceptAnchorEvent OnAcceptAnchor;
    TAcceptLinkEvent OnAcceptLink;
    TDiagramDrawLinkPointEvent OnDrawLinkPoint;
    TDrawBlockEvent OnDrawBlock;
    TDrawShapeEvent OnDrawShape;
    TDrawBlockEvent OnAfterDrawBlock;
    TGetSurroundPtsEvent OnGetSurroundPts;

    // ---- used by TDiagramControl when an object joins or leaves
    void AddDControl(TDiagramControl* control);
    void RemoveDControl(TDiagramControl* control);
    void AddBlock(TCustomDiagramBlock* block);
    void RemoveBlock(TCustomDiagramBlock* block);
    void AddLine(TCustomDiagramLine* line);
    void RemoveLine(TCustomDiagramLine* line);

    // Called by a ruler when it changed (grid size, repaint).
    void RulerChanged(TDiagramRuler* ruler, bool resized);

    static const TPropInfo& PropActiveLayers();
    static const TPropInfo& PropAutomaticNodes();
    static const TPropInfo& PropShowLinkPoints();
    static const TPropInfo& PropKeyActions();

private:
    void DiagramFontChanged();

    std::unique_ptr<TDiagramInput> FInput;
    TGestureOverlay* FOverlay = nullptr;
    QString FDefaultLineClass;
    void DestroyEditor();
    void UpdateRulerZoom();
    void SetZoomFactor(double z);
    // Paints one object when it meets the clip rectangle.
    void DrawControl(TCanvas* canvas, TDiagramControl* control, const TRect& clip);
    void UpdateCullRects();
    // Output units per diagram unit on each axis in the current output mode.
    TPointX OutputScale() const;
    void DrawRulers(TCanvas* canvas, const TRect& clip);

    std::deque<TDiagramControl*> FDControls;
    std::deque<TCustomDiagramBlock*> FBlocks;
    std::deque<TCustomDiagramLine*> FLines;
    std::deque<TDiagramControl*> FSelecteds;
    int FSelectionDepth = 0;
    int FUpdateDepth = 0;
    int FMoveDepth = 0;
    int FLoadDepth = 0;
    int FEditDepth = 0;
    bool FEditModified = false;
    bool FPainting = false;
    int FRedrawRequests = 0;
    unsigned FChangeStamp = 0;
    std::shared_ptr<void> FLineCrossingCache;
    TDiagramControl* FInsertingControl = nullptr;
    bool FKeepInserting = false;
    TDiagramControl* FHovered = nullptr;
    int FActiveLayers = 0;
    bool FAutomaticNodes = false;
    bool FShowLinkPoints = true;
    TDiagramKeyActions FKeyActions{kaEscape, kaMove, kaPage, kaResize, kaSelect};
    bool FShowHint = false;
    std::unique_ptr<TFont> FFont;
    // The in-place editor, a child of the diagram's window, created when first needed.
    TDiagramMemo* FEditor = nullptr;
    bool FParentFont = true;
    bool FApplyingParentFont = false;

    // ---- view state
    TDiagramViewHost* FHost = nullptr;
    int FAreaWidth = 200;
    int FAreaHeight = 200;
    int FScrollBarExtent = 0;
    double FZoomFactor = 1.0;
    double FPrintZoomFactor = 1.0;
    TOutputMode FOutputMode = omScreen;
    TPoint FOutputOffset;
    double FPrinterRatioX = 1.0;
    double FPrinterRatioY = 1.0;
    TRect FPageMargins{50, 50, 50, 50};
    TColor FExportColor = clWhite;
    bool FUpdatingScrollBars = false;
    // Surround rectangles (diagram units) and shown state of the objects in
    // z-order, kept from frame to frame until something changes, so that a
    // frame costs what is visible rather than what the document holds.
    std::vector<TRect> FCullRects;
    std::vector<char> FCullShown;
    bool FCullValid = false;
    int FExtentDepth = 0;
    std::unique_ptr<TDiagramRuler> FLeftRuler;
    std::unique_ptr<TDiagramRuler> FTopRuler;
    std::unique_ptr<TSnapGrid> FSnapGrid;
    std::unique_ptr<TDiagramBackground> FBackground;
    std::unique_ptr<TDiagramScrollBar> FHorzScrollBar;
    std::unique_ptr<TDiagramScrollBar> FVertScrollBar;
    std::unique_ptr<TPageLines> FPageLines;
    std::unique_ptr<TMargins> FMargins;
    bool FPaintLinesFirst = false;
    int FNettoExportOffset = 3;
    bool FAutoScroll = true;
    bool FAutoPage = false;
    TColor FBorderColor = clGray;
    TMouseWheelMode FMouseWheelMode = mwOff;
    TCursor FLinkCursor = crHandPoint;
    TCursor FPanCursor = crHandPoint;
    TCursor FZoomCursor = crDefault;
    bool FIgnoreScreenDPI = false;
    bool FShowCrossIndicators = false;
    TBorderStyle FBorderStyle = bsSingle;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    bool FParentCtl3D = false;
    TBevelCut FBevelInner = bvRaised;
    TBevelCut FBevelOuter = bvLowered;
    bool FAlignWithMargins = false;
    TCursor FCursor = crDefault;
    QString FHint;
    THelpType FHelpType = htContext;
    QString FHelpKeyword;
    int FHelpContext = 0;
    std::unique_ptr<TDiagramUndoStack> FUndoStack;
};

// Scope guards for the diagram's brackets: the closing call runs also when an
// exception leaves the scope. A failure of the closing call itself is passed on,
// unless another failure is already on its way out.
template <void (TatDiagram::*Begin)(), void (TatDiagram::*End)()>
class DiagramBracket {
public:
    explicit DiagramBracket(TatDiagram& diagram)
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
    TatDiagram& FDiagram;
    int FUncaught;
};

using SelectionChangeGuard = DiagramBracket<&TatDiagram::BeginSelectionChange, &TatDiagram::EndSelectionChange>;
using UpdateGuard = DiagramBracket<&TatDiagram::BeginUpdate, &TatDiagram::EndUpdate>;
using MovingGuard = DiagramBracket<&TatDiagram::BeginMoving, &TatDiagram::EndMoving>;
using LoadingGuard = DiagramBracket<&TatDiagram::BeginLoading, &TatDiagram::EndLoading>;
