// The undo history's current step, converted to text, stands in for a save
// of the document while nothing changed since the step: it must then be
// exactly what the save writes, and be refused once the document moved on.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "StreamTestSupport.h"
#include "support/TestSupport.h"
#include "diagram/LinkPoint.h"
#include "diagram/Pictures.h"
#include "diagram/TextCell.h"
#include "diagram/UndoStack.h"

namespace {

// Tests compare Converted() with SaveToText(), so a refused step fails as an ordinary text
// mismatch that shows the marker, and no empty optional is ever dereferenced.
class UndoStepText : public StreamFixture {
protected:
    // Builds two 80 x 40 blocks with two link points each, then a line from point 0 of the first
    // (facing down) to point 1 of the second (facing up). The source block is returned so that a
    // test can change an object which a line depends on.
    TDiagramBlock* AttachedPair()
    {
        TDiagramBlock* from = AddBlock(10, 10, 80, 40);
        TDiagramBlock* to = AddBlock(200, 150, 80, 40);
        for (TDiagramBlock* b : {from, to}) {
            b->LinkPoints()->AddLinkPoint(50, 100, aoDown);
            b->LinkPoints()->AddLinkPoint(50, 0, aoUp);
        }
        TDiagramLine* line = AddLine();
        // Anchor and index go together: the end is attached once the pair names an existing link
        // point, so the points have to be added before this.
        line->SourceLinkPoint()->SetAnchor(from);
        line->SourceLinkPoint()->SetAnchorIndex(0);
        line->TargetLinkPoint()->SetAnchor(to);
        line->TargetLinkPoint()->SetAnchorIndex(1);
        return from;
    }

    // The step's text where it is still current; a marker otherwise.
    QByteArray Converted()
    {
        std::optional<QByteArray> text = diagram->UndoStepText();
        return text ? *text : QByteArray("<not current>");
    }
};

QByteArray PngPictureData()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return testsupport::PngGraphicData(image);
}

