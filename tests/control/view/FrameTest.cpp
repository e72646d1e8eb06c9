// The frame: output modes, paint order, culling, layers, rulers and the
// window that keeps the last frame for gesture previews.
#include <gtest/gtest.h>

#include <QPrinter>

#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>
#include <QApplication>
#include <functional>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "control/render/CurrentPrinter.h"
#include "diagram/ErrorSink.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "control/view/DiagramRuler.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/DiagramWindow.h"
#include "control/view/SnapGrid.h"
#include "lines/DiagramLine.h"
#include "support/TestSupport.h"

namespace {

using PaintLog = std::vector<QString>;

// Objects that note when they are painted, and fill their rectangle so the
// order shows in the pixels too.
class TLoggedBlock : public TDiagramBlock {
public:
    // The log is borrowed, not owned, and must exist whenever the block is painted.
    TLoggedBlock(TComponent* owner, PaintLog* log, TColor color) : TDiagramBlock(owner), FLog(log), FColor(color) {}
    void Draw(TCanvas* canvas, const TRect& rect) override
    {
        // The base class drawing is not called, so the rectangle holds exactly the given colour
        // and a pixel tells which object came last.
        FLog->push_back(Name());
        canvas->Brush()->SetColor(FColor);
        canvas->FillRect(rect);
    }

private:
    PaintLog* FLog;
    TColor FColor;
};

class TLoggedLine : public TDiagramLine {
public:
    // The rectangle is given directly and does not come from the line's handles, so a test can
    // place a line exactly where it needs it.
    TLoggedLine(TComponent* owner, PaintLog* log, TRect bounds) : TDiagramLine(owner), FLog(log), FBounds(bounds) {}
    void Draw(TCanvas* canvas, const TRect& rect) override
    {
        FLog->push_back(Name());
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect(rect);
    }
    TRect GetBoundsRect() const override { return FBounds; }
    void MoveBy(int dx, int dy) override
    {
        // The bounds are kept here, so a move has to shift them here too; otherwise GetBoundsRect
        // would go on reporting the old place.
        FBounds = Rect(FBounds.Left + dx, FBounds.Top + dy, FBounds.Right + dx, FBounds.Bottom + dy);
    }

private:
    PaintLog* FLog;
    TRect FBounds;
};

struct FrameFixture : public testsupport::DiagramTest {
    // Shared by the objects that Block and Line create, so the names stand in the order of
    // painting across both kinds.
    PaintLog log;
    QImage image{400, 300, QImage::Format_RGB32};

    FrameFixture() { diagram->View()->SetClientArea(400, 300, 0); }

    TLoggedBlock* Block(const char* name, TRect r, TColor color = clBlue)
    {
        auto* b = new TLoggedBlock(form.get(), &log, color);
        b->SetName(name);
        b->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        b->SetDiagram(diagram);
        return b;
    }

    TLoggedLine* Line(const char* name, TRect r)
    {
        auto* l = new TLoggedLine(form.get(), &log, r);
        l->SetName(name);
        l->SetDiagram(diagram);
        return l;
    }

    void Paint(TOutputMode mode = omScreen, TPoint offset = {})
    {
        // Cleared for each frame, so an expectation sees the names of the last frame alone.
        log.clear();
        TCanvas canvas(&image);
        diagram->PaintDiagram(&canvas, mode, offset);
    }

