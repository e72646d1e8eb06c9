#pragma once
// TatDiagram: the diagram control. It is the document (diagram/DiagramDocument)
// with the parts it owns: its view (TDiagramView: zoom, scrolling, extent,
// mapping, frames), its input state machine (TDiagramInput and the gestures)
// and its in-place editor. Its members are defined in Diagram.cpp, in
// DiagramText.cpp (the editor and the clipboard) and in DiagramOutput.cpp
// (printed pages, page pictures, bitmaps).
#include <functional>
#include <memory>
#include <vector>

#include "diagram/DiagramDocument.h"

class TFont;
class TCustomDiagramBlock;
class TCustomDiagramLine;
class TCanvas;
class TStretchHandle;
class TGestureOverlay;
class TDiagramInput;
class TDiagramView;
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
class QImage;
class QPicture;
enum TExportExtent : int;
struct TExportArea;
struct TPageGeometry;
struct TPrinterPage;
class QPainter;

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

using TDiagramPaintEvent = std::function<void(TObject* Sender, TCanvas* ACanvas)>;
using TDiagramCloseEditorEvent = std::function<void(TObject* Sender, TTextCell* ATextCell, bool AUpdate)>;
using TDControlMouseEvent = std::function<void(TObject* Sender, TDiagramControl* ADControl, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TDControlMouseMoveEvent = std::function<void(TObject* Sender, TDiagramControl* ADControl, TShiftState Shift, int X, int Y)>;
using TDiagramPosEvent = std::function<void(TObject* Sender, int X, int Y)>;
// The four ways SelectNeighbour looks from the selection.
enum TSelectDirection { sdUp, sdLeft, sdDown, sdRight };
using TDiagramDrawLinkPointEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TLinkPoint* ALinkPoint, const TPoint& APoint, bool& DrawingDone)>;

class TatDiagram : public TDiagramDocument {
    QM_CLASS_INFO
public:
    explicit TatDiagram(TComponent* owner = nullptr);
    ~TatDiagram() override;

    // The document's blocks and lines with their family's type.
    TCustomDiagramBlock* Blocks(int index) const;
    TCustomDiagramLine* Lines(int index) const;

    // ---- insertion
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
    void ResetSettings() override;
    void Redraw() override;
    void NotifyModified() override;
    TDrawContext DrawContext(TCanvas* canvas = nullptr) const override;
    bool ForcedGridPoint(TPoint& p) const override;
    void CloseEditorFor(TDiagramControl* control) override;
    void EditControlText(TDiagramControl* control) override;
    void UpdateExtent() override;
    void RequestRepaint() override;
    void ControlChanged(TDiagramControl* control) override;

    TDiagramKeyActions KeyActions() const { return FKeyActions; }
    void SetKeyActions(TDiagramKeyActions value) { FKeyActions = value; }
    // The tooltip for a point in client coordinates; empty when none is shown.
    // The rectangle (client coordinates) is where the tooltip stays valid.
    bool HintAt(TPoint clientPoint, QString& hint, TRect& validRect) const;

    // ---- the view: the window, zoom, scrolling, extent, mapping and frames
    TDiagramView* View() const { return FView.get(); }
    // The view's published names, kept callable on the control.
    int ClientWidth() const;
    int ClientHeight() const;
    TPoint DiagramToClient(TPoint p) const;
    TPoint DiagramToClient(TPointX p) const;
    TRect DiagramToClient(const TRect& r) const;
    TPoint ClientToDiagram(TPoint p) const;
    TRect ClientToDiagram(const TRect& r) const;
    int Zoom() const;
    void SetZoom(int value);
    // One step in or out (a click), or zoom to show a rectangle (diagram coordinates).
    void ZoomStep(bool up, const TRect& rect);
    int ScreenDPI() const;
    void UpdateScrollBars();
    // Paints one frame in an output mode; mode 0 is restored afterwards, also on failure.
    void PaintDiagram(TCanvas* canvas, TOutputMode mode, TPoint offset);
    TExportArea GetExportExtent(TExportExtent kind) const;

