// The control block: a widget of the host window shown in the diagram, its
// size and position kept in step with the block, and let go when it dies.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "blocks/WinControlBlock.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Registry.h"
#include "support/TestSupport.h"

namespace {

class WinControlBlock : public testsupport::DiagramTest {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setObjectName("HostWindow");
        window->resize(400, 300);
        target = new QWidget(window.get());
        target->setObjectName("Panel1");
        target->setGeometry(20, 30, 120, 40);
    }
    void TearDown() override
    {
        DeleteDiagram();
        window.reset();
    }

    TWinControlBlock* Add(bool onDiagram = true)
    {
        auto* b = static_cast<TWinControlBlock*>(diagram->CreateDControl(TWinControlBlock::StaticClassInfo(), {}));
        b->SetBounds(100, 100, 50, 50);
        if (onDiagram)
            b->SetDiagram(diagram);
        return b;
    }

    std::unique_ptr<QWidget> window;
    QWidget* target = nullptr;
};

TEST_F(WinControlBlock, ANewBlockShowsOnlyTextAndCannotTurnOrBeEdited)
{
    TWinControlBlock* b = Add();
    EXPECT_EQ(b->TargetControl(), nullptr);
    EXPECT_EQ(b->Shape(), bsNoShape);
    EXPECT_TRUE(b->Restrictions().Contains(crNoRotation));
    EXPECT_TRUE(b->Restrictions().Contains(crNoEdit));
    EXPECT_FALSE(b->UpdateSize());
    EXPECT_FALSE(b->UpdatePos());
    const TRegDControl* entry = FindDControlEntry("TWinControlBlock");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Caption, "WinControl");
    EXPECT_EQ(entry->Category, "Misc");
}

TEST_F(WinControlBlock, TakingAWidgetTakesItsSize)
{
    TWinControlBlock* b = Add();
    b->SetTargetControl(target);
    EXPECT_EQ(b->TargetControl(), target);
    EXPECT_EQ(b->BlockRect(), (TRect{100, 100, 220, 140}));
    // Taking it leaves the widget where it was.
    EXPECT_EQ(target->geometry(), QRect(20, 30, 120, 40));
}