    TColor PixelAt(int x, int y) const { return testsupport::PixelAt(image, x, y); }
};

TEST_F(FrameFixture, OutputModeConversions)
{
    // Ratios and page clip as set here, whatever printer the machine has.
    QPrinter noPrinter;
    noPrinter.setOutputFormat(QPrinter::PdfFormat);
    CurrentPrinterScope scope(&noPrinter);
    TPoint printed, back, exported, exportedBack;
    // With a ratio of 6.25 and a print zoom of a half, the printer's sums differ from those of the
    // export, which uses the diagram's zoom.
    diagram->View()->SetPrinterRatios(6.25, 6.25);
    diagram->View()->SetPrintZoomFactor(0.5);
    // The mode and the offset hold just while a frame is painted, so the conversions are called
    // from inside it and kept for the checks below.
    diagram->OnBeforePaint = [&](TObject*, TCanvas*) {
        if (diagram->View()->OutputMode() == omPrinter) {
            printed = diagram->DiagramToClient(Point(100, 10));
            back = diagram->ClientToDiagram(printed);
        } else if (diagram->View()->OutputMode() == omExport) {
            exported = diagram->DiagramToClient(Point(100, 10));
            exportedBack = diagram->ClientToDiagram(exported);
        }
    };
    // For the printer the offset is in printer pixels, added after the ratio; for an export it is
    // in diagram units, added before the zoom.
    Paint(omPrinter, Point(50, 60));
    diagram->SetZoom(200);
    Paint(omExport, Point(3, 3));
    EXPECT_EQ(printed, Point(338, 61));  // (100 * 6.25 + 50) * 0.5 = 337.5 -> 338; (62.5 + 60) * 0.5 = 61.25
    // The rounding is undone on the way back: 338 / 0.5 - 50 = 626, and 626 / 6.25 = 100.16, which
    // gives 100. Likewise 61 / 0.5 - 60 = 62, and 62 / 6.25 = 9.92, which gives 10.
    EXPECT_EQ(back, Point(100, 10));
    EXPECT_EQ(exported, Point(206, 26));  // (100 + 3) * 2, (10 + 3) * 2
    EXPECT_EQ(exportedBack, Point(100, 10));
    EXPECT_EQ(diagram->View()->OutputMode(), omScreen);
    EXPECT_EQ(diagram->View()->OutputOffset(), Point(0, 0));
}

TEST_F(FrameFixture, AFailingFrameRestoresTheScreenModeAndRepaintsAgain)
{
    diagram->OnBeforePaint = [](TObject*, TCanvas*) { throw std::runtime_error("paint failed"); };
    EXPECT_THROW(Paint(omExport, Point(5, 5)), std::runtime_error);
    EXPECT_EQ(diagram->View()->OutputMode(), omScreen);
    EXPECT_FALSE(diagram->View()->Painting());
    // Requests made during a frame are not counted, so a count that rises again shows that the
    // failed frame is really over.
    int before = diagram->RedrawRequests();
    diagram->Redraw();
    EXPECT_EQ(diagram->RedrawRequests(), before + 1);
}

TEST_F(FrameFixture, RedrawDuringAFrameIsIgnored)
{
    // Starts at -1 so that the 0 expected below also proves that the handler ran.
    int during = -1;
    diagram->OnAfterPaint = [&](TObject*, TCanvas*) {
        int before = diagram->RedrawRequests();
        diagram->Redraw();
        during = diagram->RedrawRequests() - before;
    };
    Paint();
    EXPECT_EQ(during, 0);
}

TEST_F(FrameFixture, ObjectsPaintInZOrderOrLinesFirst)
{
    Block("B1", Rect(10, 10, 100, 100), clBlue);
    Line("L1", Rect(0, 50, 200, 60));
    Block("B2", Rect(150, 10, 250, 100), clGreen);
    bool before = false, after = false;
    // The log is empty before the first object and has all three names after the last, which
    // places both events around the objects.
    diagram->OnBeforePaint = [&](TObject*, TCanvas*) { before = log.empty(); };
    diagram->OnAfterPaint = [&](TObject*, TCanvas*) { after = log.size() == 3; };
    Paint();
    EXPECT_EQ(log, (PaintLog{"B1", "L1", "B2"}));
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
    EXPECT_EQ(PixelAt(50, 55), clRed);  // the line over the first block

    // Lines move ahead of the blocks, but the blocks keep their own order.
    diagram->SetPaintLinesFirst(true);
    Paint();
    EXPECT_EQ(log, (PaintLog{"L1", "B1", "B2"}));
    EXPECT_EQ(PixelAt(50, 55), clBlue);  // hidden under the block
    // Column 120 lies between the two blocks, which end at 100 and begin at 150, so the line shows
    // there in either order.
    EXPECT_EQ(PixelAt(120, 55), clRed);
}

TEST_F(FrameFixture, ObjectsOutsideTheClipAreNotPainted)
{
    // Keeps the range set by hand further down from being replaced by one measured from the
    // blocks.
    diagram->SetAutoScroll(false);
    Block("Inside", Rect(10, 10, 50, 50));
    Block("Touching", Rect(400, 300, 450, 350));  // its corner touches the clip corner
    Block("Outside", Rect(401, 0, 450, 20));
    Block("Below", Rect(0, 301, 20, 320));
    Paint();
    // The clip test includes the edges: a block that begins at (400, 300) in a view of 400 x 300
    // counts as touched, while one that begins at 401 does not.
    EXPECT_EQ(log, (PaintLog{"Inside", "Touching"}));
    // Scrolling brings the others in.
    diagram->HorzScrollBar()->SetRange(1000);
    // The view now covers 100 to 500 across. The first block ends at 50 and drops out, the one at
    // 401 comes in, and the one at row 301 is still below.
    diagram->HorzScrollBar()->SetPosition(100);
    Paint();
    EXPECT_EQ(log, (PaintLog{"Touching", "Outside"}));
}

// A line with its real geometry that notes when it is painted.
class TLoggedLink : public TDiagramLine {
public:
    TLoggedLink(TComponent* owner, PaintLog* log) : TDiagramLine(owner), FLog(log) {}
    void Draw(TCanvas* canvas, const TRect& rect) override
    {
        FLog->push_back(Name());
        // Unlike the other logged classes this one draws as usual, because the test needs a line
        // that follows the block it is attached to.
        TDiagramLine::Draw(canvas, rect);
    }

private:
    PaintLog* FLog;
};

// Frames keep the objects' rectangles from one to the next; whatever an
// edit touched, and the lines attached to it, the next frame sees as it is.
TEST_F(FrameFixture, TheNextFrameSeesWhatAnEditTouched)
{
    diagram->SetAutoScroll(false);
    // The edits below capture these pointers by reference, so the table can be written before any
    // block exists; each round sets them again.
    TLoggedBlock* near = nullptr;
    TLoggedBlock* far = nullptr;
    const struct {
        const char* what;
        std::function<void()> edit;
        PaintLog painted;
    } cases[] = {
        {"moved into the view", [&] { far->SetLeft(200); }, {"Near", "Far", "Link"}},
        {"moved out of the view", [&] { near->SetLeft(600); }, {}},
        {"hidden", [&] { near->SetVisible(false); }, {}},
        {"moved in and sent to the back", [&] { far->SetLeft(20); diagram->SendToBack(far); }, {"Far", "Near", "Link"}},
        // The new block may take the address of the one that went.
        {"replaced by one outside", [&] { delete near; Block("Other", Rect(600, 60, 650, 90)); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        diagram->Clear();
        near = Block("Near", Rect(10, 10, 50, 50));
        far = Block("Far", Rect(600, 10, 650, 50));
        // Its left edge at 600 is beyond the view's 400 columns, and so is the line from 600 to
        // 700.
        far->LinkPoints()->AddLinkPoint(0, 50);
        auto* link = new TLoggedLink(form.get(), &log);
        link->SetName("Link");
        // The line's start is put where the link point of the far block lies: 0 % across is 600,
        // and 50 % down from 10 to 50 is 30.
        link->Handles()->Items(0)->SetOrX(600);
        link->Handles()->Items(0)->SetOrY(30);
        link->Handles()->Items(1)->SetOrX(700);
        link->Handles()->Items(1)->SetOrY(100);
        link->SetDiagram(diagram);
        // Attached to the far block, the line has to come into view when that block moves to 200,
        // although the edit never touches the line itself.
        link->SourceLinkPoint()->SetAnchor(far);
        link->SourceLinkPoint()->SetAnchorIndex(0);
        Paint();
        // This frame makes the diagram take in the rectangles before the edit. Without it there
        // would be nothing out of date for the second frame to get wrong.
        ASSERT_EQ(log, (PaintLog{"Near"}));
        c.edit();
        Paint();
        EXPECT_EQ(log, c.painted);
    }
}

TEST_F(FrameFixture, LayersDecideWhatIsShown)
{
    TLoggedBlock* onThree = Block("Layer3", Rect(10, 10, 50, 50));
    onThree->SetLayer(3);
    Block("Layer0", Rect(60, 10, 90, 50));
    Paint();
    // The block on layer 0 is painted with each of the three masks here. The other one needs its
    // bit: 1 << 3 shows layer 3, and 1 << 2 does not.
    EXPECT_EQ(log, (PaintLog{"Layer0"}));
    diagram->SetActiveLayers(1 << 3);
    Paint();
    EXPECT_EQ(log, (PaintLog{"Layer3", "Layer0"}));
    diagram->SetActiveLayers(1 << 2);
    Paint();
    EXPECT_EQ(log, (PaintLog{"Layer0"}));
}

TEST_F(FrameFixture, ScreenFrameFillsWithTheColourAndExportWithWhite)
{
    diagram->SetColor(clYellow);
    Paint();
    EXPECT_EQ(PixelAt(200, 150), clYellow);
    Paint(omExport);
    EXPECT_EQ(PixelAt(200, 150), clWhite);
    // Printer pages are not filled: the paper shows.
    image.fill(Qt::black);
    Paint(omPrinter);
    EXPECT_EQ(PixelAt(200, 150), clBlack);
}

TEST_F(FrameFixture, RulersAndTheirCorner)
{
    for (TDiagramRuler* r : {diagram->LeftRuler(), diagram->TopRuler()}) {
        r->SetVisible(true);
        r->SetSize(16);
    }
    // Different colours for the two rulers make it possible to tell which of them drew each part
    // of the corner.
    diagram->TopRuler()->SetColor(clAqua);
    diagram->LeftRuler()->SetTickColor(clRed);
    diagram->SetColor(clSilver);
    Paint();
    // Top ruler: the 1 cm unit tick at 16 + 37.8 -> 54 runs across the ruler,
    // a minor tick at 16 + 7.56 -> 24 is 4 pixels long at the inner edge.
    // The left ruler has its ticks at the same places downwards.
    testsupport::ExpectPixels(image, {
        {5, 5, clAqua, "corner in the top ruler's colour"},
        {16, 5, clBlack, "corner's right edge in the top ruler's tick colour"},
        {5, 16, clRed, "corner's bottom edge in the left ruler's tick colour"},
        {100, 100, clSilver, "the drawing area"},
        {54, 2, clBlack, "top ruler's unit tick"},
        {24, 15, clBlack, "top ruler's minor tick"},
        {24, 12, clBlack, "top ruler's minor tick"},
        {24, 10, clAqua, "above the minor tick"},
        {30, 5, clAqua, "between ticks"},
        {2, 54, clRed, "left ruler's unit tick"},
        {15, 24, clRed, "left ruler's minor tick"},
    });
}

TEST_F(FrameFixture, GridDotsStartAtTheOrigin)
{
    TSnapGrid* grid = diagram->SnapGrid();
    grid->SetSizeX(10);
    grid->SetSizeY(10);
    grid->Pen()->SetColor(clBlack);
    grid->SetVisible(true);
    diagram->SetColor(clWhite);
    Paint();
    EXPECT_EQ(PixelAt(0, 0), clBlack);
    EXPECT_EQ(PixelAt(10, 20), clBlack);
    EXPECT_EQ(PixelAt(5, 5), clWhite);
    // One pixel to the right of a dot is already blank, so a dot is a single pixel wide.
    EXPECT_EQ(PixelAt(11, 20), clWhite);
    // At 150 % the steps are 15 pixels; the grid is not drawn in exports.
    diagram->SetZoom(150);
    Paint();
    EXPECT_EQ(PixelAt(15, 30), clBlack);
    // This was a dot at 100 %; with steps of 15 it falls between dots, which shows that the grid
    // follows the zoom.
    EXPECT_EQ(PixelAt(10, 20), clWhite);
    Paint(omExport);
    EXPECT_EQ(PixelAt(15, 30), clWhite);
    // Lines.
    diagram->SetZoom(100);
    grid->SetStyle(gsLines);
    Paint();
    // Row 7 and column 7 lie between grid points, so black there comes from lines and not from
    // dots.
    EXPECT_EQ(PixelAt(10, 7), clBlack);
    EXPECT_EQ(PixelAt(7, 10), clBlack);
    EXPECT_EQ(PixelAt(7, 7), clWhite);
}

// ---- the window

struct WindowFixture : FrameFixture {
    std::unique_ptr<TDiagramWindow> window;
    WindowFixture()
    {
        window = std::make_unique<TDiagramWindow>(diagram);
        window->resize(402, 302);
        window->show();
        // Showing and resizing reach the window as events; they are handled here so that a test
        // starts with the final viewport size.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The window was made on the diagram, so it goes before the base class teardown runs.
        window.reset();
        FrameFixture::TearDown();
    }
};

TEST_F(WindowFixture, TheDiagramKnowsTheViewportSize)
{
    EXPECT_EQ(diagram->ClientWidth(), window->viewport()->width());
    EXPECT_EQ(diagram->ClientHeight(), window->viewport()->height());
    Block("Wide", Rect(0, 0, 1500, 100));
    QApplication::processEvents();
    EXPECT_TRUE(window->horizontalScrollBar()->isVisible());
    // The scroll bar that has just appeared takes height from the viewport, and the diagram must
    // have been told of it.
    EXPECT_EQ(diagram->ClientHeight(), window->viewport()->height());
    EXPECT_EQ(window->horizontalScrollBar()->maximum(), diagram->HorzScrollBar()->ScrollRange());
    // The range goes one past the block's right edge at 1500. With a viewport 400 wide, the last
    // position would be 1101.
    EXPECT_EQ(diagram->HorzScrollBar()->ScrollRange(), 1501 - window->viewport()->width());
}

TEST_F(WindowFixture, ScrollBarsAndWheelMoveTheView)
{
    Block("Big", Rect(0, 0, 2000, 2000));
    QApplication::processEvents();
    // Scrolling is tested both ways: from the window's bar to the diagram here, and from the
    // diagram to the window's bar next.
    window->verticalScrollBar()->setValue(120);
    EXPECT_EQ(diagram->VertScrollBar()->Position(), 120);
    diagram->HorzScrollBar()->SetPosition(40);
    EXPECT_EQ(window->horizontalScrollBar()->value(), 40);

    auto wheel = [&](int delta) {
        QPoint pos(50, 50);
        // The event is built by hand with a vertical angle delta; in Qt, 120 is one notch of a
        // common wheel and a negative value turns it towards the user.
        QWheelEvent e(pos, window->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the position can be read directly after the call.
        QApplication::sendEvent(window->viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(diagram->VertScrollBar()->Position(), 120);  // mwOff
    diagram->SetMouseWheelMode(mwVertical);
    wheel(-120);
    // One notch moves the view by 8, from 120 to 128.
    EXPECT_EQ(diagram->VertScrollBar()->Position(), 128);
    EXPECT_EQ(window->verticalScrollBar()->value(), 128);
}

TEST_F(WindowFixture, PreviewsDrawOverTheKeptFrame)
{
    Block("B", Rect(10, 10, 100, 100));
    window->RenderFrame();
    const int serial = window->FrameSerial();
    // A deep copy, so that drawing over the window's frame cannot change the picture it is
    // compared with.
    const QImage before = window->Frame().copy();
    int painted = 0;
    // Set after the first frame, so the count covers just what happens from here on.
    diagram->OnBeforePaint = [&](TObject*, TCanvas*) { ++painted; };
    auto preview = [](TCanvas* c) {
        PreviewPenGuard pen(c);
        c->Rectangle(20, 20, 200, 150);
    };
    window->DrawOverFrame(preview);
    EXPECT_NE(window->Frame(), before);
    // Drawing the same preview a second time takes it away again. A gesture can thus erase its old
    // outline without a new frame, provided that it repeats exactly the same shape.
    window->DrawOverFrame(preview);
    EXPECT_EQ(window->Frame(), before);
    // The serial and the paint count stay as they were: a preview changes the kept picture but is
    // not a frame.
    EXPECT_EQ(window->FrameSerial(), serial);
    EXPECT_EQ(painted, 0);
    // A repaint request makes the next frame new.
    diagram->Redraw();
    window->RenderFrame();
    EXPECT_EQ(window->FrameSerial(), serial + 1);
    EXPECT_EQ(painted, 1);
}

TEST_F(WindowFixture, ErrorsInsideEventsAreReportedNotThrown)
{
    QString reported;
    ScopedErrorSink recorder([&](const QString& message) { reported = message; });
    diagram->OnBeforePaint = [](TObject*, TCanvas*) { throw std::runtime_error("cannot paint"); };
    diagram->Redraw();
    // The handler's exception ends inside the window and arrives at the error sink as text. Qt
    // does not support exceptions that leave an event handler, so nothing may come out of this
    // call.
    window->RenderFrame();
    EXPECT_EQ(reported, "cannot paint");
    EXPECT_FALSE(diagram->View()->Painting());
}

} // namespace

namespace {

// A block and a slanted line in a window of 200 x 150 units, its frame saved
// where the parent test asks.
QImage FrameOfASmallDiagram()
{
    // Declared before the window, so at the end of the function the window is destroyed first.
    testsupport::FormAndDiagram fd;
    auto* b = new TDiagramBlock(fd.form.get());
    b->SetBounds(20, 20, 80, 50);
    b->SetDiagram(fd.diagram);
    auto* l = new TDiagramLine(fd.form.get());
    l->SetDiagram(fd.diagram);
    // MoveBy takes a distance, so the wanted corner (110, 30) is turned into one by subtracting
    // the line's present corner.
    l->MoveBy(110 - l->GetBoundsRect().Left, 30 - l->GetBoundsRect().Top);
    TDiagramWindow window(fd.diagram);
    window.resize(200, 150);
    window.show();
    QApplication::processEvents();
    window.RenderFrame();
    // Copied out because the picture has to outlive the window that holds it.
    QImage frame = window.Frame().copy();
    fd.DeleteDiagram();
    return frame;
}

} // namespace

TEST(ChildProcess, SavesTheFrameOfASmallDiagram)
{
    // The path comes from the environment, so the process that starts this one decides where the
    // file goes. QImage takes the format from the file's suffix.
    ASSERT_TRUE(FrameOfASmallDiagram().save(qEnvironmentVariable("QUILLMAP_FRAME_OUT")));
}

// On a screen of two pixels per unit the frame has twice the pixels each way
// and uses them: it is not the frame of one pixel per unit scaled up.
TEST(HighDensityScreen, TheFrameIsDrawnAtTheScreensPixels)
{
    // The reference is drawn in this process and counts as one pixel per unit.
    const QImage single = FrameOfASmallDiagram();
    QTemporaryDir dir;
    const QString out = dir.filePath("double.png");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLMAP_TEST_CHILD", "1");
    // Qt reads the scale factor when the application starts, so it cannot be changed for the
    // running test. A second process with its own environment is needed.
    env.insert("QT_SCALE_FACTOR", "2");
    env.insert("QUILLMAP_FRAME_OUT", out);
    child.setProcessEnvironment(env);
    // The child is this same test program, limited by the filter to the one test that saves the
    // frame.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ChildProcess.SavesTheFrameOfASmallDiagram"});
    // False after a minute or when the child could not be started, so a hanging child fails the
    // test instead of blocking it.
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().constData();
    QImage twice(out);
    // Must hold before going on, because the comparison below takes pixels in pairs against the
    // smaller frame.
    ASSERT_EQ(twice.size(), single.size() * 2);
    // The loaded file may have another pixel format than the frame. Images of different formats
    // compare as unequal, and the last check would then pass without saying anything.
    twice = twice.convertToFormat(single.format());
    // Fast scaling repeats each pixel as a block of 2 x 2 equal ones. Smooth scaling would blend
    // neighbours and make the two pictures differ for the wrong reason.
    const QImage scaledUp = single.scaled(single.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Square blocks of four pixels that are not all alike: the edges drawn
    // in the finer grid. A scaled-up frame has none.
    int finer = 0;
    // Steps of two keep to the blocks that one pixel of the smaller frame would fill; the bounds
    // leave room for the neighbour at +1.
    for (int y = 0; y + 1 < twice.height(); y += 2)
        for (int x = 0; x + 1 < twice.width(); x += 2) {
            const QRgb p = twice.pixel(x, y);
            // The comparison adds 1 for a block in which some pixel differs from the top left one,
            // and 0 for a uniform block.
            finer += twice.pixel(x + 1, y) != p || twice.pixel(x, y + 1) != p || twice.pixel(x + 1, y + 1) != p;
        }
    // The slanted line gives many such blocks along its edge, so the check asks for clearly more
    // than a few stray pixels.
    EXPECT_GT(finer, 100);
    EXPECT_NE(twice, scaledUp);
}
