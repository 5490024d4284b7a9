// What users reach for in every editor: new lines that keep the indentation,
// the caret's line on a background of its own, white space shown, Reload,
// notes in the status bar that are shown whole and go, and a page named at
// start-up that cannot be opened.
#include <QAction>
#include <QElapsedTimer>
#include <functional>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "EditorWindow.h"
#include "editor/FindDialogs.h"
#include "editor/FindReplace.h"
#include "editor/Markwright.h"
#include "editor/SettingsDialog.h"
#include "editor/StatusNote.h"
#include "platform/State.h"
#include "platform/LongLines.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"

namespace {

// A null Value removes the key, so the editor falls back to its default; an empty but non-null
// string would be stored as an empty value instead. sync() writes the file out before the next
// window is built and reads it.
void SetSetting(const QString& Key, const QString& Value)
{
    QSettings Settings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools");
    if (Value.isNull())
        Settings.remove("Markwright/" + Key);
    else
        Settings.setValue("Markwright/" + Key, Value);
    Settings.sync();
}

// A failed open ends only this helper, since a fatal assertion returns from the function it is in;
// QFile's destructor closes the file, so the bytes are on disk before the caller opens the page.
void WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

// Turns the event loop until Done, for Milliseconds at most.
bool WaitFor(const std::function<bool()>& Done, int Milliseconds)
{
    // Polls every 20 ms with qWait, which runs the event loop so timers and layout can act in
    // between. Done is checked once more after the loop, so a condition met right at the deadline
    // still counts.
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < Milliseconds)
        QTest::qWait(20);
    return Done();
}

// The text with "|" where the caret is.
QString Shown(const TRichEdit& Edit)
{
    // The caret's document position is turned into an index into Text by TextIndexOf before the
    // bar goes in: a caret after "x" in "<p>x" gives "<p>x|".
    QString Text = Edit.Text();
    return Text.insert(Edit.TextIndexOf(Edit.CaretPosition()), u'|');
}

// One Return-key case: Before is the line with the caret shown as "|", After is the expected text
// and caret once Enter is pressed.
struct TIndentCase {
    const char* Name;
    QString Before;  // "|" for the caret
    QString After;
};

// The new line gets only the blanks that lie before the caret on its line: "  |  <p>" gives "  "
// on the new line, and a caret at column 0 gives none.
const TIndentCase IndentCases[] = {
    {"spaces", "<ul>\n    <li>a|\n</ul>", "<ul>\n    <li>a\n    |\n</ul>"},
    {"a tab and a space", "\t <p>x|", "\t <p>x\n\t |"},
    {"no indentation", "<p>x|", "<p>x\n|"},
    {"the caret in the indentation takes what is before it", "  |  <p>", "  \n  |  <p>"},
    {"at the start of the line, nothing", "|  <p>", "\n|  <p>"},
    {"a line of blanks alone", "   |", "   \n   |"},
};

// Removing the key leaves the default in force, which these cases take to be on. Undo after the
// key must restore the text without the bar, so the new line and its indentation form a single
// undo step.
TEST(EverydayCommands, EnterKeepsTheIndentationOfTheLineItSplits)
{
    SetSetting("KeepIndentation", QString());
    TEditorWindow W;
    TRichEdit& Edit = W.Editor();
    for (const TIndentCase& Case : IndentCases) {
        SCOPED_TRACE(Case.Name);
        QString Text = Case.Before;
        // indexOf returns a qsizetype; the cast fits the int that SetDocument takes.
        const int Caret = static_cast<int>(Text.indexOf(u'|'));
        Text.remove(Caret, 1);
        SetDocument(Edit, Text, Caret);
        QTest::keyClick(&Edit, Qt::Key_Return);
        EXPECT_EQ(Shown(Edit), Case.After);
        // One step with the key: one undo gives the line back.
        Edit.undo();
        EXPECT_EQ(Edit.Text(), Text);
    }
}

