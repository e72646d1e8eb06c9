/*
 * Holds the text cells of a diagram object, with their bounds, font, angle, layout and frame, and
 * lays out the cells of a line along its points. A change to a frame goes to the frame's Changed,
 * on to the cell, and through OnUpdate of the collection to the owning control. A cell either
 * follows the font and angle of its control or has its own: FDControlFont and FDControlAngle
 * record which, and FApplyingOwnerFont marks a font that is being copied from the control, so that
 * it is not taken for one set on the cell.
 */
#include "diagram/TextCell.h"

#include <algorithm>

#include "diagram/BlockDrawer.h"
#include "diagram/DiagramControl.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"

// ---- TTextCellFrame

const TClassInfo& TTextCellFrame::StaticClassInfo()
{
    static const TPropInfo color = props::Color<TTextCellFrame>("Color", &TTextCellFrame::Color, &TTextCellFrame::SetColor);
    static const TPropInfo brush = props::Object<TTextCellFrame, TBrush>("Brush", &TTextCellFrame::Brush);
    static const TPropInfo pen = props::Object<TTextCellFrame, TPen>("Pen", &TTextCellFrame::Pen);
    static const TPropInfo transparent = props::Bool<TTextCellFrame>("Transparent", &TTextCellFrame::Transparent, &TTextCellFrame::SetTransparent);
    static const TPropInfo autoFrame = props::Bool<TTextCellFrame>("AutoFrame", &TTextCellFrame::AutoFrame, &TTextCellFrame::SetAutoFrame);
    static const TPropInfo autoFrameMargin = props::Int<TTextCellFrame>("AutoFrameMargin", &TTextCellFrame::AutoFrameMargin, &TTextCellFrame::SetAutoFrameMargin);
    static const TPropInfo visible = props::Bool<TTextCellFrame>("Visible", &TTextCellFrame::Visible, &TTextCellFrame::SetVisible);
    // The list holds addresses, so the descriptors must live as long as the table, hence static.
    // Brush and pen have no setter here; they are changed in place through the objects the getters
    // return.
    static const TClassInfo info{"TTextCellFrame", nullptr, {},
        {&color, &brush, &pen, &transparent, &autoFrame, &autoFrameMargin, &visible}, {}};
    return info;
}

TTextCellFrame::TTextCellFrame(TTextCell* owner)
    : FOwner(owner)
{
    // Colour and style are set before OnChange is connected. The cell builds its frame in its own
    // initializer list, so a report at this point would call Changed on a cell that is still being
    // constructed.
    FBrush->SetColor(clWhite);
    FBrush->SetStyle(bsSolid);
    FBrush->SetOwner(this);
    FBrush->OnChange = [this](TObject*) { Changed(); };
    FPen->SetOwner(this);
    FPen->OnChange = [this](TObject*) { Changed(); };
}

TTextCellFrame::~TTextCellFrame() = default;

TPersistent* TTextCellFrame::GetOwner() const
{
    return FOwner;
}

void TTextCellFrame::Changed()
{
    // A frame without a cell can be edited as well; its changes are then reported to nobody.
    if (FOwner)
        FOwner->Changed();
}

void TTextCellFrame::SetColor(TColor value)
{
    if (value != FColor) {
        FColor = value;
        Changed();
    }
}

void TTextCellFrame::SetTransparent(bool value)
{
    if (value != FTransparent) {
        FTransparent = value;
        Changed();
    }
}

void TTextCellFrame::SetAutoFrame(bool value)
{
    if (value != FAutoFrame) {
        FAutoFrame = value;
        Changed();
    }
}

void TTextCellFrame::SetAutoFrameMargin(int value)
{
    if (value != FAutoFrameMargin) {
        FAutoFrameMargin = value;
        Changed();
    }
}

void TTextCellFrame::SetVisible(bool value)
{
    if (value != FVisible) {
        FVisible = value;
        Changed();
    }
}

void TTextCellFrame::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TTextCellFrame*>(&source);
    if (!other)
        return TPersistent::Assign(source);
    // Copying through the setters reports only the values that differ, each by itself. Brush and
    // pen are copied into this frame's own objects, so the two frames never share one.
    SetColor(other->FColor);
    FBrush->Assign(*other->FBrush);
    FPen->Assign(*other->FPen);
    SetTransparent(other->FTransparent);
    SetAutoFrame(other->FAutoFrame);
    SetAutoFrameMargin(other->FAutoFrameMargin);
    SetVisible(other->FVisible);
}