// How the widget follows a change of the block's bounds, by flag.
TEST_F(WinControlBlock, TheWidgetFollowsTheBlockAsItsFlagsSay)
{
    struct Case {
        const char* name;
        bool updateSize;
        bool updatePos;
        TRect newBounds;     // what the block is given
        QRect widgetAfter;   // where the widget is then
        TRect blockAfter;    // what the block keeps
    };
    const Case cases[] = {
        {"move, position follows", false, true, {115, 95, 235, 135}, QRect(35, 25, 120, 40), {115, 95, 235, 135}},
        {"move, position does not follow", false, false, {115, 95, 235, 135}, QRect(20, 30, 120, 40), {115, 95, 235, 135}},
        {"resize, size follows", true, false, {100, 100, 300, 160}, QRect(20, 30, 200, 60), {100, 100, 300, 160}},
        // The block takes the widget's size back after every change of its own.
        {"resize, size does not follow", false, false, {100, 100, 300, 160}, QRect(20, 30, 120, 40), {100, 100, 220, 140}},
        {"move and resize, both follow", true, true, {90, 110, 240, 160}, QRect(10, 40, 150, 50), {90, 110, 240, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->setGeometry(20, 30, 120, 40);
        TWinControlBlock* b = Add();
        b->SetTargetControl(target);
        b->SetUpdateSize(c.updateSize);
        b->SetUpdatePos(c.updatePos);
        b->SetBounds(c.newBounds);
        EXPECT_EQ(target->geometry(), c.widgetAfter);
        EXPECT_EQ(b->BlockRect(), c.blockAfter);
        EXPECT_EQ(b->LastBounds(), c.blockAfter);
        b->SetTargetControl(nullptr);
        delete b;
    }
}

TEST_F(WinControlBlock, TheBlockTakesTheSizeTheWidgetAccepts)
{
    target->setMaximumSize(150, 45);
    TWinControlBlock* b = Add();
    b->SetTargetControl(target);
    b->SetUpdateSize(true);
    b->SetUpdatePos(true);
    b->SetBounds(110, 95, 400, 400);
    // Taking the accepted size back is a change of its own that must not
    // move the widget a second time.
    EXPECT_EQ(target->geometry(), QRect(30, 25, 150, 45));
    EXPECT_EQ(b->BlockRect(), (TRect{110, 95, 260, 140}));
    EXPECT_EQ(b->LastBounds(), b->BlockRect());
}

TEST_F(WinControlBlock, OffTheDiagramTheWidgetIsLeftAlone)
{
    TWinControlBlock* b = Add(false);
    b->SetTargetControl(target);
    b->SetUpdateSize(true);
    b->SetUpdatePos(true);
    b->SetBounds(300, 300, 10, 10);
    EXPECT_EQ(target->geometry(), QRect(20, 30, 120, 40));
    EXPECT_EQ(b->BlockRect(), (TRect{300, 300, 310, 310}));
    delete b;
}

TEST_F(WinControlBlock, ADestroyedWidgetIsReleasedAndTheBlockKeepsItsSize)
{
    TWinControlBlock* b = Add();
    b->SetTargetControl(target);
    b->SetUpdateSize(true);
    b->SetUpdatePos(true);
    delete target;
    EXPECT_EQ(b->TargetControl(), nullptr);
    EXPECT_EQ(b->BlockRect(), (TRect{100, 100, 220, 140}));
    // Later changes of the block touch nothing.
    b->SetBounds(0, 0, 30, 30);
    EXPECT_EQ(b->BlockRect(), (TRect{0, 0, 30, 30}));
    EXPECT_FALSE(b->IsTargetControlStored());
}

TEST_F(WinControlBlock, AReplacedWidgetNoLongerReachesTheBlock)
{
    auto* other = new QWidget(window.get());
    other->setGeometry(0, 0, 60, 60);
    TWinControlBlock* b = Add();
    b->SetTargetControl(target);
    b->SetTargetControl(other);
    b->SetUpdatePos(true);
    // The first widget going away must not clear the second.
    delete target;
    EXPECT_EQ(b->TargetControl(), other);
    b->SetBounds(110, 100, 60, 60);
    EXPECT_EQ(other->pos(), QPoint(10, 0));
}

TEST_F(WinControlBlock, ABlockDestroyedBeforeItsWidgetLeavesNoListenerBehind)
{
    TWinControlBlock* b = Add();
    b->SetTargetControl(target);
    delete b;
    delete target;  // must not reach the freed block
    SUCCEED();
}

TEST_F(WinControlBlock, TheWidgetsPictureIsPaintedAtTheBlocksCornerAtItsOwnSize)
{
    target->resize(30, 20);
    target->setAutoFillBackground(true);
    QPalette palette = target->palette();
    palette.setColor(QPalette::Window, Qt::red);
    target->setPalette(palette);
    TWinControlBlock* b = Add(false);
    b->SetTargetControl(target);

    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    // A frame twice the widget's size: the picture is not stretched into it.
    b->DrawBlock(&canvas, TRect{10, 10, 70, 50});
    EXPECT_EQ(QColor(image.pixel(11, 11)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(38, 28)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(45, 35)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::white));
    delete b;
}

TEST_F(WinControlBlock, FilesNameTheWidgetAndFindItAgain)
{
    TWinControlBlock* b = Add();
    b->SetTargetControl(target);
    b->SetUpdateSize(true);
    b->SetUpdatePos(true);
    b->SetBounds(100, 100, 200, 60);
    const QByteArray saved = diagram->SaveToText();
    EXPECT_TRUE(saved.contains("TargetControl = 'Panel1'")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("UpdateSize = True"));
    const QRect widgetBefore = target->geometry();

    testsupport::FormAndDiagram second;
    TatDiagram* copy = second.diagram;
    copy->LoadFromText(saved);
    ASSERT_EQ(copy->BlockCount(), 1);
    auto* c = dynamic_cast<TWinControlBlock*>(copy->Blocks(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TargetControl(), target);
    EXPECT_EQ(c->BlockRect(), (TRect{100, 100, 300, 160}));
    EXPECT_EQ(c->LastBounds(), c->BlockRect());
    // Reading does not move the widget.
    EXPECT_EQ(target->geometry(), widgetBefore);
    EXPECT_EQ(copy->SaveToText(), saved);
}

} // namespace
