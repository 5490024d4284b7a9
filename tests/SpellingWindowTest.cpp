// The spelling in the window: red waves under exactly the misspelled words a
// reader reads, gone when the word is mended, added to the user's words or
// ignored; the context menu's suggestions; the next mistake; and never a
// change to the document, its undo steps or its modified state.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "EditorWindow.h"
#include "editor/Markwright.h"
#include "Loading.h"
#include "editor/PageColouring.h"
#include "editor/PageSpelling.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"
#include "platform/Speller.h"
#include "platform/State.h"

namespace {

const char* const Page =
    "<!DOCTYPE html>\n"
    "<html lang=\"en-US\">\n"
    "<head><title>Teh title</title>\n"
    "<meta name=\"description\" content=\"A pagge about words\">\n"
    "<style>.mispeled { colr: red }</style>\n"
    "<script>var strnig = 'wrongg';</script>\n"
    "</head>\n"
    "<body>\n"
    "<dvi class=\"clas\">Helo wrold, visit http://exmaple.com/pagge now.</dvi>\n"
    "<img src=\"fotograph.png\" alt=\"A fotograph of caf&eacute;s\">\n"
    "<!-- a coment -->\n"
    "<#speshul tag> &nbspp; fine\n"
    "</body>\n"
    "</html>\n";

class Spelling : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        UseOwnSettings(Dir);
        TProgramState::SetValue("View/ClassicColouring", false);
        TProgramState::SetValue("View/Spelling", true);
        QFile::remove(PersonalWordsFile());
        // No completion list to take the keys typed.
        SetUserSetting("Markwright/Completion", "off");
    }

    TRichEdit& Open(const QString& Text)
    {
        const QString Name = Dir.filePath("page.htm");
        QFile File(Name);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Text.toUtf8());
        File.close();
        W = std::make_unique<TEditorWindow>(QStringList{Name});
        TRichEdit& Edit = W->Editor();
        WaitForTheLoad(Edit);
        QCoreApplication::processEvents();
        Checker()->Finish();
        return Edit;
    }

    TPageSpelling* Checker() const
    {
        auto* Checker = W->Editor().findChild<TPageSpelling*>();
        EXPECT_NE(Checker, nullptr) << "an HTML page is spelled";
        return Checker;
    }

    // The underlined words, in order.
    QStringList Marked() const
    {
        QCoreApplication::processEvents();
        if (TPageSpelling* C = Checker())
            C->Finish();
        QStringList Words;
        for (const QTextEdit::ExtraSelection& Mark : W->Editor().Marks(TRichEdit::TMarkLayer::Spelling))
            Words << Mark.cursor.selectedText();
        // Those about the screen are underlined: here the whole page.
        QStringList Found;
        if (TPageSpelling* C = W->Editor().findChild<TPageSpelling*>())
            for (const QTextCursor& Word : C->Misspelled())
                Found << Word.selectedText();
        EXPECT_EQ(Words, Found);
        return Words;
    }

    QAction* MenuItem(QMenu& Menu, const QString& Begins)
    {
        for (QAction* Item : Menu.actions())
            if (QString(Item->text()).remove('&').startsWith(Begins))
                return Item;
        return nullptr;
    }

    int PositionOf(const QString& Text) const { return static_cast<int>(W->Editor().Text().indexOf(Text)); }

    QTemporaryDir Dir;
    std::unique_ptr<TEditorWindow> W;
};

