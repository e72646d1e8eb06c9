// The print preview window: its layout, page sizes at each zoom, paging,
// the scrolling keys, printing from it, and opening it from the diagram.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPicture>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "diagram/ErrorSink.h"
#include "diagram/Errors.h"
#include "output/preview/DiagramPreview.h"
#include "output/preview/PagePreview.h"
#include "tests/control/render/OutputFixture.h"

using namespace outputtest;

namespace {

// Replaces the print dialog with a preset answer, so a click on Print never waits for a user, and
// keeps the error messages in a list instead of showing them.
class PreviewWindow : public TfmDiagramPreview {
public:
    bool ExecPrintDialog() override
    {
        ++printDialogs;
        return answer;
    }
    int printDialogs = 0;
    bool answer = true;
    QStringList errors;
    // Declared after errors because members are built in order and destroyed in reverse: the list
    // exists for as long as the sink can write to it.
    ScopedErrorSink recorder{[this](const QString& message) { errors << message; }};
};

struct Preview : OutputFixture {
    std::unique_ptr<PreviewWindow> window;

    // A page is 816 screen pixels wide (5100 / 600 * 96), so the block starting at x = 900 falls
    // on a second page. Any count above 1 gives two pages. The blocks must be in place before
    // SetupPreview renders the diagram.
    void Open(int pages = 1)
    {
        AddBlock(Rect(100, 100, 300, 200));
        if (pages > 1)
            AddBlock(Rect(900, 100, 1000, 200), clRed);
        window = std::make_unique<PreviewWindow>();
        // The window is created maximized; without this reset the size below would not hold, and
        // the centring and scrolling tests depend on it.
        window->setWindowState(Qt::WindowNoState);
        window->resize(695, 480);
        window->show();
        QApplication::processEvents();
        window->SetupPreview(diagram);
    }
    QAction* ZoomItem(const char* name) { return window->pmZoom->findChild<QAction*>(name); }
    QScrollBar* Horz() { return window->ScrollBox1->horizontalScrollBar(); }
    QScrollBar* Vert() { return window->ScrollBox1->verticalScrollBar(); }
};

TEST_F(Preview, LayoutAndTexts)
{
    Open();
    EXPECT_EQ(window->windowTitle(), "Diagram Print Preview");
    EXPECT_EQ(window->pnToolbar->height(), 28);
    EXPECT_EQ(window->pnPage->geometry(), QRect(4, 4, 84, 20));
    EXPECT_EQ(window->btPreviousPage->geometry(), QRect(94, 3, 23, 22));
    // The paging buttons touch: the first ends at 94 + 23 = 117, where the second starts.
    EXPECT_EQ(window->btNextPage->geometry(), QRect(117, 3, 23, 22));
    EXPECT_EQ(window->btPrint->geometry(), QRect(146, 3, 23, 22));
    EXPECT_EQ(window->btZoom->geometry(), QRect(176, 3, 57, 22));
    EXPECT_EQ(window->SpeedButton2->geometry(), QRect(239, 3, 23, 22));
    EXPECT_EQ(window->btPreviousPage->toolTip(), "Previous page");
    EXPECT_EQ(window->btNextPage->toolTip(), "Next page");
    EXPECT_EQ(window->btPrint->toolTip(), "Print");
    EXPECT_EQ(window->SpeedButton2->toolTip(), "Close");
    EXPECT_EQ(window->pnPage->text(), "Page 1/1");
    EXPECT_EQ(window->btZoom->text(), "100%");
    QStringList items;
    // Each item is joined as text=name=data, so one comparison covers the order of the menu as
    // well as the percentage each item carries.
    for (QAction* a : window->pmZoom->actions())
        items << a->text() + "=" + a->objectName() + "=" + a->data().toString();
    EXPECT_EQ(items.join(' ').toStdString(),
              "500%=N5001=500 200%=N2001=200 150%=N1501=150 100%=N1001=100 75%=N751=75 50%=N501=50 25%=N251=25 "
              "10%=N101=10");
}

TEST_F(Preview, CreatedMaximized)
{
    // Built directly, because Open takes the window out of the maximized state.
    PreviewWindow created;
    EXPECT_TRUE(created.windowState() & Qt::WindowMaximized);
}

struct LayoutCase {
    const char* item;
    QSize size;
};

class PreviewLayout : public Preview, public ::testing::WithParamInterface<LayoutCase> {};

// A 600 dpi printer's 5100 x 6600 page on a 96 dpi screen, plus frame and shadow.
TEST_P(PreviewLayout, PageControlSize)
{
    Open();
    window->N101Click(ZoomItem(GetParam().item));
    EXPECT_EQ(window->PagePreview()->size(), GetParam().size);
}

// The frame and shadow add 5 pixels at every zoom. At 100% the width is 5100 / 600 * 96 + 5 = 821;
// at 10% it is 81.6, rounded to 82, plus 5 = 87.
INSTANTIATE_TEST_SUITE_P(Preview, PreviewLayout,
                         ::testing::Values(LayoutCase{"N1001", {821, 1061}}, LayoutCase{"N501", {413, 533}},
                                           LayoutCase{"N101", {87, 111}}));

TEST_F(Preview, SmallPageIsCentredLargeOneSitsSixPixelsIn)
{
    Open();
    const QWidget* viewport = window->ScrollBox1->viewport();
    window->N101Click(ZoomItem("N101"));
    // The viewport is measured after the zoom click, since scroll bars that come or go can change
    // its size.
    EXPECT_EQ(window->PagePreview()->pos(), QPoint((viewport->width() - 87) / 2, (viewport->height() - 111) / 2));
    window->N101Click(ZoomItem("N1001"));
    EXPECT_EQ(window->PagePreview()->pos(), QPoint(6, 6));
}

TEST_F(Preview, PagingStaysWithinTheRenderedPagesAndScrollsHome)
{
    Open(2);
    EXPECT_EQ(window->pnPage->text(), "Page 1/2");
    // Scrolled away from the top first, so that the click shows that Previous goes back to the top
    // even when there is no earlier page.
    Vert()->setValue(200);
    window->btPreviousPage->click();
    EXPECT_EQ(window->pnPage->text(), "Page 1/2");
    EXPECT_EQ(Vert()->value(), 0);
    window->btNextPage->click();
    EXPECT_EQ(window->pnPage->text(), "Page 2/2");
    // The page picture keeps the printer's pixels, 5100 x 6600; zoom affects only the control that
    // shows it.
    EXPECT_EQ(window->PagePreview()->Page()->boundingRect(), QRect(0, 0, 5100, 6600));
    window->btNextPage->click();
    EXPECT_EQ(window->CurrentPage(), 2);
    window->btPreviousPage->click();
    EXPECT_EQ(window->CurrentPage(), 1);
}

TEST_F(Preview, ZoomChoiceKeepsThePage)
{
    Open(2);
    window->btNextPage->click();
    // Triggering the item, rather than calling N101Click, also tests that the menu is connected to
    // the handler.
    ZoomItem("N751")->trigger();
    EXPECT_EQ(window->btZoom->text(), "75%");
    EXPECT_EQ(window->pnPage->text(), "Page 2/2");
    EXPECT_DOUBLE_EQ(window->PreviewZoom(), 0.75);
}

TEST_F(Preview, ZoomButtonOpensTheMenuUnderIt)
{
    Open();
    // Queued before the click so that the checks run while the menu is open, whether the click
    // blocks until the menu closes or returns at once.
    QTimer::singleShot(0, [this] {
        EXPECT_TRUE(window->pmZoom->isVisible());
        // For a button 22 high the menu starts at y = 23, which leaves one pixel row free below
        // the button.
        EXPECT_EQ(window->pmZoom->pos(), window->btZoom->mapToGlobal(QPoint(0, window->btZoom->height() + 1)));
        window->pmZoom->close();
    });
    window->btZoom->click();
    QApplication::processEvents();
}

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool horizontal;
    // The expected position from the start position, the page step, the
    // increment and the range.
    int (*expected)(int start, int page, int step, int range);
};