// A line twice LongLineLength long is held in more than one block, and the caret ends in the last
// piece, which has no leading blanks; the two spaces must still come from the line's start.
TEST(EverydayCommands, EnterKeepsTheIndentationOfALineHeldInPieces)
{
    SetSetting("KeepIndentation", QString());
    TEditorWindow W;
    TRichEdit& Edit = W.Editor();
    const QString Line = "  " + QString(LongLineLength * 2, u'x');
    // The caret is put at 0 before selectAll and SetSelText, so the whole document is replaced by
    // Line.
    Edit.SetSelStart(0);
    Edit.selectAll();
    Edit.SetSelText(Line);
    ASSERT_GT(Edit.document()->blockCount(), 1) << "the line is held in pieces";
    Edit.SetSelStart(Edit.TextLength());
    QTest::keyClick(&Edit, Qt::Key_Return);
    EXPECT_EQ(Edit.Text(), Line + "\n  ");
}

// The inner scope destroys the window before the key is cleared again, so later tests find the
// default.
TEST(EverydayCommands, KeepIndentationOffStartsNewLinesAtTheirBeginning)
{
    SetSetting("KeepIndentation", "off");
    {
        TEditorWindow W;
        SetDocument(W.Editor(), "    <li>", 8);
        QTest::keyClick(&W.Editor(), Qt::Key_Return);
        EXPECT_EQ(Shown(W.Editor()), "    <li>\n|");
    }
    SetSetting("KeepIndentation", QString());
}

// The marks of the caret's line, one a piece, as [start, end) of the blocks.
QList<QPair<int, int>> CurrentLineMarks(const TRichEdit& Edit)
{
    // Every mark must span the full width. The end excludes the block's separator: in
    // "one\ntwo\nthree" the block "two" starts at 4 with length 4, giving {4, 7}.
    QList<QPair<int, int>> Blocks;
    for (const QTextEdit::ExtraSelection& Mark : Edit.Marks(TRichEdit::TMarkLayer::CurrentLine)) {
        const QTextBlock Block = Mark.cursor.block();
        EXPECT_TRUE(Mark.format.boolProperty(QTextFormat::FullWidthSelection));
        Blocks.push_back({Block.position(), Block.position() + Block.length() - 1});
    }
    return Blocks;
}

// The caret's line is shown through extra selections, not through character formats. Caret 5 is in
// "two" ({4, 7}); caret 9 is in "three", which starts at 8 with length 6 ({8, 13}).
TEST(EverydayCommands, TheCaretsLineIsMarkedOverTheTextNeverInIt)
{
    TEditorWindow W;
    TRichEdit& Edit = W.Editor();
    SetDocument(Edit, "one\ntwo\nthree", 0);
    ASSERT_TRUE(W.Form->Action("ViewCurrentLine1")->isChecked()) << "on by default";
    Edit.SetSelStart(5);
    EXPECT_EQ(CurrentLineMarks(Edit), (QList<QPair<int, int>>{{4, 7}}));
    Edit.SetSelStart(9);
    EXPECT_EQ(CurrentLineMarks(Edit), (QList<QPair<int, int>>{{8, 13}}));
    // A mark is no edit: nothing to undo, nothing modified, the formats
    // and the bytes as they were.
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_FALSE(Edit.Modified());
    // The marked line's character format matches the unmarked first line's, so the mark changed no
    // format.
    EXPECT_EQ(FormatAt(Edit, 9), FormatAt(Edit, 0));
    // Another layer's marks stay when the line's move.
    QTextEdit::ExtraSelection Other;
    Other.cursor = QTextCursor(Edit.document());
    Other.cursor.setPosition(0);
    Other.cursor.setPosition(3, QTextCursor::KeepAnchor);
    // A mark in the Tags layer, covering "one", must survive the current-line mark moving; the two
    // layers together give two extra selections.
    Edit.SetMarks(TRichEdit::TMarkLayer::Tags, {Other});
    Edit.SetSelStart(0);
    EXPECT_EQ(Edit.extraSelections().size(), 2);
    EXPECT_EQ(Edit.Marks(TRichEdit::TMarkLayer::Tags).size(), 1);

    // Turning the option off removes only the current-line layer; the second trigger turns it back
    // on with a single mark.
    W.Form->Action("ViewCurrentLine1")->trigger();
    EXPECT_TRUE(CurrentLineMarks(Edit).isEmpty());
    EXPECT_EQ(Edit.extraSelections().size(), 1) << "the other layer's mark is kept";
    W.Form->Action("ViewCurrentLine1")->trigger();
    EXPECT_EQ(CurrentLineMarks(Edit).size(), 1);
}

