// One update pass works the common arrow shape out once per line end; what
// the actions show must still be right for every diagram and every end.
#include <memory>

#include "ActionsFixture.h"
#include "commands/ActionUpdater.h"
#include "commands/FormatActions.h"
#include "lines/LineArrow.h"

using namespace commandstest;

namespace {

using UpdatePass = ActionsFixture;

// The actions are set up once and UpdateAll runs twice over them: the first pass compares six
// actions spread over two diagrams, the second repeats the work after one arrow has changed. An
// action shows as checked when the selected lines of its own diagram agree on its shape at its
// end.
TEST_F(UpdatePass, ArrowShapeChecksFollowEachDiagramAndEnd)
{
    TComponent otherForm;
    otherForm.SetName("Form2");
    // Declared after its form, so it is destroyed before the owner it was given.
    auto other = std::make_unique<TatDiagram>(&otherForm);

    TDiagramLine* a = AddLine();
    TDiagramLine* b = AddLine();
    a->TargetArrow()->SetShape(asDiamond);
    b->TargetArrow()->SetShape(asDiamond);
    a->SourceArrow()->SetShape(asEllipse);
    b->SourceArrow()->SetShape(asSolidArrow);
    diagram->SelectAll();
    auto* l = static_cast<TDiagramLine*>(other->CreateDControl(TDiagramLine::StaticClassInfo(), {}));
    l->SetDiagram(other.get());
    l->TargetArrow()->SetShape(asEllipse);
    l->SetSelected(true);

    struct Case {
        TatDiagram* diagram;
        bool source;
        TArrowShape shape;
        bool checked;
    };
    std::vector<std::unique_ptr<TDiagramArrowShape>> actions;
    // Both targets in diagram are diamonds, so that shape is checked; the sources differ, an
    // ellipse and a solid arrow, so neither of those is.
    std::vector<Case> cases = {
        {diagram, false, asDiamond, true},   {diagram, false, asEllipse, false},
        {diagram, true, asEllipse, false},   {diagram, true, asSolidArrow, false},
        {other.get(), false, asEllipse, true}, {other.get(), false, asDiamond, false},
    };
    for (const Case& c : cases) {
        actions.push_back(std::make_unique<TDiagramArrowShape>());
        actions.back()->SetSource(c.source);
        actions.back()->SetShape(c.shape);
        actions.back()->SetDiagram(c.diagram);
    }
    ActionUpdater::UpdateAll();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(actions[i]->isChecked(), cases[i].checked) << "case " << i;

    // A change between passes shows in the next one.
    b->SourceArrow()->SetShape(asEllipse);
    // A shape kept from the first pass would still count as mixed here and leave actions[2]
    // unchecked.
    ActionUpdater::UpdateAll();
    EXPECT_TRUE(actions[2]->isChecked());
    actions.clear();
    other->Clear();
}

} // namespace
