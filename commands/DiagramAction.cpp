/*
 * Carries a trigger through to a command on the bound diagram. The triggered signal calls Execute,
 * which refreshes the state and runs ExecuteOn only if the action is then enabled; afterwards
 * Update and ActionUpdater::Schedule follow, since the command may have changed what is allowed.
 * Derived classes supply the tests and the command.
 */
#include "commands/DiagramAction.h"

#include "commands/ActionUpdater.h"
#include "diagram/ErrorSink.h"
#include "control/Diagram.h"

TDiagramAction::TDiagramAction(QObject* parent) : QAction(parent)
{
    setEnabled(false);
    ActionUpdater::Register(this);
    // Errors stop here: a trigger comes from a Qt frame.
    connect(this, &QAction::triggered, this, [this] {
        RunReportingErrors([this] { Execute(); });
        Update();
        ActionUpdater::Schedule();
    });
}

TDiagramAction::~TDiagramAction()
{
    ActionUpdater::Unregister(this);
}

TatDiagram* TDiagramAction::Diagram() const
{
    // The token is tested before the pointer is used, because FDiagram may outlive the object it
    // points to.
    if (!FDiagram || FLife.expired() || FDiagram->IsDestroying())
        return nullptr;
    return FDiagram;
}

void TDiagramAction::SetDiagram(TatDiagram* diagram)
{
    if (diagram == Diagram())
        return;
    FDiagram = diagram;
    FLife = diagram ? diagram->LifeToken() : std::weak_ptr<const void>();
    Update();
}

void TDiagramAction::Update()
{
    TatDiagram* d = Diagram();
    const bool enabled = d && IsEnabledFor(*d);
    const bool checked = d && IsCheckedFor(*d);
    if (isEnabled() != enabled)
        setEnabled(enabled);
    if (isChecked() != checked) {
        // A checkable action shows its tick; the others never set one.
        if (checked && !isCheckable())
            setCheckable(true);
        setChecked(checked);
    }
}

bool TDiagramAction::Execute()
{
    Update();
    TatDiagram* d = Diagram();
    if (!d || !isEnabled())
        return false;
    ExecuteOn(*d);
    return true;
}

bool TDiagramAction::IsCheckedFor(TatDiagram&) const
{
    return false;
}

void TDiagramAction::SetHint(const QString& hint)
{
    // Only the first bar splits: "Delete|Deletes the selected objects" gives the tooltip "Delete".
    const int bar = hint.indexOf('|');
    setToolTip(bar < 0 ? hint : hint.left(bar));
    setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}