// The text is "a", then three LongLineLength of x, then "b", so every block but the first and last
// is a piece of the long line. The caret sits inside a piece, and each piece gets its own mark.
TEST(EverydayCommands, EachPieceOfALongLineIsMarked)
{
    TEditorWindow W;
    TRichEdit& Edit = W.Editor();
    Edit.selectAll();
    Edit.SetSelText("a\n" + QString(LongLineLength * 3, u'x') + "\nb");
    Edit.SetSelStart(LongLineLength + 10);
    const int Pieces = Edit.document()->blockCount() - 2;
    ASSERT_GE(Pieces, 3);
    EXPECT_EQ(CurrentLineMarks(Edit).size(), Pieces);
}

// Showing white space changes neither FileBytes nor the modified flag. The choice carries into a
// new window, and the inner window switches it off again, so a fresh window afterwards shows it
// off and later tests start from the default.
TEST(EverydayCommands, ShowWhiteSpaceIsOnTheScreenOnlyAndRemembered)
{
    TEditorWindow W;
    TRichEdit& Edit = W.Editor();
    QAction* Toggle = W.Form->Action("ViewWhiteSpace1");
    ASSERT_FALSE(Toggle->isChecked()) << "off by default";
    SetDocument(Edit, "a \tb", 0);
    const std::string Bytes = Edit.FileBytes();
    Toggle->trigger();
    EXPECT_TRUE(Edit.WhiteSpaceShown());
    EXPECT_EQ(Edit.FileBytes(), Bytes);
    EXPECT_FALSE(Edit.Modified());
    {
        TEditorWindow Next;
        EXPECT_TRUE(Next.Editor().WhiteSpaceShown()) << "the choice outlives the window";
        Next.Form->Action("ViewWhiteSpace1")->trigger();
    }
    EXPECT_FALSE(TEditorWindow().Editor().WhiteSpaceShown());
}

// Page is initialised after Dir because members initialise in declaration order. The directory and
// its page are removed when each test ends.
class Reload : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Page = Dir.filePath("page.htm");
};

TEST_F(Reload, ReadsTheFileAgainOnTheCaretsLine)
{
    WriteFile(Page, "<p>1</p>\n<p>2</p>\n<p>3</p>\n");
    TEditorWindow W({Page});
    TRichEdit& Edit = W.Editor();
    Edit.SetSelStart(10);
    WriteFile(Page, "<p>one</p>\n<p>two</p>\n<p>three</p>\n");
    QTest::keyClick(&Edit, Qt::Key_F5);
    EXPECT_EQ(Edit.Text(), "<p>one</p>\n<p>two</p>\n<p>three</p>\n");
    EXPECT_EQ(Edit.Page().PlaceOf(Edit.CaretPosition()).Line, 1);
    EXPECT_FALSE(Edit.Modified());
    EXPECT_TRUE(W.Messages.isEmpty()) << W.Messages.join('\n').toStdString();
}

