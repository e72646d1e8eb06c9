#pragma once
// The window's own commands that follow the diagram's state: they take part
// in the same update pass as the diagram commands.
#include "commands/DiagramAction.h"

// Enabled while at least one line is selected; the arrow submenus follow it.
class THasArrowAction : public TDiagramAction {
public:
    explicit THasArrowAction(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};

// Switches the diagram's automatic line nodes; checked while they are on.
class TAutomaticNodesAction : public TDiagramAction {
public:
    explicit TAutomaticNodesAction(QObject* parent = nullptr);
protected:
    bool IsEnabledFor(TatDiagram& d) const override;
    bool IsCheckedFor(TatDiagram& d) const override;
    void ExecuteOn(TatDiagram& d) override;
};
