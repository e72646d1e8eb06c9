#pragma once
// Text cells: the rectangular text areas of a diagram object.
#include <memory>
#include <QString>

#include "diagram/Collection.h"

class TDiagramControl;
class TFont;

class TTextCell : public TCollectionItem {
    QM_CLASS_INFO
public:
    TTextCell();
    ~TTextCell() override;

    TDiagramControl* DControl() const;

    const QString& Text() const { return FText; }
    void SetText(const QString& value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    TFont* Font() const { return FFont.get(); }
    // The cell follows its object's font while this is on.
    bool DControlFont() const { return FDControlFont; }
    void SetDControlFont(bool value);
    bool IsFontStored() const { return !FDControlFont; }
    // The cell follows its object's angle while this is on.
    bool DControlAngle() const { return FDControlAngle; }
    void SetDControlAngle(bool value);
    double Angle() const { return FAngle; }
    void SetAngle(double value);
    bool IsAngleStored() const { return !FDControlAngle; }

    void Assign(const TPersistent& source) override;

private:
    void FontSettingChanged();

    QString FText;
    bool FVisible = true;
    std::unique_ptr<TFont> FFont;
    bool FDControlFont = true;
    bool FDControlAngle = true;
    double FAngle = 0;
    bool FApplyingOwnerFont = false;
    friend class TDiagramControl;
};

class TTextCells : public TOwnedCollection<TTextCell> {
public:
    explicit TTextCells(TDiagramControl* owner);
    TDiagramControl* OwnerControl() const { return FOwnerControl; }

private:
    TDiagramControl* FOwnerControl;
};
