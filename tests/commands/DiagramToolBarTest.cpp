// The block toolbar: which buttons it builds from the registry and its
// properties, where it puts them, and what clicking them does.
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "ActionsFixture.h"
#include "commands/ActionUpdater.h"
#include "commands/BlockGlyphs.h"
#include "commands/DiagramToolBar.h"
#include "commands/ImageList.h"
#include "diagram/Registry.h"
#include "diagram/TypeInfo.h"
#include "lines/CustomDiagramLine.h"

using namespace commandstest;

namespace {

class ToolBar : public ActionsFixture {
protected:
    void SetUp() override
    {
        ActionsFixture::SetUp();
        // Created after the base set-up, because the next line needs the diagram made there.
        bar = std::make_unique<TDiagramToolBar>();
        bar->SetDiagram(diagram);
    }
    void TearDown() override
    {
        // The toolbar goes first, while the fixture's other objects still exist.
        bar.reset();
        ActionsFixture::TearDown();
    }

    // The registry IDs of the class buttons, left to right.
    QStringList ClassButtonIDs() const
    {
        // Tells the class buttons from the fixed ones by the type of their action. Delete and
        // CancelInsert match neither cast and are left out, in objects mode as well as in
        // connections mode.
        QStringList ids;
        for (int i = 0; i < bar->ButtonCount(); ++i) {
            TDiagramButton* b = bar->ButtonAt(i);
            if (auto* insert = dynamic_cast<TDiagramInsertBlock*>(b->Action()))
                ids << insert->DControlID();
            else if (auto* connection = dynamic_cast<TDiagramConnectionId*>(b->Action()))
                ids << connection->ConnectionLineID();
        }
        return ids;
    }
    // What the registry holds, filtered as the toolbar should filter it.
    static QStringList RegistryIDs(const QString& category, bool blocks, bool lines)
    {
        // An empty category lets everything through. The order of the registry is kept, so
        // comparing with ClassButtonIDs() checks the order of the buttons too.
        QStringList ids;
        const TRegDControls& registry = RegisteredDControls();
        for (int i = 0; i < registry.Count(); ++i) {
            const TRegDControl& e = registry.Items(i);
            if (!category.isEmpty() && e.Category.compare(category, Qt::CaseInsensitive) != 0)
                continue;
            // An entry counts as a line when its class descends from TCustomDiagramLine; whatever
            // else is registered counts as a block.
            const bool isLine = e.DControlClass->InheritsFrom(TCustomDiagramLine::StaticClassInfo());
            if ((isLine && lines) || (!isLine && blocks))
                ids << e.DControlID;
        }
        return ids;
    }

