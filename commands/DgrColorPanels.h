#pragma once
// The two colour panels a colour selector can show instead of its swatches:
// a honeycomb of 127 colour cells and a colour spectrum. Both report the
// colour under the mouse when the button is released.
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "diagram/Colors.h"
#include "diagram/Types.h"

class TDgrColorCubePanel : public QWidget {
public:
    explicit TDgrColorCubePanel(QWidget* parent = nullptr);

    struct Cell {
        QPointF Centre;
        TColor Color;
    };
    const std::vector<Cell>& Cells() const { return FCells; }
    // The cell under a point, or -1.
    int CellAt(QPointF p) const;

    bool ShowRGBHint = true;
    std::function<void(TColor)> OnPick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<Cell> FCells;
    int FHot = -1;
};

class TDgrColorSpectrumPanel : public QWidget {
public:
    explicit TDgrColorSpectrumPanel(QWidget* parent = nullptr);

    static constexpr int Size = 128;
    // The colour of the spectrum at a point of the 128 x 128 picture.
    static TColor ColorAt(int x, int y);

    std::function<void(TColor)> OnPick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage FPicture;
};
