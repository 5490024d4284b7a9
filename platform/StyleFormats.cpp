/*
 * Maps style colours to document colours and to screen colours, measures contrast, and builds
 * character formats for styles and RTF runs. ScreenColourOf is the core: it tests a colour against
 * the palette's base with ContrastRatio and, when the contrast is too weak, walks the colour's
 * lightness. PaletteChangesStyleColours runs it over every style kind.
 */
#include "platform/StyleFormats.h"

#include <algorithm>
#include <cmath>


QColor DocumentColourOf(const TStyleColour& Colour)
{
    return QColor(Colour.Red, Colour.Green, Colour.Blue);
}

namespace {

double Linear(double Channel)
{
    // Turns a gamma-encoded channel in 0..1 into linear light, the sRGB transfer curve that the
    // WCAG luminance uses.
    return Channel <= 0.03928 ? Channel / 12.92 : std::pow((Channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& C)
{
    return 0.2126 * Linear(C.redF()) + 0.7152 * Linear(C.greenF()) + 0.0722 * Linear(C.blueF());
}

} // namespace

double ContrastRatio(const QColor& A, const QColor& B)
{
    const double LA = RelativeLuminance(A), LB = RelativeLuminance(B);
    // The 0.05 keeps the ratio finite on black: black on white gives 1.05 / 0.05 = 21, and a
    // colour on itself gives 1.
    return (std::max(LA, LB) + 0.05) / (std::min(LA, LB) + 0.05);
}

QColor ScreenColourOf(const QColor& Colour, const QPalette& Palette)
{
    const QColor Base = Palette.color(QPalette::Base);
    if (ContrastRatio(Colour, Base) >= MinimumContrast)
        return Colour;
    // Black and the greys are the text's colour: the palette's.
    const QColor Hsl = Colour.toHsl();
    if (Hsl.hslSaturation() == 0)
        return Palette.color(QPalette::Text);
    // Towards white on a base darker than middle grey, else towards black,
    // in steps of a hundredth of the lightness.
    const bool Lighter = RelativeLuminance(Base) < 0.18;
    const int Step = Lighter ? 1 : -1;
    // Starts at the colour's own lightness and stops at the first step that reaches
    // MinimumContrast, so the nearest is taken; past 0 or 100, none did.
    for (int Lightness = qRound(Hsl.lightnessF() * 100); Lightness >= 0 && Lightness <= 100; Lightness += Step) {
        const QColor Tried = QColor::fromHslF(Hsl.hslHueF(), Hsl.hslSaturationF(), Lightness / 100.0).toRgb();
        if (ContrastRatio(Tried, Base) >= MinimumContrast)
            return Tried;
    }
    return Palette.color(QPalette::Text);
}

bool PaletteChangesStyleColours(const QPalette& Palette)
{
    for (size_t Kind = 0; Kind < StyleKindCount; ++Kind) {
        const TStyle& Style = StyleOf(static_cast<TStyleKind>(Kind));
        if (Style.Colour && ScreenColourOf(DocumentColourOf(*Style.Colour), Palette) != DocumentColourOf(*Style.Colour))
            return true;
    }
    return false;
}

QTextCharFormat DocumentFormatOf(const TStyle& Style, int DefaultSize, int DotsPerInch)
{
    QTextCharFormat Format;
    if (Style.Colour)
        Format.setForeground(DocumentColourOf(*Style.Colour));
    Format.setFontWeight(Style.Bold ? QFont::Bold : QFont::Normal);
    Format.setFontItalic(Style.Italic);
    Format.setFontUnderline(false);
    Format.setFontStrikeOut(false);
    // Sizes go through pixels: 10 points at 96 dpi is 13 px, so SmallerBy 1 gives 12 px, back to 9
    // points, and SmallerBy 2 gives 11 px, 8.25, rounded to 8.
    const long DefaultHeight = std::lround(DefaultSize * DotsPerInch / 72.0);
    Format.setFontPointSize(static_cast<double>(std::lround((DefaultHeight - Style.SmallerBy) * 72.0 / DotsPerInch)));
    return Format;
}

QTextCharFormat CharFormatOf(const TRtfFormat& Format)
{
    QTextCharFormat Char;
    Char.setFontWeight(Format.Bold ? QFont::Bold : QFont::Normal);
    Char.setFontItalic(Format.Italic);
    Char.setFontUnderline(Format.Underline);
    if (Format.Color != TRtfColor{})
        Char.setForeground(QColor(Format.Color.Red, Format.Color.Green, Format.Color.Blue));
    // RTF sizes are in half points: 24 gives 12.
    Char.setFontPointSize(Format.HalfPoints / 2.0);
    return Char;
}
