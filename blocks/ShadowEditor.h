#pragma once
// The shadow dialog ("ShadowEditor"): colour and offsets with a preview.
#include <QDialog>
#include <memory>

#include "blocks/ColorPanel.h"
#include "diagram/Types.h"

class QPushButton;
class TBlockShadow;
class TCanvas;

class TShadowEditor : public QDialog {
public:
    explicit TShadowEditor(QWidget* parent = nullptr);
    ~TShadowEditor() override;

    // Shows the dialog modally on a copy of the shadow; on OK the shadow takes
    // the copy and the result is true. Visible is never changed here.
    bool EditShadow(TBlockShadow* shadow);

    TBlockShadow* WorkingShadow() const { return FShadow.get(); }
    TColorPanel* ColorPanel() const { return FColor; }
    TUpDown* VerticalOffset() const { return FVertical; }
    TUpDown* HorizontalOffset() const { return FHorizontal; }
    QWidget* Preview() const { return FPreview; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }
    TChooseColorFunc ChooseColor = ChooseColorWithDialog;

private:
    std::unique_ptr<TBlockShadow> FShadow;
    TColorPanel* FColor;
    TUpDown* FVertical;
    TUpDown* FHorizontal;
    QWidget* FPreview;
    QPushButton* FOk;
    QPushButton* FCancel;
};

bool EditShadow(TBlockShadow* shadow, QWidget* parent = nullptr);

// The preview: a silver frame, the shadow offset in its colour, the block on top.
void PaintShadowPreview(TCanvas* canvas, const TRect& area, const TBlockShadow& shadow);
