/*
 * Holds the text, visibility, font and angle of a text cell and reports changes to the diagram
 * object that owns the cells. A cell either follows its object's font and angle or keeps its own;
 * two flags record which, and a followed value is not stored. Changes end in Changed(), and the
 * collection's update callback calls the owner's Changed().
 */
#include "blocks/TextCell.h"

#include "diagram/DiagramControl.h"
#include "diagram/Graphics.h"

const TClassInfo& TTextCell::StaticClassInfo()
{
    static const TPropInfo font = props::StoredIf(props::Object<TTextCell, TFont>("Font", &TTextCell::Font), &TTextCell::IsFontStored);
    static const TPropInfo dcontrolAngle = props::Bool<TTextCell>("DControlAngle", &TTextCell::DControlAngle, &TTextCell::SetDControlAngle);
    static const TPropInfo angle = props::StoredIf(props::Float<TTextCell>("Angle", &TTextCell::Angle, &TTextCell::SetAngle), &TTextCell::IsAngleStored);
    static const TPropInfo text = props::String<TTextCell>("Text", &TTextCell::Text, &TTextCell::SetText);
    static const TPropInfo dcontrolFont = props::Bool<TTextCell>("DControlFont", &TTextCell::DControlFont, &TTextCell::SetDControlFont);
    static const TPropInfo visible = props::Bool<TTextCell>("Visible", &TTextCell::Visible, &TTextCell::SetVisible);
    static const TClassInfo info{"TTextCell", nullptr, {}, {&font, &dcontrolAngle, &angle, &text, &dcontrolFont, &visible}, {}};
    return info;
}

TTextCell::TTextCell()
    : FFont(std::make_unique<TFont>())
{
    FFont->SetOwner(this);
    FFont->OnChange = [this](TObject*) { FontSettingChanged(); };
}

TTextCell::~TTextCell() = default;

// Null when the cell is not in a TTextCells collection or that collection has no owner; the flag
// setters then switch the flag without copying a value.
TDiagramControl* TTextCell::DControl() const
{
    auto* cells = dynamic_cast<TTextCells*>(Collection());
    return cells ? cells->OwnerControl() : nullptr;
}

void TTextCell::SetText(const QString& value)
{
    if (value != FText) {
        FText = value;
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

void TTextCell::SetDControlFont(bool value)
{
    if (value == FDControlFont)
        return;
    FDControlFont = value;
    if (value) {
        if (TDiagramControl* owner = DControl()) {
            // Assigning the font can call FontSettingChanged, which would clear the flag set just
            // above; this guard prevents that.
            FApplyingOwnerFont = true;
            FFont->Assign(*owner->Font());
            FApplyingOwnerFont = false;
        }
    }
    Changed();
}

void TTextCell::SetDControlAngle(bool value)
{
    if (value == FDControlAngle)
        return;
    FDControlAngle = value;
    // Switching on copies the owner's angle at once; switching off leaves the last angle as the
    // cell's own.
    if (value)
        if (TDiagramControl* owner = DControl())
            FAngle = owner->Angle();
    Changed();
}

void TTextCell::SetAngle(double value)
{
    if (value != FAngle) {
        FAngle = value;
        Changed();
    }
}

void TTextCell::FontSettingChanged()
{
    // A font set directly on the cell stops it following its object.
    if (!FApplyingOwnerFont)
        FDControlFont = false;
    Changed();
}

void TTextCell::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TTextCell*>(&source);
    if (!other)
        return TCollectionItem::Assign(source);
    FText = other->FText;
    FVisible = other->FVisible;
    // The guard keeps this copy from counting as a font set directly on the cell; the source's
    // flags, copied afterwards, decide what is followed.
    FApplyingOwnerFont = true;
    FFont->Assign(*other->FFont);
    FApplyingOwnerFont = false;
    FDControlFont = other->FDControlFont;
    FDControlAngle = other->FDControlAngle;
    FAngle = other->FAngle;
    Changed();
}

TTextCells::TTextCells(TDiagramControl* owner)
    : TOwnedCollection<TTextCell>(owner), FOwnerControl(owner)
{
    OnUpdate = [this](TCollection*, TCollectionItem*) {
        if (FOwnerControl)
            FOwnerControl->Changed();
    };
}
