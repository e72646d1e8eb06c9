// The gradient and shadow dialogs: their texts, what the controls change, and
// that Cancel leaves the edited object exactly as it was.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "blocks/BlockShadow.h"
#include "blocks/DiagramGradient.h"
#include "blocks/GradientEditor.h"
#include "blocks/ShadowEditor.h"
#include "diagram/Canvas.h"

namespace {

// Collects the text of the labels at any depth, since findChildren searches nested widgets too.
// The order follows the widget tree, so callers only ask whether a text is contained.
QStringList LabelTexts(const QWidget& w)
{
    QStringList texts;
    for (const QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

// Runs the given steps once the modal loop has started.
void WhenShown(std::function<void()> steps)
{
    // A zero timer fires only when an event loop runs, so this must be called before EditGradient
    // or EditShadow, which block until the dialog closes. The steps have to end with a click on OK
    // or Cancel, or the modal loop never returns and the test hangs.
    QTimer::singleShot(0, std::move(steps));
}

// These values differ from the ones the tests pick in the dialog, so a change that leaks into the
// gradient, or one that gets lost, is visible.
void SetUpGradient(TDiagramGradient& g)
{
    g.SetDirection(grLeftTop);
    g.SetStartColor(clRed);
    g.SetEndColor(clBlue);
    g.SetVisible(true);
}

} // namespace

TEST(GradientEditor, ShowsItsTextsAndTheFourteenDirections)
{
    TGradientEditor dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Diagram gradient selection"));
    EXPECT_EQ(dlg.size(), QSize(353, 314));
    EXPECT_EQ(dlg.Preview()->size(), QSize(337, 153));
    QStringList labels = LabelTexts(dlg);
    for (const char* t : {"Gradient start color", "Gradient end color", "Gradient type", "Preview"})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(t))) << t;
    // The row number doubles as the direction value: the tests below cast grLeftTop, grVertInOut
    // and grOutIn to int and use them as list indexes. Reordering the entries would therefore
    // select the wrong direction.
    ASSERT_EQ(dlg.TypeList()->count(), 14);
    EXPECT_EQ(dlg.TypeList()->itemText(0), QStringLiteral("Top Bottom"));
    EXPECT_EQ(dlg.TypeList()->itemText(10), QStringLiteral("Horz. In Out"));
    EXPECT_EQ(dlg.TypeList()->itemText(13), QStringLiteral("Vert. Out In"));
    EXPECT_EQ(dlg.OkButton()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dlg.OkButton()->isDefault());
    EXPECT_EQ(dlg.CancelButton()->text(), QStringLiteral("Cancel"));
}

