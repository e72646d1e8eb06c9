// The SVG paint device: what readers see of the figures, text, colours,
// clips and pictures painted on it, and a failing output device.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegion>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>

#include "diagram/Canvas.h"
#include "diagram/Graphics.h"
#include "output/export/SvgWriter.h"
#include "tests/support/TestSupport.h"

namespace {

using Paint = std::function<void(TCanvas&)>;

QByteArray WriteSvg(QSize size, const Paint& paint, const QString& title = QStringLiteral("t"))
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    TSvgWriter svg(&out, size, title);
    {
        TCanvas canvas(&svg);
        paint(canvas);
    }
    EXPECT_TRUE(svg.Ok()) << svg.ErrorString().toStdString();
    return bytes;
}

QImage RenderSvg(const QByteArray& bytes, QSize size)
{
    QSvgRenderer renderer(bytes);
    EXPECT_TRUE(renderer.isValid()) << bytes.left(2000).toStdString();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage PaintBitmapImage(QSize size, const Paint& paint)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    paint(canvas);
    return image;
}

// The same painting through the general SVG generator, as the picture to match.
QByteArray WriteReferenceSvg(QSize size, const Paint& paint)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(96);
    {
        TCanvas canvas(&svg);
        paint(canvas);
    }
    return bytes;
}

struct Element {
    QString Name;
    QXmlStreamAttributes Attributes;
    QString Text;
    QStringList Groups;  // clip-path of each group around it, outermost first
    QXmlStreamAttributes Group;  // those of the group right around it
};

// Every element of the file as an XML reader sees it; fails the test when
// the file is not well-formed XML.
std::vector<Element> ReadElements(const QByteArray& bytes)
{
    std::vector<Element> result;
    QXmlStreamReader xml(bytes);
    QStringList groups;
    QList<QXmlStreamAttributes> groupAttributes;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            Element e{xml.name().toString(), xml.attributes(), {}, groups,
                      groupAttributes.isEmpty() ? QXmlStreamAttributes() : groupAttributes.last()};
            if (e.Name == u"g") {
                groups << xml.attributes().value("clip-path").toString();
                groupAttributes << xml.attributes();
            }
            if (e.Name == u"text")
                e.Text = xml.readElementText();
            result.push_back(e);
        } else if (xml.isEndElement() && xml.name() == u"g") {
            groups.removeLast();
            groupAttributes.removeLast();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << bytes.toStdString();
    return result;
}

std::vector<Element> Named(const std::vector<Element>& all, const QString& name)
{
    std::vector<Element> r;
    for (const Element& e : all)
        if (e.Name == name)
            r.push_back(e);
    return r;
}

void SetFigureTools(TCanvas& c, TColor pen, TColor brush, int width = 1, TPenStyle style = psSolid)
{
    c.Pen()->SetColor(pen);
    c.Pen()->SetWidth(width);
    c.Pen()->SetStyle(style);
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(brush);
}

// ---- text

struct TextCase {
    const char* name;
    QString text;
    QString read;  // what a reader finds in the text element
};

class SvgWriterText : public ::testing::TestWithParam<TextCase> {};

TEST_P(SvgWriterText, ReadersGetTheTextBack)
{
    const QByteArray bytes = WriteSvg({200, 50}, [](TCanvas& c) {
        c.Brush()->SetStyle(bsClear);
        c.TextOut(5, 5, GetParam().text);
    });
    // The painter hands over a run of text per script.
    QString read;
    for (const Element& e : Named(ReadElements(bytes), "text"))
        read += e.Text;
    EXPECT_EQ(read, GetParam().read) << bytes.toStdString();
    EXPECT_TRUE(QSvgRenderer(bytes).isValid());
}

INSTANTIATE_TEST_SUITE_P(
    Escaping, SvgWriterText,
    ::testing::Values(TextCase{"MarkupCharacters", "a<b> & \"c\" 'd'", "a<b> & \"c\" 'd'"},
                      TextCase{"SpacesKept", "two  spaces ", "two  spaces "},
                      TextCase{"NonAscii", QString::fromUtf8("Grüße, 日本 €"), QString::fromUtf8("Grüße, 日本 €")},
                      TextCase{"OutsideTheBasicPlane", QString::fromUtf8("x😀y"), QString::fromUtf8("x😀y")},
                      // Not allowed in XML: left out, or replaced when half a pair.
                      TextCase{"ControlCharacters", QString("a") + QChar(1) + QChar(0x1b) + "b", "ab"},
                      TextCase{"LoneSurrogate", QString("a") + QChar(0xD800) + "b", QString("a") + QChar(0xFFFD) + "b"},
                      TextCase{"SurrogatesOutOfOrder", QString("a") + QChar(0xDE00) + QChar(0xD83D),
                               QString("a") + QChar(0xFFFD) + QChar(0xFFFD)},
                      TextCase{"NonCharacters", QString("a") + QChar(0xFFFE) + "b" + QChar(0xFFFF),
                               QString("a") + QChar(0xFFFD) + "b" + QChar(0xFFFD)}),
    [](const auto& info) { return std::string(info.param.name); });