    std::unique_ptr<TDiagramToolBar> bar;
};

TEST_F(ToolBar, ShowsEveryRegisteredClassBehindTheFixedButtons)
{
    // The two extra actions are the fixed ones, Delete and CancelInsert.
    EXPECT_EQ(bar->ActionCount(), RegisteredDControls().Count() + 2);
    EXPECT_EQ(ClassButtonIDs(), RegistryIDs("", true, true));
    EXPECT_EQ(bar->ButtonAt(0)->objectName(), "Delete");
    EXPECT_EQ(bar->ButtonAt(1)->objectName(), "CancelInsert");
    EXPECT_EQ(bar->height(), bar->ButtonSize());
    // The caption is the hint the user sees over the button.
    EXPECT_EQ(bar->FindButton("TFlowDecisionBlock")->toolTip(), "Decision");
}

TEST_F(ToolBar, CategoryIgnoresLetterCaseButANewSpellingRebuilds)
{
    bar->SetCategory("Flowchart");
    const QStringList flowchart = ClassButtonIDs();
    ASSERT_FALSE(flowchart.isEmpty());
    EXPECT_EQ(flowchart, RegistryIDs("Flowchart", true, true));

    // A QPointer turns null when its button is deleted, so it reveals a rebuild without touching a
    // freed object.
    QPointer<TDiagramButton> first = bar->ButtonAt(0);
    bar->SetCategory("Flowchart");
    EXPECT_FALSE(first.isNull()) << "the same text again rebuilt the buttons";

    bar->SetCategory("FLOWCHART");
    // Read right after the call with no event processing, so the old buttons must be deleted at
    // once and not later.
    EXPECT_TRUE(first.isNull()) << "another letter case did not rebuild the buttons";
    EXPECT_EQ(ClassButtonIDs(), flowchart);
}

TEST_F(ToolBar, LinesOnlyStartAtTheEdgeWithNoGap)
{
    bar->SetButtons({dbLines});
    const QStringList lines = RegistryIDs("", false, true);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(ClassButtonIDs(), lines);
    ASSERT_EQ(bar->ButtonCount(), lines.size());
    // At the default size of 29 the buttons sit at 0, 29, 58 and so on. Without the fixed buttons
    // there is no gap of 5 before the first class.
    for (int i = 0; i < bar->ButtonCount(); ++i)
        EXPECT_EQ(bar->ButtonAt(i)->geometry(), QRect(i * 29, 0, 29, 29)) << "button " << i;
}

TEST_F(ToolBar, ConnectionsModeDropsBlockButtonsForGood)
{
    bar->SetMode(tmConnections);
    EXPECT_FALSE(bar->Buttons().Contains(dbBlocks));
    EXPECT_EQ(ClassButtonIDs(), RegistryIDs("", false, true));
    // Actions 0 and 1 are the fixed ones; the class actions start at index 2.
    for (int i = 2; i < bar->ActionCount(); ++i)
        EXPECT_NE(dynamic_cast<TDiagramConnectionId*>(bar->Actions(i)), nullptr) << "action " << i;

    // Asking for block buttons while choosing connections is not heard.
    bar->SetButtons({dbBlocks, dbLines, dbDelete, dbCancelInsert});
    EXPECT_FALSE(bar->Buttons().Contains(dbBlocks));

    bar->SetMode(tmObjects);
    // Going back to objects mode turns the line actions into insertions again but does not bring
    // the block buttons back.
    EXPECT_FALSE(bar->Buttons().Contains(dbBlocks));
    EXPECT_EQ(ClassButtonIDs(), RegistryIDs("", false, true));
    EXPECT_NE(dynamic_cast<TDiagramInsertBlock*>(bar->Actions(2)), nullptr);
}

TEST_F(ToolBar, ConnectionButtonChoosesTheLineClassOfNewConnections)
{
    bar->SetMode(tmConnections);
    TDiagramButton* side = bar->FindButton("TDiagramSideLine");
    ASSERT_NE(side, nullptr);
    // The click changes the default class at once, and the button stays down to show the choice.
    QTest::mouseClick(side, Qt::LeftButton);
    EXPECT_EQ(diagram->DefaultLineClass(), "TDiagramSideLine");
    EXPECT_TRUE(side->isChecked());
}

TEST_F(ToolBar, ClassRegisteredLaterGetsItsButtonWithFreshActions)
{
    // The first class action; it serves to detect that the whole set is replaced.
    QPointer<TDiagramAction> oldAction = bar->Actions(2);
    const int before = RegisteredDControls().Count();
    RegisterDControl(&TDiagramBlock::StaticClassInfo(), "LateBlock", "Late block", "Later");

    bar->SetCategory("Later");
    // Actions are made for the whole registry, whatever the category: the classes known before,
    // the new one and the two fixed buttons. The category limits just the buttons.
    EXPECT_EQ(bar->ActionCount(), before + 3);
    EXPECT_TRUE(oldAction.isNull()) << "the actions were not made afresh";
    EXPECT_EQ(ClassButtonIDs(), QStringList{"LateBlock"});
    TDiagramButton* late = bar->FindButton("LateBlock");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->toolTip(), "Late block");
    // No glyph under its ID nor under its class: the fall-back shows.
    EXPECT_EQ(late->Glyph(), BlockGlyphs::Find("BLK_TCUSTOMDIAGRAMBLOCK"));

    QTest::mouseClick(late, Qt::LeftButton);
    ASSERT_NE(diagram->InsertingControl(), nullptr);
    // The object carries the ID it was registered under, not the name of its class, TDiagramBlock.
    EXPECT_EQ(diagram->InsertingControl()->DControlID(), "LateBlock");
}