TEST(GradientEditor, CancelLeavesTheGradientUntouched)
{
    TDiagramGradient g;
    SetUpGradient(g);
    TGradientEditor dlg;
    // Takes the place of the colour picker: it writes the chosen colour into c and returns true
    // for an accepted choice, so a click on a panel needs no second modal window.
    dlg.ChooseColor = [](QWidget*, TColor& c) {
        c = clLime;
        return true;
    };
    // Starts as clNone, so the clLime check below fails if the steps never ran. Without that
    // proof, a dialog that ignored every click would also pass the Cancel test.
    TColor seenWhileOpen = clNone;
    WhenShown([&] {
        EXPECT_EQ(dlg.TypeList()->currentIndex(), int(grLeftTop));
        EXPECT_EQ(dlg.StartPanel()->Color(), clRed);
        QTest::mouseClick(dlg.StartPanel(), Qt::LeftButton);
        dlg.TypeList()->setCurrentIndex(int(grVertInOut));
        // The edit must show in the working gradient while the dialog is open, though g itself
        // stays red.
        seenWhileOpen = dlg.WorkingGradient()->StartColor();
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(dlg.EditGradient(&g));
    EXPECT_EQ(seenWhileOpen, clLime);
    EXPECT_EQ(g.Direction(), grLeftTop);
    EXPECT_EQ(g.StartColor(), clRed);
    EXPECT_EQ(g.EndColor(), clBlue);
    EXPECT_TRUE(g.Visible());
}

TEST(GradientEditor, OkTakesTheChosenColoursAndDirection)
{
    TDiagramGradient g;
    SetUpGradient(g);
    TGradientEditor dlg;
    dlg.ChooseColor = [](QWidget*, TColor& c) {
        c = clYellow;
        return true;
    };
    // Only the end colour and the direction are changed. The red start colour checked afterwards
    // shows that OK hands back the untouched values as well.
    WhenShown([&] {
        QTest::mouseClick(dlg.EndPanel(), Qt::LeftButton);
        dlg.TypeList()->setCurrentIndex(int(grOutIn));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.EditGradient(&g));
    EXPECT_EQ(g.Direction(), grOutIn);
    EXPECT_EQ(g.StartColor(), clRed);
    EXPECT_EQ(g.EndColor(), clYellow);
    EXPECT_TRUE(g.Visible());
}

TEST(GradientEditor, ADeclinedColourDialogChangesNothing)
{
    TDiagramGradient g;
    SetUpGradient(g);
    TGradientEditor dlg;
    // Returns false and leaves c alone, as for a cancelled picker. EditGradient is still expected
    // to return true, because its result tells which button closed the dialog, not whether
    // something changed.
    dlg.ChooseColor = [](QWidget*, TColor&) { return false; };
    WhenShown([&] {
        QTest::mouseClick(dlg.StartPanel(), Qt::LeftButton);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.EditGradient(&g));
    EXPECT_EQ(g.StartColor(), clRed);
}

TEST(ShadowEditor, CancelLeavesTheShadowUntouched)
{
    TBlockShadow s;
    s.SetVisible(true);
    s.SetColor(clRed);
    // The two offsets differ in size and sign, so swapped controls or a lost minus sign would be
    // noticed.
    s.SetHOffset(4);
    s.SetVOffset(-3);
    TShadowEditor dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ShadowEditor"));
    EXPECT_TRUE(LabelTexts(dlg).contains(QStringLiteral("Shadow color")));
    dlg.ChooseColor = [](QWidget*, TColor& c) {
        c = clLime;
        return true;
    };
    WhenShown([&] {
        EXPECT_EQ(dlg.VerticalOffset()->Position(), -3);
        EXPECT_EQ(dlg.HorizontalOffset()->Position(), 4);
        EXPECT_EQ(dlg.ColorPanel()->Color(), clRed);
        QTest::mouseClick(dlg.ColorPanel(), Qt::LeftButton);
        QTest::mouseClick(dlg.VerticalOffset()->FirstButton(), Qt::LeftButton);
        QTest::mouseClick(dlg.HorizontalOffset()->FirstButton(), Qt::LeftButton);
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(dlg.EditShadow(&s));
    EXPECT_TRUE(s.Visible());
    EXPECT_EQ(s.Color(), clRed);
    EXPECT_EQ(s.HOffset(), 4);
    EXPECT_EQ(s.VOffset(), -3);
}

TEST(ShadowEditor, UpperArrowMovesTheShadowUpAndOkKeepsVisibleAsItWas)
{
    TBlockShadow s;  // hidden, grey, 2 x 2
    TShadowEditor dlg;
    dlg.ChooseColor = [](QWidget*, TColor& c) {
        c = clNavy;
        return true;
    };
    WhenShown([&] {
        // A hidden shadow shows grey in the swatch.
        EXPECT_EQ(dlg.ColorPanel()->Color(), clGray);
        // From 2 x 2, two clicks here bring the vertical offset to 0, and one click on the
        // horizontal control's second button brings that offset to 1. Lowering the value thus
        // takes opposite buttons on the two controls.
        QTest::mouseClick(dlg.VerticalOffset()->FirstButton(), Qt::LeftButton);
        QTest::mouseClick(dlg.VerticalOffset()->FirstButton(), Qt::LeftButton);
        QTest::mouseClick(dlg.HorizontalOffset()->SecondButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.WorkingShadow()->VOffset(), 0);
        QTest::mouseClick(dlg.ColorPanel(), Qt::LeftButton);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.EditShadow(&s));
    EXPECT_FALSE(s.Visible());
    EXPECT_EQ(s.VOffset(), 0);
    EXPECT_EQ(s.HOffset(), 1);
    EXPECT_EQ(s.Color(), clNavy);
}

TEST(ShadowEditor, OffsetsStayWithinPlusMinusHundred)
{
    TUpDown ud(Qt::Vertical);
    ud.SetRange(-100, 100);
    // A position outside the range is clamped to the nearest end, not ignored: 250 becomes 100.
    ud.SetPosition(250);
    EXPECT_EQ(ud.Position(), 100);
    // With an increment of -1 the first button counts down, so the click at -100 asks for -101 and
    // must stay at the limit.
    ud.SetIncrement(-1);
    ud.SetPosition(-100);
    QTest::mouseClick(ud.FirstButton(), Qt::LeftButton);
    EXPECT_EQ(ud.Position(), -100);
}

TEST(ShadowEditor, PreviewDrawsFrameShadowAndBlock)
{
    QImage img(153, 97, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Visible is never set here, and a new shadow is hidden, yet the preview has to draw it in its
    // own colour.
    TBlockShadow s;
    s.SetColor(clRed);
    s.SetHOffset(5);
    s.SetVOffset(3);
    {
        // The inner scope ends the canvas before the pixels are read back.
        TCanvas canvas(&img);
        PaintShadowPreview(&canvas, {0, 0, 153, 97}, s);
    }
    auto at = [&](int x, int y) { return FromQColor(QColor(img.pixel(x, y))); };
    EXPECT_EQ(at(1, 1), clSilver);
    EXPECT_EQ(at(0, 0), clWhite);
    // Block from (16, 16) to (136, 80); its shadow 5 right and 3 down.
    EXPECT_EQ(at(16, 16), clSilver);
    // This point lies under both shapes and must be white, so the block has to cover its shadow.
    EXPECT_EQ(at(70, 50), clWhite);
    // With these offsets the shadow spans (21, 19) to (141, 83). x = 138 lies past the block's
    // right edge at 136 but inside the shadow, and y = 81 in the next check does the same below
    // the bottom edge at 80.
    EXPECT_EQ(at(138, 50), clRed);
    EXPECT_EQ(at(70, 81), clRed);
}
