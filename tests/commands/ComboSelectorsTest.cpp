// The zoom, font name and font size combos: typed and picked values, the
// bad ones, and what they do to the diagram and its history.
#include <QFontDatabase>
#include <QTest>

#include "ActionsFixture.h"
#include "commands/DgrComboSelectors.h"
#include "diagram/ErrorSink.h"
#include "diagram/Graphics.h"

using namespace commandstest;

namespace {

class Combos : public ActionsFixture {
protected:
    void SetUp() override
    {
        ActionsFixture::SetUp();
        // The sink's lambda appends to messages through this, so it must be gone before the
        // fixture's members are destroyed.
        errors = std::make_unique<ScopedErrorSink>([this](const QString& m) { messages << m; });
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order of declaration, messages before errors. Dropping
        // the sink here keeps its lambda from outliving the list it writes to.
        errors.reset();
        ActionsFixture::TearDown();
    }
    // Replaces the text by what the user types, then presses Enter.
    static void TypeAndEnter(TDgrCustomComboBox& combo, const QString& typed)
    {
        combo.setFocus();
        // With the whole text selected, the first typed key replaces it instead of being inserted
        // into the old value.
        combo.selectAll();
        QTest::keyClicks(&combo, typed);
        QTest::keyClick(&combo, Qt::Key_Return);
    }
    // Picks the first row with exactly this text by a real mouse click, which must also close the
    // list. A failed ASSERT leaves this helper but not the calling test.
    static void PickRow(TDgrCustomComboBox& combo, const QString& row)
    {
        if (!combo.IsDroppedDown())
            combo.ToggleDropDown();
        ASSERT_TRUE(combo.IsDroppedDown());
        const int index = combo.Rows().indexOf(row);
        ASSERT_GE(index, 0) << row.toStdString();
        // The row is scrolled into view first, since the click below needs a rectangle that lies
        // inside the visible list.
        combo.List()->EnsureVisible(index);
        QTest::mouseClick(combo.List(), Qt::LeftButton, {}, combo.List()->RowRect(index).center());
        EXPECT_FALSE(combo.IsDroppedDown());
    }

    std::unique_ptr<ScopedErrorSink> errors;
    QStringList messages;
};

} // namespace

TEST_F(Combos, ZoomTakesTypedNumbersAndRefusesOrLimitsBadOnes)
{
    TDgrZoomSelector zoom(window.get());
    zoom.SetDiagram(diagram);
    zoom.show();
    EXPECT_EQ(zoom.text(), "100%");
    struct Case { const char* typed; int zoom; const char* shown; };
    // The rows share one combo and run in order, so a refused entry expects the value of the row
    // before: "letters", "0" and "-50" all stay at the 75 set by " 75 % ". Numbers above 1000 are
    // limited to 1000 instead of refused.
    const Case cases[] = {
        {"120", 120, "120%"},
        {" 75 % ", 75, "75%"},
        {"letters", 75, "75%"},
        {"0", 75, "75%"},
        {"-50", 75, "75%"},
        {"100000%", 1000, "1000%"},
        {"5000", 1000, "1000%"},
        {"33", 33, "33%"},
    };
    StartHistory();
    for (const Case& c : cases) {
        TypeAndEnter(zoom, c.typed);
        EXPECT_EQ(diagram->Zoom(), c.zoom) << c.typed;
        EXPECT_EQ(zoom.text(), c.shown) << c.typed;
    }
    // Refusing and limiting are both silent: neither reports anything to the error sink.
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    EXPECT_EQ(modified, 0) << "zooming is not an edit";

    PickRow(zoom, "50%");
    EXPECT_EQ(diagram->Zoom(), 50);
    EXPECT_EQ(zoom.text(), "50%");

    // The combo does not follow a zoom made elsewhere.
    diagram->SetZoom(150);
    EXPECT_EQ(zoom.text(), "50%");
}

TEST_F(Combos, EscapeAndLosingTheFocusDropAnUnconfirmedEdit)
{
    TDgrZoomSelector zoom(window.get());
    zoom.SetDiagram(diagram);
    zoom.show();
    zoom.setFocus();
    zoom.selectAll();
    QTest::keyClicks(&zoom, "300");
    QTest::keyClick(&zoom, Qt::Key_Escape);
    EXPECT_EQ(zoom.text(), "100%");
    EXPECT_EQ(diagram->Zoom(), 100);

    zoom.selectAll();
    QTest::keyClicks(&zoom, "300");
    // The event is sent straight to the combo, so the test needs no second widget to take the
    // focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&zoom, &out);
    EXPECT_EQ(zoom.text(), "100%");
    EXPECT_EQ(diagram->Zoom(), 100);
}