    // Page margins in printer pixels (left, top, right, bottom).
    TRect PageMargins() const { return FPageMargins; }
    void SetPageMargins(const TRect& margins) { FPageMargins = margins; }
    // The export background colour of output mode 3.
    TColor ExportColor() const { return FExportColor; }
    void SetExportColor(TColor value) { FExportColor = value; }
    // The printer page geometry: false when there is no printer. Printing fills this.
    bool PrinterPageGeometry(double& kx, double& ky, int& printableWidth, int& printableHeight) const;
    // ---- output: printed pages, page pictures, bitmaps
    // The page count and offsets, printing and page pictures fail when there is
    // no printer or its page leaves nothing inside the margins.
    int PageCount() const;
    // The drawing offset in printer pixels that brings page N (from 1) to the page origin.
    TPoint PageOffset(int page) const;
    // Prints every page on the current printer (after the caller's print dialog).
    void Print();
    // The pages Print prints, for a printer with that page, painted through
    // PAINTER on a device of the page's size and resolution; NEWPAGE(N) is
    // called before each page N after the first.
    void PrintPages(const TPrinterPage& page, QPainter& painter, const std::function<void(int)>& newPage);
    // Page N as it prints, recorded; the caller owns it.
    std::unique_ptr<QPicture> PageMetafile(int page);
    // Every page as PageMetafile records it, the pages measured once.
    std::vector<std::unique_ptr<QPicture>> PageMetafiles();
    void CopyToBitmap(QImage& bitmap, TExportExtent kind);
    // Rows Top .. Top + Rows - 1 of the picture CopyToBitmap draws for the
    // area, into a bitmap of those rows only (BitmapPixelFormat): a very
    // large picture can then be drawn and written a band at a time, never
    // held whole. CopyToBitmap draws in the same bands (PictureBandRows).
    // Smooth draws outlines antialiased; by default the pixels are the
    // screen's own.
    void CopyBandToBitmap(QImage& bitmap, const TExportArea& area, int top, int rows, bool smooth = false);
    void CopyBitmapToClipboard(TExportExtent kind);

    // ---- input: the window forwards its mouse and keyboard events here,
    // positions in client coordinates, keys as Qt key codes; the input state
    // machine handles them. KeyDown leaves the key as it is: the window
    // passes every key on.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void DblClick();
    void MouseLeave();
    void KeyDown(int& key, TShiftState shift);
    void KeyUp(int& key, TShiftState shift);

    // ---- view settings (published; the rulers and scroll bars are the view's)
    TDiagramRuler* LeftRuler() const;
    TDiagramRuler* TopRuler() const;
    TSnapGrid* SnapGrid() const { return FSnapGrid.get(); }
    TDiagramBackground* Background() const { return FBackground.get(); }
    TDiagramScrollBar* HorzScrollBar() const;
    TDiagramScrollBar* VertScrollBar() const;
    TPageLines* PageLines() const { return FPageLines.get(); }
    TMargins* Margins() const { return FMargins.get(); }
    // Rounds a point in diagram units to the snap grid while it is active.
    TPoint SnapPoint(TPoint p) const;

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
    // ---- the clipboard: diagram text plus an
    // empty entry of the private format that says the text is ours.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // The clipboard holds diagram objects.
    static bool CanPaste();
    // The text a copy of the selection puts on the clipboard.
    QByteArray CopyText();
    // Pastes diagram text; a text that fails to read leaves the diagram as it was.
    void PasteText(const QByteArray& text);

    // ---- gestures (the input state machine). A double click arrives as a
    // press with ssDouble in the shift state.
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
    TDiagramCloseEditorEvent OnCloseEditor;
    TDiagramDrawLinkPointEvent OnDrawLinkPoint;

    static const TPropInfo& PropKeyActions();

protected:
    void ControlLeaving(TDiagramControl* control) override;
    void Cleared() override;

private:
    // The parts the control owns reach the document's lists and the hover state.
    friend class TDiagramView;
    friend class TDiagramInput;

    std::unique_ptr<TDiagramView> FView;
    std::unique_ptr<TDiagramInput> FInput;
    TGestureOverlay* FOverlay = nullptr;
    QString FDefaultLineClass;
    void DestroyEditor();
    // Page N of a measured set of pages, recorded as it prints.
    std::unique_ptr<QPicture> RecordPage(const TPageGeometry& geometry, TSize grid, int page);

    TDiagramControl* FInsertingControl = nullptr;
    bool FKeepInserting = false;
    TDiagramControl* FHovered = nullptr;
    TDiagramKeyActions FKeyActions{kaEscape, kaMove, kaPage, kaResize, kaSelect};
    // The in-place editor, a child of the diagram's window, created when first needed.
    TDiagramMemo* FEditor = nullptr;

    // The printer page being printed on by PrintPages, which may be no printer's.
    const TPrinterPage* FPrintingPage = nullptr;
    TRect FPageMargins{50, 50, 50, 50};
    TColor FExportColor = clWhite;
    std::unique_ptr<TSnapGrid> FSnapGrid;
    std::unique_ptr<TDiagramBackground> FBackground;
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
};
