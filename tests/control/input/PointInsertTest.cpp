// Insertion point by point on the real diagram window, with a small polyline
// class of the test's own: clicks add vertices, a double click or a release on
// a link point finishes, Escape cancels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "WindowTestSupport.h"
#include "diagram/Collection.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "diagram/UndoStack.h"
#include "diagram/DragInfo.h"
#include "lines/DiagramLine.h"
#include "diagram/StretchHandle.h"

using namespace inputtest;

namespace {

// Every handle is a vertex; the rubber segment from the last vertex to the
// mouse is drawn dotted and inverting, so drawing it twice erases it.
class TTestPolyline : public TDiagramLine {
    // The StaticClassInfo that belongs to this class is written out by hand after the class.
    QM_CLASS_INFO
public:
    using TDiagramLine::TDiagramLine;

    // This answer makes StartInsert go to msPointWait instead of the press-and-drag insertion.
    bool InsertsPointByPoint() const override { return true; }

    // The diagram calls this for each stage of the insertion, and the mode says which. Each mode
    // is recorded first, so a test can count the calls afterwards.
    void PointInsertDrag(TInsertDragInfo& info) override
    {
        Modes.push_back(info.Mode);
        switch (int(info.Mode)) {
        // Erasing and drawing share one path because the preview inverts: the same segment drawn
        // again restores the pixels.
        case dmErase:
        case dmDraw:
            DrawRubber(info);
            break;
        case dmFirstPoint:
            SetVertices({info.StartPoint});
            break;
        case dmAddPoint: {
            // Works on a copy, since SetVertices clears the handles before it fills them again.
            std::vector<TPoint> v = Vertices();
            v.push_back(info.EndPoint);
            SetVertices(v);
            break;
        }
        case dmFinish:
            // Keeps the link points the diagram found at both ends; a null pointer means that the
            // end is free.
            FinishSource = info.SourceAnchor;
            FinishTarget = info.TargetAnchor;
            EnsureTwoLinkPoints();
            break;
        }
    }

    std::vector<TPoint> Vertices() const
    {
        std::vector<TPoint> v;
        for (int i = 0; i < Handles()->Count(); ++i)
            v.push_back({qm::Round(Handles()->Items(i)->OrX()), qm::Round(Handles()->Items(i)->OrY())});
        return v;
    }

    std::vector<int> Modes;
    TLinkPoint* FinishSource = nullptr;
    TLinkPoint* FinishTarget = nullptr;

protected:
    // The ends follow the request; the vertices between them stay.
    void CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route) override
    {
        CollectionUpdate update(handles);
        // A line needs two different ends. Filling up to two handles first means that first and
        // last below are never the same handle; with three or more, the ones between are not
        // touched.
        while (handles->Count() < 2)
            handles->AddHandle(0, 0, hsSize, crSizeNWSE);
        TStretchHandle* first = handles->Items(0);
        TStretchHandle* last = handles->Items(handles->Count() - 1);
        first->SetOrX(route.SourcePoint.X);
        first->SetOrY(route.SourcePoint.Y);
        last->SetOrX(route.TargetPoint.X);
        last->SetOrY(route.TargetPoint.Y);
    }

private:
    void SetVertices(const std::vector<TPoint>& v)
    {
        CollectionUpdate update(Handles());
        Handles()->Clear();
        for (const TPoint& p : v)
            Handles()->AddHandle(p.X, p.Y, hsSize, crSizeNWSE);
    }

    static void DrawRubber(const TInsertDragInfo& info)
    {
        if (!info.Canvas || !info.Diagram)
            return;
        // The guard has to live until both canvas calls are done, as it holds the inverting pen.
        PreviewPenGuard preview(info.Canvas);
        // The drag info is in diagram coordinates, while the canvas draws in device coordinates.
        const TPoint a = info.Diagram->DrawContext().ToDevice(info.StartPoint);
        const TPoint b = info.Diagram->DrawContext().ToDevice(info.EndPoint);
        info.Canvas->MoveTo(a.X, a.Y);
        info.Canvas->LineTo(b.X, b.Y);
    }
};

