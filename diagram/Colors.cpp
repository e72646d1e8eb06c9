/*
 * Looks up the names the file format uses for colours, cursors and character sets, and turns
 * system colours into concrete ones. Each kind has one table of value and name pairs, and the
 * public functions at the end only choose the table. NameOf searches by value and FromIdent by
 * name; both scan from the top and stop at the first match, so row order decides between rows with
 * the same value. ColorToRGB uses a separate palette indexed by the low byte of a system colour.
 * All the tables are constant, so no call depends on an earlier one.
 */
#include "diagram/Colors.h"

#include <algorithm>
#include <array>

namespace {

// The name points to a string literal, which lives as long as the program, so a pointer handed out
// by NameOf never has to be freed or copied.
struct NamedValue {
    int value;
    const char* name;
};

// A value without a row has no name: SysColor(25), for example, gives nullopt from ColorToIdent
// and null from ColorIdentName.
const NamedValue kColors[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"}, {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"}, {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"}, {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuText, "clMenuText"}, {clNone, "clNone"},
    {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
};

const NamedValue kCursors[] = {
    {crDefault, "crDefault"}, {crArrow, "crArrow"}, {crCross, "crCross"}, {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"}, {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"}, {crUpArrow, "crUpArrow"}, {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"}, {crNoDrop, "crNoDrop"}, {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"}, {crNo, "crNo"},
    {crAppStart, "crAppStart"}, {crHelp, "crHelp"}, {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
    // Read only: -22 is written as crSizeAll, which comes first.
    {crSize, "crSize"},
};

// The values are plain numbers because the header declares constants for only four of these sets.
const NamedValue kCharsets[] = {
    {0, "ANSI_CHARSET"}, {1, "DEFAULT_CHARSET"}, {2, "SYMBOL_CHARSET"}, {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"}, {130, "JOHAB_CHARSET"},
    {134, "GB2312_CHARSET"}, {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},
    {162, "TURKISH_CHARSET"}, {177, "HEBREW_CHARSET"}, {178, "ARABIC_CHARSET"},
    {186, "BALTIC_CHARSET"}, {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},
    {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

// N is deduced from the array, so a table can grow without a separate count to keep in step.
template <std::size_t N>
const char* NameOf(const NamedValue (&table)[N], int value)
{
    for (const NamedValue& e : table)
        if (e.value == value)
            return e.name;
    return nullptr;
}

template <std::size_t N>
std::optional<QString> ToIdent(const NamedValue (&table)[N], int value)
{
    // A null pointer marks a missing row, which keeps "no name" distinct from any text.
    if (const char* name = NameOf(table, value))
        return QString::fromLatin1(name);
    return std::nullopt;
}

// Shifts only A to Z, so 'Q' (0x51) becomes 'q' (0x71) and digits stay as they are. The result
// does not depend on the locale.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

// The name carries its length while ident ends in a zero, so both ends are checked. "clRedX" fails
// at index 5, where ident has ended; "clRe" passes the loop but fails the last test, because
// ident[4] is still 'd'.
bool SameAsciiIdent(QStringView name, const char* ident)
{
    qsizetype i = 0;
    for (; i < name.size(); ++i) {
        if (ident[i] == '\0' || AsciiLower(name[i].unicode()) != AsciiLower(char16_t(ident[i])))
            return false;
    }
    return ident[i] == '\0';
}

// An empty name counts as ASCII and matches no row, since every table name has at least one
// character; the result is nullopt.
template <std::size_t N>
std::optional<int> FromIdent(const NamedValue (&table)[N], QStringView name)
{
    // The names are ASCII and a large file has one per object, so an ASCII
    // name is compared byte by byte; any other goes through Qt's case folding.
    const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    for (const NamedValue& e : table)
        if (ascii ? SameAsciiIdent(name, e.name) : name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.value;
    return std::nullopt;
}

// A light desktop palette for the system colour indices 0..30.
constexpr std::array<TColor, 31> kSystemPalette = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
    RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
    RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 102, 204),   RGB(185, 209, 234),
    RGB(215, 228, 242), RGB(51, 153, 255),  RGB(240, 240, 240),
};

} // namespace

TColor ColorToRGB(TColor c)
{
    if (IsSystemColor(c)) {
        // Only the low byte selects the entry: clBtnFace is 0xFF00000F, so index 15 gives RGB(240,
        // 240, 240). Indices 31 to 255 lie past the palette and give black.
        unsigned index = unsigned(c) & 0xFFu;
        return index < kSystemPalette.size() ? kSystemPalette[index] : clBlack;
    }
    return c;
}

std::optional<QString> ColorToIdent(TColor c) { return ToIdent(kColors, c); }
std::optional<TColor> IdentToColor(QStringView name) { return FromIdent(kColors, name); }
std::optional<QString> CursorToIdent(int cursor) { return ToIdent(kCursors, cursor); }
std::optional<int> IdentToCursor(QStringView name) { return FromIdent(kCursors, name); }
std::optional<QString> CharsetToIdent(int charset) { return ToIdent(kCharsets, charset); }
std::optional<int> IdentToCharset(QStringView name) { return FromIdent(kCharsets, name); }
// These three return the table's own literal, so no QString is built for each value written.
const char* ColorIdentName(TColor c) { return NameOf(kColors, c); }
const char* CursorIdentName(int cursor) { return NameOf(kCursors, cursor); }
const char* CharsetIdentName(int charset) { return NameOf(kCharsets, charset); }
