// The editing commands through the real widgets: tag insertion, the special
// tag editor, find and replace.
#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <set>

#include "platform/TypingRuns.h"
#include "EditorWindow.h"
#include "Loading.h"
#include "editor/FindDialogs.h"
#include "editor/TextSearch.h"
#include "platform/LongLines.h"

namespace {

// ---------------------------------------------------------------------------
// The live colouring, attached to the main window's editor: what is typed,
// cut through the window's Cut and undone through its Undo is coloured as on
// a bare edit control (LiveColourTest).

TEST(LiveColour, TheMainWindowsEditorColoursWhatIsTypedCutAndUndone)
{
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    SetDocument(E, "a <b b", 4);
    // Typing ">" closes the tag that starts at index 2. Only the codes at indexes 2 to 4, the "<b
    // " part, differ from those of the text around it.
    Type(E, ">");
    EXPECT_EQ(Codes(E), "MMTTTMM") << Formats(E).toStdString();

    SetDocument(E, "<i>ab cd<i>", 4);
    // In "<i>ab cd<i>", index 4 is the "b", so the two characters cut are "b " and the text keeps
    // its length minus two.
    Select(E, 4, 2);
    QTest::keyClick(&E, Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(E.Text(), "<i>acd<i>");
    EXPECT_EQ(ClipboardText(), "b ");
    // The codes are checked after the cut: the nine characters left take the string shown, one
    // letter for each character.
    EXPECT_EQ(Codes(E), "MMMPPPMMM") << Formats(E).toStdString();

    // A single Ctrl+Z brings back the cut text with the code SetDocument gave every character.
    // CanUndo then being false shows that the cut was the only undo step, and that SetDocument
    // left nothing to undo.
    QTest::keyClick(&E, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(E.Text(), "<i>ab cd<i>");
    EXPECT_EQ(Codes(E), "MMMMMMMMMMM") << Formats(E).toStdString();
    EXPECT_FALSE(E.CanUndo());
}

// Typing in the window undoes as in other editors: the keys typed before a
// pause, a save or a command are one step with their colours; a tag typed
// and undone never leaves its colours behind.
TEST(LiveColour, InTheWindowAPauseASaveOrACommandEndsAnUndoStepOfTyping)
{
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    // Undo goes through the editor's own Ctrl+Z key, as a user would, and not through the window's
    // action.
    const auto Undo = [&] { QTest::keyClick(&E, Qt::Key_Z, Qt::ControlModifier); };
    SetDocument(E, "", 0);
    E.setFocus();
    // keyClicks types one character at a time, so each key goes through the live colouring in
    // turn.
    QTest::keyClicks(&E, "<b>x</b>");
    const QString Typed = Codes(E);
    EXPECT_EQ(Typed, "tttPtttt") << Formats(E).toStdString();
    // Waiting 100 ms longer than TTypingRuns::TypingPause ends the first step. The "<i>" typed
    // after it is then a step of its own, and the first undo takes back only those three keys.
    QTest::qWait(TTypingRuns::TypingPause + 100);
    QTest::keyClicks(&E, "<i>");
    Undo();
    EXPECT_EQ(E.Text(), "<b>x</b>");
    // After that undo the colours are those of the first step exactly, so undoing "<i>" leaves
    // none of its colours on the text before it.
    EXPECT_EQ(Codes(E), Typed) << Formats(E).toStdString();
    // The second undo removes the whole of "<b>x</b>" at once, because the eight keys typed before
    // the pause are one step.
    Undo();
    EXPECT_EQ(E.Text(), "");
    EXPECT_FALSE(E.CanUndo());

    QTest::keyClicks(&E, "ab");
    // SetModified(false) plays the part of a save here. The "cd" typed after it is undone alone,
    // and undoing back to the saved text also brings back the unmodified state.
    E.SetModified(false);
    QTest::keyClicks(&E, "cd");
    Undo();
    EXPECT_EQ(E.Text(), "ab");
    EXPECT_FALSE(E.Modified());

    // Triggering a command ends the typing step. The "ef" typed after the inserted "<p>" is undone
    // by itself, and the tag stays with its colours.
    W.Form->Action("ParaTag")->trigger();
    QTest::keyClicks(&E, "ef");
    Undo();
    EXPECT_EQ(E.Text(), "ab<p>");
    EXPECT_EQ(Codes(E), "PPttt") << Formats(E).toStdString();
}

// ---------------------------------------------------------------------------
// Tag insertion

struct TInsertion {
    // The object name of the window action under test, as W.Form->Action looks it up.
    const char* Action;
    QString Text;
    // The selection in place before the action; a SelLength of 0 means only a caret at SelStart.
    int SelStart;
    int SelLength;
    QString Result;
    // The expected SelStart after the action; the selection is expected to be empty then.
    int Caret;
    // The expected colour codes, one letter for each character of Result. In the underline row,
    // '|' stands where each line break is.
    QString Codes;
};

// The pair tags take an empty selection as the place to insert the pair, with the caret between
// them: in "one <b></b>two", caret 7 is 4 + 3 for "<b>". A selection is wrapped, with the caret
// before the closing tag: 4 + 3 + 3 = 10 in "one <b>two</b>". The single tags HR, P and BR replace
// the selection and put the caret behind the tag. For example, "abc" with 1+1 selected becomes
// "a<hr>c" with the caret at 5.
const TInsertion Insertions[] = {
    {"BoldTag", "one two", 4, 0, "one <b></b>two", 7, "MMMMtttttttMMM"},
    {"BoldTag", "one two", 4, 3, "one <b>two</b>", 10, "MMMMtttPPPtttt"},
    {"ItalicTag", "say hi now", 4, 2, "say <i>hi</i> now", 9, "MMMMtttPPttttMMMM"},
    {"ItalicTag", "ab", 2, 0, "ab<i></i>", 5, "MMttttttt"},
    {"UnderlineTag", "a\nb\nc", 0, 3, "<u>a\nb</u>\nc", 6, "tttP|Ptttt|M"},
    {"UnderlineTag", "ab", 0, 0, "<u></u>ab", 3, "tttttttMM"},
    {"HRTag", "ab", 1, 0, "a<hr>b", 5, "MttttM"},
    {"HRTag", "abc", 1, 1, "a<hr>c", 5, "MttttM"},
    {"ParaTag", "ab", 2, 0, "ab<p>", 5, "MMttt"},
    {"ParaTag", "ab", 0, 1, "<p>b", 3, "tttM"},
    {"BRTag", "one two", 7, 0, "one two<br>", 11, "MMMMMMMtttt"},
    {"BRTag", "one two", 4, 3, "one <br>", 8, "MMMMtttt"},
};

TEST(TagInsertion, WrapsTheSelectionOrInsertsTheTagColouredAndLeavesTheClipboard)
{
    // One window serves every row; each row sets its own document and selection first.
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    for (const TInsertion& Row : Insertions) {
        SCOPED_TRACE(std::string(Row.Action) + " on \"" + Row.Text.toStdString() + "\" selecting " +
                     std::to_string(Row.SelStart) + "+" + std::to_string(Row.SelLength));
        SetDocument(E, Row.Text, Row.SelStart);
        Select(E, Row.SelStart, Row.SelLength);
        // Filling the clipboard first lets the row check that the insertion neither replaces its
        // text nor adds RTF to it.
        SetClipboardText("what the user had");

        W.Form->Action(Row.Action)->trigger();
        EXPECT_EQ(E.Text(), Row.Result);
        EXPECT_EQ(E.SelStart(), Row.Caret);
        EXPECT_EQ(E.SelLength(), 0);
        EXPECT_EQ(ClipboardText(), "what the user had");
        EXPECT_FALSE(ClipboardHasRtf());
        EXPECT_EQ(Codes(E), Row.Codes) << Formats(E).toStdString();
        // W.Messages gathers the texts of the message boxes the window raised; none may appear for
        // a plain insertion.
        EXPECT_TRUE(W.Messages.isEmpty()) << W.Messages.join('\n').toStdString();
    }
}

// ---------------------------------------------------------------------------
// The special tag editor

const QString TaggedDocument = "<#title> <#Link href=b> <p>\n<#Title> <#beta> <#link href=a> <#TITLE>";

// The texts of the list's rows, from top to bottom.
QStringList Items(const QListWidget& List)
{
    QStringList Result;
    for (int I = 0; I < List.count(); ++I)
        Result << List.item(I)->text();
    return Result;
}

void DoubleClick(QListWidget& List, int Row)
{
    // visualItemRect gives the row's rectangle in viewport coordinates, so the clicks go to the
    // viewport and not to the list widget itself.
    const QPoint At = List.visualItemRect(List.item(Row)).center();
    QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, At);
    QTest::mouseDClick(List.viewport(), Qt::LeftButton, {}, At);
}

void DoubleClickBelowTheItems(QListWidget& List)
{
    // 10 px from the left and 5 px above the bottom of the viewport. With the few rows these tests
    // list, that point is below them all.
    const QPoint At(10, List.viewport()->height() - 5);
    QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, At);
    QTest::mouseDClick(List.viewport(), Qt::LeftButton, {}, At);
}

// The document's special tags are "<#title>", "<#Link href=b>", "<#Title>", "<#beta>", "<#link
// href=a>" and "<#TITLE>", while "<p>" is not one. The list keeps one of the three spellings of
// title, the lower-case one that comes first in the text. The two link tags stay apart, since what
// follows the name differs.
TEST(SpecialTags, ListsTheDocumentsTagsOnceEachInAlphabeticalOrder)
{
    TEditorWindow W;
    SetDocument(W.Editor(), TaggedDocument, 0);
    SetClipboardText("what the user had");
    QStringList Listed;
    QString Output;
    // FModalRun is handed the dialog while it is shown, so the lambda acts as the user. What it
    // reads is captured by reference and checked once trigger returns.
    W.Form->SpecialTagDlg().FModalRun = [&](TSpecialTagDlg& Dialog) {
        Listed = Items(*Dialog.ListBox1);
        // Label2 shows the tag the dialog would insert; with an empty name that is "<#>".
        Output = Dialog.Label2->text();
        QTest::mouseClick(Dialog.BitBtn2, Qt::LeftButton);
    };

    W.Form->Action("SpecialTags")->trigger();
    // The sort ignores case: "link href=a" comes before "Link href=b", and both come after "beta".
    EXPECT_EQ(Listed, (QStringList{"<#beta>", "<#link href=a>", "<#Link href=b>", "<#title>"}));
    EXPECT_EQ(Output, "<#>");
    EXPECT_EQ(W.Editor().Text(), TaggedDocument);
    EXPECT_EQ(ClipboardText(), "what the user had");
}

TEST(SpecialTags, CancelEscapeAndTheCloseBoxInsertNothing)
{
    // The three ways to close the dialog without OK: the Cancel button BitBtn2, Escape in the name
    // box, and closing the window.
    const std::function<void(TSpecialTagDlg&)> Closings[] = {
        [](TSpecialTagDlg& Dialog) { QTest::mouseClick(Dialog.BitBtn2, Qt::LeftButton); },
        [](TSpecialTagDlg& Dialog) { QTest::keyClick(Dialog.Edit1, Qt::Key_Escape); },
        [](TSpecialTagDlg& Dialog) { Dialog.close(); },
    };
    TEditorWindow W;
    for (const auto& Closing : Closings) {
        SetDocument(W.Editor(), "<#a> x", 5);
        SetClipboardText("what the user had");
        // The lambda holds Closing by reference; each round replaces FModalRun before it triggers
        // the action again.
        W.Form->SpecialTagDlg().FModalRun = [&](TSpecialTagDlg& Dialog) {
            // A name is typed before each closing, so the test shows that a name typed but never
            // confirmed is not inserted either.
            QTest::keyClicks(Dialog.Edit1, "b");
            Closing(Dialog);
            EXPECT_FALSE(Dialog.isVisible());
        };
        W.Form->Action("SpecialTags")->trigger();
        EXPECT_EQ(W.Editor().Text(), "<#a> x");
        EXPECT_EQ(ClipboardText(), "what the user had");
        // TagList stays empty, because only a tag confirmed with OK is recorded there.
        EXPECT_TRUE(W.Form->SpecialTagDlg().TagList().isEmpty());
    }
}

TEST(SpecialTags, DoubleClickTakesATagOverAndOkInsertsItColoured)
{
    TEditorWindow W;
    // The caret is at 14 and then "end" is selected, so the inserted tag replaces those three
    // characters.
    SetDocument(W.Editor(), "<#b> <#a x=1> end", 14);
    Select(W.Editor(), 14, 3);
    SetClipboardText("what the user had");
    W.Form->SpecialTagDlg().FModalRun = [](TSpecialTagDlg& Dialog) {
        ASSERT_EQ(Items(*Dialog.ListBox1), (QStringList{"<#a x=1>", "<#b>"}));
        DoubleClick(*Dialog.ListBox1, 0);
        // A double-click puts the tag's text between "<#" and ">" into the name box, and the
        // output label follows it.
        EXPECT_EQ(Dialog.Edit1->text(), "a x=1");
        EXPECT_EQ(Dialog.Label2->text(), "<#a x=1>");
        QTest::mouseClick(Dialog.BitBtn1, Qt::LeftButton);
    };

    W.Form->Action("SpecialTags")->trigger();
    // The tag takes the place of "end"; SelStart 22 is 14 plus the 8 characters of "<#a x=1>".
    EXPECT_EQ(W.Editor().Text(), "<#b> <#a x=1> <#a x=1>");
    EXPECT_EQ(W.Editor().SelStart(), 22);
    // The first 14 characters keep their codes. Only the 8 inserted ones get the code 'S', which
    // is also what the replaced tags get in EveryReplacementIsColouredAtItsPlace.
    EXPECT_EQ(Codes(W.Editor()), "MMMMMMMMMMMMMMSSSSSSSS") << Formats(W.Editor()).toStdString();
    EXPECT_EQ(ClipboardText(), "what the user had");
    // After OK both TagList and the list box hold just the inserted tag, not the two tags of the
    // document.
    EXPECT_EQ(W.Form->SpecialTagDlg().TagList(), QStringList{"<#a x=1>"});
    EXPECT_EQ(Items(*W.Form->SpecialTagDlg().ListBox1), QStringList{"<#a x=1>"});
}

TEST(SpecialTags, TheOutputFollowsEveryKeyAndEnterConfirms)
{
    TEditorWindow W;
    SetDocument(W.Editor(), "x", 1);
    SetClipboardText("what the user had");
    QStringList Outputs;
    W.Form->SpecialTagDlg().FModalRun = [&](TSpecialTagDlg& Dialog) {
        // Each key is typed on its own, and the label is read after every one of them.
        for (const char* Key : {"n", "e", "w"}) {
            QTest::keyClicks(Dialog.Edit1, Key);
            Outputs << Dialog.Label2->text();
        }
        // Return in the name box confirms as OK does. With the caret at 1, the end of "x", the tag
        // is appended there.
        QTest::keyClick(Dialog.Edit1, Qt::Key_Return);
    };

    W.Form->Action("SpecialTags")->trigger();
    EXPECT_EQ(Outputs, (QStringList{"<#n>", "<#ne>", "<#new>"}));
    EXPECT_EQ(W.Editor().Text(), "x<#new>");
    EXPECT_EQ(ClipboardText(), "what the user had");
}

TEST(SpecialTags, CopyPutsEveryItemFollowedByCarriageReturnAndLineFeed)
{
    struct TCopy {
        QString Document;
        QString Clipboard;
    };
    // Each item is followed by CR LF, in the list's sorted order. An empty list puts an empty text
    // on the clipboard, which still replaces what was there.
    const TCopy Copies[] = {
        {"<#b> <#a>", "<#a>\r\n<#b>\r\n"},
        {"<p>no special tags</p>", ""},
    };
    TEditorWindow W;
    for (const TCopy& Row : Copies) {
        SCOPED_TRACE(Row.Document.toStdString());
        SetDocument(W.Editor(), Row.Document, 0);
        SetClipboardText("what the user had");
        W.Form->SpecialTagDlg().FModalRun = [](TSpecialTagDlg& Dialog) {
            // Copy (BitBtn3) leaves the dialog open, so Cancel is clicked after it and the
            // document stays as it was.
            QTest::mouseClick(Dialog.BitBtn3, Qt::LeftButton);
            EXPECT_TRUE(Dialog.isVisible());
            QTest::mouseClick(Dialog.BitBtn2, Qt::LeftButton);
        };
        W.Form->Action("SpecialTags")->trigger();
        EXPECT_EQ(ClipboardText(), Row.Clipboard);
        EXPECT_EQ(W.Editor().Text(), Row.Document);
    }
}

TEST(SpecialTags, ADoubleClickWithNothingSelectedChangesNothing)
{
    TEditorWindow W;
    SetDocument(W.Editor(), "<p>", 0);
    QString Name;
    W.Form->SpecialTagDlg().FModalRun = [&](TSpecialTagDlg& Dialog) {
        QTest::keyClicks(Dialog.Edit1, "kept");
        // "<p>" has no special tags, so the list is empty and the double-click falls on no item;
        // the typed name must survive it.
        DoubleClickBelowTheItems(*Dialog.ListBox1);
        Name = Dialog.Edit1->text();
    };
    W.Form->Action("SpecialTags")->trigger();
    EXPECT_EQ(Name, "kept");
}

TEST(SpecialTags, EachUseStartsEmptyWithTheTagsOfTheDocumentAsItIsThen)
{
    TEditorWindow W;
    SetDocument(W.Editor(), "<#one>", 6);
    W.Form->SpecialTagDlg().FModalRun = [](TSpecialTagDlg& Dialog) {
        // The first use confirms "two" with OK, so "<#two>" is inserted at the caret behind
        // "<#one>".
        QTest::keyClicks(Dialog.Edit1, "two");
        QTest::mouseClick(Dialog.BitBtn1, Qt::LeftButton);
    };
    W.Form->Action("SpecialTags")->trigger();
    ASSERT_EQ(W.Editor().Text(), "<#one><#two>");

    SetDocument(W.Editor(), "<#three>", 0);
    QStringList Listed;
    QString Name, Output;
    // The second use only reads the dialog. Its name box and label start empty again, and its list
    // is built from the document as it now is, not from the one before.
    W.Form->SpecialTagDlg().FModalRun = [&](TSpecialTagDlg& Dialog) {
        Listed = Items(*Dialog.ListBox1);
        Name = Dialog.Edit1->text();
        Output = Dialog.Label2->text();
    };
    W.Form->Action("SpecialTags")->trigger();
    EXPECT_EQ(Listed, QStringList{"<#three>"});
    EXPECT_EQ(Name, "");
    EXPECT_EQ(Output, "<#>");
    // TagList still holds the tag confirmed in the first use, even though the list box shows the
    // new document's tags.
    EXPECT_EQ(W.Form->SpecialTagDlg().TagList(), QStringList{"<#two>"});
}

TEST(SpecialTags, TabGoesFromTheListToOkCancelTheNameAndCopy)
{
    TEditorWindow W;
    SetDocument(W.Editor(), "<#a>", 0);
    QStringList Order;
    W.Form->SpecialTagDlg().FModalRun = [&](TSpecialTagDlg& Dialog) {
        // The dialog is activated and the test waits until it is active, so that focusWidget is a
        // widget of the dialog. The first entry is the widget that has focus when the dialog
        // opens.
        Dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog.isActiveWindow(); }));
        Order << QApplication::focusWidget()->objectName();
        Dialog.ListBox1->setFocus();
        // The focus is recorded before each Tab, so the five entries are ListBox1 and the four
        // widgets it passes to. The place the last Tab reaches is not recorded.
        for (int I = 0; I < 5; ++I) {
            Order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    };
    W.Form->Action("SpecialTags")->trigger();
    EXPECT_EQ(Order.join(' '), "Edit1 ListBox1 BitBtn1 BitBtn2 Edit1 BitBtn3");
}