// Names the class, its parent and a factory that creates it for an owner, and takes over the
// published list of TDiagramLine. The static local is built once, on the first call.
const TClassInfo& TTestPolyline::StaticClassInfo()
{
    static const TClassInfo info{"TTestPolyline", &TDiagramLine::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TTestPolyline(owner); },
        TDiagramLine::StaticClassInfo().Published, {}};
    return info;
}

class PointInsert : public ::testing::Test, public WindowFixture {
protected:
    // Runs before each test: the class must be registered before StartInsert can find it by name,
    // and the cleared undo stack lets the tests check for an exact step.
    PointInsert()
    {
        RegisterDControl(&TTestPolyline::StaticClassInfo(), "TestPolyline", "Test polyline");
        diagram->ClearUndoStack();
    }

    // Gives null when the pending control is not a TTestPolyline; the expectation on the state
    // does not stop the test, so callers that need the pointer check it.
    TTestPolyline* Start(bool keepInserting = false)
    {
        EXPECT_EQ(diagram->StartInsert("TestPolyline", keepInserting), msPointWait);
        return dynamic_cast<TTestPolyline*>(diagram->InsertingControl());
    }
    void Click(QPoint p) { QTest::mouseClick(View(), Qt::LeftButton, {}, p); }
    // Null unless the diagram holds exactly one line, so a stray second line fails a test as
    // surely as a missing one.
    TTestPolyline* Inserted() const
    {
        return diagram->LineCount() == 1 ? dynamic_cast<TTestPolyline*>(diagram->Lines(0)) : nullptr;
    }
};

// Lets a braced list of points stand inside an EXPECT_EQ, which cannot take such a list as an
// argument.
std::vector<TPoint> Points(std::initializer_list<TPoint> p) { return p; }

TEST_F(PointInsert, ClicksAddVerticesAndADoubleClickFinishes)
{
    TTestPolyline* polyline = Start();
    ASSERT_NE(polyline, nullptr);
    Click(QPoint(50, 50));
    EXPECT_EQ(diagram->MouseState(), msPointInsert);
    EXPECT_EQ(polyline->Vertices(), Points({{50, 50}}));

    // The rubber segment follows the mouse and goes when the vertex is placed.
    window->RenderFrame();
    // Taken with the first vertex set and no rubber segment shown. No frame is rendered until the
    // comparison after the second click, so any difference comes from the preview.
    const QImage clean = window->Frame().copy();
    Hover(QPoint(100, 55));
    Hover(QPoint(150, 60));
    EXPECT_NE(window->Frame(), clean);
    Click(QPoint(150, 60));
    EXPECT_EQ(window->Frame(), clean);
    EXPECT_EQ(polyline->Vertices(), Points({{50, 50}, {150, 60}}));

    // A click within 5 units of the last vertex adds nothing.
    Click(QPoint(154, 65));
    EXPECT_EQ(polyline->Vertices(), Points({{50, 50}, {150, 60}}));
    // Until it is finished, the polyline is only the pending control and not one of the diagram's
    // lines.
    EXPECT_EQ(diagram->LineCount(), 0);

    Hover(QPoint(200, 150));
    DoubleClick(QPoint(200, 150));
    ASSERT_EQ(Inserted(), polyline);
    EXPECT_EQ(polyline->Vertices(), Points({{50, 50}, {150, 60}, {200, 150}}));
    // A double click brings several mouse events, but the line may finish once and (200, 150) may
    // be added once.
    EXPECT_EQ(std::count(polyline->Modes.begin(), polyline->Modes.end(), int(dmFinish)), 1);
    EXPECT_EQ(polyline->FinishTarget, nullptr);
    EXPECT_TRUE(polyline->Selected());
    EXPECT_EQ(diagram->MouseState(), msIdle);
    EXPECT_EQ(diagram->InsertingControl(), nullptr);
    EXPECT_EQ(diagram->NextUndoAction(), "insert");
    EXPECT_EQ(diagram->UndoStack()->Current(), 1);
    EXPECT_GT(log.modified, 0);
}