// Answer is the reply the window gives its confirmation box: No keeps the typed text and the
// modified flag, and Yes reads the disk copy again.
TEST_F(Reload, AsksBeforeItDropsChanges)
{
    WriteFile(Page, "<p>disk</p>\n");
    TEditorWindow W({Page});
    TRichEdit& Edit = W.Editor();
    Edit.SetSelStart(0);
    QTest::keyClicks(&Edit, "typed ");
    W.Answer = QMessageBox::No;
    W.Form->Action("FileReload1")->trigger();
    ASSERT_EQ(W.Messages.size(), 1);
    EXPECT_TRUE(W.Messages[0].startsWith("Confirm: Read \"page.htm\" again")) << W.Messages[0].toStdString();
    EXPECT_EQ(Edit.Text(), "typed <p>disk</p>\n");
    EXPECT_TRUE(Edit.Modified());

    W.Answer = QMessageBox::Yes;
    W.Form->Action("FileReload1")->trigger();
    EXPECT_EQ(Edit.Text(), "<p>disk</p>\n");
    EXPECT_FALSE(Edit.Modified());
}

// The bytes are detected as code page 1252. FEncodingDialog is swapped for a function that picks
// windows-1251 without showing anything. Reload must keep windows-1251 rather than detect again,
// so the text stays the same.
TEST_F(Reload, KeepsTheEncodingTheFileIsReadIn)
{
    // Bytes that read as code page 1252 unless told otherwise.
    WriteFile(Page, "<p>\xcf\xf0\xe8</p>\n");
    TEditorWindow W({Page});
    W.Form->FEncodingDialog = [](const TEncoding&, TEncoding& Chosen) {
        return EncodingOfName("windows-1251", Chosen);
    };
    W.Form->Action("FileReopenEncoding1")->trigger();
    ASSERT_EQ(W.Editor().Text(), QString::fromUtf8("<p>\xd0\x9f\xd1\x80\xd0\xb8</p>\n"));
    W.Form->Action("FileReload1")->trigger();
    EXPECT_EQ(W.Editor().Text(), QString::fromUtf8("<p>\xd0\x9f\xd1\x80\xd0\xb8</p>\n"));
}

// With no file behind the document, Reload puts a note in the status bar instead of opening a
// message box, and leaves the text as it was.
TEST_F(Reload, ANewDocumentHasNothingToReadSaysSoInTheStatusBar)
{
    TEditorWindow W;
    const QString Text = W.Editor().Text();
    W.Form->Action("FileReload1")->trigger();
    EXPECT_TRUE(W.Messages.isEmpty());
    EXPECT_EQ(W.Form->Note(), "There is no file to read again: the document has not been saved.");
    EXPECT_EQ(W.Editor().Text(), Text);
}

// The narrow window forces the long note to wrap; heightForWidth at most the height means every
// wrapped line fits, which may only hold once layout has run, hence the wait. TimeFor grows with
// length: the note is still there a second before its time and gone within three more seconds.
TEST(EverydayCommands, ANoteIsShownWholeAndGoesAfterAWhile)
{
    TEditorWindow W;
    W.Form->resize(420, 300);
    const QString Long = "No recovery copy: Cannot save: the character \"\u0420\" (U+0420) on line 3, column 2 has "
                         "no code in code page 1252.";
    W.Form->ShowNote(Long);
    auto* Note = W.Form->findChild<TStatusNote*>();
    ASSERT_TRUE(Note);
    EXPECT_EQ(W.Form->Note(), Long);
    EXPECT_TRUE(Note->isVisible());
    // It wraps into the room it has rather than running under the panels.
    EXPECT_TRUE(Note->wordWrap());
    EXPECT_TRUE(WaitFor([&] { return Note->heightForWidth(Note->width()) <= Note->height(); }, 2000))
        << "the note is cut off";
    EXPECT_GT(TStatusNote::TimeFor(Long), TStatusNote::TimeFor("Short."));
    QTest::qWait(TStatusNote::TimeFor(Long) - 1000);
    EXPECT_EQ(W.Form->Note(), Long) << "gone too soon";
    EXPECT_TRUE(WaitFor([&] { return W.Form->Note().isEmpty(); }, 3000));
}

