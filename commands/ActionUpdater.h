#pragma once
// The update pass: every diagram action's Update runs once the application is
// idle after an event that could change a diagram's state (input, the
// clipboard, a command), and at once before a menu shows, so no stale Enabled
// or Checked is ever visible or usable.
#include <functional>

class QObject;
class TDiagramAction;

namespace ActionUpdater {
void Register(TDiagramAction* action);
void Unregister(TDiagramAction* action);
// Besides the actions, UPDATE runs in every pass until OWNER is destroyed
// (widgets that show the diagram's state, such as the tool bar boxes).
void Watch(QObject* owner, std::function<void()> update);
// Asks for a pass when the event loop is next idle.
void Schedule();
// Runs a pass now over every live action.
void UpdateAll();
// A number that names the pass under way, or 0 outside a pass. Nothing
// changes during a pass, so actions that share a costly answer (the arrow
// shape common to the selected lines) work it out once per pass.
unsigned CurrentPass();
} // namespace ActionUpdater
