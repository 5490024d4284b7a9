// The style table on the screen: a token coloured as it is typed looks like
// the same token in a loaded page, since both read their look from one table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest/QTest>

#include "base/Rtf.h"
#include "colour/RtfConv.h"
#include "platform/Clipboard.h"
#include "platform/RichEdit.h"
#include "platform/StyleFormats.h"

namespace {

// The format of the character at Position.
QTextCharFormat FormatAt(const TRichEdit& Edit, int Position)
{
    // The fragments of the block are searched for the one holding Position; a position in no
    // fragment, such as a block's end, gives an empty format.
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
    // Tokens are joined with spaces into one page and loaded through the RTF path, so each token's
    // loaded format can be found at the first index of its text.
    QString Page;
    for (const TToken& Token : Tokens)
        Page += Token.Text + " ";
    TRichEdit Edit;
    Edit.InsertRuns(ReadRtf(HtmlRtfDocument(Page.toStdU16String())));

    for (const TToken& Token : Tokens) {
        SCOPED_TRACE(Token.Text.toStdString());
        const QTextCharFormat Loaded = FormatAt(Edit, static_cast<int>(Edit.Text().indexOf(Token.Text)));
        // The typed look is built from the style table alone, at the editor's default size and its
        // vertical dots per inch.
        const QTextCharFormat Typed = DocumentFormatOf(StyleOf(Token.Kind), Edit.DefAttributes().Size, Edit.logicalDpiY());
        EXPECT_EQ(Typed.fontWeight(), Loaded.fontWeight());
        EXPECT_EQ(Typed.fontItalic(), Loaded.fontItalic());
        // A style without a colour keeps the text's own: the page's is black.
        const QColor Colour = Typed.hasProperty(QTextFormat::ForegroundBrush) ? Typed.foreground().color() : Qt::black;
        const QColor LoadedColour =
            Loaded.hasProperty(QTextFormat::ForegroundBrush) ? Loaded.foreground().color() : Qt::black;
        EXPECT_EQ(Colour, LoadedColour);
    }
}

// A step smaller is a pixel less of the default font, whatever the screen's
// dots per inch, rounded to whole points.
TEST(StyleFormats, AStepSmallerIsOnePixelLessOfTheDefaultFont)
{
    // Worked cases: 9 pt at 96 dpi is 12 px, and one less is 11 px or 8.25 pt, expected 8; 12 pt
    // at 144 dpi is 24 px, and 23 px is 11.5 pt, expected 12, so a half rounds up.
    const struct {
        int DefaultSize, DotsPerInch, SmallerBy;
        double Points;
    } Cases[] = {
        {10, 96, 0, 10}, {10, 96, 1, 9}, {10, 72, 2, 8}, {9, 96, 1, 8}, {12, 144, 1, 12}, {12, 144, 2, 11},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.DefaultSize) + " pt at " + std::to_string(Case.DotsPerInch) + " dpi, " +
                     std::to_string(Case.SmallerBy) + " smaller");
        TStyle Style;
        Style.SmallerBy = Case.SmallerBy;
        EXPECT_EQ(DocumentFormatOf(Style, Case.DefaultSize, Case.DotsPerInch).fontPointSize(), Case.Points);
    }
}

// ---------------------------------------------------------------------------
// Dark palettes: the screen shows each colour with the contrast that the Web
// Content Accessibility Guidelines ask of text; the document, and so copy,
// print and save, keep the style table's own.

