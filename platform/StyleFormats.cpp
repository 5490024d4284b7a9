#include "platform/StyleFormats.h"

#include "platform/RichEdit.h"

QColor ScreenColourOf(const TStyleColour& Colour)
{
    return QColor(Colour.Red, Colour.Green, Colour.Blue);
}

QTextCharFormat ScreenFormatOf(const TStyle& Style, const TRichEdit& Editor)
{
    QTextCharFormat Format;
    if (Style.Colour)
        Format.setForeground(ScreenColourOf(*Style.Colour));
    Format.setFontWeight(Style.Bold ? QFont::Bold : QFont::Normal);
    Format.setFontItalic(Style.Italic);
    Format.setFontUnderline(false);
    Format.setFontStrikeOut(false);
    const int DefaultHeight = Editor.HeightOfSize(Editor.DefAttributes().Size);
    Format.setFontPointSize(Editor.SizeOfHeight(DefaultHeight - Style.SmallerBy));
    return Format;
}