// ---- TTextCell

const TClassInfo& TTextCell::StaticClassInfo()
{
    static const TPropInfo font = props::StoredIf(props::Object<TTextCell, TFont>("Font", &TTextCell::Font), &TTextCell::IsFontStored);
    static const TPropInfo dcontrolAngle = props::Bool<TTextCell>("DControlAngle", &TTextCell::DControlAngle, &TTextCell::SetDControlAngle);
    static const TPropInfo angle = props::StoredIf(props::Float<TTextCell>("Angle", &TTextCell::Angle, &TTextCell::SetAngle), &TTextCell::IsAngleStored);
    static const TPropInfo left = props::Int<TTextCell>("Left", &TTextCell::Left, &TTextCell::SetLeft);
    static const TPropInfo top = props::Int<TTextCell>("Top", &TTextCell::Top, &TTextCell::SetTop);
    static const TPropInfo width = props::Int<TTextCell>("Width", &TTextCell::Width, &TTextCell::SetWidth);
    static const TPropInfo height = props::Int<TTextCell>("Height", &TTextCell::Height, &TTextCell::SetHeight);
    static const TPropInfo text = props::String<TTextCell>("Text", &TTextCell::Text, &TTextCell::SetText);
    static const TPropInfo clip = props::Bool<TTextCell>("Clip", &TTextCell::Clip, &TTextCell::SetClip);
    static const TPropInfo wordWrap = props::Bool<TTextCell>("WordWrap", &TTextCell::WordWrap, &TTextCell::SetWordWrap);
    static const TPropInfo dcontrolFont = props::Bool<TTextCell>("DControlFont", &TTextCell::DControlFont, &TTextCell::SetDControlFont);
    static const TPropInfo alignment = props::Enum<TTextCell, TAlignment>("Alignment", AlignmentInfo(), &TTextCell::Alignment, &TTextCell::SetAlignment);
    static const TPropInfo vertAlign = props::Enum<TTextCell, TVertAlign>("VertAlign", VertAlignInfo(), &TTextCell::VertAlign, &TTextCell::SetVertAlign);
    static const TPropInfo rotateFont = props::Bool<TTextCell>("RotateFont", &TTextCell::RotateFont, &TTextCell::SetRotateFont);
    static const TPropInfo cellFrame = props::Object<TTextCell, TTextCellFrame>("CellFrame", &TTextCell::CellFrame);
    static const TPropInfo visible = props::Bool<TTextCell>("Visible", &TTextCell::Visible, &TTextCell::SetVisible);
    // The order matters when a cell is read back. Font comes before DControlFont, because setting
    // a font clears that flag, and the flag read afterwards has the last word. DControlAngle comes
    // before Angle, so a stored angle arrives after the flag has been dealt with.
    static const TClassInfo info{"TTextCell", nullptr, {},
        {&font, &dcontrolAngle, &angle, &left, &top, &width, &height, &text, &clip, &wordWrap, &dcontrolFont,
         &alignment, &vertAlign, &rotateFont, &cellFrame, &visible},
        {}};
    return info;
}

TTextCell::TTextCell(TDiagramControl* owner)
    : FCellFrame(this)
{
    FFont->SetOwner(this);
    FFont->OnChange = [this](TObject*) { FontSettingChanged(); };
    // Not yet in its collection: take the object's font and angle directly.
    if (owner) {
        // DControl() would still give null here, so the Sync methods could do nothing. The font
        // goes through CopyOwnerFont to leave FDControlFont as it is, and the angle is written to
        // the field because SetAngle would clear FDControlAngle.
        CopyOwnerFont(*owner->Font());
        FAngle = owner->Angle();
    }
}

TTextCell::~TTextCell() = default;

TDiagramControl* TTextCell::DControl() const
{
    // Null when the cell is in no collection, in one of another type, or in one without an owner.
    // Callers have to check for it.
    auto* cells = dynamic_cast<TTextCells*>(Collection());
    return cells ? cells->OwnerControl() : nullptr;
}

