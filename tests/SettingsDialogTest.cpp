// The settings dialog's settings of the text, the view and new documents:
// what the dialog writes is the key a person would write, read back as
// written, a hand-written file is read as meant, and the window follows
// the file both ways with the View menu.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <functional>

#include "editor/SettingsDialog.h"
#include "editor/ViewSettings.h"
#include "editor/PageSpelling.h"
#include "platform/LineNumbers.h"
#include "platform/Speller.h"
#include "tests/Loading.h"
#include "platform/State.h"
#include "platform/ViewZoom.h"
#include "tests/EditorWindow.h"

namespace {

// Builds a new QSettings object on the per-user INI file under the program's organisation and
// application names; every check of what the dialog wrote reads the file through it.
QSettings UserFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools");
}

QString UserSetting(const QString& Name)
{
    // A missing key gives an invalid QVariant, whose text is empty, so here an absent key and an
    // empty value look the same.
    return UserFile().value(Name).toString();
}

void Choose(QComboBox& Box, const QString& Data)
{
    // findData gives -1 when no item carries that data. The ASSERT then fails the test and returns
    // from this helper only, so setCurrentIndex is never called with -1.
    const int At = Box.findData(Data);
    ASSERT_GE(At, 0) << Data.toStdString();
    Box.setCurrentIndex(At);
}

// What a box shows, as the test compares it.
QString Shown(const TSettingsDialog& D)
{
    // Booleans turn into "0" or "1", and the ten values are joined with '|', so one string
    // comparison covers every box at once.
    return QStringList{QString::number(D.FontSizeBox->value()), QString::number(D.TabWidthBox->value()),
                       QString::number(D.WordWrapBox->isChecked()), QString::number(D.LineNumbersBox->isChecked()),
                       QString::number(D.CurrentLineBox->isChecked()), QString::number(D.WhiteSpaceBox->isChecked()),
                       D.EncodingBox->currentData().toString(), D.LineBreakBox->currentData().toString(),
                       D.TemplatesEdit->text(), D.CompanionEdit->text()}
        .join('|');
}

} // namespace

TEST(SettingsDialog, WritesEachSettingUnderItsOwnKeyAndShowsItAgain)
{
    // Each row changes one box, names the key it must land under and the text expected there. The
    // minimum of a spin box stands for the page's own value, and so does index 0 of the encoding
    // box or the line-break item with empty data. Choosing any of these must leave the key out of
    // the file.
    const struct {
        const char* Name;
        std::function<void(TSettingsDialog&)> Set;
        const char* Key;
        const char* Written;  // "" for no key
    } Cases[] = {
        {"a font size", [](TSettingsDialog& D) { D.FontSizeBox->setValue(12); }, "Markwright/FontSize", "12"},
        {"the page's own size", [](TSettingsDialog& D) { D.FontSizeBox->setValue(D.FontSizeBox->minimum()); },
         "Markwright/FontSize", ""},
        {"a tab width", [](TSettingsDialog& D) { D.TabWidthBox->setValue(4); }, "Markwright/TabWidth", "4"},
        {"the page's own tabs", [](TSettingsDialog& D) { D.TabWidthBox->setValue(D.TabWidthBox->minimum()); },
         "Markwright/TabWidth", ""},
        {"no word wrap", [](TSettingsDialog& D) { D.WordWrapBox->setChecked(false); }, "Markwright/WordWrap", "off"},
        {"word wrap", [](TSettingsDialog& D) { D.WordWrapBox->setChecked(true); }, "Markwright/WordWrap", "on"},
        {"no line numbers", [](TSettingsDialog& D) { D.LineNumbersBox->setChecked(false); }, "Markwright/LineNumbers",
         "off"},
        {"no current line", [](TSettingsDialog& D) { D.CurrentLineBox->setChecked(false); }, "Markwright/CurrentLine",
         "off"},
        {"white space", [](TSettingsDialog& D) { D.WhiteSpaceBox->setChecked(true); }, "Markwright/WhiteSpace", "on"},
        {"code page 1252", [](TSettingsDialog& D) { Choose(*D.EncodingBox, "windows-1252"); }, "Html Editor/Encoding",
         "windows-1252"},
        {"a legacy encoding", [](TSettingsDialog& D) { Choose(*D.EncodingBox, "KOI8-R"); }, "Html Editor/Encoding",
         "KOI8-R"},
        {"UTF-8", [](TSettingsDialog& D) { D.EncodingBox->setCurrentIndex(0); }, "Html Editor/Encoding", ""},
        {"LF", [](TSettingsDialog& D) { Choose(*D.LineBreakBox, "LF"); }, "Html Editor/LineBreak", "LF"},
        {"CR LF", [](TSettingsDialog& D) { Choose(*D.LineBreakBox, "CRLF"); }, "Html Editor/LineBreak", "CRLF"},
        {"the template's breaks", [](TSettingsDialog& D) { Choose(*D.LineBreakBox, ""); }, "Html Editor/LineBreak", ""},
        {"a templates folder", [](TSettingsDialog& D) { D.TemplatesEdit->setText("/srv/templates"); },
         "Html Templates/Path", "/srv/templates"},
        {"a companion", [](TSettingsDialog& D) { D.CompanionEdit->setText("/opt/wickett/wickett"); },
         "Html Wickett/Path", "/opt/wickett/wickett"},
    };
    // One window serves every row, so its dialog keeps the boxes of the row before. Re-reading the
    // file first makes each row differ from the file only in the box it sets.
    TEditorWindow W;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSettingsDialog& Dialog = W.Form->SettingsDialog();
        Dialog.ReadSettings();
        C.Set(Dialog);
        // The change is captured across all ten boxes. The freshly built dialog below must match
        // every one of them, not only the box changed, so construction alone must read the whole
        // file.
        const QString Before = Shown(Dialog);
        Dialog.WriteSettings();
        EXPECT_EQ(UserSetting(C.Key), C.Written);
        // The expected text is non-empty exactly when a key is expected. This tells "written as
        // empty" apart from "not written", which UserSetting cannot do.
        EXPECT_EQ(UserFile().contains(C.Key), *C.Written != 0);
        TSettingsDialog Again(nullptr);
        EXPECT_EQ(Shown(Again), Before);
    }
}

