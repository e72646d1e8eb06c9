/*
 * Tests how diagram text is parsed, loaded into a live diagram and written back. The parser tests
 * work on plain values: ParseStreamText builds a whole tree, and that tree serves as the reference
 * for TStreamTextSource, which hands out the same text one top-level block at a time. The fixture
 * tests load text into a diagram, then check object state, exact error messages, or that saving,
 * loading and saving again gives the same bytes. Cases within one fixture test share a diagram,
 * and a load replaces its objects, so pointers are fetched again after each load.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <limits>

#include "StreamTestSupport.h"
#include "fuzz/FuzzRoundTrip.h"
#include "diagram/TextCell.h"
#include "diagram/Errors.h"
#include "diagram/StreamParser.h"
#include "diagram/UndoStack.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"
#include "control/view/DiagramScrollBar.h"

namespace {

using StreamReader = StreamFixture;

// Turns the outcome of a parse into a string that can be compared: the message of the EReadError,
// or an empty string when the text is accepted. Other exception types are not caught here, so they
// fail the calling test instead of passing as a syntax error.
QString ParseError(const QByteArray& text)
{
    try {
        ParseStreamText(text);
    } catch (const EReadError& e) {
        return e.Message();
    }
    return {};
}

// One text covers the value forms together, with keywords in mixed case (INHERITED, inline, End),
// a header index in brackets and no line break after the last word. The expected values below are
// tied to the order of the properties, so a property added in the middle shifts every later index.
TEST(StreamParser, AcceptsTheWholeGrammar)
{
    TStreamObject root = ParseStreamText(
        "INHERITED Form2: TForm2 [3]\n"
        "  Left = -12\n"
        "  Hex = $7FfF\n"
        "  Single = 1.5S\n"
        "  Money = 2C\n"
        "  When = 3.25d\n"
        "  Exp = -1.5E+3\n"
        "  Text = 'it''s'#39'x'#$41 + \n"
        "    ' more'\n"
        "  Wide = #20013'a'\n"
        "  Path.To.Value = Form1.Action1\n"
        "  Members = [A, b]\n"
        "  Empty = []\n"
        "  List = (1 'two' three)\n"
        "  Items = <item A = 1 end item [2] end>\n"
        "  Bytes = { 0A0b\n ff }\n"
        "  inline Frame1: TFrame [1]\n"
        "    object Child: TLabel\n"
        "    end\n"
        "  end\n"
        "End");
    EXPECT_EQ(root.Name, "Form2");
    EXPECT_EQ(root.ClassName, "TForm2");
    // This has to stop the test on failure, because the checks below index the properties from 0
    // to 13 without looking at the size again.
    ASSERT_EQ(root.Properties.size(), 14u);
    // Returns a reference into root, so root must outlive its use. The cast avoids a signed index
    // into the vector.
    auto value = [&](int i) -> const TStreamValue& { return root.Properties[std::size_t(i)].Value; };
    EXPECT_EQ(value(0).Int, -12);
    EXPECT_EQ(value(1).Int, 0x7FFF);
    EXPECT_EQ(value(2).Kind, TStreamValue::vaFloat);
    // Exact comparison is sound for these floats: 1.5, 2.0, 3.25 and -1500.0 all have exact binary
    // forms, so correct parsing leaves no rounding error.
    EXPECT_EQ(value(2).Float, 1.5);
    EXPECT_EQ(value(3).Float, 2.0);
    EXPECT_EQ(value(4).Float, 3.25);
    EXPECT_EQ(value(5).Float, -1500.0);
    // The pieces join without separators: 'it''s' gives it's, #39 a quote, 'x' an x, #$41 the
    // letter A, and the plus sign carries the string on to the next line, which adds " more".
    EXPECT_EQ(value(6).Text, "it's'xA more");
    // Character codes are decimal unless marked with a dollar sign: #20013 is 0x4E2D, a character
    // beyond one byte, and the quoted a joins it directly.
    EXPECT_EQ(value(7).Text, QString(QChar(0x4E2D)) + "a");
    EXPECT_EQ(root.Properties[8].Path, "Path.To.Value");
    EXPECT_EQ(value(8).Text, "Form1.Action1");
    EXPECT_EQ(value(9).Members(), QStringList({"A", "b"}));
    EXPECT_TRUE(value(10).Members().isEmpty());
    // The three elements are of different forms, a number, a string and a bare identifier, and are
    // separated by blanks, while the set in Members needs commas.
    EXPECT_EQ(value(11).Elements().size(), 3u);
    // An item may carry an index in brackets and may have no properties, so "item [2] end" still
    // counts as the second item.
    EXPECT_EQ(value(12).Items().size(), 2u);
    // The hex digits may be in either case and may run over a line break: 0A0b and ff on the next
    // line make three bytes.
    EXPECT_EQ(value(13).Bytes(), QByteArray::fromHex("0a0bff"));
    ASSERT_EQ(root.Children.size(), 1u);
    EXPECT_EQ(root.Children[0].Children[0].ClassName, "TLabel");
    EXPECT_EQ(root.Properties[6].Line, 8);
}

TEST(StreamParser, SyntaxErrorsNameTheLine)
{
    struct Case {
        QByteArray text;
        QString message;
    } cases[] = {
        {"", "Identifier expected on line 1"},
        {"thing TatDiagram\nend", "'object' expected on line 1"},
        {"object TatDiagram\n  Left 3\nend", "'=' expected on line 2"},
        {"object TatDiagram\n  Text = 'abc\nend", "Invalid string constant on line 2"},
        {"object TatDiagram\n\n  Text = 'a' + 3\nend", "String expected on line 3"},
        {"object TatDiagram\n  Data = {0G}\nend", "Invalid binary value on line 2"},
        {"object TatDiagram\n  Data = {012}\nend", "Invalid binary value on line 2"},
        {"object TatDiagram\n  Set = [a b]\nend", "',' expected on line 2"},
        {"object TatDiagram\n  Set = [1]\nend", "Identifier expected on line 2"},
        {"object A: TB [x]\nend", "Number expected on line 1"},
        {"object TatDiagram\n  Left = ]\nend", "Invalid property value on line 2"},
        {"object TatDiagram\n  Left = 1\n", "Identifier expected on line 3"},
        {"object TatDiagram\n  object X: TY\n  end\n  Left = 1\nend", "'end' expected on line 4"},
        {"object TatDiagram\n  Items = <\n    thing\n  end>\nend", "'item' expected on line 3"},
        {"object TatDiagram\n  Text = '" + QByteArray(5000, 'a') + "'\nend", "Line too long on line 2"},
        {"object TatDiagram\n  Text = #99999999\nend", "Invalid string constant on line 2"},
        // Nothing after the final "end" is dropped unseen.
        {"object TatDiagram\nend\n\nLeft = 1\n", "Text after the end of the diagram on line 4"},
        {"object TatDiagram\nend\nobject TatDiagram\nend\n", "Only one diagram may be in a file on line 3"},
        {"object TatDiagram\nend\nend\n", "Text after the end of the diagram on line 3"},
    };
    for (const Case& c : cases) {
        // The failure text shows the first 80 bytes, as one of the cases holds a string of 5000
        // letters. A text that parses without error gives an empty string here and so fails the
        // comparison too.
        EXPECT_EQ(ParseError(c.text).toStdString(), c.message.toStdString()) << c.text.left(80).constData();
        // Reading object by object finds the same error, before any block is given out.
        QString sourceError;
        try {
            // NextObject is not called, so the constructor itself must go through the whole text
            // to raise these errors, including those for text after the final end.
            TStreamTextSource source(c.text);
        } catch (const EReadError& e) {
            sourceError = e.Message();
        }
        EXPECT_EQ(sourceError.toStdString(), c.message.toStdString()) << c.text.left(80).constData();
    }
}

// Declared ahead because the two helpers call each other: a value may hold items, whose properties
// hold values in turn.
void ExpectSameValue(const TStreamValue& a, const TStreamValue& b, const QString& where);

// Compares two property lists in order, so the same properties in another order count as
// different. The where text grows by a dot and the path at each level, which lets a failure deep
// inside a collection name its place.
void ExpectSameProperties(const std::vector<TStreamProperty>& a, const std::vector<TStreamProperty>& b, const QString& where)
{
    // A fatal check in a helper leaves just this helper, not the test that called it. It is here
    // to keep b[i] within range, and the caller goes on with its next comparison.
    ASSERT_EQ(a.size(), b.size()) << where.toStdString();
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Path, b[i].Path) << where.toStdString();
        EXPECT_EQ(a[i].Line, b[i].Line) << where.toStdString();
        ExpectSameValue(a[i].Value, b[i].Value, where + "." + a[i].Path);
    }
}

// Compares every form a value can take, whatever its Kind, so that data left behind in a field the
// Kind does not use is found as well. It recurses through list elements directly and through items
// by way of ExpectSameProperties.
void ExpectSameValue(const TStreamValue& a, const TStreamValue& b, const QString& where)
{
    EXPECT_EQ(a.Kind, b.Kind) << where.toStdString();
    EXPECT_EQ(a.Int, b.Int) << where.toStdString();
    EXPECT_EQ(a.Float, b.Float) << where.toStdString();
    EXPECT_EQ(a.Text, b.Text) << where.toStdString();
    EXPECT_EQ(a.Members(), b.Members()) << where.toStdString();
    EXPECT_EQ(a.Bytes(), b.Bytes()) << where.toStdString();
    ASSERT_EQ(a.Elements().size(), b.Elements().size()) << where.toStdString();
    // Elements have no names, so where is passed on unchanged and a failure inside a list names
    // the property that holds it, not the position.
    for (std::size_t i = 0; i < a.Elements().size(); ++i)
        ExpectSameValue(a.Elements()[i], b.Elements()[i], where);
    ASSERT_EQ(a.Items().size(), b.Items().size()) << where.toStdString();
    for (std::size_t i = 0; i < a.Items().size(); ++i) {
        EXPECT_EQ(a.Items()[i].Line, b.Items()[i].Line) << where.toStdString();
        ExpectSameProperties(a.Items()[i].Properties, b.Items()[i].Properties, where);
    }
}

// Compares header, line and properties, then the nested blocks if asked. Pass false for the root
// of a TStreamTextSource, whose Children stay empty while the reference tree has them. The
// recursion passes true, so nested blocks are compared to their full depth.
void ExpectSameObject(const TStreamObject& a, const TStreamObject& b, bool withChildren)
{
    const QString where = a.Name + ":" + a.ClassName;
    EXPECT_EQ(a.Name, b.Name) << where.toStdString();
    EXPECT_EQ(a.ClassName, b.ClassName) << where.toStdString();
    EXPECT_EQ(a.Line, b.Line) << where.toStdString();
    ExpectSameProperties(a.Properties, b.Properties, where);
    if (!withChildren)
        return;
    ASSERT_EQ(a.Children.size(), b.Children.size()) << where.toStdString();
    for (std::size_t i = 0; i < a.Children.size(); ++i)
        ExpectSameObject(a.Children[i], b.Children[i], true);
}

// One block at a time gives what the whole tree holds, also where a later
// block has fewer properties, no name or blocks nested in it, so nothing of
// one block is left over in the next.
TEST(StreamParser, ReadingObjectByObjectGivesTheBlocksOfTheWholeTree)
{
    // The text opens with a byte order mark and uses CRLF, and the line numbers of both readers
    // must agree in spite of them. Inner and Deeper are nested in the unnamed line, so they must
    // arrive inside that block and not as blocks of their own.
    const QByteArray text =
        "\xEF\xBB\xBFobject TatDiagram\r\n"
        "  Zoom = 150\r\n"
        "  object A: TFlowActionBlock [0]\r\n"
        "    Left = 1.5\r\n"
        "    Text = 'it''s' + ' two'#13#10'lines'\r\n"
        "    Anchors = [akLeft, akTop]\r\n"
        "    Lines = ('a' 'b')\r\n"
        "    Data = {0A0B}\r\n"
        "    TextCells = <\r\n"
        "      item\r\n"
        "        Left = 0\r\n"
        "      end\r\n"
        "      item [1]\r\n"
        "      end>\r\n"
        "  end\r\n"
        "  object TDiagramLine\r\n"
        "    Collapsed = False\r\n"
        "    object Inner: TDiagramBlock\r\n"
        "      Top = -3\r\n"
        "      object Deeper: TDiagramBlock\r\n"
        "      end\r\n"
        "    end\r\n"
        "  end\r\n"
        "  inline C: TDiagramBlock\r\n"
        "  end\r\n"
        "end\r\n";
    const TStreamObject tree = ParseStreamText(text);
    TStreamTextSource source(text);
    // The root's own header and properties can be read before the first call of NextObject. Its
    // children come through the loop below.
    ExpectSameObject(source.Root(), tree, false);
    EXPECT_TRUE(source.Root().Children.empty());
    std::size_t read = 0;
    // NextObject gives the next top-level block, or null at the end. Each block is compared before
    // the next call. Here it should return three: A, the unnamed TDiagramLine and C.
    while (const TStreamObject* block = source.NextObject()) {
        // Guards the index into the tree if the source gives too many blocks. Too few are found by
        // the count after the loop.
        ASSERT_LT(read, tree.Children.size());
        ExpectSameObject(*block, tree.Children[read++], true);
    }
    EXPECT_EQ(read, tree.Children.size());
    // Asking again after the end must give null once more, not start over or fail.
    EXPECT_EQ(source.NextObject(), nullptr);
}

// A source that owns a large text gives the part it has read back to the
// system as it goes; every block still reads as in the whole tree.
TEST(StreamParser, ALargeTextGivenBackAsItIsReadStillGivesEveryBlock)
{
    QByteArray text = "object TatDiagram\n";
    // QString::arg replaces every %1 with the same number, so each block's name, Left and Text
    // agree, and a block read from the wrong place would differ from the tree. With five-digit
    // numbers a block takes 79 bytes, which brings the whole text to about 3 million.
    for (int i = 0; i < 40000; ++i)
        text += QString("  object B%1: TDiagramBlock\n    Left = %1\n    Text = 'block %1'\n  end\n").arg(i).toLatin1();
    text += "end\n";
    // 2 << 20 is 2097152 bytes. The check makes sure that the text stays large if someone shortens
    // the block above.
    ASSERT_GT(text.size(), 2 << 20);
    const TStreamObject tree = ParseStreamText(text);
    // Building the array from pointer and size makes a deep copy whose buffer nobody else shares.
    // Passing text itself would share the buffer that this test still holds, as QByteArray copies
    // are counted references, and the source would then not be sole owner of it.
    TStreamTextSource source{QByteArray(text.constData(), text.size())};
    std::size_t read = 0;
    while (const TStreamObject* block = source.NextObject()) {
        ASSERT_LT(read, tree.Children.size());
        ExpectSameObject(*block, tree.Children[read++], true);
    }
    EXPECT_EQ(read, tree.Children.size());
}

TEST(StreamParser, ByteOrderMarkAndTrailingBlanksAreAccepted)
{
    const TStreamObject root = ParseStreamText("\xEF\xBB\xBFobject TatDiagram\r\n  Tag = 1\r\nend\r\n\r\n  \t\r\n");
    EXPECT_EQ(root.ClassName, "TatDiagram");
    ASSERT_EQ(root.Properties.size(), 1u);
    EXPECT_EQ(root.Properties[0].Line, 2);
    // Only at the start of the text.
    EXPECT_EQ(ParseError("object TatDiagram\n  Tag = \xEF\xBB\xBF" "1\nend"), "Invalid property value on line 2");
}

// Decimals beyond the range of double keep their sign: too large ones become
// infinities (refused by every property), too small ones zero.
TEST(StreamParser, NumbersOutOfRangeKeepTheirSign)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Both ways of leaving the range are covered, by a large exponent and by a long row of digits
    // without one. The last number, 123.0e-2, is an ordinary one that must come out as 1.23.
    struct Case {
        QByteArray number;
        double value;
    } cases[] = {
        {"1e999", inf},
        {"-1e999", -inf},
        {"1797693134862316000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000.0", inf},
        {"1.797693134862316000E+308", inf},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
         0.0},
        {"123.0e-2", 1.23},
    };
    for (const Case& c : cases) {
        const TStreamObject root = ParseStreamText("object TatDiagram\n  V = " + c.number + "\nend");
        ASSERT_EQ(root.Properties.size(), 1u);
        const TStreamValue& v = root.Properties[0].Value;
        // Even 1e999, which has no decimal point, must be a float value. The exponent alone
        // decides that.
        EXPECT_EQ(v.Kind, TStreamValue::vaFloat) << c.number.constData();
        EXPECT_EQ(v.Float, c.value) << c.number.constData();
        // The sign needs its own check, because -0.0 and 0.0 compare as equal: for -1e-400 the
        // line above would also accept a positive zero.
        EXPECT_EQ(std::signbit(v.Float), std::signbit(c.value)) << c.number.constData();
    }
}

// Without a limit on depth, input like this could use up the stack of a parser that calls itself
// for each level. Both kinds of nesting are tried, lists in lists and objects in objects.
TEST(StreamParser, DeepNestingIsRefusedNotOverflowed)
{
    QByteArray deep = "object TatDiagram\n  L = " + QByteArray(100000, '(') + "\nend";
    EXPECT_TRUE(ParseError(deep).startsWith("Nesting too deep on line 2"));
    QByteArray objects;
    for (int i = 0; i < 50000; ++i)
        objects += "object A: TB\n";
    // Each header has a line of its own, so the reported line depends on the depth limit. It is
    // left out of the comparison to let the limit change without breaking the test.
    EXPECT_TRUE(ParseError(objects).startsWith("Nesting too deep"));
}

// Fills a probe object with values that are awkward to write as text, then checks both that each
// one comes back and that a second save equals the first byte for byte. The second check also
// finds changes in properties that are not named here.
TEST_F(StreamReader, RoundTripOfEveryValueForm)
{
    TStreamProbe* p = AddProbe();
    p->SetTag(9);
    // -2/7 has no finite binary or decimal form, which is why its check after loading allows a
    // difference of 1e-15 while the others are exact.
    p->SetValue(-2.0 / 7.0);
    p->SetData(QByteArray(70, '\x7F'));
    // The empty string in the middle must come back as a line of its own, not be skipped.
    p->SetLines({"a", "", QString(80, 'x')});
    // The top bit is set, so the value exceeds the positive range of a signed 32-bit integer and
    // must survive being written and read as a number.
    p->SetColor(TColor(0x80123456));
    p->SetPointer(crSizeAll);
    p->SetCharset(TFontCharset(200));
    p->SetStyles({fsItalic, fsStrikeOut});
    p->SetPenStyle(psClear);
    // Mixes a tab, quote characters, a character above ASCII, one beyond a single byte and a run
    // of 100 letters, so that quoting, character codes and long strings meet in one value.
    p->SetText(QString("tab\there 'q' ") + QChar(0xE9) + QChar(0x4E2D) + QString(100, 'z'));
    p->Pen()->SetMode(pmXor);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be written as one plain int literal.
    p->SetCount(-2147483647 - 1);
    p->SetAngle(30);
    const QByteArray first = diagram->SaveToText();

    diagram->LoadFromText(first);
    // A count of one shows that loading replaced the probe and did not add a second one beside it.
    // From here on the test uses q, the object that was read, and not p.
    ASSERT_EQ(diagram->DControlCount(), 1);
    auto* q = dynamic_cast<TStreamProbe*>(diagram->DControls(0));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Name(), "StreamProbe1");
    EXPECT_EQ(q->Tag(), 9);
    EXPECT_NEAR(q->Value(), -2.0 / 7.0, 1e-15);
    EXPECT_EQ(q->Data(), QByteArray(70, '\x7F'));
    EXPECT_EQ(q->Lines(), QStringList({"a", "", QString(80, 'x')}));
    EXPECT_EQ(q->Color(), TColor(0x80123456));
    EXPECT_EQ(q->Pointer(), crSizeAll);
    EXPECT_EQ(q->Charset(), 200);
    EXPECT_EQ(q->Styles(), TFontStyles({fsItalic, fsStrikeOut}));
    EXPECT_EQ(q->PenStyle(), psClear);
    EXPECT_EQ(q->Text(), QString("tab\there 'q' ") + QChar(0xE9) + QChar(0x4E2D) + QString(100, 'z'));
    EXPECT_EQ(q->Pen()->Mode(), pmXor);
    EXPECT_EQ(q->Count(), -2147483647 - 1);
    EXPECT_EQ(diagram->SaveToText(), first);
}

// Covers what the probe does not: the collections of blocks and lines, and a reference from one
// object to another. The line's anchor has to find the block again by name after both have been
// made anew.
TEST_F(StreamReader, RoundTripOfBlocksLinesCellsAndAnchors)
{
    TDiagramBlock* block = AddBlock(120, 80, 100, 60);
    block->LinkPoints()->AddLinkPoint(0, 50, aoLeft);
    block->LinkPoints()->AddLinkPoint(100, 50, aoRight);
    block->FirstTextCell()->SetText("Start");
    block->SetRestrictions({crNoMove, crNoSelect});
    block->SetLayer(3);
    block->SetStringData("data");
    block->Font()->SetName("Arial");
    TDiagramLine* line = AddLine();
    line->Handles()->AddHandle(10, 20);
    line->Handles()->AddHandle(30.25, 40);
    line->TargetLinkPoint()->SetAnchor(block);
    // Index 1 is the second point added above, the one on the right edge. Index 0 would be a
    // weaker check, as it could also be a default.
    line->TargetLinkPoint()->SetAnchorIndex(1);
    line->SetVisible(false);
    const QByteArray first = diagram->SaveToText();

    diagram->LoadFromText(first);
    ASSERT_EQ(Names(), QStringList({"DiagramBlock1", "DiagramLine1"}));
    auto* b = dynamic_cast<TDiagramBlock*>(diagram->DControls(0));
    auto* l = dynamic_cast<TDiagramLine*>(diagram->DControls(1));
    ASSERT_TRUE(b && l);
    EXPECT_EQ(b->BlockRect(), Bounds(120, 80, 100, 60));
    EXPECT_EQ(b->LinkPoints()->Count(), 2);
    EXPECT_EQ(b->TextCells()->Items(0)->Text(), "Start");
    // The block was given a font name of its own before saving, so this flag must come back off
    // together with the name.
    EXPECT_FALSE(b->DiagramFont());
    EXPECT_EQ(b->Font()->Name(), "Arial");
    EXPECT_EQ(b->Layer(), 3);
    EXPECT_EQ(diagram->BlockCount(), 1);
    EXPECT_EQ(diagram->LineCount(), 1);
    EXPECT_EQ(l->Handles()->Count(), 2);
    // Compares with the newly read block, so the reference must lead to the object now in the
    // diagram and not to the one that was saved.
    EXPECT_EQ(l->TargetLinkPoint()->Anchor(), b);
    EXPECT_EQ(l->TargetLinkPoint()->AnchorIndex(), 1);
    EXPECT_FALSE(l->Visible());
    EXPECT_EQ(diagram->SaveToText(), first);
}

// Builds a block with four link points, so indexes 0 to 3 exist, followed by a line whose second
// link point carries the given anchor and index. The block comes first, which makes the line
// DControls(1).
QByteArray LineAnchoredTo(const QByteArray& anchor, int index)
{
    return Crlf({"object TatDiagram", "  object DiagramBlock1: TDiagramBlock",
                 "    LinkPoints = <", "      item", "      end", "      item", "      end", "      item", "      end",
                 "      item", "      end>", "  end", "  object DiagramLine1: TDiagramLine", "    LinkPoints = <",
                 "      item", "      end", "      item", "        Anchor = " + QString(anchor),
                 "        AnchorIndex = " + QString::number(index), "      end>", "  end", "end"});
}

// The second case shows that the owner prefix may be left out and that names match without regard
// to case. Index 3 is the last one the block has and 4 the first it lacks. With an unknown name
// there is no anchor to check the index against, and it keeps the 1 it was given.
TEST_F(StreamReader, AnchorsResolveWithOrWithoutTheOwnerPrefix)
{
    struct Case {
        QByteArray anchor;
        int index;
        bool anchored;
        int readIndex;
    } cases[] = {
        {"Form1.DiagramBlock1", 2, true, 2},
        {"diagramblock1", 3, true, 3},
        // An index the anchor does not have reads back as -1, the anchor kept.
        {"Form1.DiagramBlock1", 5, true, -1},
        {"Form1.DiagramBlock1", 4, true, -1},
        // A name that names no object leaves the anchor empty.
        {"Form1.Nobody", 1, false, 1},
    };
    for (const Case& c : cases) {
        diagram->LoadFromText(LineAnchoredTo(c.anchor, c.index));
        auto* l = dynamic_cast<TDiagramLine*>(diagram->DControls(1));
        ASSERT_TRUE(l);
        EXPECT_EQ(l->TargetLinkPoint()->Anchor() != nullptr, c.anchored) << c.anchor.constData();
        EXPECT_EQ(l->TargetLinkPoint()->AnchorIndex(), c.readIndex) << c.anchor.constData();
    }
}

// The outer header decides neither the class nor the name: the diagram stays atDiagram1 although
// the text says Whatever. Property names, class names and True or False are matched without regard
// to case, and $10 is read as 16.
TEST_F(StreamReader, AnotherOuterClassNameStillFillsTheDiagram)
{
    // Set to false first, so that the TRUE in the text has something to change and the check below
    // cannot pass on a value that was already there.
    diagram->SetAutomaticNodes(false);
    diagram->LoadFromText("object Whatever: TSomethingElse\r\n  AutomaticNodes = TRUE\r\n  ShowLinkPoints = false\r\n"
                          "  object B: tdiagramblock\r\n    LEFT = $10\r\n  end\r\nend\r\n");
    EXPECT_TRUE(diagram->AutomaticNodes());
    EXPECT_FALSE(diagram->ShowLinkPoints());
    EXPECT_EQ(diagram->Name(), "atDiagram1");
    ASSERT_EQ(Names(), QStringList({"B"}));
    EXPECT_EQ(static_cast<TDiagramBlock*>(diagram->DControls(0))->Left(), 16);
}

TEST_F(StreamReader, LoadingRaisesNoInsertionOrModifiedEvents)
{
    AddBlock();
    QByteArray text = diagram->SaveToText();
    int inserts = 0, modified = 0;
    // The handlers are attached after AddBlock, so its own insertion is not counted.
    diagram->OnInsertDControl = [&](TObject*, TDiagramControl*) { ++inserts; };
    diagram->OnModified = [&](TObject*) { ++modified; };
    // The extra pair around the load makes loading nested. Once the outer EndLoading has run,
    // neither the diagram nor the block it read may still count as loading.
    diagram->BeginLoading();
    diagram->LoadFromText(text);
    diagram->EndLoading();
    EXPECT_EQ(inserts, 0);
    EXPECT_EQ(modified, 0);
    EXPECT_FALSE(diagram->IsLoading());
    EXPECT_FALSE(diagram->DControls(0)->IsLoading());
}

// A failing property is named with its object and full path, as in B.Font.Nope. Inside a
// collection the message stops at the collection, B.TextCells, and for the diagram's own
// properties it has no object name. Component names clash without regard to case, and also with
// the name of the diagram itself.
TEST_F(StreamReader, ReadingErrorsAndTheirMessages)
{
    struct Case {
        QStringList lines;
        QString message;
    } cases[] = {
        {{"object TatDiagram", "  object X1: TNoSuchBlock", "  end", "end"}, "Class TNoSuchBlock not found"},
        {{"object TatDiagram", "  object X1: TatDiagram", "  end", "end"}, "Class TatDiagram not found"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "  end", "  object b: TDiagramLine", "  end", "end"},
         "A component named b already exists"},
        {{"object TatDiagram", "  object atDiagram1: TDiagramBlock", "  end", "end"},
         "A component named atDiagram1 already exists"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Wide = 3", "  end", "end"},
         "Error reading B.Wide: Property Wide does not exist"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Font.Nope = 3", "  end", "end"},
         "Error reading B.Font.Nope: Property Font.Nope does not exist"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Left = 'x'", "  end", "end"},
         "Error reading B.Left: Invalid property value"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Left = 99999999999", "  end", "end"},
         "Error reading B.Left: Invalid property value"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Left = 1.5", "  end", "end"},
         "Error reading B.Left: Invalid property value"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Visible = Maybe", "  end", "end"},
         "Error reading B.Visible: Invalid property value"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Restrictions = [crNoMove, crNoFly]", "  end", "end"},
         "Error reading B.Restrictions: Invalid property value"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Font = 3", "  end", "end"},
         "Error reading B.Font: Invalid property value"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Cursor = 40000", "  end", "end"},
         "Error reading B.Cursor: Invalid property value"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Font.Color = clNoSuch", "  end", "end"},
         "Error reading B.Font.Color: Invalid property value"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    TextCells = <", "      item", "        Angle = 1E400",
          "      end>", "  end", "end"},
         "Error reading B.TextCells: Invalid property value"},
        {{"object TatDiagram", "  Zoomish = 1", "end"}, "Error reading Zoomish: Property Zoomish does not exist"},
        // A name the header could not carry back.
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Name = 'a b'", "  end", "end"},
         "Error reading B.Name: Invalid property value"},
        {{"object TatDiagram", "  object B: TDiagramBlock", "    Name = 'Ari'#255'al'", "  end", "end"},
         "Error reading B.Name: Invalid property value"},
    };
    // The cases run one after another on the same diagram, and many of them use the name B. Each
    // load must therefore clear what the one before left, or the later cases would report a name
    // that already exists.
    for (const Case& c : cases)
        EXPECT_EQ(LoadError(Crlf(c.lines)), c.message) << c.lines.join(" | ").toStdString();
}

// Positions, sizes and angles far beyond any drawing are refused with the
// property's error, so no sum of geometry overflows and everything read can
// be written and read again.
TEST_F(StreamReader, NumberLimits)
{
    const QString invalid = "Invalid property value";
    struct Case {
        QByteArray line;    // a property line of block B
        QString error;      // empty: it loads
        QByteArray written; // the line as written back, when it loads (negative
                            // positions are shifted to the origin on loading)
    } cases[] = {
        {"Left = 2147483648", "Error reading B.Left: " + invalid, {}},
        {"Left = 4294967295", "Error reading B.Left: " + invalid, {}},
        {"Left = $FFFFFFFF", "Error reading B.Left: " + invalid, {}},
        {"Left = 500000001", "Error reading B.Left: " + invalid, {}},
        {"Top = -500000001", "Error reading B.Top: " + invalid, {}},
        {"Width = 2147483647", "Error reading B.Width: " + invalid, {}},
        {"Width = 1010000001", "Error reading B.Width: " + invalid, {}},
        {"Width = 1010000000", {}, "Width = 1010000000"},
        {"Height = -2147483648", "Error reading B.Height: " + invalid, {}},
        {"Left = 500000000", {}, "Left = 500000000"},
        {"Top = -500000000", {}, {}},
        {"Angle = 1e300", "Error reading B.Angle: " + invalid, {}},
        {"Angle = 1E15", "Error reading B.Angle: " + invalid, {}},
        {"Angle = -1e999", "Error reading B.Angle: " + invalid, {}},
        {"Angle = 1e999", "Error reading B.Angle: " + invalid, {}},
        {"Angle = 500000000", {}, "Angle = 320.000000000000000000"},
        {"Angle = 500000000.5", "Error reading B.Angle: " + invalid, {}},
        {"Angle = -30.5", {}, "Angle = 329.500000000000000000"},
        {"Angle = 1e-400", {}, "Collapsed = False"},
        {"TextCells = <\r\n      item\r\n        Angle = 1.797693134862316000E+308\r\n      end>",
         "Error reading B.TextCells: " + invalid, {}},
        {"TextCells = <\r\n      item\r\n        Left = -2147483648\r\n      end>",
         "Error reading B.TextCells: " + invalid, {}},
        // Other integers keep their whole 32-bit range.
        {"Tag = 2147483647", {}, "Tag = 2147483647"},
        {"Tag = 2147483648", {}, "Tag = -2147483648"},
        {"Tag = 4294967296", "Error reading B.Tag: " + invalid, {}},
        // A negative size keeps the size and moves the block's edge instead:
        // moved beyond the limit, the edge could not be read back.
        {"Top = -500000000\r\n    Height = -500000000", "Error reading B.Height: " + invalid, {}},
        {"Left = -500000000\r\n    Width = -1", "Error reading B.Width: " + invalid, {}},
        {"TextCells = <\r\n      item\r\n        Top = -500000000\r\n        Height = -10\r\n      end>",
         "Error reading B.TextCells: " + invalid, {}},
        {"Top = -400000000\r\n    Height = -100000000", {}, "Height = 100000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.constData());
        // A case may hold several lines. It brings its own line breaks and indentation after the
        // first one, since the four spaces here apply to the first line.
        const QByteArray text = "object TatDiagram\r\n  object B: TDiagramBlock\r\n    " + c.line + "\r\n  end\r\nend\r\n";
        EXPECT_EQ(LoadError(text).toStdString(), c.error.toStdString());
        // A refused case ends here. What follows concerns documents that loaded.
        if (!c.error.isEmpty())
            continue;
        const QByteArray saved = diagram->SaveToText();
        // The line break at the end of the pattern matters: without it a longer number that starts
        // with the same digits would match too.
        if (!c.written.isEmpty())
            EXPECT_TRUE(saved.contains("    " + c.written + "\r\n")) << saved.constData();
        // Accepting a value is not enough. What was saved from it must load without error and then
        // save to the same text.
        EXPECT_EQ(LoadError(saved), "");
        EXPECT_EQ(diagram->SaveToText(), saved);
    }
}

// What the program saves must open again, and saving it again must give the
// same text, whatever the loader accepted in the first place.
TEST(StreamRoundTrip, SavedTextReadsBackAndSavesTheSame)
{
    // This is a plain TEST without the fixture, so it makes this call itself before the first
    // load.
    RegisterDiagramLibraries();
    // Two blocks side by side, from 0 to 100 and from 200 to 300, each with one link point in the
    // middle of its width that points up. The handles at OrX 50 and 250 in the cases below stand
    // at these two points, as 250 is 200 + 50.
    const QByteArray blocks = "  object B1: TDiagramBlock\r\n    Left = 0\r\n    Top = 0\r\n    Width = 100\r\n"
                              "    Height = 50\r\n    LinkPoints = <\r\n      item\r\n        OrX = 50\r\n"
                              "        Orientation = aoUp\r\n      end>\r\n  end\r\n"
                              "  object B2: TDiagramBlock\r\n    Left = 200\r\n    Top = 0\r\n    Width = 100\r\n"
                              "    Height = 50\r\n    LinkPoints = <\r\n      item\r\n        OrX = 50\r\n"
                              "        Orientation = aoUp\r\n      end>\r\n  end\r\n";
    // Attaches the first link point of a line to B1 and the second to B2, each at index 0, the
    // single point those blocks have.
    const QByteArray ends = "    LinkPoints = <\r\n      item\r\n        Anchor = Form1.B1\r\n        AnchorIndex = 0\r\n"
                            "      end\r\n      item\r\n        Anchor = Form1.B2\r\n        AnchorIndex = 0\r\n"
                            "      end>\r\n";
    struct Case {
        const char* name;
        QByteArray text;
    } cases[] = {
        // Routed once reading is over, the line goes up from both blocks,
        // above the origin, where the drawing had already been fitted.
        {"side line without handles", "object TatDiagram\r\n" + blocks
             + "  object L1: TDiagramSideLine\r\n" + ends + "  end\r\nend\r\n"},
        // Shifted down while loading: the view follows the drawing as far as
        // it can scroll, and no further than the same drawing read again.
        {"handle above the origin", "object TatDiagram\r\n" + blocks
             + "  object L1: TDiagramLine\r\n    Handles = <\r\n      item\r\n        OrX = 50\r\n"
               "        OrY = -15\r\n      end\r\n      item\r\n        OrX = 250\r\n        OrY = -15\r\n"
               "      end>\r\n  end\r\nend\r\n"},
        {"position read beside a shift", "object TatDiagram\r\n  VertScrollBar.Position = 30\r\n" + blocks
             + "  object L1: TDiagramLine\r\n    Handles = <\r\n      item\r\n        OrX = 50\r\n"
               "        OrY = -15\r\n      end\r\n      item\r\n        OrX = 250\r\n        OrY = 900\r\n"
               "      end>\r\n  end\r\nend\r\n"},
        // Its cells are placed along the handles it takes by default, as
        // reading handles places them.
        {"line whose cells were emptied, without handles",
         "object TatDiagram\r\n  object L1: TDiagramLine\r\n    TextCells = <>\r\n  end\r\nend\r\n"},
        // Attached twice in one item: routed from the first block's link
        // point, it was saved attached to the second, which has none.
        {"side line attached twice", "object TatDiagram\r\n" + blocks
             + "  object B3: TDiagramBlock\r\n    Left = 400\r\n    Height = 250\r\n    LinkPoints = <>\r\n  end\r\n"
               "  object L1: TDiagramSideLine\r\n    LinkPoints = <\r\n      item\r\n        Anchor = Form1.B1\r\n"
               "        AnchorIndex = 0\r\n        Anchor = Form1.B3\r\n      end>\r\n  end\r\nend\r\n"},
        // Each end attached to the line's own other end: reading moved one
        // onto the other in turn, and read again they came out swapped.
        {"line attached to itself",
         "object TatDiagram\r\n  object L1: TDiagramLine\r\n    Handles = <\r\n      item\r\n        OrX = 2.5\r\n"
         "        OrY = 2\r\n      end\r\n      item\r\n        OrX = 499999999.5\r\n        OrY = -4\r\n      end>\r\n"
         "    LinkPoints = <\r\n      item\r\n        Anchor = Form1.L1\r\n        AnchorIndex = 1\r\n      end\r\n"
         "      item\r\n        Anchor = Form1.L1\r\n        AnchorIndex = 0\r\n      end>\r\n  end\r\nend\r\n"},
        // Written as zero, it must be left out as zero is.
        {"angle too small for the written places",
         "object TatDiagram\r\n  object B1: TDiagramBlock\r\n    Angle = 1e-40\r\n  end\r\nend\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> first = fuzzroundtrip::LoadAndSave(c.text);
        // A case whose input does not load must fail here, since the value is read in the next
        // line. The same check after the second load prints the saved text that was refused.
        ASSERT_TRUE(first.has_value());
        const std::optional<QByteArray> second = fuzzroundtrip::LoadAndSave(*first);
        ASSERT_TRUE(second.has_value()) << first->constData();
        EXPECT_EQ(*second, *first);
    }
}

// Shifting a drawing to the origin would take its far side beyond what a
// file holds (and an int beyond its range); such a drawing stays where it
// is, and its extent at any zoom stays in range.
TEST_F(StreamReader, DrawingsAtTheLimitsStayWhereAFileCanHoldThem)
{
    diagram->SetAutoScroll(true);
    const QByteArray text = Crlf({"object TatDiagram", "  AutoScroll = True", "  object B1: TDiagramBlock",
                                  "    Left = -500000000", "    Top = -500000000", "    Width = 500000000",
                                  "    Height = 500000000", "  end", "  object B2: TDiagramBlock", "    Left = 500000000",
                                  "    Top = 500000000", "    Width = 500000000", "    Height = 500000000", "  end", "end"});
    ASSERT_EQ(LoadError(text), "");
    auto* b1 = static_cast<TDiagramBlock*>(diagram->DControls(0));
    EXPECT_EQ(b1->Left(), -500000000);
    EXPECT_EQ(b1->Top(), -500000000);
    // The negative positions are written as they are, and loading them again must again leave them
    // in place, or the two saves would differ.
    const QByteArray saved = diagram->SaveToText();
    EXPECT_EQ(LoadError(saved), "");
    EXPECT_EQ(diagram->SaveToText(), saved);
    // An extent that wrapped around the range of an int could come out negative or zero, so a
    // range above zero is checked at a very small, a normal and a large zoom.
    for (int zoom : {1, 100, 1000}) {
        diagram->SetZoom(zoom);
        EXPECT_GT(diagram->HorzScrollBar()->Range(), 0) << zoom;
        EXPECT_GT(diagram->VertScrollBar()->Range(), 0) << zoom;
    }
    // A drawing with room to move is still brought right of and below the origin.
    ASSERT_EQ(LoadError(Crlf({"object TatDiagram", "  object B1: TDiagramBlock", "    Left = -30", "    Top = -20",
                              "  end", "end"})), "");
    EXPECT_EQ(static_cast<TDiagramBlock*>(diagram->DControls(0))->Left(), 0);
    EXPECT_EQ(static_cast<TDiagramBlock*>(diagram->DControls(0))->Top(), 0);
}

// The first value is about the largest finite double, so a test for infinity alone would let it
// through. The second is half a unit beyond the limit, so a check made after cutting off the
// fraction would miss it. As in other collections, the message names the collection and not OrX.
TEST_F(StreamReader, HandleAndLinkPointCoordinatesHaveTheSameLimits)
{
    for (const QByteArray& name : {QByteArray("Handles"), QByteArray("LinkPoints")}) {
        for (const QByteArray& value : {QByteArray("1.7976931348623157e308"), QByteArray("-500000000.5")}) {
            const QByteArray text = "object TatDiagram\r\n  object L: TDiagramLine\r\n    " + name
                + " = <\r\n      item\r\n        OrX = " + value + "\r\n      end>\r\n  end\r\nend\r\n";
            EXPECT_EQ(LoadError(text), "Error reading L." + name + ": Invalid property value") << value.constData();
        }
    }
}

// Any finite angle ends up from 0 up to but not including 360. For -1e15 - 90 the remainder is
// -370, or -10 within one turn, which becomes 350. For -1e-20, adding 360 rounds to exactly 360,
// which is outside the range, so 0 is expected. Keep 359.5 as the last case, because the checks
// after the loop rely on it.
TEST_F(StreamReader, AnglesAreBroughtIntoOneTurnAtOnce)
{
    TDiagramBlock* b = AddBlock();
    struct Case {
        double angle;
        double expected;
    } cases[] = {
        {1e300, std::fmod(1e300, 360.0)},
        {1e15 + 90, 10},   // 10^15 is 280 beyond a whole number of turns
        {-1e15 - 90, 350},
        {720, 0},
        {-90, 270},
        {-1e-20, 0},
        {359.5, 359.5},
    };
    for (const Case& c : cases) {
        // Stepping by whole turns never ended on the huge values: each case
        // runs in a child that is stopped after a few seconds.
        const QString result = InChild([&] {
            b->SetAngle(c.angle);
            return QString::number(b->Angle(), 'g', 17);
        }, 5);
        EXPECT_EQ(result, QString::number(c.expected, 'g', 17)) << c.angle;
        // What the child set stays in the child, so the angle is set again here before the range
        // of the block's own value is checked.
        b->SetAngle(c.angle);
        EXPECT_GE(b->Angle(), 0.0);
        EXPECT_LT(b->Angle(), 360.0);
    }
    // Neither value has a remainder within a turn, so both are refused with an exception. The
    // block must keep its former angle, the 359.5 left by the last case above.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(b->SetAngle(bad), EDiagramError);
        EXPECT_EQ(b->Angle(), 359.5);
    }
}

// A reading error stops the load partway. Objects completed before it stay, the one being read is
// removed, and later ones are not made. The block from before the load is gone, but the undo
// history still holds its snapshot.
TEST_F(StreamReader, FailedLoadKeepsEarlierObjectsRestoresStateAndKeepsTheHistory)
{
    AddBlock();
    diagram->PushUndoStack("insert");
    const int snapshots = diagram->UndoStack()->Count();
    // Opens an outer level of loading, so the test can tell a load that puts the depth back to 1
    // from one that resets it to 0 or leaves its own level open.
    diagram->BeginLoading();
    QString error = LoadError(Crlf({"object TatDiagram", "  object Good1: TDiagramBlock", "  end",
                                    "  object Good2: TDiagramLine", "  end", "  object Bad: TDiagramBlock",
                                    "    Left = 1", "    Nonsense = 2", "  end", "  object Never: TDiagramBlock",
                                    "  end", "end"}));
    EXPECT_EQ(error, "Error reading Bad.Nonsense: Property Nonsense does not exist");
    EXPECT_EQ(Names(), QStringList({"Good1", "Good2"}));
    // The names above come from the diagram's list. This asks the form as well, so that a
    // half-read object does not stay behind there and keep its name taken.
    EXPECT_FALSE(form->FindComponent("Bad"));
    EXPECT_FALSE(form->FindComponent("Never"));
    EXPECT_EQ(diagram->Name(), "atDiagram1");
    EXPECT_EQ(diagram->LoadDepth(), 1);
    diagram->EndLoading();
    EXPECT_EQ(diagram->LoadDepth(), 0);
    EXPECT_FALSE(diagram->IsLoading());
    EXPECT_FALSE(diagram->DControls(0)->IsLoading());
    EXPECT_EQ(diagram->UndoStack()->Count(), snapshots);
    EXPECT_EQ(diagram->NextUndoAction(), "insert");
}

// The whole text is checked before the first object is made: a syntax error
// near the end wins over a reading error earlier on, and the document stays
// as it was.
TEST_F(StreamReader, SyntaxErrorAfterTheObjectsLeavesTheDocumentAlone)
{
    AddBlock()->SetName("Kept");
    const QString error = LoadError(Crlf({"object TatDiagram", "  object Good: TDiagramBlock", "  end",
                                          "  object Bad: TDiagramBlock", "    Nonsense = 2", "  end",
                                          "  object Last: TDiagramBlock", "    Left = 'x", "  end", "end"}));
    EXPECT_EQ(error, "Invalid string constant on line 8");
    EXPECT_EQ(Names(), QStringList({"Kept"}));
    EXPECT_FALSE(form->FindComponent("Good"));
}

// LinkPoints is given twice, and the second list replaces the first. The anchor to B belonged to
// an item of the first list, so when references are resolved it must neither reach an item that is
// gone nor be passed on to the new first item.
TEST_F(StreamReader, ReferencesIntoACollectionRebuiltLaterAreDropped)
{
    diagram->LoadFromText(Crlf({"object TatDiagram", "  object B: TDiagramBlock", "  end",
                                "  object L: TDiagramLine", "    LinkPoints = <", "      item", "        Anchor = B",
                                "      end>", "    LinkPoints = <", "      item", "      end", "      item", "      end>",
                                "  end", "end"}));
    auto* l = dynamic_cast<TDiagramLine*>(diagram->DControls(1));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->SourceLinkPoint()->Anchor(), nullptr);
}

// As with any property, the last line wins; a line first attached to an
// earlier name kept that attachment's route while the file named another.
TEST_F(StreamReader, AReferenceAssignedTwiceTakesItsLastLine)
{
    struct Case {
        const char* first;
        const char* second;
        const char* anchor;  // the block attached, or nothing
    } cases[] = {
        {"B", "C", "C"},
        {"B", "nil", nullptr},
        {"nil", "C", "C"},
        {"C", "Nobody", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        ASSERT_EQ(LoadError(Crlf({"object TatDiagram", "  object B: TDiagramBlock", "  end",
                                  "  object C: TDiagramBlock", "    Left = 300", "  end", "  object L: TDiagramLine",
                                  "    LinkPoints = <", "      item", QString("        Anchor = ") + c.first,
                                  QString("        Anchor = ") + c.second, "      end>", "  end", "end"})),
                  "");
        auto* l = dynamic_cast<TDiagramLine*>(diagram->DControls(2));
        ASSERT_TRUE(l);
        const TDiagramControl* anchor = l->SourceLinkPoint()->Anchor();
        // Both sides become strings, with an empty one for no anchor, so a failure shows names
        // instead of pointers and a null name is not turned into a string.
        EXPECT_EQ(anchor ? anchor->Name().toStdString() : std::string(), c.anchor ? c.anchor : "");
    }
}

// An object's own link points are no place to attach it.
TEST_F(StreamReader, ALineIsNotAttachedToItself)
{
    ASSERT_EQ(LoadError(Crlf({"object TatDiagram", "  object B: TDiagramBlock", "  end", "  object L: TDiagramLine",
                              "    LinkPoints = <", "      item", "        Anchor = L", "        AnchorIndex = 1",
                              "      end", "      item", "        Anchor = B", "        AnchorIndex = 0", "      end>",
                              "  end", "end"})),
              "");
    auto* l = dynamic_cast<TDiagramLine*>(diagram->DControls(1));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->SourceLinkPoint()->Anchor(), nullptr);
    EXPECT_EQ(l->TargetLinkPoint()->Anchor(), diagram->DControls(0));
    // The same rule must hold outside loading, when one end is attached directly to the other end
    // of its line.
    l->SourceLinkPoint()->AttachTo(l->TargetLinkPoint());
    EXPECT_EQ(l->SourceLinkPoint()->Anchor(), nullptr);
}

// The false passed to SaveToStream and LoadFromStream selects the compact form. The text saved
// before serves as the measure, so the compact form must carry all that the text form does,
// including the line's anchor to the probe.
TEST_F(StreamReader, CompactFormRoundTrip)
{
    TStreamProbe* p = AddProbe();
    p->SetText("compact");
    p->SetData("\x01\x02");
    p->SetLines({"x"});
    AddLine()->TargetLinkPoint()->SetAnchor(p);
    const QByteArray text = diagram->SaveToText();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    diagram->SaveToStream(buffer, false);
    EXPECT_FALSE(buffer.data().startsWith("object"));
    // Emptying the diagram first makes sure that the text compared below comes from the stream and
    // not from objects still there.
    diagram->Clear();
    // Writing left the buffer's position at its end, so reading has to be sent back to the start.
    buffer.seek(0);
    diagram->LoadFromStream(buffer, false);
    EXPECT_EQ(diagram->SaveToText(), text);

    // A damaged compact stream fails cleanly.
    QByteArray damaged = buffer.data();
    // Cuts the stream to nothing, to its first 3 bytes, to half, and to all but the last byte.
    // Even one missing byte must raise EReadError and not pass as a complete document.
    for (qsizetype cut : {qsizetype(0), qsizetype(3), damaged.size() / 2, damaged.size() - 1}) {
        QBuffer part;
        // The data is set before the buffer is opened, as QBuffer does not accept setData while it
        // is open.
        part.setData(damaged.left(cut));
        part.open(QIODevice::ReadOnly);
        EXPECT_THROW(diagram->LoadFromStream(part, false), EReadError) << cut;
    }
}

} // namespace
