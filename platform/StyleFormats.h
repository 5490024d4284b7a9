// The style table's looks as the edit control shows them.
#pragma once

#include <QColor>
#include <QPalette>
#include <QTextCharFormat>

#include "base/Rtf.h"
#include "colour/Styles.h"

// The one place where a style colour becomes a colour of the document: the
// colour the style table names, which copy, print and save keep.
QColor DocumentColourOf(const TStyleColour& Colour);

// The contrast that a colour of the text keeps on the screen against the
// palette's base, in the ratio of the Web Content Accessibility Guidelines
// (1 to 21).
inline constexpr double MinimumContrast = 4.5;
double ContrastRatio(const QColor& A, const QColor& B);

// The one place where a colour of the document becomes a colour on the
// screen: itself where it keeps MinimumContrast against Palette's base, else
// the colour of the same hue and saturation, lighter on a dark base or darker
// on a light one, nearest to it that does; black or a grey, the palette's
// text colour.
QColor ScreenColourOf(const QColor& Colour, const QPalette& Palette);
// Whether some colour of the style table changes on Palette's base.
bool PaletteChangesStyleColours(const QPalette& Palette);

// The character format of Style in the document, as a load gives it: the
// colour of the style table when it has one (the screen's lies over it), its
// weight and slant, no underline or strike-out, and its size, a step smaller
// being one pixel less of the default font of DefaultSize points on a device
// of DotsPerInch, rounded to points.
QTextCharFormat DocumentFormatOf(const TStyle& Style, int DefaultSize, int DotsPerInch);

// The character format a run of an RTF document takes in the control: its
// weight, slant and underline, its colour unless black (then the text's
// own), and its size; the font stays the control's.
QTextCharFormat CharFormatOf(const TRtfFormat& Format);
