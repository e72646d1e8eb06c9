/*
 * Compares the text that saving a diagram gives with text written out here, down to order and line
 * breaks. Most tests put a probe or block into the fixture's diagram, set a few properties and
 * look at that object's part of the text. Two load the text again to see what survives, and the
 * last also runs the writer by hand with a callback that collects the pieces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "StreamTestSupport.h"
#include "diagram/TextCell.h"
#include "diagram/StreamWriter.h"
#include "diagram/LinkPoint.h"

namespace {

using StreamWriter = StreamFixture;

TEST(StreamFloat, SixteenSignificantDigitsAndEighteenPlaces)
{
    // A third keeps sixteen 3s and is filled with two zeros to 18 places. With three zeros after
    // the point, 18 places leave room for fewer digits, so 0.0001234567890123456789 ends rounded
    // in 012346. The double nearest to 9999999999999999 is 1E+16 itself, which takes the exponent
    // form, while 999999999999999.9 is still written out.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {45, "45.000000000000000000"},
        {-11.5, "-11.500000000000000000"},
        {0.1, "0.100000000000000000"},
        {1.0 / 3.0, "0.333333333333333300"},
        {2.0 / 3.0, "0.666666666666666600"},
        {123456.789, "123456.789000000000000000"},
        {2147483647, "2147483647.000000000000000000"},
        {0.001, "0.001000000000000000"},
        {0.0001234567890123456789, "0.000123456789012346"},
        {9999999999999999.0, "1.000000000000000000E+16"},
        {999999999999999.9, "999999999999999.900000000000000000"},
        {1e20, "1.000000000000000000E+20"},
        {1e300, "1.000000000000000000E+300"},
        {-1e20, "-1.000000000000000000E+20"},
        {-0.001, "-0.001000000000000000"},
        {-0.0001234567890123456789, "-0.000123456789012346"},
        {-2147483648.25, "-2147483648.250000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatStreamFloat(c.value), QString(c.text)) << c.value;
}

TEST_F(StreamWriter, EmptyDiagramIsTheDiagramBlockAlone)
{
    QByteArray text = diagram->SaveToText();
    EXPECT_TRUE(text.startsWith("object TatDiagram\r\n")) << text.constData();
    EXPECT_TRUE(text.endsWith("\r\nend\r\n"));
    EXPECT_FALSE(text.contains("  object "));
    EXPECT_FALSE(text.contains("atDiagram1"));
    EXPECT_FALSE(text.contains('\n' + QByteArray("  Name")));
    // Every line ends with CR LF.
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));
    EXPECT_EQ(diagram->Name(), "atDiagram1");
}

TEST_F(StreamWriter, EveryValueForm)
{
    TStreamProbe* p = AddProbe();
    p->SetTag(-3);
    p->SetValue(0.5);
    p->SetData(QByteArray::fromHex("00ff10"));
    p->SetLines({"one", "", "it's"});
    p->SetColor(clBtnFace);
    p->SetPointer(crHandPoint);
    p->SetCharset(SYMBOL_CHARSET);
    p->SetStyles({fsBold, fsUnderline});
    p->SetPenStyle(psDot);
    p->SetText("abc");
    p->Pen()->SetColor(clRed);
    p->Pen()->SetWidth(2);
    p->SetCount(-7);
    // The lines follow the order of the probe's property list, and Collapsed from the base class
    // comes last. Of the pen, only the two properties set above give lines.
    EXPECT_EQ(ObjectText(), Crlf({
        "  object StreamProbe1: TStreamProbe",
        "    Tag = -3",
        "    Value = 0.500000000000000000",
        "    Data = {00FF10}",
        "    Lines = (",
        "      'one'",
        "      ''",
        "      'it'#39's')",
        "    Color = clBtnFace",
        "    Pointer = crHandPoint",
        "    Charset = SYMBOL_CHARSET",
        "    Styles = [fsBold, fsUnderline]",
        "    PenStyle = psDot",
        "    Text = 'abc'",
        "    Pen.Color = clRed",
        "    Pen.Width = 2",
        "    Count = -7",
        "    Collapsed = False",
        "  end",
    }));
}

// Properties at their default or empty are left out, but Styles and Count were published without a
// default and appear as [] and 0. The color 0x80123456 is 2148676694 unsigned, and 2148676694 -
// 4294967296 gives -2146290602.
TEST_F(StreamWriter, DefaultsZeroFloatsAndEmptyValuesAreSkipped)
{
    TStreamProbe* p = AddProbe();
    // Values without a name are written as numbers; a colour with the top bit set is negative.
    p->SetColor(TColor(0x80123456));
    p->SetPointer(TCursor(5));
    p->SetCharset(TFontCharset(3));
    EXPECT_EQ(ObjectText(), Crlf({
        "  object StreamProbe1: TStreamProbe",
        "    Color = -2146290602",
        "    Pointer = 5",
        "    Charset = 3",
        "    Styles = []",
        "    Count = 0",
        "    Collapsed = False",
        "  end",
    }));
}

// Files carry every cell's frame, also when nothing ever set or read it.
TEST_F(StreamWriter, AnUntouchedCellFrameIsWrittenWithItsCell)
{
    AddBlock();
    // The lines around the frame are part of the match, so its place between RotateFont and
    // Visible is fixed as well as its content.
    EXPECT_TRUE(ObjectText().contains(Crlf({
        "        RotateFont = True",
        "        CellFrame.Color = clWhite",
        "        CellFrame.Transparent = True",
        "        CellFrame.AutoFrame = False",
        "        CellFrame.AutoFrameMargin = 0",
        "        CellFrame.Visible = False",
        "        Visible = True",
    })));
}

TEST_F(StreamWriter, StringsOfSixtyFourAndSixtyFiveCharacters)
{
    TStreamProbe* p = AddProbe();
    p->SetText(QString(64, 'a'));
    EXPECT_TRUE(ObjectText().contains("    Text = '" + QByteArray(64, 'a') + "'\r\n"));
    p->SetText(QString(65, 'a'));
    // One character too many moves the whole value off the first line: 64 characters and a plus
    // sign, then the last one. The space after the equals sign stays.
    EXPECT_TRUE(ObjectText().contains("    Text = \r\n      '" + QByteArray(64, 'a') + "' +\r\n      'a'\r\n"))
        << ObjectText().constData();
}

TEST_F(StreamWriter, StringCodesAndLineBreaks)
{
    // A quote becomes the code #39 outside the quoted parts, with no empty quotes beside it. 0xE9
    // fits one byte and stays as it is, while 0x4E2D does not and is written as its decimal value
    // 20013.
    struct Case {
        QString text;
        QByteArray written;
    } cases[] = {
        {"it's", "'it'#39's'"},
        {"'", "#39"},
        {"a\r\nb", "'a'#13#10'b'"},
        {QString("caf") + QChar(0xE9), QByteArray("'caf\xE9'")},
        {QString("x") + QChar(0x4E2D), "'x'#20013"},
    };
    TStreamProbe* p = AddProbe();
    for (const Case& c : cases) {
        p->SetText(c.text);
        EXPECT_TRUE(ObjectText().contains("    Text = " + c.written + "\r\n")) << c.written.constData();
    }
    // Codes count as one character each towards the 64 of a line.
    p->SetText(QString(63, 'b') + "''x");
    // The text has 66 characters. The 63 letters and the first quote fill the line to 64, so the
    // second quote and the x go to the next.
    EXPECT_TRUE(ObjectText().contains("      '" + QByteArray(63, 'b') + "'#39 +\r\n      #39'x'\r\n"))
        << ObjectText().constData();
}

TEST_F(StreamWriter, BinaryDataOfThirtyTwoBytesAndMoreTakesLinesOfSixtyFourDigits)
{
    TStreamProbe* p = AddProbe();
    p->SetData(QByteArray(31, '\x01'));
    EXPECT_TRUE(ObjectText().contains("    Data = {" + QByteArray(62, '0').replace("00", "01") + "}\r\n"));
    QByteArray data(40, '\xAB');
    // 40 bytes are 80 digits, which give one line of 64 and one of 16; the 31 bytes above are 62
    // digits and stay beside the name.
    p->SetData(data);
    EXPECT_TRUE(ObjectText().contains("    Data = {\r\n      " + QByteArray(64, 'A').replace("AA", "AB") + "\r\n      "
                                      + QByteArray(16, 'A').replace("AA", "AB") + "}\r\n"))
        << ObjectText().constData();
}

TEST_F(StreamWriter, CollectionsAndReferencesWithTheOwnerName)
{
    TDiagramBlock* block = AddBlock(120, 80, 100, 60);
    block->LinkPoints()->AddLinkPoint(0, 0);
    block->LinkPoints()->AddLinkPoint(100, 50, aoRight);
    block->LinkPoints()->AddLinkPoint(50, 100);
    TDiagramLine* line = AddLine();
    TLinkPoint* target = line->TargetLinkPoint();
    target->SetAnchor(block);
    // Index 2 is the third point added above. The line's source point stays unattached, so its
    // item comes first and has no Anchor, AnchorIndex or OrX.
    target->SetAnchorIndex(2);
    target->SetOrX(12.5);
    QByteArray text = ObjectText(1);
    EXPECT_TRUE(text.contains(Crlf({
        "    LinkPoints = <",
        "      item",
        "        Collapsable = False",
        "        Collapsed = False",
        "        LinkConstraint = lcAll",
        "      end",
        "      item",
        "        Anchor = Form1.DiagramBlock1",
        "        AnchorIndex = 2",
        "        OrX = 12.500000000000000000",
        "        Collapsable = False",
        "        Collapsed = False",
        "        LinkConstraint = lcAll",
        "      end>",
    })))
        << text.constData();
    // (The link point's OrY of 0 wrote no OrY line above.)
    // An anchor without a name is not written.
    block->SetName({});
    // A reference is written by name, so without one there is nothing to write. AnchorIndex does
    // not match, because the search includes the space and equals sign.
    EXPECT_FALSE(ObjectText(1).contains("Anchor ="));
}

TEST_F(StreamWriter, DControlIdWrittenOnlyWhenItDiffersFromTheClassName)
{
    // The second argument of CreateDControl is the DControlID: one block has none, one has its own
    // and one repeats its class name.
    TDiagramBlock* plain = AddBlock();
    auto* other = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), "Process"));
    other->SetDiagram(diagram);
    auto* same = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), "TDiagramBlock"));
    same->SetDiagram(diagram);
    EXPECT_FALSE(ObjectText(0).contains("DControlID"));
    EXPECT_TRUE(ObjectText(1).contains("    DControlID = 'Process'\r\n    Collapsed = False\r\n"));
    EXPECT_FALSE(ObjectText(2).contains("DControlID"));
    (void)plain;
}

TEST_F(StreamWriter, CollapsedNodesWrapsAtThirtyTwoAndReadsBackOnEveryMatchingPoint)
{
    TDiagramBlock* block = AddBlock();
    EXPECT_FALSE(ObjectText().contains("CollapsedNodes"));
    for (int i = 0; i < 34; ++i)
        block->LinkPoints()->AddLinkPoint(i, 0);
    block->LinkPoints()->Items(0)->SetCollapsedFlag(true);
    block->LinkPoints()->Items(33)->SetCollapsedFlag(true);
    // Each point has the bit of its index modulo 32: point 0 sets bit 0 and point 33 sets bit 1,
    // which gives 1 + 2 = 3.
    EXPECT_TRUE(ObjectText().contains("    Collapsed = False\r\n    CollapsedNodes = 3\r\n")) << ObjectText().constData();

    diagram->LoadFromText(diagram->SaveToText());
    auto* read = static_cast<TDiagramBlock*>(diagram->DControls(0));
    ASSERT_EQ(read->LinkPoints()->Count(), 34);
    // A bit cannot tell points 32 apart, so bit 0 marks points 0 and 32, and bit 1 marks 1 and 33.
    for (int i = 0; i < 34; ++i)
        EXPECT_EQ(read->LinkPoints()->Items(i)->Collapsed(), i == 0 || i == 1 || i == 32 || i == 33) << i;
}

TEST_F(StreamWriter, ObjectsInZOrderAndTheNameRestored)
{
    AddBlock();
    AddLine();
    AddBlock();
    diagram->SendToBack(diagram->DControls(2));
    QByteArray text = diagram->SaveToText();
    qsizetype b2 = text.indexOf("object DiagramBlock2: TDiagramBlock");
    qsizetype b1 = text.indexOf("object DiagramBlock1: TDiagramBlock");
    qsizetype l1 = text.indexOf("object DiagramLine1: TDiagramLine");
    // A missing header gives -1; the chain starting above 0 catches that for all three.
    EXPECT_TRUE(b2 > 0 && b2 < b1 && b1 < l1);
    EXPECT_FALSE(diagram->ComponentState().Contains(csWriting));
}

// Several megabytes of text: more than one of the writer's large blocks when
// written whole, and many pieces when handed on as it is written.
TEST_F(StreamWriter, TextHandedOnInPiecesIsTheWholeText)
{
    // 400 texts of 12000 letters make 4800000, above the 4194304 checked below. The letter changes
    // from block to block, so pieces in the wrong order would show.
    for (int i = 0; i < 400; ++i)
        AddBlock(i, i)->FirstTextCell()->SetText(QString(12000, QChar('a' + i % 26)));
    const QByteArray whole = diagram->SaveToText();
    ASSERT_GT(whole.size(), 4 * 1024 * 1024);
    for (const qsizetype pieceSize : {qsizetype(1), qsizetype(1000), qsizetype(2 * 1024 * 1024)}) {
        SCOPED_TRACE(pieceSize);
        QByteArray joined;
        qsizetype largest = 0;
        TTextStreamWriter writer(
            [&](QByteArrayView piece) {
                joined += piece;
                largest = std::max(largest, piece.size());
            },
            pieceSize);
        diagram->WriteDiagram(writer);
        // Finish comes last, so that text still held by the writer reaches the callback before the
        // comparison.
        writer.Finish();
        EXPECT_TRUE(joined == whole);
        if (pieceSize > 1)
            EXPECT_LE(largest, pieceSize);
        // With a callback the writer keeps no text of its own.
        EXPECT_TRUE(writer.Text().isEmpty());
    }
    diagram->LoadFromText(whole);
    EXPECT_EQ(diagram->DControlCount(), 400);
    EXPECT_TRUE(diagram->SaveToText() == whole);
}

} // namespace