// With no saved file, LaunchBrowser only leaves a note in the status bar and opens no message box.
TEST(EverydayCommands, BrowseSaysWhyWhenThePageIsNotSaved)
{
    TEditorWindow W;
    W.Form->Action("LaunchBrowser")->trigger();
    EXPECT_TRUE(W.Messages.isEmpty());
    EXPECT_EQ(W.Form->Note(), "Save the page first: the browser shows the file as it is saved.");
}

// A directory given as the page cannot be opened: a single message, and the window still appears,
// untitled, with the unmodified new-document template.
TEST(EverydayCommands, APageRefusedAtStartUpLeavesTheWindowWithANewDocument)
{
    QTemporaryDir Dir;
    TEditorWindow W({Dir.path()});
    ASSERT_EQ(W.Messages.size(), 1);
    EXPECT_TRUE(W.Messages[0].contains("Cannot open file")) << W.Messages[0].toStdString();
    EXPECT_TRUE(W.Form->isVisible());
    EXPECT_EQ(W.Form->FileName(), "Untitled");
    EXPECT_TRUE(W.Editor().Text().contains("<html>")) << "the new document's template";
    EXPECT_FALSE(W.Editor().Modified());
}

} // namespace

namespace {

// The letter behind the "&" of a caption, in lower case; none for none.
QChar AccessKeyOf(const QString& Caption)
{
    // "&&" stands for a literal ampersand, so the search resumes two characters on. In "Save &As"
    // the key is 'a'; "R&&D" has none; in "&&&x" the key is 'x'. A final "&" with nothing after it
    // ends the loop.
    for (qsizetype At = Caption.indexOf(u'&'); At >= 0 && At + 1 < Caption.size(); At = Caption.indexOf(u'&', At + 2))
        if (Caption[At + 1] != u'&')
            return Caption[At + 1].toLower();
    return {};
}

// Each letter once among Items, and so in each menu they open.
int ExpectAccessKeysOnce(const QString& Where, const QList<QAction*>& Items)
{
    // Keys are compared within one list only; each submenu is checked on its own under its title.
    // The count includes this list itself plus every submenu reached below it.
    int Menus = 1;
    QMap<QChar, QStringList> Keys;
    for (const QAction* Item : Items) {
        if (const QChar Key = AccessKeyOf(Item->text()); !Key.isNull())
            Keys[Key] << Item->text();
        if (const QMenu* Sub = Item->menu())
            Menus += ExpectAccessKeysOnce(Sub->title(), Sub->actions());
    }
    for (auto It = Keys.cbegin(); It != Keys.cend(); ++It)
        EXPECT_EQ(It.value().size(), 1) << Where.toStdString() << ": \"" << QString(It.key()).toStdString()
                                        << "\" in " << It.value().join(", ").toStdString();
    return Menus;
}

TEST(EverydayCommands, NoMenuUsesALetterTwiceAsItsAccessKey)
{
    TEditorWindow W;
    // The menu bar and at least five menus beneath it must be visited.
    EXPECT_GE(ExpectAccessKeysOnce("the menu bar", W.Form->menuBar()->actions()), 6);
}

// [start, end) of each mark of the matches.
QList<QPair<int, int>> FoundMarks(const TRichEdit& Edit)
{
    // The start and end of the selection in each Found-layer mark.
    QList<QPair<int, int>> Marks;
    for (const QTextEdit::ExtraSelection& Mark : Edit.Marks(TRichEdit::TMarkLayer::Found))
        Marks.push_back({Mark.cursor.selectionStart(), Mark.cursor.selectionEnd()});
    return Marks;
}

// Checking the box marks matches at once, with case ignored and parts of words allowed: "Cat",
// "cat", the "cat" in "concat" at 11, and "cat" at 15. With match case and whole word only 4 and
// 15 remain, and Find Next from 0 selects 4. None of it is an edit.
TEST(EverydayCommands, HighlightAllMarksEveryMatchAsTheSearchFindsThem)
{
    TEditorWindow W;
    TRichEdit& Edit = W.Editor();
    SetDocument(Edit, "Cat cat concat cat.", 0);
    TFindDialog& Dialog = W.Form->FindDialog1();
    W.Form->Action("EditFind1")->trigger();
    Dialog.FindEdit->setText("cat");
    Dialog.HighlightAllBox->setChecked(true);
    EXPECT_EQ(FoundMarks(Edit), (QList<QPair<int, int>>{{0, 3}, {4, 7}, {11, 14}, {15, 18}})) << "at once";
    Dialog.MatchCaseBox->setChecked(true);
    Dialog.WholeWordBox->setChecked(true);
    QTest::mouseClick(Dialog.FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(FoundMarks(Edit), (QList<QPair<int, int>>{{4, 7}, {15, 18}}));
    EXPECT_EQ(Edit.SelStart(), 4) << "Find Next still selects the next one";
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_FALSE(Edit.Modified());

    Dialog.HighlightAllBox->setChecked(false);
    EXPECT_TRUE(FoundMarks(Edit).isEmpty());
    Dialog.HighlightAllBox->setChecked(true);
    ASSERT_EQ(FoundMarks(Edit).size(), 2);
    Dialog.reject();
    EXPECT_TRUE(FoundMarks(Edit).isEmpty()) << "the marks go with the dialog";
    Dialog.HighlightAllBox->setChecked(false);
    Dialog.MatchCaseBox->setChecked(false);
    Dialog.WholeWordBox->setChecked(false);
}

// MostMarked + 5 matches of "ab" exceed the cap, so exactly MostMarked are marked and the note
// gives that number, formatted for the locale by %L1.
TEST(EverydayCommands, HighlightAllStopsAtItsMostAndSaysSo)
{
    TEditorWindow W;
    TRichEdit& Edit = W.Editor();
    SetDocument(Edit, QString("ab ").repeated(TFindReplace::MostMarked + 5), 0);
    TFindDialog& Dialog = W.Form->FindDialog1();
    W.Form->Action("EditFind1")->trigger();
    Dialog.FindEdit->setText("ab");
    Dialog.HighlightAllBox->setChecked(true);
    EXPECT_EQ(FoundMarks(Edit).size(), TFindReplace::MostMarked);
    EXPECT_EQ(W.Form->Note(), QString("The first %L1 matches are highlighted.").arg(TFindReplace::MostMarked));
    Dialog.HighlightAllBox->setChecked(false);
    Dialog.reject();
}

// Reads a full "group/key" path from the same user-scope INI file that SetSetting writes.
QString UserSetting(const QString& Name)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools")
        .value(Name)
        .toString();
}

// Clears every key these tests write, including the other program's group, and sets classic
// colouring back on in the program state, so later tests start from the defaults.
class Settings : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const char* Key : {"Font", "Colouring", "CloseTags", "Completion", "KeepIndentation", "SaveWithoutDialog",
                                "CheckOnSave"})
            SetSetting(Key, QString());
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools")
            .remove("Html Wickett");
        TProgramState::SetValue("View/ClassicColouring", true);
    }
};

