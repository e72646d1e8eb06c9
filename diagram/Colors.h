/*
 * Defines the colour, cursor and character set values of a document and declares the lookups
 * between them and their names. A TColor holds either a plain colour with a zero top byte, a
 * system colour with top byte 0xFF and an index below it, or one of the two special values clNone
 * and clDefault. Code that needs real channels passes a colour through ColorToRGB first and then
 * splits it with the Get functions. A lookup that finds nothing answers nullopt, or null in the
 * forms returning a plain pointer.
 */
#pragma once
// Colours, cursors and character sets as the document stores them, with the
// names the file format writes. Colours stay TColor values (0x00BBGGRR, system
// colours, clNone, clDefault) everywhere; only the canvas layer turns them
// into pixels.
#include <cstdint>
#include <optional>
#include <QString>

using TColor = std::int32_t;

// Red goes in the lowest byte: RGB(0, 120, 215) is 0x00D77800. Each channel must be 0 to 255,
// because a larger one spills into the next; a red of 256 would set green to 1.
inline constexpr TColor RGB(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }
// The three Get functions only cut out bytes and do not resolve system colours. For clBtnFace they
// give 15, 0, 0, which is its index and not a shade.
inline constexpr int GetRValue(TColor c) { return c & 0xFF; }
inline constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }

// Read these constants as blue, green, red: clMaroon, 0x000080, has red 128 and nothing else.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
// Splits into red 0xA6 (166), green 0xCA (202) and blue 0xF0 (240).
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;

// The top bytes, 0x1F here and 0x20 for clDefault, differ from both 0x00 and 0xFF, so neither
// value can equal a plain colour or pass IsSystemColor. Test for them before splitting channels:
// clNone would read as white and clDefault as black.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The value does not fit a positive 32-bit integer, hence the unsigned literal and the cast.
// System colours are therefore negative numbers, and comparing colours by size says nothing about
// them.
inline constexpr TColor clSystemColor = TColor(0xFF000000u);
// The index is merged into the low bits and must not be negative, or it would overwrite the rest
// of the word. ColorToRGB reads back only 0 to 255.
inline constexpr TColor SysColor(int index) { return TColor(0xFF000000u | unsigned(index)); }
inline constexpr bool IsSystemColor(TColor c) { return (unsigned(c) & 0xFF000000u) == 0xFF000000u; }

inline constexpr TColor clScrollBar = SysColor(0);
inline constexpr TColor clBackground = SysColor(1);
inline constexpr TColor clActiveCaption = SysColor(2);
inline constexpr TColor clInactiveCaption = SysColor(3);
inline constexpr TColor clMenu = SysColor(4);
inline constexpr TColor clWindow = SysColor(5);
inline constexpr TColor clWindowFrame = SysColor(6);
inline constexpr TColor clMenuText = SysColor(7);
inline constexpr TColor clWindowText = SysColor(8);
inline constexpr TColor clCaptionText = SysColor(9);
inline constexpr TColor clActiveBorder = SysColor(10);
inline constexpr TColor clInactiveBorder = SysColor(11);
inline constexpr TColor clAppWorkSpace = SysColor(12);
inline constexpr TColor clHighlight = SysColor(13);
inline constexpr TColor clHighlightText = SysColor(14);
inline constexpr TColor clBtnFace = SysColor(15);
inline constexpr TColor clBtnShadow = SysColor(16);
inline constexpr TColor clGrayText = SysColor(17);
inline constexpr TColor clBtnText = SysColor(18);
inline constexpr TColor clInactiveCaptionText = SysColor(19);
inline constexpr TColor clBtnHighlight = SysColor(20);
inline constexpr TColor cl3DDkShadow = SysColor(21);
inline constexpr TColor cl3DLight = SysColor(22);
inline constexpr TColor clInfoText = SysColor(23);
inline constexpr TColor clInfoBk = SysColor(24);
// Index 25 has no constant, but the palette keeps a slot for it, so that 26 still lands on its own
// entry, RGB(0, 102, 204).
inline constexpr TColor clHotLight = SysColor(26);
inline constexpr TColor clGradientActiveCaption = SysColor(27);
inline constexpr TColor clGradientInactiveCaption = SysColor(28);
inline constexpr TColor clMenuHighlight = SysColor(29);
// This is the last index the palette covers. A constant with a higher one needs a palette entry
// too, or ColorToRGB turns it into black.
inline constexpr TColor clMenuBar = SysColor(30);

// The concrete 0x00BBGGRR value a system colour stands for on this desktop
// (a fixed light palette, so pictures and tests do not depend on the theme);
// other colours are returned unchanged. clNone and clDefault pass through.
TColor ColorToRGB(TColor c);

// Value to name and name to value (names compared ignoring case).
std::optional<QString> ColorToIdent(TColor c);
// An unknown name gives nullopt, which a caller can tell apart from clBlack, whose value is 0.
std::optional<TColor> IdentToColor(QStringView name);
// The writer's form: the name as it is written, or null for none.
const char* ColorIdentName(TColor c);

using TCursor = std::int16_t;
// The built-in cursors are zero or negative, so the type has to stay signed.
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
// Equal to crSizeAll, so the two names cannot be told apart once read.
inline constexpr TCursor crSize = -22;

std::optional<QString> CursorToIdent(int cursor);
std::optional<int> IdentToCursor(QStringView name);
const char* CursorIdentName(int cursor);

using TFontCharset = std::uint8_t;
// A charset fits one byte, while the lookups below take and return int; a caller storing a result
// narrows it.
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset SYMBOL_CHARSET = 2;
inline constexpr TFontCharset OEM_CHARSET = 255;

std::optional<QString> CharsetToIdent(int charset);
std::optional<int> IdentToCharset(QStringView name);
const char* CharsetIdentName(int charset);
