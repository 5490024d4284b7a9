// The style table's looks as the edit control shows them.
#pragma once

#include <QColor>
#include <QPalette>
#include <QTextCharFormat>

#include "colour/Styles.h"

class TRichEdit;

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

// The character format of Style in Editor: its colour when it has one, its
// weight and slant, no underline or strike-out, and its size, a step smaller
// being one pixel less of the control's default font, rounded to points.
QTextCharFormat ScreenFormatOf(const TStyle& Style, const TRichEdit& Editor);