// Only the page keys need limiting to the range, as a single step from the middle stays inside it.
// Shift+PageDown does reach the limit: at 200% the page is 1637 wide in a window of 695, so half
// the range is less than one page step.
const KeyCase kKeyCases[] = {
    {"PageDown", Qt::Key_PageDown, Qt::NoModifier, false, [](int s, int p, int, int r) { return std::min(r, s + p); }},
    {"PageUp", Qt::Key_PageUp, Qt::NoModifier, false, [](int s, int p, int, int) { return std::max(0, s - p); }},
    {"Home", Qt::Key_Home, Qt::NoModifier, false, [](int, int, int, int) { return 0; }},
    {"End", Qt::Key_End, Qt::NoModifier, false, [](int, int, int, int r) { return r; }},
    {"Down", Qt::Key_Down, Qt::NoModifier, false, [](int s, int, int i, int) { return s + i; }},
    {"UpScrollsVertically", Qt::Key_Up, Qt::NoModifier, false, [](int s, int, int i, int) { return s - i; }},
    {"LeftWithoutShiftScrollsVertically", Qt::Key_Left, Qt::NoModifier, false, [](int s, int, int i, int) { return s - i; }},
    {"RightWithoutShiftScrollsVertically", Qt::Key_Right, Qt::NoModifier, false, [](int s, int, int i, int) { return s + i; }},
    {"ShiftEnd", Qt::Key_End, Qt::ShiftModifier, true, [](int, int, int, int r) { return r; }},
    {"ShiftHome", Qt::Key_Home, Qt::ShiftModifier, true, [](int, int, int, int) { return 0; }},
    {"ShiftRight", Qt::Key_Right, Qt::ShiftModifier, true, [](int s, int, int i, int) { return s + i; }},
    {"ShiftPageDown", Qt::Key_PageDown, Qt::ShiftModifier, true, [](int s, int p, int, int r) { return std::min(r, s + p); }},
    {"OtherKeysDoNothing", Qt::Key_A, Qt::NoModifier, false, [](int s, int, int, int) { return s; }},
};