TEST(SettingsDialog, ReadsAHandWrittenFileAsMeantAndKeepsWhatItCannotShow)
{
    // The file is written the way a person might write it: a number with spaces around it, a word
    // where a number belongs, other spellings of yes and no, and other names for an encoding and a
    // line break.
    SetUserSetting("Markwright/FontSize", " 14 ");
    SetUserSetting("Markwright/TabWidth", "wide");
    SetUserSetting("Markwright/WordWrap", "false");
    SetUserSetting("Markwright/LineNumbers", "No");
    SetUserSetting("Markwright/WhiteSpace", "YES");
    SetUserSetting("Html Editor/Encoding", "latin1");
    SetUserSetting("Html Editor/LineBreak", "unix");
    TSettingsDialog Dialog(nullptr);
    EXPECT_EQ(Dialog.FontSizeBox->value(), 14);
    // "wide" is no number, so the tab width falls to the spin box minimum, which stands for the
    // page's own tabs.
    EXPECT_EQ(Dialog.TabWidthBox->value(), Dialog.TabWidthBox->minimum()) << "no number: the page's own";
    EXPECT_FALSE(Dialog.WordWrapBox->isChecked());
    EXPECT_FALSE(Dialog.LineNumbersBox->isChecked());
    EXPECT_TRUE(Dialog.CurrentLineBox->isChecked()) << "no key: on";
    EXPECT_TRUE(Dialog.WhiteSpaceBox->isChecked());
    EXPECT_EQ(Dialog.EncodingBox->currentData().toString(), "windows-1252") << "latin1 is read as code page 1252";
    EXPECT_EQ(Dialog.LineBreakBox->currentData().toString(), "LF");

    // The encoding box has no item for this text. Reading and then writing with no box touched
    // must leave the text as it was, not replace it with whatever the box happens to show.
    SetUserSetting("Html Editor/Encoding", "x-not-an-encoding");
    Dialog.ReadSettings();
    Dialog.WriteSettings();
    EXPECT_EQ(UserSetting("Html Editor/Encoding"), "x-not-an-encoding") << "OK changes no setting unasked";
}

