// The live colouring on a bare edit control: real keys typed into it, the
// document's formats read back. The document starts in a marker format that
// none of the colouring's renderings gives, so the codes show exactly which
// characters were re-formatted and how (FormatCodes in EditorWindow.h).
#include <QSignalSpy>

#include "EditorWindow.h"
#include "editor/LiveColouring.h"

namespace {

// An edit control with the live colouring attached and nothing else, in the
// font the main window gives its editor: the sizes of the codes follow from
// it.
class TColouredEdit {
public:
    TColouredEdit()
    {
        QFont Font("Arial");
        Font.setPixelSize(13);
        FEditor.setFont(Font);
        FEditor.resize(580, 250);
        FColouring = new TLiveColouring(FEditor);
        FEditor.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&FEditor));
    }

    TRichEdit& Editor() { return FEditor; }
    TLiveColouring& Colouring() { return *FColouring; }

private:
    TRichEdit FEditor;
    TLiveColouring* FColouring = nullptr;
};

struct TTyping {
    const char* Name;
    QString Text;
    int SelStart;
    int SelLength;
    QString Keys;  // as Type takes them
    QString Result;
    QString Codes;
};

const TTyping Typings[] = {
    {"an unclosed < is plain", "", 0, 0, "<", "<", "P"},
    {"an unclosed <b is plain", "", 0, 0, "<b", "<b", "PP"},
    {"the closing > makes the whole tag bold and smaller", "", 0, 0, "<b>", "<b>", "ttt"},
    {"a letter typed after a tag is not bold", "", 0, 0, "<b>x", "<b>x", "tttP"},
    {"the last character of the text is never scanned", "<>", 1, 0, "b", "<b>", "PPM"},
    {"b typed into <> before more tags gives a bold tag", "x <> y <i>z</i>", 3, 0, "b", "x <b> y <i>z</i>",
     "MMTTTMMMMMMMMMMM"},
    {"a letter right after > makes its word plain", "<i>bc d<b>", 3, 0, "x", "<i>xbc d<b>", "MMMPPPMMMMM"},
    {"a blank right after > changes nothing", "<i>bc<b>", 3, 0, " ", "<i> bc<b>", "MMMMMMMMM"},
    {"typing inside a comment makes it navy italic", "<!-- ab -->x", 7, 0, "c", "<!-- abc -->x",
     "CCCCCCCCCCCCM"},
    {"a comment over two lines is coloured whole", "<!-- a\nb -->x", 8, 0, "c", "<!-- a\nbc -->x",
     "CCCCCC|CCCCCCM"},
    {"a declaration is coloured as a comment", "<!DOCTYPE html", 14, 0, ">", "<!DOCTYPE html>",
     "CCCCCCCCCCCCCCC"},
    {"typing inside <#> makes a purple special tag", "<#>x", 2, 0, "n", "<#n>x", "SSSSM"},
    {"the closing ; of an entity makes it green", "a &amp b", 6, 0, ";", "a &amp; b", "MMEEEEEMM"},
    {"a numeric entity ends green too", "a &#38 b", 6, 0, ";", "a &#38; b", "MMEEEEEMM"},
    {"at the start of the text the range starts at the first character", "bc<i>", 0, 0, "a", "abc<i>", "PPPPMM"},
    {"a change that leaves the caret at 0 too", "xbc<i>", 0, 0, "\x7f", "bc<i>", "PPPMM"},
    {"Backspace colours the word left at the caret", "<b>xy", 5, 0, "\b", "<b>x", "MMMP"},
    {"a line break is one character of the text", "<i>\nbc", 4, 0, "a", "<i>\nabc", "MMM|PPP"},
    {"typing over a selection colours the typed word", "<i>ab<i>", 3, 2, "x", "<i>x<i>", "MMMPMMM"},
    {"moving the caret changes no format", "<b>x", 4, 0, "\x1c\x1c\x1d", "<b>x", "MMMM"},
};

TEST(LiveColour, TypingColoursTheTagEntityOrWordAtTheCaret)
{
    TColouredEdit W;
    for (const TTyping& Row : Typings) {
        SCOPED_TRACE(Row.Name);
        SetDocument(W.Editor(), Row.Text, Row.SelStart);
        Select(W.Editor(), Row.SelStart, Row.SelLength);
        Type(W.Editor(), Row.Keys);
        ASSERT_EQ(W.Editor().Text(), Row.Result);
        EXPECT_EQ(Codes(W.Editor()), Row.Codes) << Formats(W.Editor()).toStdString();
    }
}