TEST_F(ToolBar, GlyphComesFromTheImagesOnlyForAnIndexInRange)
{
    TImageList images(16, 16);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // The list holds a single image, so index 0 is the one valid answer below; -1, 1 and 7 must
    // fall back to the resource glyph.
    images.Add(red);
    bar->SetImages(&images);
    bar->SetCategory("Flowchart");
    const QImage resource = BlockGlyphs::Find("BLK_TFLOWDECISIONBLOCK");
    ASSERT_FALSE(resource.isNull());

    struct Case {
        int index;
        bool fromImages;
    } cases[] = {{-1, false}, {0, true}, {1, false}, {7, false}};
    for (const Case& c : cases) {
        QStringList asked;
        bar->OnGetImageIndex = [&](const QString& id, int& index) {
            asked << id;
            // The handler is given -1, meaning no image, and may leave it at that.
            EXPECT_EQ(index, -1);
            index = c.index;
        };
        bar->RebuildButtons();
        TDiagramButton* decision = bar->FindButton("TFlowDecisionBlock");
        ASSERT_NE(decision, nullptr);
        if (c.fromImages) {
            EXPECT_EQ(decision->Glyph().size(), QSize(16, 16)) << "index " << c.index;
            EXPECT_EQ(decision->Glyph().pixel(8, 8), qRgb(255, 0, 0)) << "index " << c.index;
        } else {
            EXPECT_EQ(decision->Glyph(), resource) << "index " << c.index;
        }
        // The fixed buttons are asked about as well, and before the classes.
        EXPECT_EQ(asked.mid(0, 2), (QStringList{"Delete", "CancelInsert"}));
        EXPECT_TRUE(asked.contains("TFlowDecisionBlock"));
    }

    // The last handler refers to asked, which ended with its loop. It must be removed before the
    // change of the list below triggers another rebuild and calls it.
    bar->OnGetImageIndex = nullptr;

    // A change of the list rebuilds the buttons.
    QPointer<TDiagramButton> first = bar->ButtonAt(0);
    images.Add(red);
    EXPECT_TRUE(first.isNull());
}

TEST_F(ToolBar, ImagesDestroyedFirstAreForgotten)
{
    auto images = std::make_unique<TImageList>();
    bar->SetImages(images.get());
    // The toolbar still has the list at this point and has to notice its end by itself. Otherwise
    // the rebuild below would read a deleted object.
    images.reset();
    EXPECT_EQ(bar->Images(), nullptr);
    bar->RebuildButtons();
}

TEST_F(ToolBar, DeleteGlyphHasANormalAndADisabledHalf)
{
    TDiagramButton* del = bar->FindButton("Delete");
    ASSERT_NE(del, nullptr);
    // The delete image is twice as wide as high and is split into two states, while the pointer
    // has one.
    EXPECT_EQ(del->NumGlyphs(), 2);
    EXPECT_EQ(bar->FindButton("CancelInsert")->NumGlyphs(), 1);
}

TEST_F(ToolBar, ButtonsStackAlongTheAlignment)
{
    struct Case {
        TAlign align;
        int size;
    } cases[] = {{alTop, 29}, {alLeft, 29}, {alRight, 20}, {alBottom, 20}};
    bar->SetCategory("Flowchart");
    for (const Case& c : cases) {
        bar->SetAlign(c.align);
        bar->SetButtonSize(c.size);
        const bool vertical = c.align == alLeft || c.align == alRight;
        // Turns a distance along the bar into a rectangle: down the side for left and right,
        // across for top and bottom.
        auto at = [&](int position) {
            return vertical ? QRect(0, position, c.size, c.size) : QRect(position, 0, c.size, c.size);
        };
        // A fixed button is followed by a gap of 5, class buttons by none. Size 29 gives 0, 34, 68
        // and 97; size 20 gives 0, 25, 50 and 70.
        const int step = c.size + 5;
        ASSERT_GE(bar->ButtonCount(), 4);
        EXPECT_EQ(bar->ButtonAt(0)->geometry(), at(0)) << "delete, align " << c.align;
        EXPECT_EQ(bar->ButtonAt(1)->geometry(), at(step)) << "pointer, align " << c.align;
        EXPECT_EQ(bar->ButtonAt(2)->geometry(), at(2 * step)) << "first class, align " << c.align;
        EXPECT_EQ(bar->ButtonAt(3)->geometry(), at(2 * step + c.size)) << "second class, align " << c.align;
    }
}

