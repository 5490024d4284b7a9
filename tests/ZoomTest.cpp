// View > Zoom In, Zoom Out and Reset Zoom, their keys and Ctrl with the
// wheel: the text and the line numbers are shown larger or smaller, and the
// document (its text, its formats, its undo, its modified state, its copies
// and its prints) stays exactly as it was.
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "platform/LineNumbers.h"
#include "platform/ViewZoom.h"
#include "tests/EditorWindow.h"

namespace {

// A coloured page of its own lines, some sizes of the colouring's among them.
QString WritePage(const QTemporaryDir& Dir, int Lines)
{
    // The page opens with a doctype, a comment and the html and body tags, then adds one paragraph
    // line per loop pass, so Lines = 2000 gives 2000 paragraph lines plus the six lines around
    // them.
    QString Page = "<!DOCTYPE html>\n<html>\n<!-- notes -->\n<body>\n";
    for (int I = 0; I < Lines; ++I)
        Page += QString("<p class=\"x\">Line %1 &amp; more</p>\n").arg(I);
    Page += "</body>\n</html>\n";
    const QString Name = Dir.filePath("page.htm");
    QFile File(Name);
    // The open is only checked with EXPECT, so a failure is reported while the name is still
    // returned and the test goes on.
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Page.toUtf8());
    return Name;
}

// What is shown: the height of the first line and the width of its first
// five characters, in the view's pixels, and the line-number margin's width.
struct TShown {
    qreal LineHeight = 0;
    int FiveCharacters = 0;
    int Margin = 0;
    // The defaulted comparison lets one EXPECT_EQ check all three measures at once, so a reset
    // must give back each of them exactly.
    bool operator==(const TShown&) const = default;
};

TShown ShownOf(TRichEdit& Editor)
{
    // Queued events run first, so the measures follow the latest zoom step rather than a layout
    // still waiting to be redone.
    QCoreApplication::processEvents();
    QTextCursor At(Editor.document());
    const QRect Start = Editor.cursorRect(At);
    // Taking the difference of the x positions of the cursor rectangles at positions 0 and 5 gives
    // the width of the first five characters in viewport pixels.
    At.setPosition(5);
    return {Editor.document()->documentLayout()->blockBoundingRect(Editor.document()->firstBlock()).height(), Editor.cursorRect(At).x() - Start.x(),
            Editor.findChild<TLineNumberArea*>()->width()};
}

// The document as it is held: every fragment's text and format, every
// block's format.
QString HeldOf(const TRichEdit& Editor)
{
    QString Held;
    for (QTextBlock Block = Editor.document()->begin(); Block.isValid(); Block = Block.next()) {
        // Each block adds its count of block-format properties in brackets, then each fragment's
        // text with FormatAt's result in braces, so any change of text, character format or block
        // format changes the string.
        Held += QString("[%1]").arg(Block.blockFormat().properties().size());
        for (auto It = Block.begin(); !It.atEnd(); ++It)
            Held += It.fragment().text() + "{" + FormatAt(Editor, It.fragment().position()) + "}";
        Held += '\n';
    }
    return Held;
}

// The pages that printing gives.
int PrintedPages(TRichEdit& Editor, const QString& File)
{
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(File);
    Editor.PrintTo(Printer, "page");
    QFile Pdf(File);
    EXPECT_TRUE(Pdf.open(QIODevice::ReadOnly));
    // The page count is the number of times the page-object marker appears in the PDF's bytes.
    return static_cast<int>(Pdf.readAll().count("/Type /Page\n") + 0);
}

void Wheel(TRichEdit& Editor, int Delta, Qt::KeyboardModifiers Modifiers)
{
    const QPointF At(20, 20);
    // The wheel event has an angle delta of (0, Delta) and no pixel delta, so 120 is one standard
    // notch. sendEvent delivers it to the viewport at once.
    QWheelEvent Event(At, Editor.viewport()->mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton, Modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Editor.viewport(), &Event);
}

} // namespace

TEST(Zoom, TheMenuShowsTheTextAndItsLineNumbersLargerAndSmallerAndResetGivesTheSameView)
{
    QTemporaryDir Dir;
    TEditorWindow W({WritePage(Dir, 2000)});
    TRichEdit& E = W.Editor();
    const TShown Own = ShownOf(E);
    ASSERT_GT(Own.LineHeight, 0);
    ASSERT_GT(Own.FiveCharacters, 0);

    // Two steps take the factor from 1.0 through 1.1 to 1.25, so each measure must grow by more
    // than 15%.
    W.Form->Action("ViewZoomIn1")->trigger();
    W.Form->Action("ViewZoomIn1")->trigger();
    const TShown Larger = ShownOf(E);
    EXPECT_GT(Larger.LineHeight, Own.LineHeight * 1.15);
    EXPECT_GT(Larger.FiveCharacters, Own.FiveCharacters * 1.15);
    EXPECT_GT(Larger.Margin, Own.Margin);
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 1.25);

    // Four steps down from 1.25 pass 1.1, 1.0 and 0.9 and end below 1.0.
    for (int I = 0; I < 4; ++I)
        W.Form->Action("ViewZoomOut1")->trigger();
    const TShown Smaller = ShownOf(E);
    EXPECT_LT(Smaller.LineHeight, Own.LineHeight);
    EXPECT_LT(Smaller.FiveCharacters, Own.FiveCharacters);
    EXPECT_LT(Smaller.Margin, Own.Margin);

    W.Form->Action("ViewZoomReset1")->trigger();
    EXPECT_EQ(ShownOf(E), Own);
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 1.0);
}