TEST_F(PointInsert, EscapeCancelsAndLeavesNothing)
{
    Start();
    // Escape while waiting for the first click does not leave the mode.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(diagram->MouseState(), msPointWait);
    ASSERT_NE(diagram->InsertingControl(), nullptr);

    Click(QPoint(50, 50));
    Click(QPoint(150, 60));
    window->RenderFrame();
    const QImage clean = window->Frame().copy();
    Hover(QPoint(200, 150));
    EXPECT_NE(window->Frame(), clean);
    // The clicks and hovers so far may have been counted; from here on only the cancellation is.
    log = {};
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(window->Frame(), clean);
    EXPECT_EQ(diagram->MouseState(), msIdle);
    EXPECT_EQ(diagram->InsertingControl(), nullptr);
    EXPECT_EQ(diagram->DControlCount(), 0);
    EXPECT_TRUE(diagram->NextUndoAction().isEmpty());
    EXPECT_EQ(log.modified, 0);
    // The clicks after it select, they insert nothing.
    Click(QPoint(200, 150));
    EXPECT_EQ(diagram->DControlCount(), 0);
}

TEST_F(PointInsert, KeepInsertingDoesNotRestartAPointByPointInsertion)
{
    Start(true);
    Click(QPoint(50, 50));
    // The double click both adds the second vertex and finishes, so the line is complete even
    // though keepInserting was set.
    DoubleClick(QPoint(150, 60));
    ASSERT_NE(Inserted(), nullptr);
    EXPECT_EQ(diagram->MouseState(), msIdle);
    EXPECT_EQ(diagram->InsertingControl(), nullptr);
}

TEST_F(PointInsert, AReleaseOnAnAcceptingLinkPointFinishes)
{
    // The link points used here show a block of 100 by 50: the left one is halfway down that side,
    // the top one halfway across.
    TDiagramBlock* b = AddLinkedBlock(250, 150);
    TLinkPoint* left = b->LinkPoints()->Items(3);  // (250, 175)
    TLinkPoint* top = b->LinkPoints()->Items(0);   // (300, 150)
    struct Case {
        const char* what;
        TLinkConstraint topConstraint;
        bool finishes;
    };
    const Case cases[] = {
        {"an open point finishes the line", lcAll, true},
        {"a closed point only adds the vertex", lcNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the top point changes between the rows; the left point, where the line starts, is
        // the same in both.
        top->SetLinkConstraint(c.topConstraint);
        TTestPolyline* polyline = Start();
        // Starting on a link point: the release of that first click finishes nothing.
        Click(QPoint(250, 175));
        EXPECT_EQ(diagram->MouseState(), msPointInsert);
        EXPECT_EQ(polyline->Vertices(), Points({{250, 175}}));
        Click(QPoint(150, 300));
        Click(QPoint(300, 150));
        // The third vertex is added in both rows; the constraint decides only whether the line
        // ends there.
        EXPECT_EQ(polyline->Vertices(), Points({{250, 175}, {150, 300}, {300, 150}}));
        if (c.finishes) {
            ASSERT_EQ(Inserted(), polyline);
            EXPECT_EQ(polyline->FinishSource, left);
            EXPECT_EQ(polyline->FinishTarget, top);
            EXPECT_EQ(diagram->MouseState(), msIdle);
            EXPECT_EQ(diagram->NextUndoAction(), "insert");
            // Removes the line before the next row, since Inserted accepts exactly one.
            delete polyline;
        } else {
            EXPECT_EQ(diagram->MouseState(), msPointInsert);
            EXPECT_EQ(diagram->LineCount(), 0);
            // The closed point left the insertion running, so it is ended here by hand.
            diagram->CancelInsert();
        }
    }
}

} // namespace
