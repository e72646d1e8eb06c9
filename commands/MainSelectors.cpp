/*
 * Builds the selector widgets for the tool bars and binds each to the diagram it is given. Two
 * templates do the shared work, one for drop-down buttons and one for combos; the functions below
 * them supply the names, hints, sizes and starting values. The widgets appear in the order of the
 * calls, so moving a call moves its widget. The returned pointers are for access only, since the
 * tool bar is the parent.
 */
#include "commands/MainSelectors.h"

#include <QToolBar>

#include "commands/DgrColorSelector.h"
#include "commands/DgrComboSelectors.h"
#include "commands/DgrGradientDirectionSelector.h"
#include "commands/DgrShadowSelector.h"
#include "commands/DgrStyleSelectors.h"

namespace {

// T must be constructible from the tool bar alone and offer the selector setters used here. With
// split true the button gets a separate drop-down part.
template <typename T>
T* Add(QToolBar* toolBar, TatDiagram* diagram, const char* name, const char* hint, bool split)
{
    auto* selector = new T(toolBar);
    selector->setObjectName(QString::fromLatin1(name));
    selector->setToolTip(QString::fromLatin1(hint));
    selector->setStatusTip(QString::fromLatin1(hint));
    selector->SetStyle(ssButton);
    selector->SetAutoThemeAdapt(false);
    selector->SetDropDownButton(split);
    // The size is frozen from the hint as it stands now, so settings that may affect it, such as
    // the style and the split, come first.
    selector->setFixedSize(selector->sizeHint());
    selector->SetDiagram(diagram);
    toolBar->addWidget(selector);
    return selector;
}

template <typename T>
T* AddCombo(QToolBar* toolBar, TatDiagram* diagram, const char* name, int width, const QString& text)
{
    auto* combo = new T(toolBar);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setFixedWidth(width);
    combo->Button()->SetButtonWidth(12);
    // The starting text is set before the diagram is bound, whereas the button selectors get their
    // starting colour or index after Add has bound them.
    combo->SetAppliedText(text);
    combo->SetDiagram(diagram);
    toolBar->addWidget(combo);
    return combo;
}

} // namespace

TFormatSelectors AddFormatSelectors(QToolBar* toolBar, TatDiagram* diagram)
{
    TFormatSelectors s;
    s.ShapeColor = Add<TDgrColorSelector>(toolBar, diagram, "DgrColorSelector1", "Shape color", true);
    s.ShapeColor->SetSelectedColor(clWhite);
    s.ShapeColor->SetShowMoreColors(false);
    s.Gradient = Add<TDgrGradientDirectionSelector>(toolBar, diagram, "DgrGradientDirectionSelector1", "Gradient", true);
    s.Gradient->SetSelectedIndex(-1);
    s.BrushStyle = Add<TDgrBrushStyleSelector>(toolBar, diagram, "DgrBrushStyleSelector1", "Brush style", false);
    s.Shadow = Add<TDgrShadowSelector>(toolBar, diagram, "DgrShadowSelector1", "Shadow", true);
    s.PenStyle = Add<TDgrPenStyleSelector>(toolBar, diagram, "DgrPenStyleSelector1", "Line style", false);
    s.PenColor = Add<TDgrPenColorSelector>(toolBar, diagram, "DgrPenColorSelector1", "Line color", true);
    s.PenColor->SetSelectedColor(clBlack);
    s.PenColor->SetShowMoreColors(false);
    s.PenWidth = Add<TDgrPenWidthSelector>(toolBar, diagram, "DgrPenWidthSelector1", "Line width", false);
    s.TextColor = Add<TDgrTextColorSelector>(toolBar, diagram, "DgrTextColorSelector1", "Text color", true);
    s.TextColor->SetSelectedColor(clWindowText);
    s.TextColor->SetShowMoreColors(false);
    toolBar->addSeparator();
    s.FontName = AddCombo<TDgrFontSelector>(toolBar, diagram, "DgrFontSelector1", 127, "Arial");
    s.FontName->SetFontHeight(12);
    s.FontSize = AddCombo<TDgrFontSizeSelector>(toolBar, diagram, "DgrFontSizeSelector1", 47, "8");
    return s;
}

TDgrZoomSelector* AddZoomSelector(QToolBar* toolBar, TatDiagram* diagram)
{
    // The starting text is only a caption; the diagram's own zoom is not set here.
    return AddCombo<TDgrZoomSelector>(toolBar, diagram, "DgrZoomSelector1", 56, "100%");
}