TEST_F(Combos, FontSizeGoesToEverySelectedObjectAsOneStep)
{
    TDiagramBlock* block = AddBlock();
    TDiagramLine* line = AddLine();
    // This block stays unselected and shows that the size does not leak to other objects.
    AddBlock(100, 20);
    block->SetSelected(true);
    line->SetSelected(true);
    TDgrFontSizeSelector size(window.get());
    size.SetDiagram(diagram);
    size.show();
    EXPECT_EQ(size.text(), "8") << "the diagram's own size";
    StartHistory();

    TypeAndEnter(size, "13");
    EXPECT_EQ(block->Font()->Size(), 13) << "a size not in the list";
    EXPECT_EQ(line->Font()->Size(), 13);
    EXPECT_EQ(diagram->Blocks(1)->Font()->Size(), 8) << "not selected";
    EXPECT_EQ(UndoNames(), QStringList{"font size"});
    EXPECT_EQ(modified, 1);

    struct Case { const char* typed; int size; const char* shown; };
    // The rows run in order from size 13. The first three are refused and "13" changes nothing, so
    // just the last row, limited to MaxFontSize, adds a step to the history.
    for (Case c : {Case{"abc", 13, "13"}, Case{"0", 13, "13"}, Case{"-4", 13, "13"}, Case{"13", 13, "13"},
                   Case{"100000", TDgrFontSizeSelector::MaxFontSize, "1638"}}) {
        TypeAndEnter(size, c.typed);
        EXPECT_EQ(block->Font()->Size(), c.size) << c.typed;
        EXPECT_EQ(size.text(), c.shown) << c.typed;
    }
    EXPECT_EQ(UndoNames(), (QStringList{"font size", "font size"})) << "only the clamped size changed anything";

    PickRow(size, "72");
    EXPECT_EQ(block->Font()->Size(), 72);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

TEST_F(Combos, FontNameIsAppliedOnlyWhenItIsAnInstalledFont)
{
    const QString family = "DejaVu Sans";
    // The test relies on this font being installed and stops here if it is not.
    ASSERT_TRUE(QFontDatabase::families().contains(family));
    TDiagramBlock* block = AddBlock();
    block->SetSelected(true);
    TDgrFontSelector fonts(window.get());
    fonts.SetDiagram(diagram);
    fonts.show();
    StartHistory();

    // Typed in lower case on purpose: the match ignores letter case, and both the combo and the
    // block must end up with the spelling of the list.
    TypeAndEnter(fonts, "dejavu sans");
    EXPECT_EQ(fonts.text(), family) << "written as listed";
    EXPECT_EQ(block->Font()->Name(), family);
    EXPECT_EQ(UndoNames(), QStringList{"text font"});

    // An unknown name reaches neither the block nor the history; Escape then brings back the name
    // applied last.
    TypeAndEnter(fonts, "No Such Font Here");
    EXPECT_EQ(block->Font()->Name(), family);
    EXPECT_EQ(UndoNames(), QStringList{"text font"});
    QTest::keyClick(&fonts, Qt::Key_Escape);
    EXPECT_EQ(fonts.text(), family);

    // The last applied fonts come first in the list, the newest on top.
    const QString other = fonts.Items().front() == family ? fonts.Items().back() : fonts.Items().front();
    PickRow(fonts, other);
    EXPECT_EQ(block->Font()->Name(), other);
    // The family was applied first and the other font second, so rows 0 and 1 hold them in reverse
    // order.
    EXPECT_EQ(fonts.Rows().mid(0, 2), (QStringList{other, family}));
    EXPECT_EQ(fonts.RecentRowCount(), 2);
}

TEST_F(Combos, TypingCompletesWithTheFirstMatchingFont)
{
    // No diagram is set here: completion works on the list of fonts alone.
    TDgrFontSelector fonts(window.get());
    fonts.show();
    fonts.setFocus();
    fonts.clear();
    QTest::keyClicks(&fonts, "deja");
    QString expected;
    for (const QString& f : fonts.Items())
        if (f.startsWith("deja", Qt::CaseInsensitive)) {
            expected = f;
            break;
        }
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(fonts.text(), expected);
    // Four characters were typed, so the selection starts at index 4. If "DejaVu Sans" is the
    // first match, "Vu Sans" is selected.
    EXPECT_EQ(fonts.selectedText(), expected.mid(4)) << "typing on replaces the completed tail";

    // Backspace stops the completion until another key is typed.
    QTest::keyClick(&fonts, Qt::Key_Backspace);
    // Backspace removes the selected tail and leaves the four letters in the list's spelling, not
    // as they were typed.
    EXPECT_EQ(fonts.text(), expected.left(4)) << "the tail goes and nothing new is completed";
}

TEST_F(Combos, ArrowKeysWalkTheListAndTheListOpensAboveNearTheScreenBottom)
{
    TDgrZoomSelector zoom(window.get());
    zoom.SetDiagram(diagram);
    zoom.show();
    zoom.setFocus();
    QTest::keyClick(&zoom, Qt::Key_Down);
    EXPECT_EQ(zoom.text(), "75%") << "the row after 100%";
    QTest::keyClick(&zoom, Qt::Key_PageDown);
    EXPECT_EQ(zoom.text(), "10%") << "stops at the end";
    // Moving through the rows changes the text alone; the diagram takes the value at Return.
    EXPECT_EQ(diagram->Zoom(), 100) << "nothing applied yet";
    QTest::keyClick(&zoom, Qt::Key_Return);
    EXPECT_EQ(diagram->Zoom(), 10);

    QWidget bottom;
    const QRect area = bottom.screen()->availableGeometry();
    // The parent starts 40 pixels above the bottom of the usable screen, which leaves too little
    // room for the list below the combo.
    bottom.setGeometry(area.left() + 10, area.bottom() - 40, 100, 30);
    TDgrZoomSelector low(&bottom);
    low.setGeometry(0, 5, 56, 20);
    // The combo was created as a child before this call, so showing the parent shows it as well.
    bottom.show();
    QTest::keyClick(&low, Qt::Key_F4);
    ASSERT_TRUE(low.IsDroppedDown());
    // QRect::bottom() is the last row inside the rectangle; one more is the first row below the
    // list, which must be the top of the combo.
    EXPECT_EQ(low.List()->geometry().bottom() + 1, low.mapToGlobal(QPoint(0, 0)).y());
    EXPECT_EQ(low.List()->height(), 8 * low.RowHeight() + 2);
    QTest::keyClick(&low, Qt::Key_F4);
    EXPECT_FALSE(low.IsDroppedDown());
}
