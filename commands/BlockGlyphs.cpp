#include "commands/BlockGlyphs.h"

#include <QHash>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "diagram/Canvas.h"
#include "diagram/Component.h"
#include "diagram/DragInfo.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/TypeInfo.h"
#include "control/Diagram.h"

namespace BlockGlyphs {

namespace {

// Glyphs are drawn at this many device pixels per logical pixel.
constexpr int Scale = 2;
// Where a shape sits in its square, in logical pixels: a small margin keeps
// outlines off the button's edge.
constexpr int Margin = 2;

// The transparent colour of button glyphs; nothing a shape paints by default
// uses it.
QImage MakeTransparent(QImage image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(0xFF, 0x00, 0xFF);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                row[x] = 0;
    }
    image.setDevicePixelRatio(Scale);
    return image;
}

QImage FuchsiaImage(int logicalWidth, int logicalHeight)
{
    QImage image(logicalWidth * Scale, logicalHeight * Scale, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x00, 0xFF));
    return image;
}

// Gives a fresh object its place in the square the way the user would: a
// dragged rectangle or line, or a few clicked points for the shapes drawn
// point by point.
void PlaceInSquare(TatDiagram& diagram, TDiagramControl& control)
{
    const int lo = Margin;
    const int hi = GlyphSize - Margin;
    TInsertDragInfo info;
    info.Diagram = &diagram;
    if (control.InsertsPointByPoint()) {
        const bool block = control.AsBlock() != nullptr;
        const TPoint blockPoints[] = {{GlyphSize / 2, lo}, {hi, 10}, {hi - 4, hi}, {lo + 4, hi}, {lo, 10}};
        const TPoint linePoints[] = {{lo, hi}, {9, lo + 3}, {15, hi - 3}, {hi, lo}};
        const TPoint* points = block ? blockPoints : linePoints;
        const int count = block ? 5 : 4;
        info.Mode = dmFirstPoint;
        info.StartPoint = info.EndPoint = points[0];
        control.PointInsertDrag(info);
        for (int i = 1; i < count; ++i) {
            info.Mode = dmAddPoint;
            info.EndPoint = points[i];
            control.PointInsertDrag(info);
        }
        info.Mode = dmFinish;
        control.PointInsertDrag(info);
        return;
    }
    info.Mode = dmApply;
    if (control.AsLine()) {
        info.StartPoint = {lo, hi};
        info.EndPoint = {hi, lo};
    } else {
        info.StartPoint = {lo, lo + 1};
        info.EndPoint = {hi, hi - 1};
    }
    control.InsertDrag(info);
}

// The deletion cross; the disabled picture is the same cross in grey with a
// white shadow, as disabled buttons look.
void DrawCross(TCanvas& canvas, int left, TColor color, TColor shadow)
{
    auto cross = [&](int dx, int dy, TColor c) {
        canvas.Pen()->SetColor(c);
        canvas.Pen()->SetWidth(3);
        canvas.MoveTo(left + 6 + dx, 6 + dy);
        canvas.LineTo(left + 18 + dx, 18 + dy);
        canvas.MoveTo(left + 18 + dx, 6 + dy);
        canvas.LineTo(left + 6 + dx, 18 + dy);
    };
    if (shadow != clNone)
        cross(1, 1, shadow);
    cross(0, 0, color);
}

QImage DrawDeleteGlyph()
{
    QImage image = FuchsiaImage(2 * GlyphSize, GlyphSize);
    {
        TCanvas canvas(&image);
        canvas.SetWorldTransform(TXForm{Scale, 0, 0, Scale, 0, 0});
        DrawCross(canvas, 0, TColor(0x0000C0), clNone);
        DrawCross(canvas, GlyphSize, clGray, clWhite);
    }
    return MakeTransparent(image);
}

// The mouse pointer: an arrow with a tail, black outline, white inside.
QImage DrawPointerGlyph()
{
    QImage image = FuchsiaImage(GlyphSize, GlyphSize);
    {
        TCanvas canvas(&image);
        canvas.SetWorldTransform(TXForm{Scale, 0, 0, Scale, 0, 0});
        canvas.Pen()->SetColor(clBlack);
        canvas.Brush()->SetColor(clWhite);
        canvas.Polygon({{8, 3}, {8, 19}, {12, 15}, {15, 21}, {17, 20}, {14, 14}, {19, 14}});
    }
    return MakeTransparent(image);
}

const TClassInfo* RegisteredClassNamed(const QString& upperName)
{
    const TRegDControls& registry = RegisteredDControls();
    for (int i = 0; i < registry.Count(); ++i) {
        const TClassInfo* cls = registry.Items(i).DControlClass;
        if (cls && cls->Name.toUpper() == upperName)
            return cls;
    }
    return nullptr;
}

QHash<QString, QImage>& Store()
{
    static QHash<QString, QImage> store;
    return store;
}

} // namespace

QImage RenderClassGlyph(const TClassInfo& cls)
{
    TComponent owner;
    owner.SetName("Glyphs");
    TatDiagram diagram(&owner);
    diagram.SetZoom(100 * Scale);
    diagram.SetExportColor(clFuchsia);
    TDiagramControl* control = diagram.CreateDControl(cls, cls.Name);
    // A class's own text (the text block's "Text") is set small enough to
    // stay on one line of the small square.
    control->Font()->SetSize(5);
    PlaceInSquare(diagram, *control);
    control->SetDiagram(&diagram);
    QImage image = FuchsiaImage(GlyphSize, GlyphSize);
    QImage blank = image;
    {
        TCanvas canvas(&image);
        diagram.PaintDiagram(&canvas, omExport, {0, 0});
        // An object that paints nothing by itself (a frame for a widget that
        // is not there yet) shows where it would be, as a dashed frame.
        if (image == blank) {
            const TRect s = control->GetSurroundRect();
            const TRect r{s.Left * Scale, s.Top * Scale, s.Right * Scale, s.Bottom * Scale};
            canvas.Pen()->SetColor(clGray);
            canvas.Pen()->SetStyle(psDash);
            canvas.Brush()->SetStyle(bsClear);
            canvas.Rectangle(r);
        }
    }
    return MakeTransparent(image);
}

QImage Find(const QString& name)
{
    const QString key = name.toUpper();
    auto& store = Store();
    if (auto it = store.constFind(key); it != store.constEnd())
        return *it;
    QImage glyph;
    if (key == "BLK_DELETE") {
        glyph = DrawDeleteGlyph();
    } else if (key == "BLK_CANCELINSERT") {
        glyph = DrawPointerGlyph();
    } else if (key == "BLK_TCUSTOMDIAGRAMBLOCK") {
        glyph = RenderClassGlyph(TDiagramBlock::StaticClassInfo());
    } else if (key.startsWith("BLK_")) {
        // The plain block has no picture of its own: it shows the fall-back,
        // which looks the same.
        const TClassInfo* cls = RegisteredClassNamed(key.mid(4));
        if (cls && cls != &TDiagramBlock::StaticClassInfo())
            glyph = RenderClassGlyph(*cls);
    }
    // Names without a glyph are not remembered: the class may be registered later.
    if (!glyph.isNull())
        store.insert(key, glyph);
    return glyph;
}

} // namespace BlockGlyphs
