#include "control/Diagram.h"

#include <utility>

#include "blocks/CustomDiagramBlock.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "control/input/DiagramInput.h"
#include "control/render/PageLines.h"
#include "control/view/DiagramBackground.h"
#include "control/view/DiagramRuler.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/ExtentEdges.h"
#include "control/view/Margins.h"
#include "control/view/SnapGrid.h"
#include "lines/CustomDiagramLine.h"

const TEnumInfo& DiagramKeyActionInfo()
{
    static const TEnumInfo info{"TDiagramKeyAction", {"kaEscape", "kaMove", "kaPage", "kaResize", "kaSelect"}};
    return info;
}

const TPropInfo& TatDiagram::PropKeyActions()
{
    static const TPropInfo p = props::Set<TatDiagram, TDiagramKeyAction>(
        "KeyActions", DiagramKeyActionInfo(), &TatDiagram::KeyActions, &TatDiagram::SetKeyActions);
    return p;
}

const TEnumInfo& MouseWheelModeInfo()
{
    static const TEnumInfo info{"TMouseWheelMode", {"mwOff", "mwHorizontal", "mwVertical"}};
    return info;
}

const TEnumInfo& BorderStyleInfo()
{
    static const TEnumInfo info{"TBorderStyle", {"bsNone", "bsSingle"}};
    return info;
}