TEST_F(Spelling, UnderlinesExactlyTheMisspelledWordsAReaderReads)
{
    TRichEdit& Edit = Open(Page);
    EXPECT_EQ(Marked(), (QStringList{"Teh", "pagge", "Helo", "wrold", "fotograph", "coment"}));
    ASSERT_FALSE(Edit.Marks(TRichEdit::TMarkLayer::Spelling).isEmpty());
    const QTextCharFormat Look = Edit.Marks(TRichEdit::TMarkLayer::Spelling).first().format;
    EXPECT_EQ(Look.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
    EXPECT_EQ(Look.underlineColor(), QColor(Qt::red));
    EXPECT_EQ(Checker()->Speller().Language(), "en_US");
}

TEST_F(Spelling, NeverChangesTheDocument)
{
    TRichEdit& Edit = Open(Page);
    ASSERT_FALSE(Marked().isEmpty());
    EXPECT_EQ(Edit.Text(), QString(Page));
    EXPECT_FALSE(Edit.document()->isModified());
    EXPECT_EQ(Edit.document()->availableUndoSteps(), 0);
    for (QTextBlock Block = Edit.document()->begin(); Block.isValid(); Block = Block.next())
        for (const QTextLayout::FormatRange& Range : Block.textFormats())
            EXPECT_NE(Range.format.underlineStyle(), QTextCharFormat::SpellCheckUnderline) << Block.text().toStdString();
}

TEST_F(Spelling, FollowsTyping)
{
    TRichEdit& Edit = Open(Page);
    // Mend "wrold": select it and type the word.
    QTextCursor Select = Edit.textCursor();
    Select.setPosition(PositionOf("wrold"));
    Select.setPosition(PositionOf("wrold") + 5, QTextCursor::KeepAnchor);
    Edit.setTextCursor(Select);
    Edit.setFocus();
    QTest::keyClicks(&Edit, "world");
    EXPECT_EQ(Marked(), (QStringList{"Teh", "pagge", "Helo", "fotograph", "coment"}));
    // A new mistake, and one that a new line break makes.
    Edit.SetSelStart(PositionOf("now."));
    QTest::keyClicks(&Edit, "agian ");
    EXPECT_TRUE(Marked().contains("agian"));
    // Typing "<script>" before the paragraph makes its words a script's.
    Edit.SetSelStart(PositionOf("<dvi"));
    QTest::keyClicks(&Edit, "<script>");
    EXPECT_EQ(Marked(), (QStringList{"Teh", "pagge"}));
}

TEST_F(Spelling, TheMenuMendsAddsAndIgnores)
{
    TRichEdit& Edit = Open(Page);
    {
        QMenu Menu;
        Checker()->AddToMenu(Menu, PositionOf("wrold") + 2);
        QAction* World = MenuItem(Menu, "world");
        ASSERT_NE(World, nullptr) << "the suggestions lead the menu";
        EXPECT_EQ(Menu.actions().first(), World);
        World->trigger();
    }
    EXPECT_TRUE(Edit.Text().contains("Helo world,"));
    EXPECT_FALSE(Marked().contains("wrold"));
    // One undo step brings the word back, with its mark.
    Edit.setFocus();
    QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Edit.Text(), QString(Page));
    EXPECT_FALSE(Edit.document()->isUndoAvailable());
    EXPECT_TRUE(Marked().contains("wrold"));
    QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    {
        QMenu Menu;
        Checker()->AddToMenu(Menu, PositionOf("Helo"));
        ASSERT_NE(MenuItem(Menu, "Add \"Helo\""), nullptr);
        MenuItem(Menu, "Add \"Helo\"")->trigger();
    }
    EXPECT_EQ(Marked(), (QStringList{"Teh", "pagge", "fotograph", "coment"}));
    {
        QMenu Menu;
        Checker()->AddToMenu(Menu, PositionOf("Teh") + 3);
        ASSERT_NE(MenuItem(Menu, "Ignore"), nullptr);
        MenuItem(Menu, "Ignore")->trigger();
    }
    EXPECT_EQ(Marked(), (QStringList{"pagge", "fotograph", "coment"}));
    {
        QMenu Menu;
        Checker()->AddToMenu(Menu, PositionOf("<body>"));  // no mistake there
        EXPECT_TRUE(Menu.actions().isEmpty());
    }
    // The added word lasts; the ignored one was for this session's checker.
    QFile Words(PersonalWordsFile());
    ASSERT_TRUE(Words.open(QIODevice::ReadOnly));
    EXPECT_EQ(Words.readAll(), "Helo\n");
    TSpeller Later("en_US");
    EXPECT_TRUE(Later.Check("Helo"));
    EXPECT_FALSE(Later.Check("Teh"));
}

TEST_F(Spelling, NextMistakeSelectsTheWordsInTurn)
{
    TRichEdit& Edit = Open(Page);
    Edit.SetSelStart(PositionOf("<body>"));
    QAction* Next = W->Form->findChild<QAction*>("EditNextMisspelling1");
    ASSERT_NE(Next, nullptr);
    EXPECT_EQ(Next->shortcut(), QKeySequence("F7"));
    QStringList Selected;
    for (int I = 0; I < 5; ++I) {
        Next->trigger();
        Selected << Edit.textCursor().selectedText();
    }
    EXPECT_EQ(Selected, (QStringList{"Helo", "wrold", "fotograph", "coment", "Teh"}));
}

TEST_F(Spelling, TurnsOffFromTheViewMenu)
{
    Open(Page);
    ASSERT_FALSE(Marked().isEmpty());
    QAction* Toggle = W->Form->findChild<QAction*>("ViewSpelling1");
    ASSERT_NE(Toggle, nullptr);
    Toggle->trigger();
    EXPECT_EQ(W->Editor().findChild<TPageSpelling*>(), nullptr);
    EXPECT_TRUE(W->Editor().Marks(TRichEdit::TMarkLayer::Spelling).isEmpty());
    Toggle->trigger();
    EXPECT_EQ(Marked().size(), 6);
}

