#pragma once
// Rulers, the snap grid and the zoom. Checked comes from the diagram, so a
// change made elsewhere shows on the next update pass.
#include "commands/DiagramAction.h"

class TDiagramViewTopRuler : public TDiagramAction {
public:
    explicit TDiagramViewTopRuler(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    bool IsCheckedFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramViewLeftRuler : public TDiagramAction {
public:
    explicit TDiagramViewLeftRuler(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    bool IsCheckedFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

class TDiagramGrid : public TDiagramAction {
public:
    explicit TDiagramGrid(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    bool IsCheckedFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

// Whether new and moved objects snap to the grid (the grid's Active).
class TDiagramSnapToGrid : public TDiagramAction {
public:
    explicit TDiagramSnapToGrid(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    bool IsCheckedFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

// Sets the grid's spacing, the same across and down, in millimetres at
// 96 dots per inch; checked while the grid has that spacing.
class TDiagramSetGridSize : public TDiagramAction {
public:
    explicit TDiagramSetGridSize(QObject* parent = nullptr);
    double Millimetres() const { return FMillimetres; }
    // The caption becomes the size and "mm".
    void SetMillimetres(double value);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    bool IsCheckedFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
private:
    double Units() const;
    double FMillimetres = 2;
};

class TDiagramSetZoom : public TDiagramAction {
public:
    explicit TDiagramSetZoom(QObject* parent = nullptr);
    int Zoom() const { return FZoom; }
    // Clamped to 1..1000; the caption becomes the number and "%".
    void SetZoom(int value);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
private:
    int FZoom = 100;
};
