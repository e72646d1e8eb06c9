#include "commands/MainSelectors.h"

#include <QToolBar>

#include "commands/DgrColorSelector.h"
#include "commands/DgrComboSelectors.h"
#include "commands/DgrGradientDirectionSelector.h"
#include "commands/DgrShadowSelector.h"
#include "commands/DgrStyleSelectors.h"

namespace {

template <typename T>
T* Add(QToolBar* toolBar, TatDiagram* diagram, const char* hint, bool split)
{
    auto* selector = new T(toolBar);
    selector->setToolTip(QString::fromLatin1(hint));
    selector->setStatusTip(QString::fromLatin1(hint));
    selector->SetStyle(ssButton);
    selector->SetAutoThemeAdapt(false);
    selector->SetDropDownButton(split);
    selector->setFixedSize(selector->sizeHint());
    selector->SetDiagram(diagram);
    toolBar->addWidget(selector);
    return selector;
}

template <typename T>
T* AddCombo(QToolBar* toolBar, TatDiagram* diagram, int width, const QString& text)
{
    auto* combo = new T(toolBar);
    combo->setFixedWidth(width);
    combo->Button()->SetButtonWidth(12);
    combo->SetAppliedText(text);
    combo->SetDiagram(diagram);
    toolBar->addWidget(combo);
    return combo;
}

} // namespace

TFormatSelectors AddFormatSelectors(QToolBar* toolBar, TatDiagram* diagram)
{
    TFormatSelectors s;
    s.ShapeColor = Add<TDgrColorSelector>(toolBar, diagram, "Shape color", true);
    s.ShapeColor->SetSelectedColor(clWhite);
    s.ShapeColor->SetShowMoreColors(false);
    s.Gradient = Add<TDgrGradientDirectionSelector>(toolBar, diagram, "Gradient", true);
    s.Gradient->SetSelectedIndex(-1);
    s.BrushStyle = Add<TDgrBrushStyleSelector>(toolBar, diagram, "Brush style", false);
    s.Shadow = Add<TDgrShadowSelector>(toolBar, diagram, "Shadow", true);
    s.PenStyle = Add<TDgrPenStyleSelector>(toolBar, diagram, "Line style", false);
    s.PenColor = Add<TDgrPenColorSelector>(toolBar, diagram, "Line color", true);
    s.PenColor->SetSelectedColor(clBlack);
    s.PenColor->SetShowMoreColors(false);
    s.PenWidth = Add<TDgrPenWidthSelector>(toolBar, diagram, "Line width", false);
    s.TextColor = Add<TDgrTextColorSelector>(toolBar, diagram, "Text color", true);
    s.TextColor->SetSelectedColor(clWindowText);
    s.TextColor->SetShowMoreColors(false);
    toolBar->addSeparator();
    s.FontName = AddCombo<TDgrFontSelector>(toolBar, diagram, 127, "Arial");
    s.FontName->SetFontHeight(12);
    s.FontSize = AddCombo<TDgrFontSizeSelector>(toolBar, diagram, 47, "8");
    return s;
}

TDgrZoomSelector* AddZoomSelector(QToolBar* toolBar, TatDiagram* diagram)
{
    return AddCombo<TDgrZoomSelector>(toolBar, diagram, 56, "100%");
}