// The editor takes lines of any length: the tags on a long one are listed.
TEST(SpecialTags, ListsTheTagsOfALineLongerThanTheTokenizersBuffer)
{
    TEditorWindow W;
    QString LongLine;
    // 1500 copies of "ab " make 4500 characters before the one special tag, all on a single line.
    for (int I = 0; I < 1500; ++I)
        LongLine += "ab ";
    SetDocument(W.Editor(), LongLine + "<#a>", 0);
    QStringList Listed;
    W.Form->SpecialTagDlg().FModalRun = [&](TSpecialTagDlg& Dialog) {
        Listed = Items(*Dialog.ListBox1);
        QTest::mouseClick(Dialog.BitBtn2, Qt::LeftButton);
    };

    W.Form->Action("SpecialTags")->trigger();
    EXPECT_EQ(Listed, QStringList{"<#a>"});
    // No message box may appear while the long line is read.
    EXPECT_TRUE(W.Messages.isEmpty()) << W.Messages.join('\n').toStdString();
}

// ---------------------------------------------------------------------------
// Find and replace

enum TButton { FindNext, Replace, ReplaceAll };

// Button indexes the Buttons arrays of the tests, whose order matches the enumerators.
struct TSearch {
    const char* Name;
    QString Text;
    int SelStart;
    int SelLength;
    // Selects the replace dialog in place of the find dialog. Rows with false use only FindNext,
    // since the find dialog has no replace buttons.
    bool InReplaceDialog;
    QString Search;
    QString Replacement;
    bool MatchCase;
    bool WholeWord;
    TButton Button;
    QString Result;
    int ResultStart;
    int ResultLength;
    QString Message;
};

