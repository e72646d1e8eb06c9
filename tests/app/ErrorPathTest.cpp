// Every error of an action started by the user reaches the user once, through
// the error sink, whichever event it happened in; none passes through Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <functional>

#include "app/MainWindow.h"
#include "blocks/CustomDiagramBlock.h"
#include "blocks/DiagramBlock.h"
#include "control/DiagramMemo.h"
#include "diagram/TextCell.h"
#include "control/Diagram.h"
#include "diagram/ErrorSink.h"
#include "diagram/Errors.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "control/view/DiagramWindow.h"

namespace {

// Provokes one failure per case and counts the messages that reach a recording error sink. Each
// case has its own recorder, form and block, so nothing carries over from one to the next. The
// provoke function acts on a form already shown, then pending events are processed before the
// count, so that a report delivered late, or a second one, is still seen.
struct ErrorCase {
    const char* name;
    std::function<void(TForm1&, TCustomDiagramBlock*)> provoke;
    QString expected;  // empty: any message
};

TCustomDiagramBlock* AddBlock(TatDiagram* d)
{
    auto* b = static_cast<TCustomDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    b->SetBounds(40, 40, 120, 60);
    b->SetDiagram(d);
    return b;
}

QPoint ClientOf(TatDiagram* d, TPoint p)
{
    const TPoint c = d->DiagramToClient(p);
    return {c.X, c.Y};
}

TEST(ErrorPath, EachFailureIsReportedOnce)
{
    RegisterDiagramLibraries();
    const ErrorCase cases[] = {
        {"a gesture",
         [](TForm1& form, TCustomDiagramBlock*) {
             TatDiagram* d = form.Diagram();
             d->OnAfterMove = [](TObject*) { throw EDiagramError("cannot move"); };
             QWidget* view = form.DiagramWindow()->viewport();
             // The block from AddBlock spans 40 to 160 across and 40 to 100 down, so the press at
             // (70, 60) lands on it and the drag moves it.
             const QPoint from = ClientOf(d, {70, 60});
             QTest::mousePress(view, Qt::LeftButton, {}, from);
             QTest::mouseMove(view, from + QPoint(15, 10));
             QTest::mouseMove(view, from + QPoint(30, 20));
             QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(30, 20));
         },
         "cannot move"},
        {"the in-place editor",
         [](TForm1& form, TCustomDiagramBlock* block) {
             TatDiagram* d = form.Diagram();
             // A plain standard exception, where the gesture throws the diagram's own type: both
             // kinds must reach the sink.
             d->OnCloseEditor = [](TObject*, TTextCell*, bool) { throw std::runtime_error("cannot apply"); };
             d->EditControlText(block);
             QTest::keyClicks(d->Editor(), "abc");
             QTest::keyClick(d->Editor(), Qt::Key_Return, Qt::ControlModifier);
         },
         "cannot apply"},
        {"a file command",
         [](TForm1& form, TCustomDiagramBlock*) { form.OpenFile("/nonexistent/flow.dgr"); },
         {}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList messages;
        // Declared before the form, so it is still in place while the form is destroyed.
        ScopedErrorSink recorder([&](const QString& message) { messages << message; });
        TForm1 form;
        form.resize(600, 400);
        form.show();
        QApplication::processEvents();
        TCustomDiagramBlock* block = AddBlock(form.Diagram());
        c.provoke(form, block);
        QApplication::processEvents();
        // The throwing handlers are removed before the form goes away, so that tearing it down
        // cannot call them again.
        form.Diagram()->OnAfterMove = nullptr;
        form.Diagram()->OnCloseEditor = nullptr;
        ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
        if (c.expected.isEmpty())
            EXPECT_FALSE(messages[0].isEmpty());
        else
            EXPECT_EQ(messages[0], c.expected);
    }
}

} // namespace
