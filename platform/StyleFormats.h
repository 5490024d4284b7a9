// The style table's looks as the edit control shows them.
#pragma once

#include <QColor>
#include <QTextCharFormat>

#include "colour/Styles.h"

class TRichEdit;

// The one place where a style colour becomes a screen colour.
QColor ScreenColourOf(const TStyleColour& Colour);

// The character format of Style in Editor: its colour when it has one, its
// weight and slant, no underline or strike-out, and its size, a step smaller
// being one pixel less of the control's default font, rounded to points.
QTextCharFormat ScreenFormatOf(const TStyle& Style, const TRichEdit& Editor);
