#pragma once
// Small widgets the gradient and shadow dialogs share: a colour swatch that
// reports clicks, and an up-down control with a signed increment.
#include <QWidget>
#include <functional>

#include "diagram/Colors.h"

class QToolButton;

class TColorPanel : public QWidget {
public:
    explicit TColorPanel(QWidget* parent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor FColor = clWhite;
};

// Two arrow buttons stepping a position within a range. The first button
// (up or left) adds Increment, the second subtracts it, as the platform's
// up-down control does; a negative increment turns that round.
class TUpDown : public QWidget {
public:
    TUpDown(Qt::Orientation orientation, QWidget* parent = nullptr);
    int Position() const { return FPosition; }
    void SetPosition(int value);
    void SetRange(int min, int max);
    void SetIncrement(int value) { FIncrement = value; }
    int Increment() const { return FIncrement; }
    QToolButton* FirstButton() const { return FFirst; }
    QToolButton* SecondButton() const { return FSecond; }
    std::function<void(int)> OnChange;

private:
    void Step(int delta);
    QToolButton* FFirst;
    QToolButton* FSecond;
    int FPosition = 0;
    int FMin = 0;
    int FMax = 100;
    int FIncrement = 1;
};

// The colour chooser the dialogs open; tests replace it.
using TChooseColorFunc = std::function<bool(QWidget* parent, TColor& color)>;
bool ChooseColorWithDialog(QWidget* parent, TColor& color);
