#pragma once
// Colours, picture, font, gradient, shadow and arrowheads of the selection.
// Each dialog is made for one execution; the choosers are members so tests
// answer them without a window ever blocking.
#include <functional>

#include "commands/DiagramAction.h"
#include "lines/CustomDiagramLine.h"
#include "diagram/Colors.h"

class QWidget;
class TFont;
class TDiagramGradient;
class TBlockShadow;

using TColorChooser = std::function<bool(TColor& color)>;

class TDiagramShapeColor : public TDiagramAction {
public:
    explicit TDiagramShapeColor(QObject* parent = nullptr);
    TColorChooser ChooseColor;
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramLineColor : public TDiagramAction {
public:
    explicit TDiagramLineColor(QObject* parent = nullptr);
    TColorChooser ChooseColor;
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramBlockPicture : public TDiagramAction {
public:
    explicit TDiagramBlockPicture(QObject* parent = nullptr);
    // The chosen file, or empty when cancelled.
    std::function<QString()> ChooseFile;
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramControlFont : public TDiagramAction {
public:
    explicit TDiagramControlFont(QObject* parent = nullptr);
    // Edits the font it is handed; false when cancelled.
    std::function<bool(TFont& font)> ChooseFont;
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramGradientSetting : public TDiagramAction {
public:
    explicit TDiagramGradientSetting(QObject* parent = nullptr);
    std::function<bool(TDiagramGradient* gradient)> EditGradient;
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramShadow : public TDiagramAction {
public:
    explicit TDiagramShadow(QObject* parent = nullptr);
    std::function<bool(TBlockShadow* shadow)> EditShadow;
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramArrowShape : public TDiagramAction {
public:
    explicit TDiagramArrowShape(QObject* parent = nullptr);
    TArrowShape Shape() const { return FShape; }
    void SetShape(TArrowShape value) { FShape = value; }
    // True: the source end of the lines; false: the target end.
    bool Source() const { return FSource; }
    void SetSource(bool value) { FSource = value; }
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    bool IsCheckedFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
private:
    TArrowShape FShape = asNone;
    bool FSource = false;
};