const TEnumInfo& BevelCutInfo()
{
    static const TEnumInfo info{"TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
    return info;
}

const TEnumInfo& HelpTypeInfo()
{
    static const TEnumInfo info{"THelpType", {"htKeyword", "htContext"}};
    return info;
}

const TClassInfo& TatDiagram::StaticClassInfo()
{
    using D = TatDiagram;
    // General window properties: the program leaves them at their defaults.
    static const TPropInfo alignWithMargins = props::Bool<D>("AlignWithMargins", &D::AlignWithMargins, &D::SetAlignWithMargins, false);
    static const TPropInfo cursor = props::Cursor<D>("Cursor", &D::Cursor, &D::SetCursor, crDefault);
    static const TPropInfo hint = props::String<D>("Hint", &D::Hint, &D::SetHint);
    static const TPropInfo helpType = props::Enum<D, THelpType>("HelpType", HelpTypeInfo(), &D::HelpType, &D::SetHelpType, htContext);
    static const TPropInfo helpKeyword = props::String<D>("HelpKeyword", &D::HelpKeyword, &D::SetHelpKeyword);
    static const TPropInfo helpContext = props::Int<D>("HelpContext", &D::HelpContext, &D::SetHelpContext, 0);
    static const TPropInfo margins = props::Object<D, TMargins>("Margins", &D::Margins);
    // The diagram's own settings.
    static const TPropInfo paintLinesFirst = props::Bool<D>("PaintLinesFirst", &D::PaintLinesFirst, &D::SetPaintLinesFirst, false);
    static const TPropInfo nettoExportOffset = props::Int<D>("NettoExportOffset", &D::NettoExportOffset, &D::SetNettoExportOffset);
    static const TPropInfo autoScroll = props::Bool<D>("AutoScroll", &D::AutoScroll, &D::SetAutoScroll);
    static const TPropInfo autoPage = props::Bool<D>("AutoPage", &D::AutoPage, &D::SetAutoPage);
    static const TPropInfo background = props::Object<D, TDiagramBackground>("Background", &D::Background);
    static const TPropInfo snapGrid = props::Object<D, TSnapGrid>("SnapGrid", &D::SnapGrid);
    static const TPropInfo leftRuler = props::Object<D, TDiagramRuler>("LeftRuler", &D::LeftRuler);
    static const TPropInfo topRuler = props::Object<D, TDiagramRuler>("TopRuler", &D::TopRuler);
    static const TPropInfo zoom = props::Int<D>("Zoom", &D::Zoom, &D::SetZoom);
    static const TPropInfo borderColor = props::Color<D>("BorderColor", &D::BorderColor, &D::SetBorderColor);
    static const TPropInfo vertScrollBar = props::Object<D, TDiagramScrollBar>("VertScrollBar", &D::VertScrollBar);
    static const TPropInfo horzScrollBar = props::Object<D, TDiagramScrollBar>("HorzScrollBar", &D::HorzScrollBar);
    static const TPropInfo mouseWheelMode = props::Enum<D, TMouseWheelMode>("MouseWheelMode", MouseWheelModeInfo(), &D::MouseWheelMode, &D::SetMouseWheelMode);
    static const TPropInfo linkCursor = props::Cursor<D>("LinkCursor", &D::LinkCursor, &D::SetLinkCursor);
    static const TPropInfo panCursor = props::Cursor<D>("PanCursor", &D::PanCursor, &D::SetPanCursor);
    static const TPropInfo zoomCursor = props::Cursor<D>("ZoomCursor", &D::ZoomCursor, &D::SetZoomCursor);
    static const TPropInfo ignoreScreenDPI = props::Bool<D>("IgnoreScreenDPI", &D::IgnoreScreenDPI, &D::SetIgnoreScreenDPI);
    static const TPropInfo showCrossIndicators = props::Bool<D>("ShowCrossIndicators", &D::ShowCrossIndicators, &D::SetShowCrossIndicators);
    static const TPropInfo pageLines = props::Object<D, TPageLines>("PageLines", &D::PageLines);
    // Window properties a running program stores.
    static const TPropInfo bevelInner = props::Enum<D, TBevelCut>("BevelInner", BevelCutInfo(), &D::BevelInner, &D::SetBevelInner, bvRaised);
    static const TPropInfo bevelOuter = props::Enum<D, TBevelCut>("BevelOuter", BevelCutInfo(), &D::BevelOuter, &D::SetBevelOuter, bvLowered);
    static const TPropInfo borderStyle = props::Enum<D, TBorderStyle>("BorderStyle", BorderStyleInfo(), &D::BorderStyle, &D::SetBorderStyle);
    static const TPropInfo color = props::StoredIf(props::Color<D>("Color", &D::Color, &D::SetColor), &D::IsColorStored);
    static const TPropInfo font = props::StoredIf(props::Object<D, TFont>("Font", &D::Font), &D::IsFontStored);
    static const TPropInfo parentColor = props::Bool<D>("ParentColor", &D::ParentColor, &D::SetParentColor, true);
    static const TPropInfo parentCtl3D = props::Bool<D>("ParentCtl3D", &D::ParentCtl3D, &D::SetParentCtl3D, false);
    static const TPropInfo parentFont = props::Bool<D>("ParentFont", &D::ParentFont, &D::SetParentFont, true);

    static const TClassInfo info{"TatDiagram", &TComponent::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TatDiagram(owner); },
        {&PropName(), &PropTag(), &alignWithMargins, &cursor, &hint, &helpType, &helpKeyword, &helpContext, &margins,
         &paintLinesFirst, &nettoExportOffset, &TDiagramDocument::PropAutomaticNodes(), &autoScroll, &autoPage, &background, &snapGrid,
         &TDiagramDocument::PropShowLinkPoints(), &leftRuler, &topRuler, &zoom, &borderColor, &vertScrollBar, &horzScrollBar,
         &mouseWheelMode, &TDiagramDocument::PropActiveLayers(), &linkCursor, &panCursor, &zoomCursor, &ignoreScreenDPI,
         &showCrossIndicators, &pageLines, &PropKeyActions(), &bevelInner, &bevelOuter, &borderStyle, &color, &font,
         &parentColor, &parentCtl3D, &parentFont},
        {}};
    return info;
}

TatDiagram::TatDiagram(TComponent* owner)
    : TDiagramDocument(owner)
    , FInput(std::make_unique<TDiagramInput>(*this))
    , FLeftRuler(std::make_unique<TDiagramRuler>(this, rpLeft))
    , FTopRuler(std::make_unique<TDiagramRuler>(this, rpTop))
    , FSnapGrid(std::make_unique<TSnapGrid>(this))
    , FBackground(std::make_unique<TDiagramBackground>(this))
    , FHorzScrollBar(std::make_unique<TDiagramScrollBar>(this, sbHorizontal))
    , FVertScrollBar(std::make_unique<TDiagramScrollBar>(this, sbVertical))
    , FPageLines(std::make_unique<TPageLines>(this))
    , FMargins(std::make_unique<TMargins>(this))
{
}