class PreviewKeys : public Preview, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PreviewKeys, MoveTheScrollBars)
{
    const KeyCase& c = GetParam();
    Open();
    window->N101Click(ZoomItem("N2001"));
    QScrollBar* bar = c.horizontal ? Horz() : Vert();
    ASSERT_GT(bar->maximum(), 0) << "the page must be larger than the window";
    // Starting in the middle leaves room to move both ways, so a key that scrolls the wrong way
    // cannot pass by being stopped at an end.
    bar->setValue(bar->maximum() / 2);
    const int start = bar->value();
    // A page step is the outer size of the scroll box, not that of its viewport.
    const int page = c.horizontal ? window->ScrollBox1->width() : window->ScrollBox1->height();
    // Sent to a control inside: the window sees the key first.
    QTest::keyClick(window->ScrollBox1->viewport(), Qt::Key(c.key), c.modifiers);
    EXPECT_EQ(bar->value(), c.expected(start, page, bar->singleStep(), bar->maximum()));
}

INSTANTIATE_TEST_SUITE_P(Preview, PreviewKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Preview, PrintButtonPrintsAfterTheDialogAndStaysOpen)
{
    Open(2);
    // A refused dialog must leave no output file. The same window is then used again with the
    // answer changed, so the first click must not have closed it.
    window->answer = false;
    window->btPrint->click();
    EXPECT_EQ(window->printDialogs, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("page.pdf")));
    window->answer = true;
    window->btPrint->click();
    EXPECT_TRUE(QFileInfo(dir.filePath("page.pdf")).size() > 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->errors.isEmpty());
}

TEST_F(Preview, PrintFailureIsShownNotThrown)
{
    Open();
    // Set after Open, so the preview has already been rendered and the error comes from printing
    // alone.
    diagram->OnAfterPaint = [](TObject*, TCanvas*) { throw EDiagramError("drawing failed"); };
    window->btPrint->click();
    EXPECT_EQ(window->errors, QStringList{"drawing failed"});
}

TEST_F(Preview, ShowPreviewIsModalAndClosesWithTheCloseButton)
{
    AddBlock(Rect(100, 100, 300, 200));
    QString shown;
    bool modal = false;
    // ShowPreview returns only when its window closes, so the timer is set beforehand; it copies
    // out what the checks need and then closes the window from inside the modal loop.
    QTimer::singleShot(0, [&] {
        auto* w = dynamic_cast<TfmDiagramPreview*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        modal = w->isModal();
        shown = w->pnPage->text();
        w->SpeedButton2->click();
    });
    ShowPreview(diagram);
    EXPECT_TRUE(modal);
    EXPECT_EQ(shown, "Page 1/1");
}

TEST_F(Preview, NoPrinterMeansNoWindow)
{
    // What Qt's printer turns into when no print queue exists.
    QPrinter none;
    none.setOutputFormat(QPrinter::PdfFormat);
    // Declared after the printer it points to, so the scope ends before that printer is destroyed.
    CurrentPrinterScope scope(&none);
    const int before = QApplication::topLevelWidgets().size();
    // The plus sign turns each lambda into a plain function pointer, giving the three one common
    // type that the list can hold.
    for (auto* action : {+[](TatDiagram* d) { ShowPreview(d); }, +[](TatDiagram* d) { d->PageCount(); },
                         +[](TatDiagram* d) { d->Print(); }}) {
        try {
            action(diagram);
            // Reached only when the action did not throw; the failure is recorded and the
            // remaining actions still run.
            ADD_FAILURE() << "no printer went unnoticed";
        } catch (const EDiagramError& e) {
            EXPECT_EQ(e.Message(), "There is no default printer currently selected");
        }
    }
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    // The constructor itself refuses to run without a printer, so no half-built window is left
    // behind.
    EXPECT_THROW(PreviewWindow(), EDiagramError);
}

} // namespace