// An empty text, which is what W.Messages.join gives when no message box appeared.
const QString NoMessage;

// Without a selection the search starts at the beginning, wherever the caret stands: with the
// caret at 5, "cat" is found at 0. With a selection it starts behind it. Replace skips the
// selected occurrence and replaces the next one: in "cat cat cat" with 0+3 selected, the one at 4
// is replaced and the caret goes to 7. Replace All goes through the text once, so "aaa" becomes
// "aaaaaa" rather than growing without end. It also starts behind the selection: the "a" selected
// at 2 in "a a a a" stays.
const TSearch Searches[] = {
    {"Find Next without a selection starts at the beginning", "cat dog cat", 5, 0, false, "cat", "", false, false,
     FindNext, "cat dog cat", 0, 3, NoMessage},
    {"Find Next starts behind the selection", "cat dog cat", 0, 3, false, "cat", "", false, false, FindNext,
     "cat dog cat", 8, 3, NoMessage},
    {"an occurrence that ends the text is found", "dog cat", 0, 0, false, "cat", "", false, false, FindNext,
     "dog cat", 4, 3, NoMessage},
    {"without Match case ABC finds abc", "xx abc", 0, 0, false, "ABC", "", false, false, FindNext, "xx abc", 3, 3,
     NoMessage},
    {"with Match case ABC does not find abc", "xx abc", 1, 1, false, "ABC", "", true, false, FindNext, "xx abc", 1,
     1, "Error: Could not find \"ABC\" in Editor."},
    {"without whole words cat matches inside concatenate", "concatenate cat", 0, 0, false, "cat", "", false, false,
     FindNext, "concatenate cat", 3, 3, NoMessage},
    {"whole words only pass over concatenate", "concatenate cat", 0, 0, false, "cat", "", false, true, FindNext,
     "concatenate cat", 12, 3, NoMessage},
    {"nothing behind the selection: not found, no wrapping", "cat dog", 0, 3, false, "cat", "", false, false,
     FindNext, "cat dog", 0, 3, "Error: Could not find \"cat\" in Editor."},
    {"Find Next of the replace dialog", "cat dog", 0, 0, true, "dog", "x", false, false, FindNext, "cat dog", 4, 3,
     NoMessage},
    {"Replace after Find Next replaces the next occurrence", "cat cat cat", 0, 3, true, "cat", "dog", false, false,
     Replace, "cat dog cat", 7, 0, NoMessage},
    {"Replace without a selection replaces the first occurrence", "cat cat", 5, 0, true, "cat", "dog", false, false,
     Replace, "dog cat", 3, 0, NoMessage},
    {"Replace that finds nothing reports it", "cat", 0, 0, true, "dog", "x", false, false, Replace, "cat", 0, 0,
     "Error: Could not find \"dog\" in Editor."},
    {"Replace All of a by aa replaces each a once", "aaa", 0, 0, true, "a", "aa", false, false, ReplaceAll, "aaaaaa",
     6, 0, NoMessage},
    {"Replace All starts behind the selection", "a a a a", 2, 1, true, "a", "bb", false, false, ReplaceAll,
     "a a bb bb", 9, 0, NoMessage},
    {"Replace All with both boxes", "Cat cat concat cat", 0, 0, true, "cat", "dog", true, true, ReplaceAll,
     "Cat dog concat dog", 18, 0, NoMessage},
    {"Replace All that finds nothing is silent", "abc", 1, 0, true, "x", "y", false, false, ReplaceAll, "abc", 1, 0,
     NoMessage},
};

