/*
 * Holds the visible flag and the pen of the page lines, and asks the diagram for a redraw when
 * either changes.
 */
#include "control/view/PageLines.h"

#include "control/Diagram.h"
#include "diagram/Graphics.h"

const TClassInfo& TPageLines::StaticClassInfo()
{
    static const TPropInfo visible = props::Bool<TPageLines>("Visible", &TPageLines::Visible, &TPageLines::SetVisible);
    static const TPropInfo pen = props::Object<TPageLines, TPen>("Pen", &TPageLines::Pen);
    static const TClassInfo info{"TPageLines", nullptr, {}, {&visible, &pen}, {}};
    return info;
}

TPageLines::TPageLines(TatDiagram* diagram)
    : FDiagram(diagram), FPen(std::make_unique<TPen>())
{
    FPen->SetOwner(this);
    FPen->SetStyle(psDot);
    // Attached after the dotted style is set, so building the object asks the diagram for no
    // redraw.
    FPen->OnChange = [this](TObject*) { FDiagram->Redraw(); };
}

TPageLines::~TPageLines() = default;

TPersistent* TPageLines::GetOwner() const
{
    return FDiagram;
}

void TPageLines::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    FDiagram->Redraw();
}

void TPageLines::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TPageLines*>(&source);
    if (!other)
        return TPersistent::Assign(source);
    // The setter skips the redraw when the value is the same; pen changes reach the diagram
    // through OnChange.
    SetVisible(other->FVisible);
    FPen->Assign(*other->FPen);
}