// A label handed to the writer directly comes out byte for byte as the
// painter would have drawn it, whether or not the writer takes it itself:
// the painter splits text into runs by script, font, tab and direction.
struct LabelCase {
    const char* name;
    QString text;
    bool underlined = false;
    bool turned = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

class SvgWriterLabel : public ::testing::TestWithParam<LabelCase> {};

QByteArray WriteLabel(const LabelCase& c, bool throughPainter)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    TSvgWriter svg(&out, {300, 80}, "t");
    {
        QPainter p(&svg);
        QFont font("Arial");
        font.setPixelSize(14);
        font.setUnderline(c.underlined);
        p.setPen(QColor(0, 0, 128));
        p.drawRect(1, 1, 10, 10);
        // Pen, font, turn and direction change between the figure and the label.
        p.setFont(font);
        p.setPen(Qt::darkGreen);
        p.setLayoutDirection(c.direction);
        if (c.turned)
            p.rotate(30);
        if (throughPainter)
            p.drawText(QPointF(5, 30), c.text);
        else if (!svg.DrawTextRun(p, QPointF(5, 30), c.text, 0))
            p.drawText(QPointF(5, 30), c.text);
        p.drawRect(20, 1, 10, 10);
    }
    return bytes;
}

TEST_P(SvgWriterLabel, ComesOutAsThePainterDrawsIt)
{
    const QByteArray direct = WriteLabel(GetParam(), false);
    EXPECT_EQ(direct.toStdString(), WriteLabel(GetParam(), true).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SvgWriterLabel,
    ::testing::Values(LabelCase{"Latin", QString::fromUtf8("Step 12 é€")},
                      // Letters the font lacks come from other fonts, a run each.
                      LabelCase{"LettersFromOtherFonts", QString::fromUtf8("aƀƃƆƉƌƏƒƕƘb ǻǾȁȄȇȊȍ")},
                      LabelCase{"OtherScripts", QString::fromUtf8("ab شل cd")},
                      LabelCase{"Tab", "a\tb"},
                      LabelCase{"JoiningMark", QString::fromUtf8("e\u0301t\u0301")},
                      LabelCase{"RightToLeftLayout", " ab cd ", false, false, Qt::RightToLeft},
                      LabelCase{"Underlined", "Step", true},
                      LabelCase{"Turned", "Step", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Level labels reach the file without the painter; each must still be in
// the colour, turn and clip in force when it was drawn, and leave the
// figures after it theirs.
TEST(SvgWriter, LabelsAndFiguresKeepTheirOwnColourTurnAndClip)
{
    const QByteArray bytes = WriteSvg({200, 120}, [](TCanvas& c) {
        SetFigureTools(c, clBlue, clYellow);
        c.Rectangle(10, 10, 50, 30);
        c.Brush()->SetStyle(bsClear);
        c.Font()->SetColor(clGreen);
        c.TextOut(60, 10, "level");
        c.Font()->SetColor(clRed);
        c.Font()->SetOrientation(900);
        c.TextOut(20, 110, "turned");
        c.Font()->SetOrientation(0);
        SetFigureTools(c, clMaroon, clAqua);
        c.Rectangle(100, 10, 140, 30);
        c.SelectClipRect({90, 50, 200, 70});
        c.Font()->SetColor(clNavy);
        c.Brush()->SetStyle(bsClear);
        c.TextOut(100, 55, "clipped");
        c.RemoveClip();
        c.TextOut(100, 90, "free");
    });
    const auto all = ReadElements(bytes);
    struct Expected {
        QString text, fill;
        bool turned, clipped;
    };
    const Expected expected[] = {{"level", "#008000", false, false},
                                 {"turned", "#ff0000", true, false},
                                 {"clipped", "#000080", false, true},
                                 {"free", "#000080", false, false}};
    const auto texts = Named(all, "text");
    ASSERT_EQ(texts.size(), std::size(expected)) << bytes.toStdString();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Element& t = texts[i];
        SCOPED_TRACE(expected[i].text.toStdString());
        EXPECT_EQ(t.Text, expected[i].text);
        EXPECT_EQ(t.Attributes.value("fill"), expected[i].fill);
        EXPECT_EQ(t.Group.hasAttribute("transform"), expected[i].turned);
        EXPECT_EQ(!t.Group.value("clip-path").isEmpty(), expected[i].clipped);
    }
    const auto rects = Named(all, "rect");
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].Group.value("stroke"), u"#0000ff");
    EXPECT_EQ(rects[1].Group.value("stroke"), u"#800000");
    EXPECT_EQ(rects[1].Attributes.value("fill"), u"#00ffff");
    EXPECT_FALSE(rects[1].Group.hasAttribute("transform")) << bytes.toStdString();
}

TEST(SvgWriter, TitleAndFontNamesAreEscaped)
{
    const QByteArray bytes = WriteSvg(
        {100, 40},
        [](TCanvas& c) {
            c.Font()->SetName("A&B \"Sans\"");
            c.TextOut(0, 0, "x");
        },
        "<plan & \"draft\">");
    const auto all = ReadElements(bytes);
    const auto groups = Named(all, "g");
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.back().Attributes.value("font-family"), u"A&B \"Sans\"");
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd() && !(xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"title")) {
    }
    EXPECT_EQ(xml.readElementText(), "<plan & \"draft\">");
}