TEST(FindAndReplace, SearchesForwardFromBehindTheSelection)
{
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    // Both dialogs are opened once, before the rows, and each row only sets their boxes and texts.
    W.Form->Action("EditFind1")->trigger();
    W.Form->Action("EditReplace1")->trigger();
    for (const TSearch& Row : Searches) {
        SCOPED_TRACE(Row.Name);
        SetDocument(E, Row.Text, Row.SelStart);
        Select(E, Row.SelStart, Row.SelLength);
        W.Messages.clear();
        // The replace dialog is taken as a TFindDialog here, so both kinds share FindEdit, the two
        // boxes and FindNextBtn.
        TFindDialog* Dialog = Row.InReplaceDialog ? &W.Form->ReplaceDialog1() : &W.Form->FindDialog1();
        Dialog->FindEdit->setText(Row.Search);
        Dialog->MatchCaseBox->setChecked(Row.MatchCase);
        Dialog->WholeWordBox->setChecked(Row.WholeWord);
        if (Row.InReplaceDialog)
            W.Form->ReplaceDialog1().ReplaceEdit->setText(Row.Replacement);

        // The replace buttons always come from the replace dialog; rows of the find dialog use
        // only index 0.
        QPushButton* Buttons[] = {Dialog->FindNextBtn, W.Form->ReplaceDialog1().ReplaceBtn,
                                  W.Form->ReplaceDialog1().ReplaceAllBtn};
        QTest::mouseClick(Buttons[Row.Button], Qt::LeftButton);
        EXPECT_EQ(E.Text(), Row.Result);
        EXPECT_EQ(E.SelStart(), Row.ResultStart);
        EXPECT_EQ(E.SelLength(), Row.ResultLength);
        EXPECT_EQ(W.Messages.join('\n'), Row.Message);
        // No button closes its dialog, whether it found something or not.
        EXPECT_TRUE(Dialog->isVisible());
    }
}