TRect TTextCell::CellDiagramRect() const
{
    TRect r = CellRect();
    // Without a control there is nothing to translate by, and the cell's own rectangle is returned
    // as it stands.
    if (TDiagramControl* owner = DControl())
        return owner->TranslateCellRect(r);
    return r;
}

void TTextCell::CopyOwnerFont(const TFont& font)
{
    // Assign can fire the font's OnChange, which runs FontSettingChanged while this flag is up.
    // The flag has to come down on an exception too; left up, a font later set on the cell itself
    // would no longer end the following.
    FApplyingOwnerFont = true;
    try {
        FFont->Assign(font);
    } catch (...) {
        FApplyingOwnerFont = false;
        throw;
    }
    FApplyingOwnerFont = false;
}

void TTextCell::SyncControlFont()
{
    TDiagramControl* owner = DControl();
    // A cell with its own font is left alone, so this can be called for a cell whether it follows
    // or not.
    if (!owner || !FDControlFont)
        return;
    CopyOwnerFont(*owner->Font());
    FDControlFont = true;
}

void TTextCell::SyncControlAngle()
{
    TDiagramControl* owner = DControl();
    if (!owner || !FDControlAngle)
        return;
    // Written to the field, since SetAngle would end the following. Nothing is reported from here;
    // SetDControlAngle calls Changed itself afterwards.
    FAngle = owner->Angle();
    FDControlAngle = true;
}

void TTextCell::FontSettingChanged()
{
    // A font set directly on the cell stops it following its object.
    if (!FApplyingOwnerFont)
        FDControlFont = false;
    // Reported in both cases, since a font taken over from the object changes the look of the cell
    // just as much.
    Changed();
}

void TTextCell::SetDControlFont(bool value)
{
    if (value == FDControlFont)
        return;
    // The flag is set first because SyncControlFont does nothing while it is false. Switching it
    // off therefore keeps the font the cell has at that moment.
    FDControlFont = value;
    SyncControlFont();
    Changed();
}

void TTextCell::SetDControlAngle(bool value)
{
    if (value == FDControlAngle)
        return;
    // A stored angle follows DControlAngle in the stream; it must be the only
    // angle that counts for a cell read with its own angle.
    if (!value)
        if (TDiagramControl* owner = DControl(); owner && owner->IsReading())
            FAngle = 0;
    FDControlAngle = value;
    SyncControlAngle();
    Changed();
}

void TTextCell::SetAngle(double value)
{
    if (value == FAngle)
        return;
    FAngle = value;
    // A new angle of its own ends the following, as a new font does in FontSettingChanged.
    FDControlAngle = false;
    Changed();
}

void TTextCell::SetBounds(int x1, int y1, int x2, int y2)
{
    TRect r = NormalizeRect(x1, y1, x2, y2);
    // Compared after normalizing, so the same rectangle is not reported again. The four fields are
    // then written together with one Changed, where SetLeft, SetTop, SetWidth and SetHeight would
    // be four separate calls.
    if (r == CellRect())
        return;
    FLeft = r.Left;
    FTop = r.Top;
    FWidth = r.Width();
    FHeight = r.Height();
    Changed();
}

void TTextCell::SetText(const QString& value)
{
    if (value != FText) {
        FText = value;
        Changed();
    }
}

void TTextCell::SetClip(bool value)
{
    if (value != FClip) {
        FClip = value;
        Changed();
    }
}

void TTextCell::SetWordWrap(bool value)
{
    if (value != FWordWrap) {
        FWordWrap = value;
        Changed();
    }
}

void TTextCell::SetAlignment(TAlignment value)
{
    if (value != FAlignment) {
        FAlignment = value;
        Changed();
    }
}

void TTextCell::SetVertAlign(TVertAlign value)
{
    if (value != FVertAlign) {
        FVertAlign = value;
        Changed();
    }
}

void TTextCell::SetRotateFont(bool value)
{
    if (value != FRotateFont) {
        FRotateFont = value;
        Changed();
    }
}

void TTextCell::SetVisible(bool value)
{
    if (value != FVisible) {
        FVisible = value;
        Changed();
    }
}