// ---- the picture

// Figures of every kind, with pens and brushes changing between them and
// text in between, as the paint routine draws them.
void Figures(TCanvas& c)
{
    SetFigureTools(c, clBlue, clRed);
    c.Rectangle(10, 10, 60, 40);
    c.Brush()->SetColor(clYellow);
    c.Ellipse(70, 10, 130, 50);
    c.Font()->SetColor(clGreen);
    c.Brush()->SetStyle(bsClear);
    c.TextOut(140, 10, "Wg");
    SetFigureTools(c, clBlue, clLime);
    c.RoundRect(10, 60, 80, 100, 20, 20);
    SetFigureTools(c, clMaroon, clAqua, 3);
    c.Polygon({{100, 60}, {150, 100}, {90, 100}});
    SetFigureTools(c, clNavy, clWhite, 1, psDash);
    c.Polyline({{10, 120}, {150, 120}, {150, 150}});
    c.Pen()->SetStyle(psSolid);
    c.MoveTo(10, 140);
    c.LineTo(100, 145);
    c.Arc(160, 60, 220, 120, 220, 90, 160, 90);
    c.Pen()->SetStyle(psClear);
    c.Brush()->SetColor(clPurple);
    c.Rectangle(160, 130, 200, 160);
    c.Brush()->SetColor(clOlive);
    c.FillRect({205, 130, 215, 160});
    c.FrameRect({160, 10, 220, 50});
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    picture.setPixel(0, 0, qRgb(250, 0, 250));
    c.Draw(225, 10, picture);
    c.StretchDraw({225, 30, 233, 36}, picture);
    // Turned figures keep their transform.
    SetFigureTools(c, clRed, clBlue);
    c.SetWorldTransform({0.8, 0.6, -0.6, 0.8, 225, 60});
    c.Rectangle(0, 0, 10, 20);
    c.ResetWorldTransform();
}

// Text is left out of the comparison: the reader smooths the glyphs
// slightly differently when they are not moved by a transform.
bool IsTextArea(int x, int y)
{
    return x >= 138 && x < 165 && y >= 8 && y < 30;
}

TEST(SvgWriter, ReaderDrawsThePictureTheGeneralGeneratorDraws)
{
    const QSize size(240, 170);
    const QImage expected = RenderSvg(WriteReferenceSvg(size, Figures), size);
    const QImage svg = RenderSvg(WriteSvg(size, Figures), size);
    int differ = 0;
    QString first;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (!IsTextArea(x, y) && expected.pixel(x, y) != svg.pixel(x, y) && differ++ == 0)
                first = QString("(%1, %2): %3 against %4").arg(x).arg(y).arg(expected.pixel(x, y), 0, 16).arg(svg.pixel(x, y), 0, 16);
    EXPECT_EQ(differ, 0) << "first at " << first.toStdString();
    // The text is there, in its colour.
    int green = 0;
    for (int y = 8; y < 30; ++y)
        for (int x = 138; x < 165; ++x) {
            const QRgb p = svg.pixel(x, y);
            green += qGreen(p) > qRed(p) + 60 && qGreen(p) > qBlue(p) + 60;
        }
    EXPECT_GT(green, 5);
}

// The general generator's hatches do not open in the reader; ours are
// drawn as on the screen.
TEST(SvgWriter, HatchedFillsLieAsOnTheBitmap)
{
    const QSize size(60, 40);
    const auto paint = [](TCanvas& c) {
        SetFigureTools(c, clBlack, clRed);
        c.Brush()->SetStyle(bsDiagCross);
        c.Rectangle(3, 5, 27, 35);
        c.Brush()->SetStyle(bsHorizontal);
        c.Brush()->SetColor(clBlue);
        c.Rectangle(33, 5, 57, 35);
    };
    const QImage bitmap = PaintBitmapImage(size, paint);
    const QImage svg = RenderSvg(WriteSvg(size, paint), size);
    for (const QRect inside : {QRect(4, 6, 22, 28), QRect(34, 6, 22, 28)})
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ASSERT_EQ(svg.pixel(x, y), bitmap.pixel(x, y)) << "(" << x << ", " << y << ")";
}