// Stored values are read without regard to case: "OnGT" selects "ongt" and "Off" unchecks the box.
// A missing KeepIndentation key reads as on, a missing CheckOnSave key as off. WriteSettings
// stores "on"/"off", leaves SaveWithoutDialog as written, and leaves keys outside its own group
// alone.
TEST_F(Settings, TheDialogShowsAHandWrittenFileAndWritesItsOwnKeysOnly)
{
    SetSetting("CloseTags", "OnGT");
    SetSetting("Completion", "off");
    SetSetting("SaveWithoutDialog", "true");
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools")
        .setValue("Html Wickett/Path", "/opt/wickett");
    TEditorWindow W;
    TSettingsDialog& Dialog = W.Form->SettingsDialog();
    Dialog.ReadSettings();
    EXPECT_EQ(Dialog.CloseTagsBox->currentData().toString(), "ongt");
    EXPECT_FALSE(Dialog.CompletionBox->isChecked());
    EXPECT_TRUE(Dialog.KeepIndentationBox->isChecked()) << "no key: the default";
    EXPECT_TRUE(Dialog.SaveWithoutDialogBox->isChecked());
    EXPECT_FALSE(Dialog.CheckOnSaveBox->isChecked()) << "no key: off";

    Dialog.CloseTagsBox->setCurrentIndex(Dialog.CloseTagsBox->findData("off"));
    Dialog.CompletionBox->setChecked(true);
    Dialog.KeepIndentationBox->setChecked(false);
    Dialog.CheckOnSaveBox->setChecked(true);
    Dialog.WriteSettings();
    EXPECT_EQ(UserSetting("Markwright/CheckOnSave"), "on");
    SetSetting("CheckOnSave", "Off");
    Dialog.ReadSettings();
    EXPECT_FALSE(Dialog.CheckOnSaveBox->isChecked());
    EXPECT_EQ(UserSetting("Markwright/CloseTags"), "off");
    EXPECT_EQ(UserSetting("Markwright/Completion"), "on");
    EXPECT_EQ(UserSetting("Markwright/KeepIndentation"), "off");
    EXPECT_EQ(UserSetting("Markwright/SaveWithoutDialog"), "true");
    EXPECT_EQ(UserSetting("Html Wickett/Path"), "/opt/wickett") << "another program's key stays";
}