TEST(LiveColour, CuttingColoursTheWordLeftAtTheCaret)
{
    TColouredEdit W;
    SetDocument(W.Editor(), "<i>ab cd<i>", 4);
    Select(W.Editor(), 4, 2);
    QTest::keyClick(&W.Editor(), Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(W.Editor().Text(), "<i>acd<i>");
    EXPECT_EQ(Codes(W.Editor()), "MMMPPPMMM") << Formats(W.Editor()).toStdString();
}

// Each key re-formats part of the text; one Ctrl+Z must take back the key
// and its colouring, and leave the document as it was before the key.
struct TUndoneKey {
    const char* Name;
    QString Text;
    int Caret;
    QString Key;
    QString Codes;  // after the key
};

const QString LongLineBefore(10000, u'x'), LongLineAfter(10000, u'y');

const TUndoneKey UndoneKeys[] = {
    {"a letter that closes a tag", "a <b b", 4, ">", "MMTTTMM"},
    {"a letter that closes a tag in a long line", LongLineBefore + "a <b b" + LongLineAfter, 10004, ">",
     QString(10002, u'M') + "TTT" + QString(10002, u'M')},
    {"Backspace", "a <bx> b", 5, "\b", "MMTTTMM"},
    {"Delete", "a <bx> b", 4, "\x7f", "MMTTTMM"},
    {"Enter", "a <b> c", 6, "\n", "MMMMMM|P"},
};

TEST(LiveColour, OneUndoTakesBackAKeyWithItsColouring)
{
    TColouredEdit W;
    TRichEdit& E = W.Editor();
    for (const TUndoneKey& Row : UndoneKeys) {
        SCOPED_TRACE(Row.Name);
        SetDocument(E, Row.Text, Row.Caret);
        Type(E, Row.Key);
        ASSERT_EQ(Codes(E), Row.Codes) << Formats(E).toStdString();

        QTest::keyClick(&E, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(E.Text(), Row.Text);
        EXPECT_EQ(Codes(E), QString(Row.Text.size(), u'M')) << Formats(E).toStdString();
        EXPECT_FALSE(E.Modified()) << "the colouring left the document modified";
        EXPECT_FALSE(E.CanUndo());
        EXPECT_TRUE(E.document()->isRedoAvailable()) << "something after the undo ended the redo history";
    }
}

// Qt lays a line out whole whenever it changes, so a key and its colouring
// reach the document as one change: two would lay a long line out twice.
TEST(LiveColour, AKeyAndItsColouringAreOneChangeOfTheDocument)
{
    TColouredEdit W;
    TRichEdit& E = W.Editor();
    for (const TUndoneKey& Row : UndoneKeys) {
        SCOPED_TRACE(Row.Name);
        SetDocument(E, Row.Text, Row.Caret);
        QSignalSpy Changes(E.document(), &QTextDocument::contentsChange);
        Type(E, Row.Key);
        EXPECT_EQ(Codes(E), Row.Codes);
        EXPECT_EQ(Changes.size(), 1);
    }
}

TEST(LiveColour, UndoLeavesTheFormatsOfTheKeyBefore)
{
    TColouredEdit W;
    TRichEdit& E = W.Editor();
    SetDocument(E, "a <> b", 3);
    Type(E, "b\x1c\x1dr");  // the caret moved between the keys: two steps
    ASSERT_EQ(E.Text(), "a <br> b");
    ASSERT_EQ(Codes(E), "MMTTTTMM");

    QTest::keyClick(&E, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(E.Text(), "a <b> b");
    EXPECT_EQ(Codes(E), "MMTTTMM") << Formats(E).toStdString();
    EXPECT_EQ(E.SelStart(), 4);
    EXPECT_TRUE(E.Modified());
}

TEST(LiveColour, RedoBringsBackTheKeyWithItsColouring)
{
    TColouredEdit W;
    TRichEdit& E = W.Editor();
    SetDocument(E, "a &amp b", 6);
    Type(E, ";");
    QTest::keyClick(&E, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(E.Text(), "a &amp b");

    E.redo();
    EXPECT_EQ(E.Text(), "a &amp; b");
    EXPECT_EQ(Codes(E), "MMEEEEEMM") << Formats(E).toStdString();
}

TEST(LiveColour, TypingAtTheBottomKeepsTheCaretInView)
{
    TColouredEdit W;
    TRichEdit& E = W.Editor();
    SetDocument(E, "<p>", 3);
    for (int I = 0; I < 60; ++I) {
        Type(E, "\nab");
        const QRect Caret = E.cursorRect();
        ASSERT_TRUE(E.viewport()->rect().contains(Caret)) << "after line " << I + 2 << ": caret at y " << Caret.y() << " in a view " << E.viewport()->height() << " high";
    }
}

// The range that GetTagAtCaret finds, counted from 1: the text is read with
// the caret at Caret, and the range is T[TagStart] up to T[TagEnd - 1].
struct TRange {
    const char* Name;
    QString Text;
    int Caret;
    QString Tag;
    int TagStart;
    int TagEnd;
};

const TRange Ranges[] = {
    {"a whole tag around the caret", "a <bc> d", 4, "<bc>", 3, 7},
    {"an entity around the caret", "x &amp; y", 4, "&amp;", 3, 8},
    {"a word behind a closing > reaches the next tag", "<i>ab<b>", 5, "ab", 4, 6},
    {"without a delimiter behind, the range starts one before the caret", "ab cd<i>", 4, " cd", 3, 6},
    {"without a delimiter either way, it ends at 2P - 1", "abc def", 3, "bc ", 2, 5},
    {"at the start of the text the range starts before it", "abc", 0, "", -1, -1},
    {"a line break is one character", "<i\n>x", 2, "<i\n>", 1, 5},
};

TEST(LiveColour, GetTagAtCaretFindsTheRangeAroundTheCaret)
{
    TColouredEdit W;
    for (const TRange& Row : Ranges) {
        SCOPED_TRACE(Row.Name);
        SetDocument(W.Editor(), Row.Text, Row.Caret);
        EXPECT_EQ(W.Colouring().GetTagAtCaret(), Row.Tag);
        EXPECT_EQ(W.Colouring().TagStart(), Row.TagStart);
        EXPECT_EQ(W.Colouring().TagEnd(), Row.TagEnd);
    }
}

// ---------------------------------------------------------------------------
// Undo steps of typing: a run of keys is one step with its colouring, as in
// other editors; a blank before a word, a caret move, another kind of key or
// a change made otherwise ends the run.

struct TTypedRun {
    const char* Name;
    QString Text;
    int Caret;
    QString Keys;          // as Type takes them; "|" is a change by a command
    QStringList Undone;    // the text after each undo, to the first
};

const TTypedRun TypedRuns[] = {
    {"a word is one step", "", 0, "hello", {""}},
    {"a blank ends a word: words go one by one", "", 0, "one two  three", {"one two  ", "one ", ""}},
    {"a tag and its colouring are one step", "z", 1, "<b>x</b> y", {"z<b>x</b> ", "z"}},
    {"Enter is a blank", "", 0, "ab\ncd", {"ab\n", ""}},
    {"a caret move ends the run", "", 0, "ab\x1c\x1d" "cd", {"ab", ""}},
    {"Backspaces in a row are one step", "hello world", 11, "\b\b\b\b\b", {"hello world"}},
    {"typing after Backspace is a step of its own", "abc", 3, "\bxy", {"ab", "abc"}},
    {"Delete after Backspace too", "abcd", 2, "\b\x7f\x7f", {"acd", "abcd"}},
    {"a change made otherwise ends the run", "", 0, "ab|cd", {"abX", "ab", ""}},
};

// The text after each undo until there is nothing to undo; each undo must
// change the text, never the formats alone.
QStringList UndoAll(TRichEdit& E)
{
    QStringList Texts;
    while (E.CanUndo() && Texts.size() < 20) {
        const QString Before = E.Text();
        E.undo();
        Texts << E.Text();
        EXPECT_NE(E.Text(), Before) << "an undo step that changed formats only";
    }
    return Texts;
}

TEST(TypingUndo, ARunOfKeysIsOneStepWithItsColouring)
{
    TColouredEdit W;
    TRichEdit& E = W.Editor();
    for (const TTypedRun& Row : TypedRuns) {
        SCOPED_TRACE(Row.Name);
        SetDocument(E, Row.Text, Row.Caret);
        E.document()->clearUndoRedoStacks();
        for (const QString& Part : Row.Keys.split(u'|')) {
            if (Part != Row.Keys.split(u'|').constFirst()) {
                // As the commands change the text: a step of its own.
                QTextCursor Command = E.textCursor();
                Command.beginEditBlock();
                Command.insertText("X");
                Command.endEditBlock();
            }
            Type(E, Part);
        }
        const QString Typed = E.Text(), TypedCodes = Codes(E);
        EXPECT_EQ(UndoAll(E), Row.Undone);
        EXPECT_EQ(Codes(E), QString(Row.Text.size(), u'M')) << Formats(E).toStdString();
        EXPECT_FALSE(E.Modified());
        // Redo brings each step back whole, with its colours.
        while (E.document()->isRedoAvailable())
            E.redo();
        EXPECT_EQ(E.Text(), Typed);
        EXPECT_EQ(Codes(E), TypedCodes) << Formats(E).toStdString();
    }
}

} // namespace
