#pragma once
// The "Diagram gradient selection" dialog: start and end colour, the
// direction, and a preview of the result.
#include <QDialog>
#include <memory>

#include "blocks/ColorPanel.h"

class QComboBox;
class QPushButton;
class TDiagramGradient;

class TGradientEditor : public QDialog {
public:
    explicit TGradientEditor(QWidget* parent = nullptr);
    ~TGradientEditor() override;

    // Shows the dialog modally on a copy of the gradient; on OK the gradient
    // takes the copy and the result is true, otherwise it is left untouched.
    bool EditGradient(TDiagramGradient* gradient);

    TDiagramGradient* WorkingGradient() const { return FGradient.get(); }
    TColorPanel* StartPanel() const { return FStart; }
    TColorPanel* EndPanel() const { return FEnd; }
    QComboBox* TypeList() const { return FType; }
    QWidget* Preview() const { return FPreview; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }
    TChooseColorFunc ChooseColor = ChooseColorWithDialog;

private:
    void ShowGradient();

    std::unique_ptr<TDiagramGradient> FGradient;
    TColorPanel* FStart;
    TColorPanel* FEnd;
    QComboBox* FType;
    QWidget* FPreview;
    QPushButton* FOk;
    QPushButton* FCancel;
};

// Runs the dialog on a gradient; true when the user confirmed.
bool EditGradient(TDiagramGradient* gradient, QWidget* parent = nullptr);