namespace {

// The background roles of the editor, the window and the buttons take Base, and their text roles
// take Text; every other role keeps the default palette's colour.
QPalette PaletteWithBase(const QColor& Base, const QColor& Text)
{
    QPalette Palette;
    for (const QPalette::ColorRole Role : {QPalette::Base, QPalette::Window, QPalette::Button})
        Palette.setColor(Role, Base);
    for (const QPalette::ColorRole Role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        Palette.setColor(Role, Text);
    return Palette;
}

// Dark is what PaletteChangesStyleColours is expected to say of each palette; Name only labels the
// trace.
const struct {
    const char* Name;
    QColor Base;
    QColor Text;
    bool Dark;
} Palettes[] = {
    {"black", QColor(0, 0, 0), QColor(255, 255, 255), true},
    {"Breeze Dark", QColor(0x23, 0x26, 0x29), QColor(0xef, 0xf0, 0xf1), true},
    {"Adwaita dark", QColor(0x2d, 0x2d, 0x2d), QColor(0xff, 0xff, 0xff), true},
    {"a dark blue", QColor(0x10, 0x18, 0x40), QColor(0xe0, 0xe0, 0xe0), true},
    {"white", QColor(255, 255, 255), QColor(0, 0, 0), false},
    {"Fusion's light grey", QColor(0xf0, 0xf0, 0xf0), QColor(0, 0, 0), false},
};

// The colour a character is shown in: what lies over the document's line,
// else the document's own, else the palette's text colour.
QColor ShownColour(const TRichEdit& Edit, int Position)
{
    // Layout formats lie over the line without entering the document, and they count from the
    // line's start, so the position is first made relative to the line.
    const QTextBlock Line = Edit.document()->findBlock(Position);
    const int InLine = Position - Line.position();
    for (const QTextLayout::FormatRange& Over : Line.layout()->formats())
        if (InLine >= Over.start && InLine < Over.start + Over.length && Over.format.hasProperty(QTextFormat::ForegroundBrush))
            return Over.format.foreground().color();
    const QTextCharFormat Own = FormatAt(Edit, Position);
    // No brush means the document sets no colour, so the palette's text colour is what shows.
    return Own.foreground().style() == Qt::NoBrush ? Edit.palette().color(QPalette::Text) : Own.foreground().color();
}

// Copies the whole text and returns the RTF that the clipboard holds, then collapses the selection
// to the start so the editor is left with no selection.
std::string CopiedRtf(TRichEdit& Edit)
{
    Edit.selectAll();
    Edit.CopyToClipboard();
    std::string Rtf;
    EXPECT_TRUE(RtfOf(QApplication::clipboard()->mimeData(), Rtf));
    Edit.SetSelStart(0);
    return Rtf;
}

} // namespace

TEST(ScreenColours, TheContrastRatioIsTheGuidelinesOne)
{
    // The ratio is the lighter luminance plus 0.05 over the darker plus 0.05, so argument order
    // does not matter: black and white give 21, any colour with itself gives 1, and grey 0x77 on
    // white falls just under 4.5.
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(QColor(0x80, 0, 0x80), QColor(0x80, 0, 0x80)), 1.0);
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(0, 0, 0x80), Qt::black), 1.32, 0.01);
}

TEST(ScreenColours, EveryStyleKeepsItsContrastOnAnyPaletteAndItsOwnColourOnALightOne)
{
    for (const auto& P : Palettes) {
        SCOPED_TRACE(P.Name);
        const QPalette Palette = PaletteWithBase(P.Base, P.Text);
        EXPECT_EQ(PaletteChangesStyleColours(Palette), P.Dark);
        // Styles without a colour are skipped, since they show the text's own colour.
        for (size_t Kind = 0; Kind < StyleKindCount; ++Kind) {
            const TStyle& Style = StyleOf(static_cast<TStyleKind>(Kind));
            if (!Style.Colour)
                continue;
            SCOPED_TRACE(Kind);
            const QColor Own = DocumentColourOf(*Style.Colour);
            const QColor Shown = ScreenColourOf(Own, Palette);
            EXPECT_GE(ContrastRatio(Shown, P.Base), MinimumContrast) << Shown.name().toStdString();
            // On a light palette the style's own colour is shown unchanged; on a dark one black
            // becomes the palette's text colour, and every other colour keeps its hue.
            if (!P.Dark || Own == QColor(Qt::black))
                EXPECT_EQ(Shown, P.Dark ? P.Text : Own) << Shown.name().toStdString();
            else
                EXPECT_EQ(Shown.hslHue(), Own.hslHue()) << "the same hue, lighter";
        }
    }
}