TEST_F(Spelling, TakesTheLanguageOfThePageOrTheSetting)
{
    EXPECT_EQ(TPageSpelling::PageLanguage("<!DOCTYPE html>\n<HTML class=x LANG='de-CH'>"), "de-CH");
    EXPECT_EQ(TPageSpelling::PageLanguage("<html>"), "");
    EXPECT_EQ(TPageSpelling::PageLanguage("<htmlx lang=en>"), "");
    // No dictionary for the page's language: the setting's is taken.
    SetUserSetting("Markwright/SpellingLanguage", "en-us");
    Open("<html lang=\"zz\"><p>Helo</p>");
    EXPECT_EQ(Checker()->Speller().Language(), "en_US");
    EXPECT_EQ(Marked(), QStringList{"Helo"});
}

// The dictionaries in Folders as View > Spelling Language lists them: the
// language of each, "" for the desktop's; the one ticked in Ticked.
QStringList LanguageChoices(THtmlForm& Form, QString* Ticked = nullptr)
{
    QMenu* Menu = Form.Action("ViewSpellingLanguage1")->menu();
    EXPECT_NE(Menu, nullptr) << "a menu of its own";
    if (!Menu)
        return {};
    emit Menu->aboutToShow();
    QStringList Languages;
    for (QAction* Item : Menu->actions()) {
        if (Item->isSeparator())
            continue;
        Languages << (Item->isEnabled() ? Item->data().toString() : "(disabled) " + Item->text());
        if (Ticked && Item->isChecked())
            *Ticked = Item->data().toString();
    }
    return Languages;
}

QAction* LanguageChoice(THtmlForm& Form, const QString& Language)
{
    for (QAction* Item : Form.Action("ViewSpellingLanguage1")->menu()->actions())
        if (!Item->isSeparator() && Item->data().toString() == Language)
            return Item;
    return nullptr;
}

QString UserSetting(const QString& Name)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools")
        .value(Name)
        .toString();
}

TEST_F(Spelling, TheLanguageMenuListsTheDictionariesAndTheChoiceLasts)
{
    ChooseOneDocumentPerWindow();  // each page below is read again in the place of the last
    // Two more dictionaries beside the system's: copies of its English one
    // under other names.
    const QString Folder = Dir.filePath("dictionaries");
    ASSERT_TRUE(QDir().mkpath(Folder));
    for (const char* Language : {"en_GB", "de_DE"})
        for (const char* Suffix : {".aff", ".dic"})
            ASSERT_TRUE(QFile::copy(QString("/usr/share/hunspell/en_US") + Suffix, Folder + "/" + Language + Suffix));
    Open(Page);
    W->Form->FDictionaryFolders = [Folder] { return QStringList{Folder, "/usr/share/hunspell"}; };
    QString Ticked = "none";
    EXPECT_EQ(LanguageChoices(*W->Form, &Ticked), (QStringList{"", "de_DE", "en_GB", "en_US"}));
    EXPECT_EQ(Ticked, "") << "the desktop's language until one is chosen";
    EXPECT_EQ(LanguageChoice(*W->Form, "en_GB")->text(), "English (United Kingdom) [en_GB]");

    // Chosen: stored as the setting a person would write; this page says
    // lang="en-US", and its dictionary is there, so it keeps it.
    LanguageChoice(*W->Form, "en_GB")->trigger();
    EXPECT_EQ(UserSetting("Markwright/SpellingLanguage"), "en_GB");
    EXPECT_EQ(Checker()->Speller().Language(), "en_US");
    EXPECT_EQ(W->Form->Note(), "This page names its language: it is spelled in en_US");
    LanguageChoices(*W->Form, &Ticked);
    EXPECT_EQ(Ticked, "en_GB");

    // A page without a language takes the choice; one with German, German.
    struct TCase {
        const char* Page;
        const char* Language;
    };
    const TCase Cases[] = {
        {"<html><p>Helo</p>", "en_GB"},
        {"<html lang=\"de-DE\"><p>Helo</p>", "de_DE"},
        {"<html lang=\"fr\"><p>Helo</p>", "en_GB"},
        {"<html lang=\"en\"><p>Helo</p>", "en_GB"},
    };
    for (const TCase& Case : Cases) {
        const QString Name = Dir.filePath("other.htm");
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Case.Page);
        File.close();
        W->Form->OpenFile(Name);
        WaitForTheLoad(W->Editor());
        QCoreApplication::processEvents();
        ASSERT_NE(Checker(), nullptr) << Case.Page;
        EXPECT_EQ(Checker()->Speller().Language(), Case.Language) << Case.Page;
        EXPECT_EQ(Marked(), QStringList{"Helo"}) << Case.Page;
    }

    // Back to the desktop's language: the key goes from the file.
    LanguageChoice(*W->Form, "")->trigger();
    EXPECT_FALSE(QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools")
                     .contains("Markwright/SpellingLanguage"));
}

