// The style table on the screen: a token coloured as it is typed looks like
// the same token in a loaded page, since both read their look from one table.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "base/Rtf.h"
#include "colour/RtfConv.h"
#include "platform/RichEdit.h"
#include "platform/StyleFormats.h"

namespace {

// The format of the character at Position.
QTextCharFormat FormatAt(const TRichEdit& Edit, int Position)
{
    const QTextBlock Block = Edit.document()->findBlock(Position);
    for (auto It = Block.begin(); !It.atEnd(); ++It)
        if (It.fragment().contains(Position))
            return It.fragment().charFormat();
    return {};
}

} // namespace

TEST(StyleFormats, TypedTokensTakeTheColourAndWeightOfLoadedOnes)
{
    struct TToken {
        QString Text;
        TStyleKind Kind;
    };
    const TToken Tokens[] = {
        {"<p>", TStyleKind::Tag},
        {"<#name>", TStyleKind::SpecialTag},
        {"&amp;", TStyleKind::Entity},
        {"<!-- c -->", TStyleKind::Comment},
        {"text", TStyleKind::Text},
    };
    QString Page;
    for (const TToken& Token : Tokens)
        Page += Token.Text + " ";
    TRichEdit Edit;
    Edit.InsertRuns(ReadRtf(HtmlRtfDocument(Page.toStdU16String())));

    for (const TToken& Token : Tokens) {
        SCOPED_TRACE(Token.Text.toStdString());
        const QTextCharFormat Loaded = FormatAt(Edit, static_cast<int>(Edit.Text().indexOf(Token.Text)));
        const QTextCharFormat Typed = ScreenFormatOf(StyleOf(Token.Kind), Edit);
        EXPECT_EQ(Typed.fontWeight(), Loaded.fontWeight());
        EXPECT_EQ(Typed.fontItalic(), Loaded.fontItalic());
        // A style without a colour keeps the text's own: the page's is black.
        const QColor Colour = Typed.hasProperty(QTextFormat::ForegroundBrush) ? Typed.foreground().color() : Qt::black;
        const QColor LoadedColour =
            Loaded.hasProperty(QTextFormat::ForegroundBrush) ? Loaded.foreground().color() : Qt::black;
        EXPECT_EQ(Colour, LoadedColour);
    }
}