TEST(SettingsDialog, TheWindowFollowsTheDialogAndTheViewMenuTheDialog)
{
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    // The tab distance is taken before the dialog runs, so the later check can show that a width
    // of four characters changed it.
    const qreal OwnTabs = E.tabStopDistance();
    const auto* Numbers = W.Form->findChild<TLineNumberArea*>();
    ASSERT_TRUE(W.Form->Action("ViewWordWrap1")->isChecked());
    ASSERT_TRUE(Numbers->Shown());

    // A zero-delay timer fires only from an event loop, so this callback runs inside the dialog's
    // own loop once the Tools settings action below opens it. That action returns only after the
    // dialog closes, which is why the checks after it see the result.
    TSettingsDialog& Dialog = W.Form->SettingsDialog();
    // As a person would: the dialog comes up, its boxes are set, OK.
    QTimer::singleShot(0, &Dialog, [&] {
        Dialog.WordWrapBox->setChecked(false);
        Dialog.LineNumbersBox->setChecked(false);
        Dialog.CurrentLineBox->setChecked(false);
        Dialog.WhiteSpaceBox->setChecked(true);
        Dialog.FontSizeBox->setValue(15);
        Dialog.TabWidthBox->setValue(4);
        // Return in the spin box reaches the dialog's default button, standing in for a click on
        // OK.
        QTest::keyClick(Dialog.FontSizeBox, Qt::Key_Return);
    });
    W.Form->Action("ToolsSettings1")->trigger();
    EXPECT_FALSE(W.Form->Action("ViewWordWrap1")->isChecked());
    EXPECT_EQ(E.lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(W.Form->Action("ViewLineNumbers1")->isChecked());
    EXPECT_FALSE(Numbers->Shown());
    EXPECT_FALSE(W.Form->Action("ViewCurrentLine1")->isChecked());
    EXPECT_TRUE(W.Form->Action("ViewWhiteSpace1")->isChecked());
    EXPECT_TRUE(E.document()->defaultTextOption().flags().testFlag(QTextOption::ShowTabsAndSpaces));
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 1.5) << "15 points against the page's 10";
    const qreal FourCharacters = E.tabStopDistance();
    EXPECT_NE(FourCharacters, OwnTabs);
    EXPECT_FALSE(E.Modified()) << "a setting is no edit";

    // The zoom goes on from the size chosen, and back to it.
    W.Form->Action("ViewZoomIn1")->trigger();
    // Zooming in widens the tabs too, so the tab width is measured in the zoomed font. Resetting
    // goes back to 1.5, the size chosen in the dialog, not to 1.0, with the same tab distance.
    EXPECT_GT(E.tabStopDistance(), FourCharacters);
    W.Form->Action("ViewZoomReset1")->trigger();
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 1.5);
    EXPECT_DOUBLE_EQ(E.tabStopDistance(), FourCharacters);

    // The View menu changes the same settings that the dialog shows.
    W.Form->Action("ViewWordWrap1")->trigger();
    W.Form->Action("ViewWhiteSpace1")->trigger();
    EXPECT_EQ(UserSetting("Markwright/WordWrap"), "on");
    EXPECT_EQ(UserSetting("Markwright/WhiteSpace"), "off");
    Dialog.ReadSettings();
    EXPECT_TRUE(Dialog.WordWrapBox->isChecked());
    EXPECT_FALSE(Dialog.WhiteSpaceBox->isChecked());

    // Cancel changes nothing.
    QTimer::singleShot(0, &Dialog, [&] {
        // Escape rejects the dialog. The box unchecked here must reach neither the View menu nor
        // the file.
        Dialog.WordWrapBox->setChecked(false);
        QTest::keyClick(Dialog.WordWrapBox, Qt::Key_Escape);
    });
    W.Form->Action("ToolsSettings1")->trigger();
    EXPECT_TRUE(W.Form->Action("ViewWordWrap1")->isChecked());
    EXPECT_EQ(UserSetting("Markwright/WordWrap"), "on");
}