TEST_F(ToolBar, ClickingArmsCancelsAndDeletes)
{
    bar->SetCategory("Flowchart");
    TDiagramButton* pointer = bar->FindButton("CancelInsert");
    TDiagramButton* del = bar->FindButton("Delete");
    TDiagramButton* decision = bar->FindButton("TFlowDecisionBlock");
    TDiagramButton* action = bar->FindButton("TFlowActionBlock");
    ASSERT_TRUE(pointer && del && decision && action);
    // The pointer button is down while no insertion is armed.
    EXPECT_TRUE(pointer->isChecked());
    EXPECT_FALSE(del->isEnabled()) << "nothing is selected";

    QTest::mouseClick(decision, Qt::LeftButton);
    ASSERT_NE(diagram->InsertingControl(), nullptr);
    EXPECT_EQ(diagram->InsertingControl()->DControlID(), "TFlowDecisionBlock");
    EXPECT_TRUE(decision->isChecked());
    EXPECT_FALSE(pointer->isChecked());

    // Another class takes over; one button of the group stays pressed.
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(diagram->InsertingControl()->DControlID(), "TFlowActionBlock");
    EXPECT_TRUE(action->isChecked());
    EXPECT_FALSE(decision->isChecked());

    QTest::mouseClick(pointer, Qt::LeftButton);
    EXPECT_EQ(diagram->InsertingControl(), nullptr);
    EXPECT_FALSE(action->isChecked());
    EXPECT_TRUE(pointer->isChecked());

    AddBlock()->SetSelected(true);
    // Selecting from code is not user input, so the update pass is run by hand before the button
    // is expected to be enabled.
    ActionUpdater::UpdateAll();
    ASSERT_TRUE(del->isEnabled());
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(diagram->DControlCount(), 0);
    // Delete acts once and does not stay down as the class buttons do.
    EXPECT_FALSE(del->isChecked());
}

TEST_F(ToolBar, KeepInsertingModeReachesEveryInsertion)
{
    bar->SetKeepInsertingMode(kmAlways);
    for (int i = 2; i < bar->ActionCount(); ++i) {
        auto* insert = dynamic_cast<TDiagramInsertBlock*>(bar->Actions(i));
        // All registered classes, lines included, are insertions in objects mode, so the cast must
        // succeed from index 2 on.
        ASSERT_NE(insert, nullptr);
        EXPECT_EQ(insert->KeepInsertingMode(), kmAlways);
    }
}

TEST_F(ToolBar, ButtonsAreDisabledAndUpOnceTheDiagramIsGone)
{
    bar->SetCategory("Flowchart");
    QTest::mouseClick(bar->FindButton("TFlowTerminalBlock"), Qt::LeftButton);
    ASSERT_TRUE(bar->FindButton("TFlowTerminalBlock")->isChecked());

    // The window goes before the diagram, which is then deleted by hand. Setting the pointer to
    // null keeps later code from reaching the deleted diagram through it.
    window.reset();
    delete diagram;
    diagram = nullptr;
    ActionUpdater::UpdateAll();

    // The test does not call SetDiagram again, so the toolbar must have dropped its pointer by
    // itself.
    EXPECT_EQ(bar->Diagram(), nullptr);
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        EXPECT_FALSE(bar->ButtonAt(i)->isEnabled()) << bar->ButtonAt(i)->toolTip().toStdString();
        // The button clicked above was down when the diagram went; it must come up again and not
        // stay pressed.
        EXPECT_FALSE(bar->ButtonAt(i)->isChecked()) << bar->ButtonAt(i)->toolTip().toStdString();
    }
    // A click on a dead toolbar does nothing.
    QTest::mouseClick(bar->ButtonAt(bar->ButtonCount() - 1), Qt::LeftButton);
}

// A picture of the toolbar as the main window shows it, for a person to look
// at: block-toolbar.png in QUILLMAP_SCREENSHOT_DIR, or in the test's own folder.
TEST_F(ToolBar, WritesAScreenshot)
{
    bar->SetCategory("Flowchart");
    bar->resize(bar->sizeHint());
    bar->show();
    QTest::mouseClick(bar->FindButton("TFlowDecisionBlock"), Qt::LeftButton);
    AddBlock()->SetSelected(true);
    // Lets the Delete button see the new selection, so that the picture shows it enabled.
    ActionUpdater::UpdateAll();

    // The folder is removed at the end of the test, and the picture with it, unless the
    // environment variable names another place.
    QTemporaryDir temporary;
    const QString dir = qEnvironmentVariableIsSet("QUILLMAP_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("QUILLMAP_SCREENSHOT_DIR")
                            : temporary.path();
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath("block-toolbar.png");
    const QImage shot = bar->grab().toImage();
    // The grabbed image is measured in device pixels; dividing by the ratio gives the logical size
    // of the widget.
    EXPECT_EQ(shot.height() / shot.devicePixelRatio(), bar->ButtonSize());
    // Room for two fixed buttons with their gaps and nine class buttons: at size 29 that is 2 * 34
    // + 9 * 29 = 329.
    EXPECT_GE(shot.width() / shot.devicePixelRatio(), 2 * (bar->ButtonSize() + 5) + 9 * bar->ButtonSize());
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
}

} // namespace