TatDiagram::~TatDiagram()
{
    Destroying();
    TExtentEdges::Forget(*this);
    DestroyEditor();
    CancelInsert();
    // The objects go while the control is whole: leaving, they reach its view and input.
    while (!FDControls.empty())
        delete FDControls.front();
}

TCustomDiagramBlock* TatDiagram::Blocks(int index) const
{
    return static_cast<TCustomDiagramBlock*>(TDiagramDocument::Blocks(index));
}

TCustomDiagramLine* TatDiagram::Lines(int index) const
{
    return static_cast<TCustomDiagramLine*>(TDiagramDocument::Lines(index));
}

TDiagramMouseState TatDiagram::StartInsert(const QString& identifier, bool keepInserting)
{
    FKeepInserting = keepInserting;
    const TClassInfo* cls = DefaultDControlClass();
    if (const TRegDControl* entry = FindDControlEntry(identifier))
        if (entry->DControlClass && entry->DControlClass->InheritsFrom(TDiagramControl::StaticClassInfo())
            && entry->DControlClass->Create)
            cls = entry->DControlClass;
    if (FInsertingControl) {
        TDiagramControl* old = FInsertingControl;
        FInsertingControl = nullptr;
        delete old;
    }
    if (!cls)
        throw EComponentError(QString("Class %1 not found").arg(identifier));
    FInsertingControl = CreateDControl(*cls, identifier);
    UnselectAll();
    SetMouseState(FInsertingControl->InsertsPointByPoint() ? msPointWait : msInsertWait);
    return MouseState();
}

TDiagramControl* TatDiagram::TakeInsertingControl()
{
    return std::exchange(FInsertingControl, nullptr);
}

void TatDiagram::CancelInsert()
{
    TDiagramControl* pending = FInsertingControl;
    FInsertingControl = nullptr;
    delete pending;
    SetMouseState(msIdle);
}

void TatDiagram::Cleared()
{
    CancelInsert();
}

void TatDiagram::ControlLeaving(TDiagramControl* control)
{
    if (FHovered == control)
        FHovered = nullptr;
    if (TExtentEdges* edges = TExtentEdges::Find(*this))
        edges->Leaving(control);
    FInput->ControlRemoved(control);
}

void TatDiagram::ResetSettings()
{
    UpdateGuard update(*this);
    TDiagramDocument::ResetSettings();
    SetMouseState(msIdle);
    SetPrintZoomFactor(1.0);
    SetZoomFactor(1.0);
    FPageMargins = Rect(50, 50, 50, 50);
    FBackground->Reset();
    FSnapGrid->SetVisible(false);
    FSnapGrid->SetActive(false);
    FPageLines->SetVisible(false);
}

void TatDiagram::Redraw()
{
    // Something changed: where objects are may have changed too.
    FInput->InvalidateHits();
    if (FPainting) {
        ++FChangeStamp;
        return;
    }
    TDiagramDocument::Redraw();
}

void TatDiagram::NotifyModified()
{
    TDiagramDocument::NotifyModified();
}

void TatDiagram::ControlChanged(TDiagramControl* control)
{
    if (TExtentEdges* edges = TExtentEdges::Find(*this))
        edges->Changed(control, FDControls.size());
    // Past a quarter of the objects, measuring them all is as cheap.
    if (!FCullValid)
        return;
    if (FCullDirty.size() > FCullControls.size() / 4 + 16) {
        FCullValid = false;
        FCullDirty.clear();
        return;
    }
    FCullDirty.push_back(control);
}

const TClassInfo& TatDiagram::StreamDiagramClass() const
{
    return StaticClassInfo();
}