TEST(SettingsDialog, AHandWrittenFileSetsTheWindowAtStartAndNewDocumentsTakeItsEncodingAndBreaks)
{
    // These are written before the window exists, so the window applies them while it is being
    // built. A font size of 20 against the page's 10 gives a zoom of 2.0.
    SetUserSetting("Markwright/WordWrap", "off");
    SetUserSetting("Markwright/CurrentLine", "off");
    SetUserSetting("Markwright/FontSize", "20");
    SetUserSetting("Markwright/TabWidth", "8");
    SetUserSetting("Html Editor/Encoding", "windows-1252");
    SetUserSetting("Html Editor/LineBreak", "LF");
    TEditorWindow W;
    TRichEdit& E = W.Editor();
    EXPECT_FALSE(W.Form->Action("ViewWordWrap1")->isChecked());
    EXPECT_EQ(E.lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(W.Form->Action("ViewCurrentLine1")->isChecked());
    EXPECT_DOUBLE_EQ(E.Zoom().Factor(), 2.0);
    // The encoding and line-break keys set what a new, empty document starts with. Loading nothing
    // is not an edit, so the document stays unmodified.
    EXPECT_EQ(E.Encoding(), Cp1252Encoding());
    EXPECT_STREQ(E.LineBreak(), "\n");
    EXPECT_FALSE(E.Modified());

    // Eight characters are twice four.
    const qreal Eight = E.tabStopDistance();
    // ApplySettings re-reads the file on the live window, with no new window. The near comparison
    // allows for a width of four not being exactly half of eight in pixels.
    SetUserSetting("Markwright/TabWidth", "4");
    W.Form->ApplySettings();
    EXPECT_NEAR(E.tabStopDistance() * 2, Eight, 0.01);

    // "CR LF" here has a space, unlike the "CRLF" the dialog writes, and a new window must still
    // read it as CR LF.
    SetUserSetting("Html Editor/LineBreak", "CR LF");
    TEditorWindow Next;
    EXPECT_STREQ(Next.Editor().LineBreak(), "\r\n");
}

TEST(SettingsDialog, AViewChoiceRememberedBeforeItWasASettingHoldsUntilTheSettingIsWritten)
{
    // Word wrap is kept only in the program state under the View key, and the user settings leave
    // it unset. The state value then decides both the menu item and the dialog box.
    TProgramState::SetValue("View/WordWrap", false);
    {
        TEditorWindow W;
        EXPECT_FALSE(W.Form->Action("ViewWordWrap1")->isChecked());
        EXPECT_FALSE(W.Form->SettingsDialog().WordWrapBox->isChecked());
    }
    // The braces closed the first window before this point. Once the user setting is written as
    // "on", it outweighs the false still kept in the program state.
    SetUserSetting("Markwright/WordWrap", "on");
    TEditorWindow W;
    EXPECT_TRUE(W.Form->Action("ViewWordWrap1")->isChecked());
}

TEST(SettingsDialog, OffersTheDictionariesOfTheLanguageMenuAndOkSpellsInTheOneChosen)
{
    QTemporaryDir Dir;
    const QString Folder = Dir.filePath("dictionaries");
    ASSERT_TRUE(QDir().mkpath(Folder));
    for (const char* Suffix : {".aff", ".dic"})
        ASSERT_TRUE(QFile::copy(QString("/usr/share/hunspell/en_US") + Suffix, Folder + "/en_GB" + Suffix));
    TProgramState::SetValue("View/ClassicColouring", false);
    // Spelling is switched on in the program state before the window is made, so the page gets a
    // spelling checker.
    TProgramState::SetValue("View/Spelling", true);
    const QString Page = Dir.filePath("page.htm");
    QFile File(Page);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("<html><p>Helo</p>\n");
    File.close();
    TEditorWindow W({Page});
    // The form is made to list the temporary folder before the system folder when it looks for
    // dictionaries.
    W.Form->FDictionaryFolders = [Folder] { return QStringList{Folder, "/usr/share/hunspell"}; };
    WaitForTheLoad(W.Editor());

    TSettingsDialog& Dialog = W.Form->SettingsDialog();
    QStringList Offered;
    QTimer::singleShot(0, &Dialog, [&] {
        // The items are recorded as "data=text" pairs while the dialog is still open, before OK
        // closes it.
        for (int At = 0; At < Dialog.SpellingLanguageBox->count(); ++At)
            Offered << Dialog.SpellingLanguageBox->itemData(At).toString() + "=" +
                           Dialog.SpellingLanguageBox->itemText(At);
        Choose(*Dialog.SpellingLanguageBox, "en_GB");
        QTest::keyClick(Dialog.SpellingLanguageBox, Qt::Key_Return);
    });
    W.Form->Action("ToolsSettings1")->trigger();
    // There are three items. The first is the desktop's language with empty data, then en_GB from
    // the temporary folder; the third is not checked here.
    ASSERT_EQ(Offered.size(), 3);
    EXPECT_TRUE(Offered[0].startsWith("=The Desktop's Language")) << Offered.join(", ").toStdString();
    EXPECT_EQ(Offered[1], "en_GB=English (United Kingdom) [en_GB]");
    EXPECT_EQ(UserSetting("Markwright/SpellingLanguage"), "en_GB");
    // OK must apply the chosen language to the spelling checker of the open page, not just write
    // it to the file.
    auto* Checker = W.Editor().findChild<TPageSpelling*>();
    ASSERT_NE(Checker, nullptr);
    EXPECT_EQ(Checker->Speller().Language(), "en_GB");
}

// The yes-or-no settings read "off", "no" and "0" as off wherever they are
// read, as the dialog shows them; Qt's own reading of a string as a truth
// takes anything but "false" and "0" for true.
TEST(SettingsDialog, OffWrittenByHandIsOffForTheDocumentSettings)
{
    const struct {
        const char* Value;
        bool On;
    } Values[] = {{"off", false}, {"No", false}, {"0", false}, {"false", false}, {"", false},
                  {"on", true},   {"TRUE", true}, {"yes", true}, {" 1 ", true}};
    for (const auto& V : Values) {
        SCOPED_TRACE(V.Value);
        SetUserSetting("Markwright/OneDocumentPerWindow", V.Value);
        SetUserSetting("Markwright/RestoreSession", V.Value);
        SetUserSetting("Markwright/SaveWithoutDialog", V.Value);
        // The form's static readers and the dialog's boxes must agree on each spelling.
        EXPECT_EQ(THtmlForm::OneDocumentPerWindow(), V.On);
        EXPECT_EQ(THtmlForm::RestoresSession(), V.On);
        TSettingsDialog Dialog(nullptr);
        EXPECT_EQ(Dialog.OneDocumentPerWindowBox->isChecked(), V.On);
        EXPECT_EQ(Dialog.RestoreSessionBox->isChecked(), V.On);
        EXPECT_EQ(Dialog.SaveWithoutDialogBox->isChecked(), V.On);
    }
    TSettingsDialog Dialog(nullptr);
    Dialog.OneDocumentPerWindowBox->setChecked(false);
    Dialog.RestoreSessionBox->setChecked(true);
    Dialog.WriteSettings();
    // These document settings are written back as "false" and "true", unlike the view keys, which
    // the dialog writes as "off" and "on".
    EXPECT_EQ(UserSetting("Markwright/OneDocumentPerWindow"), "false");
    EXPECT_EQ(UserSetting("Markwright/RestoreSession"), "true");
}

TEST(SettingsDialog, SaveWithoutDialogWrittenOffByHandAsksForTheName)
{
    QTemporaryDir Dir;
    const QString Page = Dir.filePath("page.htm");
    QFile File(Page);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("<p>x</p>\n");
    File.close();
    for (const auto& [Value, Asked] : {std::pair{"off", 1}, std::pair{"on", 0}}) {
        SCOPED_TRACE(Value);
        SetUserSetting("Markwright/SaveWithoutDialog", Value);
        TEditorWindow W({Page});
        WaitForTheLoad(W.Editor());
        int Asks = 0;
        // This stands in for the save dialog and counts how often it is asked. Returning the
        // proposed name saves to the same path, so in both runs the document ends up unmodified.
        W.Form->FSaveDialog = [&](const QString& Proposed) {
            ++Asks;
            return Proposed;
        };
        W.Editor().moveCursor(QTextCursor::End);
        // Typing one character gives Save a change to write.
        Type(W.Editor(), "y");
        W.Form->Action("FileSave1")->trigger();
        EXPECT_EQ(Asks, Asked);
        EXPECT_FALSE(W.Editor().Modified());
    }
}