TEST_F(Spelling, WithoutADictionaryTheCommandsSayWhy)
{
    Open(Page);
    const QString Empty = Dir.filePath("no-dictionaries");
    ASSERT_TRUE(QDir().mkpath(Empty));
    W->Form->FDictionaryFolders = [Empty] { return QStringList{Empty}; };
    QAction* Toggle = W->Form->Action("ViewSpelling1");
    Toggle->trigger();
    Toggle->trigger();
    ASSERT_TRUE(Toggle->isChecked());
    EXPECT_EQ(W->Editor().findChild<TPageSpelling*>(), nullptr);
    EXPECT_TRUE(W->Editor().Marks(TRichEdit::TMarkLayer::Spelling).isEmpty());
    const QString Why = "Spelling is off: no Hunspell dictionary is installed (Debian: hunspell-en-us or another "
                        "hunspell-* package)";
    EXPECT_EQ(W->Form->Note(), Why);
    W->Form->ShowNote("");
    W->Form->Action("EditNextMisspelling1")->trigger();
    EXPECT_EQ(W->Form->Note(), Why) << "F7 says why too";
    EXPECT_EQ(LanguageChoices(*W->Form), QStringList{"(disabled) No dictionaries are installed"});

    // Dictionaries, but none for the language asked.
    const QString Other = Dir.filePath("other-dictionaries");
    ASSERT_TRUE(QDir().mkpath(Other));
    for (const char* Suffix : {".aff", ".dic"})
        ASSERT_TRUE(QFile::copy(QString("/usr/share/hunspell/en_US") + Suffix, Other + "/xx_XX" + Suffix));
    W->Form->FDictionaryFolders = [Other] { return QStringList{Other}; };
    SetUserSetting("Markwright/SpellingLanguage", "fr_FR");
    W->Form->Action("EditNextMisspelling1")->trigger();
    EXPECT_EQ(W->Form->Note(), "Spelling is off: no dictionary for \"fr_FR\" is installed; choose one in View > "
                               "Spelling Language");
    // Spelling turned off says so, not the dictionaries.
    Toggle->trigger();
    W->Form->Action("EditNextMisspelling1")->trigger();
    EXPECT_EQ(W->Form->Note(), "Spelling is off (View > Check Spelling)");
}

// An edit while the background check is still on its way through the page:
// the lines it touched are checked again, and the check then goes on where
// it was, to the page's end.
TEST_F(Spelling, AnEditDuringTheCheckLeavesNoLineUnchecked)
{
    constexpr int Lines = 20000;
    QString Text = "<html lang=\"en\">\n";
    for (int Line = 0; Line < Lines; ++Line)
        Text += "<p>Helo</p>\n";
    const QString Name = Dir.filePath("long.htm");
    {
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text.toUtf8());
    }
    W = std::make_unique<TEditorWindow>(QStringList{Name});
    TRichEdit& Edit = W->Editor();
    WaitForTheLoad(Edit);
    // The check under way: some lines underlined, more to come.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        TPageSpelling* C = Edit.findChild<TPageSpelling*>();
        return C && C->Busy() && C->Misspelled().size() > 0;
    }, 20000));
    ASSERT_LT(Checker()->Misspelled().size(), Lines) << "the check had to be under way";
    QTextCursor At(Edit.document());
    At.setPosition(Edit.Page().PositionOf({2, 3}));
    At.insertText("Teh ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Checker()->Busy(); }, 60000));
    EXPECT_EQ(Checker()->Misspelled().size(), Lines + 1) << "every line checked, without Finish";
    // Underlined: the lines about the screen.
    const qsizetype Underlined = Edit.Marks(TRichEdit::TMarkLayer::Spelling).size();
    EXPECT_GT(Underlined, 1);
    EXPECT_LT(Underlined, 500);
    // Scrolled to the end: the marks there.
    Edit.SetSelStart(Edit.TextLength());
    Edit.ensureCursorVisible();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto& Marks = Edit.Marks(TRichEdit::TMarkLayer::Spelling);
        return !Marks.isEmpty() && Edit.Page().LineAt(Marks.last().cursor.position()).Number == Lines;
    }, 5000)) << "the last line's word underlined; the last underlined is on line "
               << (Edit.Marks(TRichEdit::TMarkLayer::Spelling).isEmpty()
                       ? -1
                       : Edit.Page().LineAt(Edit.Marks(TRichEdit::TMarkLayer::Spelling).last().cursor.position()).Number)
               << ", the first visible " << Edit.Page().LineAt(Edit.cursorForPosition(QPoint(0, 0)).position()).Number;
}

}  // namespace
