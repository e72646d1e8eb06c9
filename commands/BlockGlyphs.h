#pragma once
// The button pictures of the block toolbar, kept under resource names: one
// per registered class ("BLK_" and the upper-case class name), drawn from the
// class's own painting, so a new class gets its picture with no hand-drawn
// bitmap; the fall-back "BLK_TCUSTOMDIAGRAMBLOCK"; the pointer
// "BLK_CANCELINSERT"; and "BLK_DELETE", a normal and a disabled picture side
// by side. Pictures are drawn at twice their size and carry a device pixel
// ratio of 2, so they stay sharp on high-density screens.
#include <QImage>
#include <QString>

struct TClassInfo;

namespace BlockGlyphs {

// The logical width and height of one glyph.
inline constexpr int GlyphSize = 24;

// The glyph stored under a resource name (letter case ignored), or a null
// image when there is none. Glyphs are drawn when first asked for; a class
// registered later gets its glyph on its first lookup.
QImage Find(const QString& name);

// A new instance of the class painted into the glyph square, on a transparent
// ground. The instance is thrown away afterwards.
QImage RenderClassGlyph(const TClassInfo& cls);

} // namespace BlockGlyphs
