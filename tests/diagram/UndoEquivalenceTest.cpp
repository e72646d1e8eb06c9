// Undo and Redo rebuild only the objects that differ; the result must be
// exactly what reading the whole snapshot of that step gives. Random edits
// with a fixed seed on a few hundred attached objects, each Undo and Redo
// compared with a whole-document reload of the text saved at that step.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>

#include "StreamTestSupport.h"
#include "diagram/LinkPoint.h"
#include "diagram/TextCell.h"
#include "diagram/UndoStack.h"

namespace {

// The text without the scroll positions. Reading a whole snapshot applies
// them while the diagram is still empty, where they are cut to nothing; a
// rebuild that keeps the objects restores the recorded ones.
QList<QByteArray> WithoutScrollPositions(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.removeIf([](const QByteArray& line) {
        const QByteArray t = line.trimmed();
        return t.startsWith("HorzScrollBar.Position") || t.startsWith("VertScrollBar.Position");
    });
    return lines;
}

// Empty when the texts are equal; otherwise the first line that differs,
// with the object it belongs to, so a failure does not print two diagrams.
std::string FirstDifference(const QByteArray& actual, const QByteArray& expected)
{
    const QList<QByteArray> a = WithoutScrollPositions(actual), e = WithoutScrollPositions(expected);
    QByteArray object;
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        const QByteArray left = i < a.size() ? a[i] : "<end>", right = i < e.size() ? e[i] : "<end>";
        if (left.trimmed().startsWith("object "))
            object = left.trimmed();
        if (left != right)
            return QString("line %1 in %2: got '%3', whole snapshot has '%4'")
                .arg(i + 1)
                .arg(QString::fromUtf8(object), QString::fromUtf8(left.trimmed()), QString::fromUtf8(right.trimmed()))
                .toStdString();
    }
    return {};
}

class UndoEquivalence : public StreamFixture {
protected:
    void SetUp() override
    {
        StreamFixture::SetUp();
        referenceForm->SetName(form->Name());
        reference = new TatDiagram(referenceForm.get());
        reference->SetName(diagram->Name());
        for (int i = 0; i < BlocksAtStart(); ++i)
            NewBlock();
        for (int i = 0; i < LinesAtStart(); ++i)
            NewLine();
        diagram->ClearUndoStack();
        texts = {diagram->SaveToText()};
    }
    void TearDown() override
    {
        referenceForm.reset();
        StreamFixture::TearDown();
    }
    virtual int BlocksAtStart() const { return 120; }
    virtual int LinesAtStart() const { return 90; }