TEST(SvgWriter, PageSizeAndViewBox)
{
    const QByteArray bytes = WriteSvg({5976, 15966}, [](TCanvas&) {});
    const auto svg = Named(ReadElements(bytes), "svg");
    ASSERT_EQ(svg.size(), 1u);
    EXPECT_EQ(svg[0].Attributes.value("viewBox"), u"0 0 5976 15966");
    EXPECT_EQ(svg[0].Attributes.value("width"), u"1581.15mm");
    EXPECT_EQ(svg[0].Attributes.value("height"), u"4224.34mm");
    EXPECT_EQ(QSvgRenderer(bytes).viewBox(), QRect(0, 0, 5976, 15966));
}

TEST(SvgWriter, GradientFillsFromStartToEndColour)
{
    const QSize size(100, 20);
    const QByteArray bytes = WriteSvg(size, [](TCanvas& c) {
        // Drawn twice at different places: each use has its own points.
        for (int dx : {0, 50}) {
            QLinearGradient g(0, 0, 50, 0);
            g.setColorAt(0, Qt::red);
            g.setColorAt(1, Qt::blue);
            c.Painter()->save();
            c.Painter()->translate(dx, 0);
            c.Painter()->fillRect(QRect(0, 0, 50, 20), g);
            c.Painter()->restore();
        }
    });
    const QImage image = RenderSvg(bytes, size);
    for (int dx : {0, 50}) {
        const QRgb left = image.pixel(dx + 1, 10), right = image.pixel(dx + 48, 10);
        EXPECT_GT(qRed(left), 230) << dx;
        EXPECT_LT(qBlue(left), 25) << dx;
        EXPECT_GT(qBlue(right), 230) << dx;
        EXPECT_LT(qRed(right), 25) << dx;
    }
}

// ---- clips

TEST(SvgWriter, ClipRegionsBecomeClipPathsInCanvasCoordinates)
{
    const QByteArray bytes = WriteSvg({200, 100}, [](TCanvas& c) {
        SetFigureTools(c, clBlack, clRed);
        // The clip is in canvas coordinates whatever the world transform.
        c.SetWorldTransform({1, 0, 0, 1, 100, 0});
        c.SelectClipRect({10, 20, 50, 60});
        c.Rectangle(0, 0, 30, 30);
        c.RemoveClip();
        c.Rectangle(0, 40, 30, 70);
        c.SelectClipEllipse({0, 0, 40, 40});
        c.Rectangle(0, 0, 10, 10);
        // An empty clip hides what follows.
        c.SelectClipRegion(QRegion());
        c.Rectangle(0, 0, 10, 10);
    });
    const auto all = ReadElements(bytes);
    const auto clips = Named(all, "clipPath");
    ASSERT_EQ(clips.size(), 3u) << bytes.toStdString();
    const auto rects = Named(all, "rect");
    ASSERT_EQ(rects.size(), 4u);
    // The world transform moves the figures, not the clip.
    EXPECT_EQ(rects[0].Attributes.value("x"), u"100");
    const QString first = "url(#" + clips[0].Attributes.value("id").toString() + ")";
    const QString second = "url(#" + clips[1].Attributes.value("id").toString() + ")";
    EXPECT_TRUE(rects[0].Groups.contains(first));
    EXPECT_FALSE(rects[1].Groups.contains(first));
    EXPECT_FALSE(rects[1].Groups.contains(second));
    EXPECT_TRUE(rects[2].Groups.contains(second));
    EXPECT_TRUE(rects[3].Groups.contains("url(#" + clips[2].Attributes.value("id").toString() + ")"));
    // The clip's outline: the element after clipPath is its path.
    for (size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i].Name == u"clipPath" && all[i].Attributes.value("id") == clips[0].Attributes.value("id")) {
            ASSERT_EQ(all[i + 1].Name, u"path");
            EXPECT_EQ(all[i + 1].Attributes.value("d"), u"M10,20L50,20L50,60L10,60L10,20");
        }
}

// ---- failing output

TEST(SvgWriter, FailedWritesAreReportedAfterPainting)
{
    QFile full("/dev/full");
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "no /dev/full here";
    TSvgWriter svg(&full, {100, 100}, "t");
    {
        TCanvas canvas(&svg);
        canvas.Rectangle(0, 0, 10, 10);
    }
    EXPECT_FALSE(svg.Ok());
    EXPECT_FALSE(svg.ErrorString().isEmpty());
}

} // namespace