TEST(ScreenColours, AControlFollowsItsPaletteAndCopiesTheDocumentsOwnColours)
{
    const QString Page = "<p class=x><!-- note --> <#name> &amp; text</p>";
    TRichEdit Edit;
    Edit.InsertRuns(ReadRtf(HtmlRtfDocument(Page.toStdU16String())));
    // Cleared so that the later Modified checks see only what the palette changes do.
    Edit.SetModified(false);
    Edit.show();
    // The copy made under the default palette is the baseline that every dark palette's copy must
    // equal.
    const std::string LightRtf = CopiedRtf(Edit);
    const int UndoSteps = Edit.document()->availableUndoSteps();
    // Counts the ranges laid over the lines; a dark palette must add some, and a light one none.
    const auto OverLines = [&] {
        int Count = 0;
        for (QTextBlock Line = Edit.document()->begin(); Line.isValid(); Line = Line.next())
            Count += static_cast<int>(Line.layout()->formats().size());
        return Count;
    };
    EXPECT_EQ(OverLines(), 0) << "a light palette shows the document as it is";

    for (const auto& P : Palettes) {
        SCOPED_TRACE(P.Name);
        Edit.setPalette(PaletteWithBase(P.Base, P.Text));
        EXPECT_EQ(OverLines() > 0, P.Dark);
        // Every character, not only the styled ones, must reach the contrast against the palette's
        // base.
        for (int I = 0; I < Edit.TextLength(); ++I)
            EXPECT_GE(ContrastRatio(ShownColour(Edit, I), P.Base), MinimumContrast)
                << I << " " << ShownColour(Edit, I).name().toStdString();
        // The copy, the undo history and the modified state all stay as they were, so recolouring
        // never touches the document.
        EXPECT_EQ(CopiedRtf(Edit), LightRtf);
        EXPECT_EQ(Edit.document()->availableUndoSteps(), UndoSteps);
        EXPECT_FALSE(Edit.Modified());
    }

    // What is typed on a dark palette is shown with contrast too.
    Edit.setPalette(PaletteWithBase(QColor(0x23, 0x26, 0x29), QColor(0xef, 0xf0, 0xf1)));
    Edit.SetSelStart(Edit.TextLength());
    QTest::keyClicks(&Edit, " <!-- typed -->");
    // Three from the end is the first dash of the typed closing "-->", a character of the comment.
    const int Typed = Edit.TextLength() - 3;
    EXPECT_NE(FormatAt(Edit, Typed).foreground().color(), ShownColour(Edit, Typed)) << "navy is shown lighter";
    EXPECT_GE(ContrastRatio(ShownColour(Edit, Typed), QColor(0x23, 0x26, 0x29)), MinimumContrast);
}

// Print gives the document's colours, whatever the screen shows: a comment
// printed from a dark palette is navy on the page, not the lighter blue.
TEST(ScreenColours, PrintKeepsTheDocumentsOwnColours)
{
    // A negative exit code means pdftoppm could not be started, so the PDF cannot be turned into
    // an image.
    if (QProcess::execute("pdftoppm", {"-v"}) < 0)
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir Dir;
    TRichEdit Edit;
    QString Page;
    // Eight long comment lines give enough ink for the pixel count below.
    for (int I = 0; I < 8; ++I)
        Page += "<!-- WWWWWWWWWWWWWWWWWWWWWWWW -->\n";
    Edit.InsertRuns(ReadRtf(HtmlRtfDocument(Page.toStdU16String())));
    Edit.setPalette(PaletteWithBase(QColor(0x23, 0x26, 0x29), QColor(0xef, 0xf0, 0xf1)));
    Edit.show();
    // Position 5 is the first W inside the first comment.
    const QColor Shown = ShownColour(Edit, 5);
    ASSERT_NE(Shown, QColor(0, 0, 128)) << "the screen shows the comment lighter";

    QPrinter Printer;
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Dir.filePath("printed.pdf"));
    Edit.PrintTo(Printer, "printed");
    // Only page 1 is rendered, at 60 dpi, and written as page-1.png under the prefix given.
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", Dir.filePath("printed.pdf"),
                                             Dir.filePath("page")}),
              0);
    const QImage Printed(Dir.filePath("page-1.png"));
    ASSERT_FALSE(Printed.isNull());
    // Ink near navy against ink near the colour shown on the screen.
    const auto Near = [](QColor A, QColor B) {
        // Two colours are near when their summed channel differences stay under 60.
        return std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue()) < 60;
    };
    int Navy = 0, Light = 0;
    for (int Y = 0; Y < Printed.height(); ++Y)
        for (int X = 0; X < Printed.width(); ++X) {
            const QColor Ink = Printed.pixelColor(X, Y);
            Navy += Near(Ink, QColor(0, 0, 128));
            Light += Near(Ink, Shown);
        }
    // Navy ink must appear, and none of the lighter screen colour.
    EXPECT_GT(Navy, 50);
    EXPECT_EQ(Light, 0);
}