TEST(Zoom, LeavesTheDocumentItsUndoItsCopiesAndItsPrintsAsTheyWere)
{
    QTemporaryDir Dir;
    TEditorWindow W({WritePage(Dir, 300)});
    TRichEdit& E = W.Editor();
    // The held form, default font, RTF copy and page count taken before any zoom are the baselines
    // for the checks after it.
    const QString Held = HeldOf(E);
    const QFont DefaultFont = E.document()->defaultFont();
    ASSERT_TRUE(Held.contains("{bold")) << "the page is coloured";
    E.selectAll();
    E.CopyToClipboard();
    const QByteArray Copy = QApplication::clipboard()->mimeData()->data(RtfMimeType());
    ASSERT_FALSE(Copy.isEmpty());
    const int Pages = PrintedPages(E, Dir.filePath("own.pdf"));
    ASSERT_GT(Pages, 1);
    // Moving to the start also clears the select-all selection.
    E.moveCursor(QTextCursor::Start);

    for (int I = 0; I < 6; ++I)
        W.Form->Action("ViewZoomIn1")->trigger();
    ASSERT_GT(E.Zoom().Factor(), 2.0);
    EXPECT_EQ(HeldOf(E), Held);
    EXPECT_FALSE(E.Modified());
    EXPECT_FALSE(W.Form->isWindowModified());
    EXPECT_FALSE(E.document()->isUndoAvailable());
    // An unchanged default font shows the zoom is not made by changing the document's font.
    EXPECT_EQ(E.document()->defaultFont(), DefaultFont);
    E.selectAll();
    E.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(RtfMimeType()), Copy);
    EXPECT_EQ(PrintedPages(E, Dir.filePath("zoomed.pdf")), Pages);

    // An edit while zoomed is one step as ever, and its undo gives the page back.
    E.moveCursor(QTextCursor::Start);
    Type(E, "x");
    EXPECT_TRUE(E.Modified());
    E.undo();
    // The undo gives back the page as held, so the edit and its undo did not mix with the zoom
    // state.
    EXPECT_EQ(HeldOf(E), Held);
}

TEST(Zoom, KeysAndCtrlWithTheWheelZoomTheWheelAloneScrolls)
{
    QTemporaryDir Dir;
    TEditorWindow W({WritePage(Dir, 2000)});
    TRichEdit& E = W.Editor();
    const QFont WidgetFont = E.font();
    // Each key is pressed in turn, and its entry holds the factor expected after the press. Plus
    // goes from 1.0 to 1.1, Equal to 1.25, the three Minus presses step down through 1.1 and 1.0
    // to 0.9, and 0 resets to 1.0.
    const struct {
        QKeyCombination Key;
        double Factor;
    } Keys[] = {
        {Qt::ControlModifier | Qt::Key_Plus, 1.1},  {Qt::ControlModifier | Qt::Key_Equal, 1.25},
        {Qt::ControlModifier | Qt::Key_Minus, 1.1}, {Qt::ControlModifier | Qt::Key_Minus, 1.0},
        {Qt::ControlModifier | Qt::Key_Minus, 0.9}, {Qt::ControlModifier | Qt::Key_0, 1.0},
    };
    for (const auto& K : Keys) {
        // The trace names the current key in any failure reported inside this pass.
        SCOPED_TRACE(QKeySequence(K.Key).toString().toStdString());
        QTest::keyClick(&E, K.Key.key(), K.Key.keyboardModifiers());
        EXPECT_DOUBLE_EQ(E.Zoom().Factor(), K.Factor);
    }
    // The text still begins with the doctype, so no key press was typed into the page.
    EXPECT_EQ(E.Text().left(15), "<!DOCTYPE html>") << "no key went into the text";
    EXPECT_FALSE(E.Modified());

    // One notch up gives 1.1. The first half notch changes nothing, the second completes a notch
    // for 1.25, and -240 is two notches down to 1.0.
    Wheel(E, 120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 1.1);
    Wheel(E, 60, Qt::ControlModifier);  // half a notch: a touchpad's
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 1.1);
    Wheel(E, 60, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 1.25);
    Wheel(E, -240, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 1.0);
    EXPECT_EQ(E.font(), WidgetFont) << "Qt's own zoom changes the widget's font";

    const int Top = E.verticalScrollBar()->value();
    // With no modifier a negative delta scrolls down, so the scroll bar value grows while the
    // factor stays at 1.0.
    Wheel(E, -120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 1.0);
    EXPECT_GT(E.verticalScrollBar()->value(), Top);
}

TEST(Zoom, StopsAtItsSmallestAndLargestSteps)
{
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    // Thirty steps are more than the range holds, so the factor stops at 5.0 and CanZoomIn turns
    // false; thirty steps down likewise stop at 0.3.
    for (int I = 0; I < 30; ++I)
        W.Form->Action("ViewZoomIn1")->trigger();
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 5.0);
    EXPECT_FALSE(E.Zoom().CanZoomIn());
    for (int I = 0; I < 30; ++I)
        W.Form->Action("ViewZoomOut1")->trigger();
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 0.3);
    EXPECT_FALSE(E.Zoom().CanZoomOut());
    EXPECT_FALSE(E.Modified());
}