// The zero-delay timer fires only once the event loop runs, which happens while the Settings
// action holds its dialog open; it sets the boxes and presses Return to accept. "</" must then get
// no end tag, and Return at 12, the end of "  <p>x", must start the new line without blanks.
TEST_F(Settings, OkAppliesTheSettingsAtOnce)
{
    QTemporaryDir Dir;
    const QString Page = Dir.filePath("page.htm");
    WriteFile(Page, "<div>\n  <p>x\n");
    TProgramState::SetValue("View/ClassicColouring", false);
    TEditorWindow W({Page});
    TRichEdit& Edit = W.Editor();
    ASSERT_FALSE(W.Form->Action("ViewClassicColouring1")->isChecked());
    TSettingsDialog& Dialog = W.Form->SettingsDialog();
    // As a person would: the dialog comes up, its boxes are set, OK.
    QTimer::singleShot(0, &Dialog, [&] {
        Dialog.CloseTagsBox->setCurrentIndex(Dialog.CloseTagsBox->findData("off"));
        Dialog.KeepIndentationBox->setChecked(false);
        QTest::keyClick(Dialog.CloseTagsBox, Qt::Key_Return);
    });
    W.Form->Action("ToolsSettings1")->trigger();
    EXPECT_EQ(UserSetting("Markwright/CloseTags"), "off");
    Edit.SetSelStart(Edit.TextLength());
    QTest::keyClicks(&Edit, "</");
    EXPECT_EQ(Edit.Text(), "<div>\n  <p>x\n</") << "no end tag written";
    Edit.SetSelStart(12);
    QTest::keyClick(&Edit, Qt::Key_Return);
    EXPECT_EQ(Edit.Text(), "<div>\n  <p>x\n\n</") << "no indentation kept";

    // The colouring follows the setting, as the View menu does.
    Dialog.ColouringBox->setCurrentIndex(Dialog.ColouringBox->findData("classic"));
    // WriteSettings followed by ApplySettings applies the choice without reopening the dialog, and
    // the View menu's check follows it.
    Dialog.WriteSettings();
    W.Form->ApplySettings();
    EXPECT_TRUE(W.Form->Action("ViewClassicColouring1")->isChecked());
}

} // namespace
