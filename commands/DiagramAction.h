#pragma once
// TDiagramAction: a command bound to one diagram. It decides for itself, from
// the diagram's state, whether it is enabled and checked (Update), and carries
// out its command (Execute). Being a QAction, menus, tool buttons and shortcuts
// linked to it show Enabled and Checked with no further code.
#include <QAction>
#include <memory>

class TatDiagram;

class TDiagramAction : public QAction {
public:
    explicit TDiagramAction(QObject* parent = nullptr);
    ~TDiagramAction() override;

    // Nil once the diagram is destroyed, whatever was set before.
    TatDiagram* Diagram() const;
    void SetDiagram(TatDiagram* diagram);

    // Recomputes Enabled and Checked; with no diagram both are off.
    void Update();
    // Runs the command when the action is enabled now; true when it ran. A
    // trigger from a menu, a button or a shortcut comes through here, after
    // a fresh Update, so a stale Enabled never lets a command through.
    bool Execute();

    // The short hint (before the bar) goes to the tooltip, the long one (after
    // it) to the status bar; without a bar both show the same text.
    void SetHint(const QString& hint);

protected:
    virtual bool IsEnabledFor(TatDiagram& diagram) const = 0;
    virtual bool IsCheckedFor(TatDiagram& diagram) const;
    virtual void ExecuteOn(TatDiagram& diagram) = 0;

private:
    TatDiagram* FDiagram = nullptr;
    std::weak_ptr<const void> FLife;
};