TEST(FindAndReplace, EachDialogKeepsItsOwnTextsAndBoxes)
{
    TEditorWindow W;
    SetDocument(W.Editor(), "one two one", 0);
    W.Form->Action("EditFind1")->trigger();
    // The find dialog gets "one" with Match case; the replace dialog gets "two" and "2" with Match
    // case left clear. Closing and reopening both must keep all of it apart.
    QTest::keyClicks(W.Form->FindDialog1().FindEdit, "one");
    W.Form->FindDialog1().MatchCaseBox->setChecked(true);
    W.Form->Action("EditReplace1")->trigger();
    QTest::keyClicks(W.Form->ReplaceDialog1().FindEdit, "two");
    QTest::keyClicks(W.Form->ReplaceDialog1().ReplaceEdit, "2");
    W.Form->FindDialog1().close();
    W.Form->ReplaceDialog1().close();

    W.Form->Action("EditReplace1")->trigger();
    W.Form->Action("EditFind1")->trigger();
    EXPECT_EQ(W.Form->FindDialog1().FindText(), "one");
    EXPECT_TRUE(W.Form->FindDialog1().MatchCaseBox->isChecked());
    EXPECT_EQ(W.Form->ReplaceDialog1().FindText(), "two");
    EXPECT_EQ(W.Form->ReplaceDialog1().ReplaceText(), "2");
    EXPECT_FALSE(W.Form->ReplaceDialog1().MatchCaseBox->isChecked());

    // The replace dialog's Find Next searches for its own "two", found at 4. The find dialog's
    // Find Next then searches for "one" from behind that selection and finds it at 8.
    QTest::mouseClick(W.Form->ReplaceDialog1().FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(W.Editor().SelStart(), 4);
    QTest::mouseClick(W.Form->FindDialog1().FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(W.Editor().SelStart(), 8);
}

TEST(FindAndReplace, OneUndoTakesBackAReplaceOrAWholeReplaceAll)
{
    struct TUndone {
        QString Text;
        // A pointer to the button member, so one row can click Replace and the other Replace All.
        QPushButton* TReplaceDialog::*Button;
        QString Replaced;
    };
    // Replace changes only the first "a". Replace All also changes the one inside the "<a>" tag,
    // and one undo still takes all three back.
    const TUndone Rows[] = {
        {"a <a> a", &TReplaceDialog::ReplaceBtn, "b <a> a"},
        {"a <a> a", &TReplaceDialog::ReplaceAllBtn, "b <b> b"},
    };
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    W.Form->Action("EditReplace1")->trigger();
    W.Form->ReplaceDialog1().FindEdit->setText("a");
    W.Form->ReplaceDialog1().ReplaceEdit->setText("b");
    for (const TUndone& Row : Rows) {
        SCOPED_TRACE(Row.Replaced.toStdString());
        SetDocument(E, Row.Text, 0);
        QTest::mouseClick(W.Form->ReplaceDialog1().*Row.Button, Qt::LeftButton);
        ASSERT_EQ(E.Text(), Row.Replaced);
        W.Form->Action("EditUndo1")->trigger();
        EXPECT_EQ(E.Text(), Row.Text);
        // After the undo every character is back to 'M', the code SetDocument gives this text.
        EXPECT_EQ(Codes(E), QString(Row.Text.size(), u'M')) << Formats(E).toStdString();
        EXPECT_FALSE(E.CanUndo());
    }
}

TEST(FindAndReplace, EveryReplacementIsColouredAtItsPlace)
{
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    SetDocument(E, "<x> <x> y", 0);
    W.Form->Action("EditReplace1")->trigger();
    W.Form->ReplaceDialog1().FindEdit->setText("x");
    W.Form->ReplaceDialog1().ReplaceEdit->setText("#i");
    QTest::mouseClick(W.Form->ReplaceDialog1().ReplaceAllBtn, Qt::LeftButton);
    ASSERT_EQ(E.Text(), "<#i> <#i> y");
    // Each "<#i>" written by Replace All gets the codes of a special tag at its own place, while
    // the space and " y" keep 'M'.
    EXPECT_EQ(Codes(E), "SSSSMSSSSMM") << Formats(E).toStdString();
}

// The caret stands in a line held in pieces, just typed into, which Replace
// All cuts anew:
// it goes behind the last replacement once the line is laid out again, and
// the replacement is coloured as before.
TEST(FindAndReplace, ReplaceAllWithTheCaretInALongLine)
{
    QTemporaryDir Dir;
    QString Line;
    // The line is built until it holds at least three times LongLineLength characters, so the
    // editor holds it in several pieces.
    while (Line.size() < 3 * LongLineLength)
        Line += "<td>a>b</td> ";
    QFile File(Dir.filePath("long.htm"));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(("<p>x</p>\n" + Line + "\n").toUtf8());
    File.close();
    TEditorWindow W;
    // The document goes through the window's file loading, the path where a long line is held in
    // pieces, and the test waits until the load is done.
    W.Form->OpenFile(File.fileName());
    WaitForTheLoad(W.Editor());
    TRichEdit& E = W.Editor();
    ASSERT_TRUE(E.Lines().HasContinuations());
    E.SetSelStart(E.Lines().FirstBlockOf(1).position());
    QTest::keyClicks(&E, ";a");
    Line.prepend(";a");
    W.Form->Action("EditReplace1")->trigger();
    W.Form->ReplaceDialog1().FindEdit->setText("a>");
    W.Form->ReplaceDialog1().ReplaceEdit->setText("<i>");
    QTest::mouseClick(W.Form->ReplaceDialog1().ReplaceAllBtn, Qt::LeftButton);
    // The count is taken after the prepend. ";a<td>" adds no "a>", so there is one occurrence for
    // each "<td>a>b</td> " unit.
    const int Count = static_cast<int>(Line.count("a>"));
    EXPECT_EQ(E.Text(), "<p>x</p>\n" + QString(Line).replace("a>", "<i>") + "\n");
    // TextIndexOf turns the editor position into an index of E.Text(). The caret must stand just
    // behind the last "<i>", which is 3 characters long.
    EXPECT_EQ(E.TextIndexOf(E.SelStart()), static_cast<int>(E.Text().lastIndexOf("<i>")) + 3);
    EXPECT_EQ(W.Form->Note(), QString("Replaced %1 occurrences.").arg(Count));
}

// The options beside the two boxes: backwards, round the end, regular
// expressions; and what Replace All says. Each row ticks exactly the boxes
// it names.
struct TOptionSearch {
    const char* Name;
    QString Text;
    int SelStart;
    int SelLength;
    // The find options that SetBoxes ticks for the row; every option left out is cleared.
    TFindOptions Boxes;
    QString Search;
    QString Replacement;
    TButton Button;
    QString Result;
    int ResultStart;
    int ResultLength;
    // The text of the message boxes, as W.Messages.join gives it.
    QString Message;  // a message box
    // The status bar note the row expects; empty when the window says nothing there.
    QString Note;     // the status bar
};

const QString WrappedForward = "Passed the end of the document; continued from the start.";
const QString WrappedBackwards = "Passed the start of the document; continued from the end.";
// Short names for the rows; they combine with | as TFindOptions.
const TFindOptions Back = frBackwards, Wrap = frWrapAround, Regex = frRegularExpression;

// Backwards without a selection starts at the end, and from a selection it looks before it. Wrap
// around continues past an edge and says so in the note, but a search that finds nothing anywhere
// still raises the message box. A regular expression ignores case unless Match case is ticked. An
// empty match of "x*" at 0 is passed over, so "x" at 3 is found. In "[\\0|\\2|\\\\]" a group that
// took no part gives nothing and "\\\\" gives one backslash, so "ac" becomes "[a||\\]c" with the
// caret at 6. Replace All's caret goes behind the last replacement, 37 being the new length.
const TOptionSearch OptionSearches[] = {
    {"backwards without a selection starts at the end", "cat dog cat", 5, 0, Back, "cat", "", FindNext,
     "cat dog cat", 8, 3, NoMessage, ""},
    {"backwards from a selection finds the one before it", "cat dog cat", 8, 3, Back, "cat", "", FindNext,
     "cat dog cat", 0, 3, NoMessage, ""},
    {"backwards with nothing before: not found, no wrapping", "cat dog cat", 0, 3, Back, "cat", "", FindNext,
     "cat dog cat", 0, 3, "Error: Could not find \"cat\" in Editor.", ""},
    {"wrap around goes on from the start and says so", "cat dog cat", 8, 3, Wrap, "cat", "", FindNext,
     "cat dog cat", 0, 3, NoMessage, WrappedForward},
    {"wrap around backwards goes on from the end", "cat dog cat", 0, 3, Back | Wrap, "cat", "", FindNext,
     "cat dog cat", 8, 3, NoMessage, WrappedBackwards},
    {"wrap around and no match anywhere: the same message box", "cat", 0, 3, Wrap, "dog", "", FindNext, "cat", 0, 3,
     "Error: Could not find \"dog\" in Editor.", ""},
    {"a regular expression", "cat dig dog", 0, 0, Regex, "d[aeiou]g", "", FindNext, "cat dig dog", 4, 3, NoMessage,
     ""},
    {"a regular expression ignores case without Match case", "a DOG", 0, 0, Regex, "d.g", "", FindNext, "a DOG", 2,
     3, NoMessage, ""},
    {"a regular expression with Match case", "a DOG dog", 0, 0, Regex | frMatchCase, "d.g", "", FindNext,
     "a DOG dog", 6, 3, NoMessage, ""},
    {"a regular expression in whole words", "concat cut", 0, 0, Regex | frWholeWord, "c.t", "", FindNext,
     "concat cut", 7, 3, NoMessage, ""},
    {"a match of no characters is passed over", "ab x", 0, 0, Regex, "x*", "", FindNext, "ab x", 3, 1, NoMessage,
     ""},
    {"a regular expression backwards", "d1 d2 d3", 0, 0, Regex | Back, "d\\d", "", FindNext, "d1 d2 d3", 6, 2,
     NoMessage, ""},
    {"Replace fills in the groups", "<b>x</b>", 0, 0, Regex, "<(/?)b>", "<\\1strong>", Replace, "<strong>x</b>",
     8, 0, NoMessage, ""},
    {"Replace backwards replaces the last occurrence", "cat cat", 0, 0, Back, "cat", "dog", Replace, "cat dog", 7,
     0, NoMessage, ""},
    {"the whole match, a group that took no part and a backslash", "ac", 0, 0, Regex, "(a)(b)?",
     "[\\0|\\2|\\\\]", Replace, "[a||\\]c", 6, 0, NoMessage, ""},
    {"Replace All with groups says how many it replaced", "<b>x</b> <B>y</B>", 0, 0, Regex, "<(/?)b>",
     "<\\1strong>", ReplaceAll, "<strong>x</strong> <strong>y</strong>", 37, 0, NoMessage,
     "Replaced 4 occurrences."},
    {"Replace All of one", "a b", 0, 0, {}, "b", "c", ReplaceAll, "a c", 3, 0, NoMessage, "Replaced 1 occurrence."},
    {"Replace All of none: no message box", "abc", 1, 0, {}, "x", "y", ReplaceAll, "abc", 1, 0, NoMessage,
     "Replaced 0 occurrences."},
    {"Replace All with wrap around replaces before the selection too", "a a a", 2, 1, Wrap, "a", "b", ReplaceAll,
     "b b b", 5, 0, NoMessage, "Replaced 3 occurrences."},
};

void SetBoxes(TFindDialog& Dialog, TFindOptions Boxes)
{
    // Every box is set, ticked or cleared, so a row never inherits a box from the row before it.
    Dialog.MatchCaseBox->setChecked(Boxes.testFlag(frMatchCase));
    Dialog.WholeWordBox->setChecked(Boxes.testFlag(frWholeWord));
    Dialog.BackwardsBox->setChecked(Boxes.testFlag(frBackwards));
    Dialog.WrapAroundBox->setChecked(Boxes.testFlag(frWrapAround));
    Dialog.RegularExpressionBox->setChecked(Boxes.testFlag(frRegularExpression));
}

TEST(FindAndReplace, SearchesBackwardsRoundTheEndAndForPatterns)
{
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    TReplaceDialog& Dialog = W.Form->ReplaceDialog1();
    W.Form->Action("EditReplace1")->trigger();
    for (const TOptionSearch& Row : OptionSearches) {
        SCOPED_TRACE(Row.Name);
        SetDocument(E, Row.Text, Row.SelStart);
        Select(E, Row.SelStart, Row.SelLength);
        W.Messages.clear();
        // The note is cleared before each row, so the check at the end sees only what this row
        // said.
        W.Form->ShowNote({});
        Dialog.FindEdit->setText(Row.Search);
        Dialog.ReplaceEdit->setText(Row.Replacement);
        SetBoxes(Dialog, Row.Boxes);

        QPushButton* Buttons[] = {Dialog.FindNextBtn, Dialog.ReplaceBtn, Dialog.ReplaceAllBtn};
        QTest::mouseClick(Buttons[Row.Button], Qt::LeftButton);
        EXPECT_EQ(E.Text(), Row.Result);
        EXPECT_EQ(E.SelStart(), Row.ResultStart);
        EXPECT_EQ(E.SelLength(), Row.ResultLength);
        EXPECT_EQ(W.Messages.join('\n'), Row.Message);
        EXPECT_EQ(W.Form->Note(), Row.Note);
    }
}

TEST(FindAndReplace, APatternThatIsNotOneSaysWhyAndChangesNothing)
{
    TEditorWindow W;
    SetDocument(W.Editor(), "a( a(", 0);
    W.Form->Action("EditReplace1")->trigger();
    TReplaceDialog& Dialog = W.Form->ReplaceDialog1();
    Dialog.FindEdit->setText("a(");
    SetBoxes(Dialog, frRegularExpression);
    // All three buttons check the pattern first. Each reports the same reason, prefixed with the
    // application name, and leaves the text and the empty selection as they were.
    for (QPushButton* Button : {Dialog.FindNextBtn, Dialog.ReplaceBtn, Dialog.ReplaceAllBtn}) {
        W.Messages.clear();
        QTest::mouseClick(Button, Qt::LeftButton);
        EXPECT_EQ(W.Messages.join('\n'), QApplication::applicationName() +
                                             ": The regular expression \"a(\" is not valid: missing closing "
                                             "parenthesis.");
        EXPECT_EQ(W.Editor().Text(), "a( a(");
        EXPECT_EQ(W.Editor().SelLength(), 0);
    }
}

TEST(FindAndReplace, TheNewBoxesStartClearAndEachHasAnAltKeyOfItsOwn)
{
    TEditorWindow W;
    TReplaceDialog& Dialog = W.Form->ReplaceDialog1();
    // Options() of a new dialog may hold frFindNext, and nothing else.
    EXPECT_EQ(Dialog.Options() & ~TFindOptions(frFindNext), TFindOptions());
    std::set<QChar> Keys;
    // Every button's caption is scanned for the letter after '&', taken in lower case. insert
    // reports false on a key already seen, so a shared access key fails the check with its
    // caption.
    for (const QAbstractButton* Control : Dialog.findChildren<QAbstractButton*>()) {
        const QString Caption = Control->text();
        const qsizetype Amp = Caption.indexOf(u'&');
        if (Amp >= 0) {
            EXPECT_TRUE(Keys.insert(Caption.at(Amp + 1).toLower()).second) << Caption.toStdString();
        }
    }
    // Nine buttons carry an access key, and all nine keys differ.
    EXPECT_EQ(Keys.size(), 9u);
}

TEST(FindAndReplace, F3AndShiftF3SearchAgainWithoutTheDialog)
{
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    SetDocument(E, "one two one two one", 0);
    E.setFocus();
    // With no search text yet, F3 opens the find dialog instead of searching.
    QTest::keyClick(&E, Qt::Key_F3);
    EXPECT_TRUE(W.Form->FindDialog1().isVisible()) << "nothing to search for yet: the dialog";
    W.Form->FindDialog1().FindEdit->setText("one");
    QTest::mouseClick(W.Form->FindDialog1().FindNextBtn, Qt::LeftButton);
    W.Form->FindDialog1().hide();
    ASSERT_EQ(E.SelStart(), 0);

    struct TKey {
        Qt::KeyboardModifiers Modifiers;
        int SelStart;
    } const Keys[] = {{Qt::NoModifier, 8}, {Qt::NoModifier, 16}, {Qt::ShiftModifier, 8}, {Qt::ShiftModifier, 0}};
    for (const TKey& Key : Keys) {
        QTest::keyClick(&E, Qt::Key_F3, Key.Modifiers);
        EXPECT_EQ(E.SelStart(), Key.SelStart);
        EXPECT_EQ(E.SelLength(), 3);
    }
    // No further match is said in the status bar, with no box to close.
    QTest::keyClick(&E, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(W.Messages.isEmpty()) << W.Messages.join('\n').toStdString();
    EXPECT_EQ(W.Form->Note(), "Could not find \"one\" in Editor.");
    EXPECT_EQ(E.SelStart(), 0);
    EXPECT_FALSE(W.Form->FindDialog1().isVisible());

    // The replace dialog's search, once used, is the one F3 repeats.
    W.Form->Action("EditReplace1")->trigger();
    W.Form->ReplaceDialog1().FindEdit->setText("two");
    // Once the replace dialog's Find Next has been used, F3 repeats its search for "two", going
    // from 4 to 12.
    QTest::mouseClick(W.Form->ReplaceDialog1().FindNextBtn, Qt::LeftButton);
    ASSERT_EQ(E.SelStart(), 4);
    QTest::keyClick(&E, Qt::Key_F3);
    EXPECT_EQ(E.SelStart(), 12);
}

// A long line held in pieces, the cut falling inside "word": Find Next, F3
// and Shift+F3 select the word whole across the separator, and Replace
// replaces it as one, a pattern's groups filled in from the whole line.
TEST(FindAndReplace, AWordCutByThePiecesOfALongLineIsFoundAndReplacedWhole)
{
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    // "first\n" is 6 characters and Before is LongLineLength - 2, so "word" starts at 6 +
    // LongLineLength - 2, two characters short of the line's first cut.
    const QString Before = QString(LongLineLength - 2, u'.'), After = QString(5000, u'-');
    SetDocument(E, "first\n" + Before + "word" + After + "\nlast", 0);
    {
        // The split runs with the editor's signals blocked, so it is not handled as an edit of the
        // document.
        const QSignalBlocker Quiet(E);
        SplitLongLines(*E.document(), 0, E.TextLength());
    }
    const int Word = 6 + LongLineLength - 2;
    // The separator that joins the pieces stands at Word + 2, between "wo" and "rd".
    ASSERT_TRUE(IsJoiningSeparator(*E.document(), Word + 2));
    TReplaceDialog& Dialog = W.Form->ReplaceDialog1();
    W.Form->Action("EditReplace1")->trigger();
    Dialog.FindEdit->setText("word");
    Dialog.WholeWordBox->setChecked(true);
    QTest::mouseClick(Dialog.FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(E.SelStart(), Word);
    // The selection spans 5 editor positions, "word" plus the separator, while SelText gives back
    // only the four letters.
    EXPECT_EQ(E.SelLength(), 5);
    EXPECT_EQ(E.SelText(), "word");

    // From the end, Shift+F3 finds the same word backwards; from 0, F3 finds it forwards. Neither
    // raises a message box.
    E.SetSelStart(E.TextLength());
    QTest::keyClick(&E, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(E.SelStart(), Word);
    EXPECT_EQ(E.SelText(), "word");
    E.SetSelStart(0);
    QTest::keyClick(&E, Qt::Key_F3);
    EXPECT_EQ(E.SelText(), "word");
    EXPECT_TRUE(W.Messages.isEmpty()) << W.Messages.join('\n').toStdString();

    E.SetSelStart(0);
    Dialog.FindEdit->setText("w(or)d");
    Dialog.RegularExpressionBox->setChecked(true);
    // Group 1 is filled in from the whole line, so "or" is taken across the separator and "word"
    // becomes "[or]".
    Dialog.ReplaceEdit->setText("[\\1]");
    QTest::mouseClick(Dialog.ReplaceBtn, Qt::LeftButton);
    EXPECT_EQ(E.Text(), "first\n" + Before + "[or]" + After + "\nlast");
    // The line count stays 3 after the replace and again after the undo, so the long line is still
    // one line.
    EXPECT_EQ(E.Lines().LineCount(), 3);
    E.document()->undo();
    EXPECT_EQ(E.Text(), "first\n" + Before + "word" + After + "\nlast");
    EXPECT_EQ(E.Lines().LineCount(), 3);
}

TEST(FindAndReplace, ReplacementReferences)
{
    // On "xaacx" the match is "aac": group 1 is "aa", group 2 takes no part and group 3 is "c".
    const QRegularExpression Pattern("(a+)(b)?(c)");
    const QRegularExpressionMatch Match = Pattern.match("xaacx");
    ASSERT_TRUE(Match.hasMatch());
    // "\\\\1" is a backslash and a 1 after escaping, so it gives a literal "\\1". An unknown
    // escape and a trailing backslash stay as written. "$1" is not a reference. "\\9" names a
    // group the pattern lacks and gives nothing. A reference takes one digit, so "\\12" is group 1
    // and then "2".
    const struct {
        const char* Replacement;
        const char* Expanded;
    } Cases[] = {
        {"\\1-\\3", "aa-c"},   {"\\0", "aac"},         {"\\2", ""},           {"\\\\1", "\\1"},
        {"\\x\\", "\\x\\"}, {"$1", "$1"},           {"\\9", ""},           {"\\12", "aa2"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ExpandReplacement(C.Replacement, Match), C.Expanded) << C.Replacement;
}

} // namespace
