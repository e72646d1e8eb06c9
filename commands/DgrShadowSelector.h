#pragma once
// The shadow selector: no shadow, the four placements (which keep the
// distance of the last shadow and change only its direction) and the shadow
// dialog. A working shadow remembers the last choice between uses.
#include <functional>
#include <memory>

#include "commands/DgrCustomSelector.h"

class TBlockShadow;

class TDgrShadowSelector : public TDgrCustomSelector {
public:
    explicit TDgrShadowSelector(QWidget* parent = nullptr);
    ~TDgrShadowSelector() override;

    TBlockShadow* WorkingShadow() const { return FWorkingShadow.get(); }
    bool ShowSettingsOption() const { return FShowSettingsOption; }
    void SetShowSettingsOption(bool value);

    void ApplyToDiagram(TatDiagram& diagram) override;
    void DrawPicture(TCanvas* canvas, int imageIndex, int x, int y) override;

    // The shadow dialog, run on the working shadow; false when cancelled.
    // Tests answer it without a window.
    std::function<bool(TBlockShadow* shadow)> EditShadow;

    // The item that stands for a shadow's placement: 0 for none, else 1 to 4.
    static int PlacementIndex(bool visible, int hOffset, int vOffset);

protected:
    void DrawDefaultGlyph(TCanvas* canvas, int x, int y) override;

private:
    std::unique_ptr<TBlockShadow> FWorkingShadow;
    bool FShowSettingsOption = true;
};