// Each case fills a cleared diagram, records a step and compares the step's text with a real save
// made right after it, byte for byte.
TEST_F(UndoStepText, IsWhatTheSaveWritesForEveryKindOfContent)
{
    struct Case {
        const char* name;
        std::function<void()> build;
    };
    const Case cases[] = {
        {"an empty diagram", [] {}},
        {"blocks with lines attached", [this] { AttachedPair(); }},
        {"text with quotes, line breaks, tabs, accents and characters past 8 bits",
         [this] {
             TDiagramBlock* b = AddBlock();
             // The accented letter still fits in 8 bits, the arrow and the two characters after it
             // do not. Quotes of both kinds, a CR LF pair and a tab sit in the same string, which
             // ends in two apostrophes.
             b->FirstTextCell()->SetText(QString::fromUtf8("it's \"done\"\r\n\tnext: caf\u00e9 \u2192 \u65e5\u672c ''"));
             // 221 characters in one string: 150 plain ones, an apostrophe, then 70 past 8 bits,
             // so the kind of character changes in the middle of a long text.
             AddBlock(0, 100)->FirstTextCell()->SetText(QString(150, QChar('x')) + "'" + QString(70, QChar(0x263a)));
         }},
        {"a picture", [this] {
             TRasterImage raster("png");
             raster.LoadData(PngPictureData());
             TPicture picture;
             picture.SetGraphic(&raster);
             AddBlock()->SetPicture(&picture);
         }},
        {"a value of every kind the stream knows", [this] {
             TStreamProbe* p = AddProbe();
             // A small negative fraction, -0.00012345.
             p->SetValue(-1234.5e-7);
             // 43 bytes, beginning with a zero byte, so the data cannot be handled as a
             // zero-terminated string.
             p->SetData(QByteArray::fromHex("00ff10") + QByteArray(40, '\x7f'));
             p->SetLines({"one", "", "it's"});
             p->SetColor(TColor(0x123456));
             p->SetPointer(crHandPoint);
             p->SetCharset(SYMBOL_CHARSET);
             p->SetStyles(TFontStyles{fsBold, fsUnderline});
             p->SetPenStyle(psDot);
             p->SetText("probe");
             p->Pen()->SetColor(clRed);
             p->Pen()->SetWidth(3);
             p->SetCount(-7);
             // One probe holds one value per property, so a second one is needed to carry another
             // colour and another cursor through the same comparison.
             TStreamProbe* q = AddProbe();
             q->SetColor(TColor(0x7fffffff));
             q->SetPointer(TCursor(42));
         }},
        {"diagram settings changed", [this] {
             AddBlock();
             diagram->SetActiveLayers(5);
             diagram->SetAutomaticNodes(true);
             diagram->SetColor(clYellow);
             diagram->Font()->SetName("Liberation Serif");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diagram->Clear();
        c.build();
        // The step is a snapshot taken at this call, so it has to follow build(). Clear() records
        // nothing itself, and without this push the current step would still describe an earlier
        // document.
        diagram->PushUndoStack("edit");
        EXPECT_EQ(Converted(), diagram->SaveToText());
    }
}

// Each change is made without recording a step, or by moving through the history, and must make
// the conversion refuse. Recording a step afterwards must make it available again.
TEST_F(UndoStepText, IsRefusedOnceTheDocumentChangedSinceTheStep)
{
    struct Case {
        const char* name;
        std::function<void(TDiagramBlock*)> change;
    };
    const Case cases[] = {
        // The keyboard moves objects without recording a step at once.
        {"a block moved", [](TDiagramBlock* b) { b->SetLeft(b->Left() + 1); }},
        {"text typed", [](TDiagramBlock* b) { b->FirstTextCell()->SetText("typed"); }},
        {"a diagram setting", [this](TDiagramBlock*) { diagram->SetActiveLayers(3); }},
        {"an object added", [this](TDiagramBlock*) { AddBlock(300, 300); }},
        {"an object deleted", [](TDiagramBlock* b) { delete b; }},
        {"the z-order", [this](TDiagramBlock* b) { diagram->BringToFront(b); }},
        {"an undo", [this](TDiagramBlock* b) {
             // The undo brings the block back to where the baseline step has it, yet the text is
             // expected to be refused: after moving through the history, a new step has to be
             // recorded first.
             b->SetTop(b->Top() + 30);
             diagram->PushUndoStack("move");
             diagram->Undo();
         }},
        {"a redo", [this](TDiagramBlock* b) {
             b->SetTop(b->Top() + 30);
             diagram->PushUndoStack("move");
             diagram->Undo();
             diagram->Redo();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diagram->Clear();
        TDiagramBlock* block = AttachedPair();
        // Makes the document as it stands the single baseline step. The assertion below proves
        // that step current, so the refusal later can come from nothing but the change.
        diagram->ClearUndoStack();
        ASSERT_EQ(Converted(), diagram->SaveToText());
        // The block must not be used after this call: one case deletes it, and others rebuild the
        // document through undo.
        c.change(block);
        EXPECT_EQ(Converted(), "<not current>");
        // The next step is current again.
        diagram->PushUndoStack("after");
        EXPECT_EQ(Converted(), diagram->SaveToText());
    }
}

// Selecting objects leaves the saved text as it was, so it must not cost the step its validity.
TEST_F(UndoStepText, StaysCurrentThroughWhatTheFileDoesNotKeep)
{
    TDiagramBlock* block = AttachedPair();
    diagram->PushUndoStack("insert");
    block->SetSelected(true);
    diagram->SelectAll();
    diagram->UnselectAll();
    // Moved and moved back is the document of the step again.
    block->SetLeft(block->Left() + 10);
    // Left goes 10, 20, 10. A check that merely noted that some setter had run would refuse the
    // step here, so the comparison has to be by content.
    block->SetLeft(block->Left() - 10);
    EXPECT_EQ(Converted(), diagram->SaveToText());
}

} // namespace