    TDiagramBlock* NewBlock()
    {
        const int i = diagram->BlockCount();
        TDiagramBlock* b = AddBlock((i % 16) * 120 + Pick(0, 20), (i / 16) * 90, 80, 50);
        b->LinkPoints()->AddLinkPoint(50, 0, aoUp);
        b->LinkPoints()->AddLinkPoint(100, 50, aoRight);
        b->LinkPoints()->AddLinkPoint(50, 100, aoDown);
        b->LinkPoints()->AddLinkPoint(0, 50, aoLeft);
        b->FirstTextCell()->SetText(QString("block %1").arg(i));
        return b;
    }
    TDiagramLine* NewLine()
    {
        TDiagramLine* l = AddLine();
        auto* from = static_cast<TDiagramBlock*>(diagram->Blocks(Pick(0, diagram->BlockCount() - 1)));
        auto* to = static_cast<TDiagramBlock*>(diagram->Blocks(Pick(0, diagram->BlockCount() - 1)));
        l->SourceLinkPoint()->SetAnchor(from);
        l->SourceLinkPoint()->SetAnchorIndex(Pick(0, 3));
        l->TargetLinkPoint()->SetAnchor(to);
        l->TargetLinkPoint()->SetAnchorIndex(Pick(0, 3));
        return l;
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    TDiagramControl* AnyObject() { return diagram->DControls(Pick(0, diagram->DControlCount() - 1)); }
    TCustomDiagramBlock* AnyBlock() { return diagram->Blocks(Pick(0, diagram->BlockCount() - 1))->AsBlock(); }
    void SelectSome(int most)
    {
        diagram->UnselectAll();
        for (int n = Pick(1, most); n > 0; --n)
            AnyObject()->SetSelected(true);
    }

    // Undoes the last step, giving the objects it replaced.
    std::vector<const TDiagramControl*> UndoGivingReplaced()
    {
        std::vector<const TDiagramControl*> removed;
        diagram->OnRemoveDControl = [&](TObject*, TDiagramControl* c) { removed.push_back(c); };
        diagram->Undo();
        --current;
        diagram->OnRemoveDControl = nullptr;
        return removed;
    }

    // The objects whose link points hang on C.
    static std::unordered_set<const TDiagramControl*> AttachedTo(const TDiagramControl* c)
    {
        std::unordered_set<const TDiagramControl*> owners;
        for (const TLinkPoint* referrer : c->AnchorReferrers())
            owners.insert(referrer->Owner());
        return owners;
    }

    // Records a step and the text a whole-document snapshot of it holds,
    // trimming the mirror as the history trims itself.
    void Record(const QString& name)
    {
        diagram->PushUndoStack(name);
        Recorded(name);
    }
    void Recorded(const QString& name)
    {
        texts.resize(std::size_t(current + 1));
        texts.push_back(diagram->SaveToText());
        ++current;
        if (texts.size() > std::size_t(TDiagramUndoStack::MaxUndoSnapshots)) {
            texts.erase(texts.begin());
            --current;
        }
        ASSERT_EQ(diagram->UndoStack()->Current(), current);
        // The step wrote only what was marked changed, yet holds exactly
        // what writing the whole document gives.
        ASSERT_TRUE(diagram->UndoStack()->Items(current).State.Joined() == TDiagramSnapshot::Take(*diagram).Joined())
            << "recording " << name.toStdString();
        // Converted to text it is what the save writes.
        ASSERT_TRUE(diagram->UndoStepText() == texts.back()) << "recording " << name.toStdString();
    }

    // The document after an Undo or Redo against the whole snapshot read
    // into a second diagram; nothing selected, the lists in z-order and
    // every attachment pointing into the diagram.
    void ExpectSameAsWholeSnapshot(const char* what, int step)
    {
        SCOPED_TRACE(testing::Message() << what << " at action " << step);
        ASSERT_EQ(diagram->UndoStack()->Current(), current);
        reference->LoadFromText(texts[std::size_t(current)]);
        ASSERT_EQ(FirstDifference(diagram->SaveToText(), reference->SaveToText()), "");
        EXPECT_EQ(diagram->SelectedCount(), 0);
        std::unordered_set<TDiagramControl*> present;
        int block = 0, line = 0;
        for (int i = 0; i < diagram->DControlCount(); ++i) {
            TDiagramControl* c = diagram->DControls(i);
            present.insert(c);
            EXPECT_FALSE(c->Selected());
            if (c->AsBlock())
                EXPECT_EQ(diagram->Blocks(block++), c);
            else if (c->AsLine())
                EXPECT_EQ(diagram->Lines(line++), c);
        }
        EXPECT_EQ(block, diagram->BlockCount());
        EXPECT_EQ(line, diagram->LineCount());
        for (int i = 0; i < diagram->DControlCount(); ++i) {
            TLinkPoints* points = diagram->DControls(i)->LinkPoints();
            for (int p = 0; p < points->Count(); ++p)
                if (TDiagramControl* anchor = points->Items(p)->Anchor())
                    EXPECT_TRUE(present.count(anchor)) << diagram->DControls(i)->Name().toStdString();
        }
    }

    // Random edits, with walks back through the history and forward again
    // after some of them, each Undo and Redo checked against the whole
    // snapshot of its step.
    void WalkRandomEdits()
    {
        int undos = 0, redos = 0;
        for (int step = 0; step < 160; ++step) {
            switch (Pick(0, 13)) {
            case 0:
                SelectSome(3);
                diagram->MoveSelection(Pick(-40, 40), Pick(-40, 40) | 1);
                Record("move");
                break;
            case 1: {
                TCustomDiagramBlock* b = AnyBlock();
                b->SetBounds(b->Left(), b->Top(), b->Width() + Pick(1, 30), b->Height() + Pick(-10, 10));
                Record("resize");
                break;
            }
            case 2:
                if (Pick(0, 1))
                    NewBlock();
                else
                    NewLine();
                Record("insert");
                break;
            case 3:
                // Blocks with lines attached go too, which lets go of the lines.
                SelectSome(2);
                diagram->DeleteSelection({});
                Recorded("delete");
                break;
            case 4:
                AnyObject()->FirstTextCell()->SetText(QString("text %1").arg(step));
                Record("text edit");
                break;
            case 5:
                SelectSome(2);
                diagram->BringSelectedToFront();
                Record("bring to front");
                break;
            case 6:
                SelectSome(2);
                diagram->SendSelectedToBack();
                Record("send to back");
                break;
            case 7:
                if (auto* line = AnyObject()->AsLine())
                    line->Pen()->SetColor(TColor(Pick(0, 0xFFFFFF)));
                else
                    AnyBlock()->SetColor(TColor(Pick(0, 0xFFFFFF)));
                Record("color");
                break;
            case 8:
                SelectSome(3);
                diagram->PasteText(diagram->CopyText());
                Recorded("paste");
                break;
            case 9:
                // A keyboard move records no step; Undo still returns to the last one.
                SelectSome(1);
                diagram->MoveSelection(3, 0);
                break;
            case 10:
                diagram->SetZoom(Pick(5, 20) * 10);
                Record("zoom");
                break;
            default:
                // A walk back through the history, and part of the way forward again.
                for (int n = Pick(1, 4); n > 0 && current > 0 && !HasFatalFailure(); --n) {
                    diagram->Undo();
                    --current;
                    ++undos;
                    ExpectSameAsWholeSnapshot("Undo", step);
                }
                for (int n = Pick(0, 3); n > 0 && current + 1 < int(texts.size()) && !HasFatalFailure(); --n) {
                    diagram->Redo();
                    ++current;
                    ++redos;
                    ExpectSameAsWholeSnapshot("Redo", step);
                }
                break;
            }
            if (HasFatalFailure())
                return;
        }
        // The sequence must really have gone back and forth.
        EXPECT_GT(undos, 20);
        EXPECT_GT(redos, 10);
    }

    std::mt19937 random{20261216};
    std::unique_ptr<TComponent> referenceForm = std::make_unique<TComponent>();
    TatDiagram* reference = nullptr;
    std::vector<QByteArray> texts;
    int current = 0;
};

TEST_F(UndoEquivalence, EveryUndoAndRedoGivesTheWholeSnapshotOfItsStep)
{
    WalkRandomEdits();
}

// Enough objects that the snapshots' pieces span several shared chunks, so
// Undo and Redo skip the chunks two steps share and rebuild objects in their
// places.
class UndoEquivalenceAcrossChunks : public UndoEquivalence {
protected:
    int BlocksAtStart() const override { return 420; }
    int LinesAtStart() const override { return 330; }
};

TEST_F(UndoEquivalenceAcrossChunks, EveryUndoAndRedoGivesTheWholeSnapshotOfItsStep)
{
    WalkRandomEdits();
}

// Undoing a step that changed nothing but settings keeps every object, yet
// reports the change as a whole reload did.
TEST_F(UndoEquivalence, ObjectsThatDidNotChangeAreKeptAndTheChangeIsReported)
{
    std::vector<TDiagramControl*> before;
    for (int i = 0; i < diagram->DControlCount(); ++i)
        before.push_back(diagram->DControls(i));
    diagram->SetZoom(50);
    Record("zoom");
    int modified = 0, removed = 0;
    diagram->OnModified = [&](TObject*) { ++modified; };
    diagram->OnRemoveDControl = [&](TObject*, TDiagramControl*) { ++removed; };
    diagram->Undo();
    EXPECT_EQ(diagram->Zoom(), 100);
    EXPECT_GT(modified, 0);
    EXPECT_EQ(removed, 0);
    for (int i = 0; i < diagram->DControlCount(); ++i)
        EXPECT_EQ(diagram->DControls(i), before[std::size_t(i)]);
    diagram->OnModified = nullptr;
    diagram->OnRemoveDControl = nullptr;
}

// Undoing the move of one block replaces that block and the lines attached
// to it, which attach to the new block; nothing else is replaced.
TEST_F(UndoEquivalence, AMovedBlockComesBackWithItsLinesAttachedToIt)
{
    auto* moved = static_cast<TDiagramBlock*>(diagram->DControls(0));
    const std::unordered_set<const TDiagramControl*> attached = AttachedTo(moved);
    ASSERT_FALSE(attached.empty());
    const QString name = moved->Name();
    moved->SetLeft(moved->Left() + 500);
    Record("move");

    const std::vector<const TDiagramControl*> removedObjects = UndoGivingReplaced();
    EXPECT_EQ(removedObjects.size(), attached.size() + 1);
    auto* back = dynamic_cast<TDiagramBlock*>(form->FindComponent(name));
    ASSERT_TRUE(back);
    EXPECT_EQ(AttachedTo(back).size(), attached.size());
    ExpectSameAsWholeSnapshot("Undo", 0);

    // The lines follow the block they now hang on.
    const QByteArray before = diagram->SaveToText();
    back->SetLeft(back->Left() + 7);
    EXPECT_NE(diagram->SaveToText(), before);
}

// Two objects that only traded places in the z-order are the same objects
// afterwards, put back in their places; only the edited block and what hangs
// on it are replaced.
TEST_F(UndoEquivalenceAcrossChunks, ObjectsThatOnlyTradedPlacesAreKept)
{
    const int last = diagram->DControlCount() - 1;
    TDiagramControl* front = diagram->DControls(last);
    TDiagramControl* second = diagram->DControls(last - 1);
    auto* edited = static_cast<TDiagramBlock*>(diagram->Blocks(300));
    std::unordered_set<const TDiagramControl*> replaced = AttachedTo(edited);
    replaced.insert(edited);
    ASSERT_FALSE(replaced.count(front) || replaced.count(second));
    diagram->BringToFront(second);
    edited->SetTop(edited->Top() + 40);
    Record("edit");

    const std::vector<const TDiagramControl*> removedObjects = UndoGivingReplaced();
    EXPECT_EQ(diagram->DControls(last), front);
    EXPECT_EQ(diagram->DControls(last - 1), second);
    EXPECT_EQ(std::unordered_set<const TDiagramControl*>(removedObjects.begin(), removedObjects.end()), replaced);
    ExpectSameAsWholeSnapshot("Undo", 0);
}

} // namespace