void TTextCell::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TTextCell*>(&source);
    if (!other)
        return TCollectionItem::Assign(source);
    TCollection* cells = Collection();
    // Holds the collection's reports back while the setters run. Each BeginUpdate needs its
    // EndUpdate, also when a setter throws, or the collection would stay in its updating state. A
    // cell outside a collection is copied without this.
    if (cells)
        cells->BeginUpdate();
    try {
        SetBounds(other->CellRect());
        SetText(other->FText);
        SetClip(other->FClip);
        SetWordWrap(other->FWordWrap);
        SetAlignment(other->FAlignment);
        SetVertAlign(other->FVertAlign);
        SetRotateFont(other->FRotateFont);
        SetVisible(other->FVisible);
        FFont->Assign(*other->FFont);
        // The copy keeps the source's font as its own, even if the source was following its
        // object. Set here explicitly, so it does not depend on the font having reported a change.
        FDControlFont = false;
        SetAngle(other->FAngle);
        // Must come after SetAngle, which clears the flag when the angle differs. If the source
        // follows its object, this cell then takes the angle of its own control instead of the
        // copied one.
        SetDControlAngle(other->FDControlAngle);
    } catch (...) {
        if (cells)
            cells->EndUpdate();
        throw;
    }
    if (cells)
        cells->EndUpdate();
    // Called even when no setter found a difference, so an Assign is always followed by a change
    // report.
    Changed();
}

// ---- TTextCells

TTextCells::TTextCells(TDiagramControl* owner)
    : TOwnedCollection<TTextCell>(owner, [owner] { return std::make_unique<TTextCell>(owner); }), FOwnerControl(owner)
{
    // The factory above hands the owner to every new cell, which is how a cell gets the object's
    // font and angle before it belongs to the collection.
    OnUpdate = [this](TCollection*, TCollectionItem*) {
        if (FOwnerControl)
            FOwnerControl->Changed();
    };
}

// ---- cells of lines

void PlaceLineTextCells(TTextCells* cells, const TPointXArray& points, int mode)
{
    const int pointCount = int(points.size());
    // Mode 1 keeps a single cell for the whole line, any other mode one per segment: 4 points give
    // 3 cells. The max keeps an empty point list from asking for -1.
    const int wanted = mode == 1 ? 1 : std::max(0, pointCount - 1);
    auto boundsOf = [&](int a, int b) {
        TPoint p{qm::Round(points[std::size_t(a)].X), qm::Round(points[std::size_t(a)].Y)};
        TPoint q{qm::Round(points[std::size_t(b)].X), qm::Round(points[std::size_t(b)].Y)};
        TRect r{std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y)};
        // Text on a short or upright segment still gets a readable width.
        if (r.Width() < 200) {
            // Half of what is missing goes to each side, so the cell stays centred on its segment.
            // For x from 0 to 50, grow is 75 and the cell runs from -75 to 125. An odd shortfall
            // leaves it one unit under 200.
            int grow = qm::Div(200 - r.Width(), 2);
            r.Left -= grow;
            r.Right += grow;
        }
        return r;
    };

    cells->BeginUpdate();
    try {
        // Cells are removed from the end, so those that remain keep their index, and with it their
        // segment and text.
        while (cells->Count() > wanted)
            cells->Delete(cells->Count() - 1);
        while (cells->Count() < wanted) {
            TTextCell* cell = cells->AddItem();
            // Only cells added here get these settings. Those already present are just moved, so
            // what was set on them survives a change of the line.
            cell->SetVertAlign(vaCenter);
            cell->SetWordWrap(true);
            cell->SetAngle(0);
            cell->SetRotateFont(true);
        }
        if (mode == 1) {
            if (pointCount >= 2) {
                // An even count takes the middle segment: 4 points give m = 2 and points 1 and 2.
                // An odd count has a middle point and spans both segments beside it: 5 points give
                // 1 and 3. With fewer than two points the cell keeps its bounds.
                int m = qm::Div(pointCount, 2);
                cells->Items(0)->SetBounds(boundsOf(m - 1, m + pointCount % 2));
            }
        } else {
            // Cell k belongs to the segment from point k to k + 1; wanted is one less than the
            // number of points, so k + 1 stays in range.
            for (int k = 0; k < wanted; ++k)
                cells->Items(k)->SetBounds(boundsOf(k, k + 1));
        }
    } catch (...) {
        cells->EndUpdate();
        throw;
    }
    cells->EndUpdate();
}
