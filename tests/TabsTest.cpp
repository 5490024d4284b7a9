// Several documents in one window, each in a tab with everything a document
// has: its file, encoding, undo, modified mark, file watch and recovery copy.
// The window's commands act on the current tab; closing asks about each
// document with changes; one document per window keeps New and Open
// replacing the document after asking.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <memory>

#include "EditorWindow.h"
#include "Loading.h"
#include "editor/DocumentGuard.h"
#include "editor/DocumentStatus.h"
#include "editor/PageCheckPanel.h"
#include "editor/PageDocument.h"
#include "platform/FileWatch.h"
#include "platform/PageText.h"
#include "base/Encoding.h"

namespace {

QByteArray ReadBytes(const QString& FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(missing)");
}

class Tabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        UseOwnSettings(Dir);
        SetMessageHook([this](const QString& Caption, const QString& Message) {
            Messages << Caption + ": " + Message;
            if (Answers.empty())
                return QMessageBox::Ok;
            const QMessageBox::StandardButton Next = Answers.front();
            Answers.pop_front();
            return Next;
        });
    }
    void TearDown() override
    {
        Form.reset();
        SetMessageHook(nullptr);
    }

    void SetSetting(const QString& Key, const QString& Value)
    {
        SetUserSetting("Markwright/" + Key, Value);
    }

    QString Page(const QString& Name, const QByteArray& Bytes)
    {
        const QString FileName = Dir.filePath(Name);
        QFile File(FileName);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Bytes);
        return QFileInfo(FileName).absoluteFilePath();
    }

    THtmlForm& Start(const QStringList& Arguments = {})
    {
        Form = std::make_unique<THtmlForm>(Arguments);
        // The user saves each document under its own name.
        Form->FSaveDialog = [this](const QString&) { return Form->FileName(); };
        Form->show();
        Form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        QTest::qWait(50);
        WaitForTheLoad(Form->Editor());
        return *Form;
    }

    void Open(const QString& FileName)
    {
        Form->FOpenDialog = [FileName] { return FileName; };
        Form->Action("FileOpen1")->trigger();
        WaitForTheLoad(Form->Editor());
    }

    void Type(const QString& Text)
    {
        Form->Editor().setFocus();
        QTest::keyClicks(&Form->Editor(), Text);
    }

    QStringList TabTexts() const
    {
        QStringList Texts;
        for (int I = 0; I < Form->Tabs().count(); ++I)
            Texts << Form->Tabs().tabText(I);
        return Texts;
    }

    QTemporaryDir Dir;
    std::unique_ptr<THtmlForm> Form;
    QStringList Messages;
    std::deque<QMessageBox::StandardButton> Answers;
};

} // namespace

// The new document of the start makes way for the first file opened; each
// file after it opens in a tab of its own, named by the file, its path as the
// tip; a file already open goes to its tab, however its path is spelt.
TEST_F(Tabs, FilesOpenInTabsAndAFileOpenAlreadyGoesToItsTab)
{
    const QString A = Page("a.htm", "<p>a</p>\n"), B = Page("b.css", "p { color: red }\n");
    ASSERT_TRUE(QDir(Dir.path()).mkdir("sub"));
    Start();
    ASSERT_EQ(Form->DocumentCount(), 1);
    Open(A);
    EXPECT_EQ(TabTexts(), QStringList{"a.htm"}) << "the untouched new document is replaced";
    Open(B);
    EXPECT_EQ(TabTexts(), (QStringList{"a.htm", "b.css"}));
    EXPECT_EQ(Form->Tabs().currentIndex(), 1);
    EXPECT_EQ(Form->Tabs().tabToolTip(1), B);
    EXPECT_EQ(Form->Editor().Text(), "p { color: red }\n");

    Open(Dir.filePath("sub/../a.htm"));
    EXPECT_EQ(Form->DocumentCount(), 2) << "no second tab of the same file";
    EXPECT_EQ(Form->Tabs().currentIndex(), 0);
    EXPECT_EQ(Form->Editor().Text(), "<p>a</p>\n");
    EXPECT_EQ(Form->FileName(), A);

    // A file that cannot be opened leaves no tab behind.
    Messages.clear();
    Open(Dir.filePath("missing.htm"));
    EXPECT_EQ(Form->DocumentCount(), 2);
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_EQ(Form->FileName(), A);
}

// Each tab keeps its own text, undo and modified mark; the caption, the
// status bar's panels and the edit actions follow the tab shown.
TEST_F(Tabs, TheWindowFollowsTheCurrentTab)
{
    const QString A = Page("a.htm", "<p>a</p>\n"), B = Page("b.htm", "<p>b</p>\r\n");
    Start({A, B});
    ASSERT_EQ(Form->DocumentCount(), 2);
    EXPECT_EQ(Form->Tabs().currentIndex(), 0) << "the first file named is shown";
    Type("x");
    EXPECT_EQ(TabTexts(), (QStringList{"*a.htm", "b.htm"}));
    EXPECT_TRUE(Form->Action("EditUndo1")->isEnabled());
    EXPECT_EQ(ShownCaption(*Form), QString("Quorvane Markwright - %1*").arg(A));

    Form->Tabs().setCurrentIndex(1);
    EXPECT_EQ(ShownCaption(*Form), QString("Quorvane Markwright - %1").arg(B));
    EXPECT_FALSE(Form->Action("EditUndo1")->isEnabled()) << "b has nothing to undo";
    EXPECT_EQ(Form->DocumentStatus().LineBreak->text(), "CR LF");
    EXPECT_EQ(Form->DocumentStatus().Modified->text(), "");
    Form->Action("EditUndo1")->trigger();
    EXPECT_EQ(Form->Editor().Text(), "<p>b</p>\n");

    Form->Tabs().setCurrentIndex(0);
    EXPECT_EQ(Form->DocumentStatus().LineBreak->text(), "LF");
    EXPECT_EQ(Form->DocumentStatus().Modified->text(), "Modified");
    Form->Action("EditUndo1")->trigger();
    EXPECT_EQ(Form->Editor().Text(), "<p>a</p>\n");
    EXPECT_EQ(TabTexts(), (QStringList{"a.htm", "b.htm"}));

    // Ctrl+S saves the current tab's document only.
    Form->Tabs().setCurrentIndex(1);
    Type("y");
    Form->Action("FileSave1")->trigger();
    EXPECT_EQ(ReadBytes(B), "y<p>b</p>\r\n");
    EXPECT_EQ(ReadBytes(A), "<p>a</p>\n");
}

// Ctrl+Tab and Ctrl+PgDown go to the next tab, round at the end; Ctrl+PgUp
// to the one before; the middle button closes a tab.
TEST_F(Tabs, KeysGoFromTabToTabAndTheMiddleButtonCloses)
{
    Start({Page("a.htm", "a"), Page("b.htm", "b"), Page("c.htm", "c")});
    ASSERT_EQ(Form->DocumentCount(), 3);
    const struct {
        QKeyCombination Key;
        int Then;
    } Steps[] = {
        {Qt::CTRL | Qt::Key_Tab, 1},      {Qt::CTRL | Qt::Key_PageDown, 2}, {Qt::CTRL | Qt::Key_Tab, 0},
        {Qt::CTRL | Qt::Key_PageUp, 2},   {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, 1},
    };
    for (const auto& Step : Steps) {
        QTest::keyClick(&Form->Editor(), Step.Key.key(), Step.Key.keyboardModifiers());
        EXPECT_EQ(Form->Tabs().currentIndex(), Step.Then) << QKeySequence(Step.Key).toString().toStdString();
        EXPECT_TRUE(Form->Editor().hasFocus()) << "the text of the tab shown takes the keys";
    }
    QTabBar& Bar = *Form->Tabs().tabBar();
    QTest::mouseClick(&Bar, Qt::MiddleButton, {}, Bar.tabRect(0).center());
    EXPECT_EQ(TabTexts(), (QStringList{"b.htm", "c.htm"}));
}

// Close asks about a document with changes: Cancel keeps it, No closes it as
// it is on disk; the last tab closed leaves a new document.
TEST_F(Tabs, CloseAsksAboutChangesAndTheLastLeavesANewDocument)
{
    const QString A = Page("a.htm", "<p>a</p>\n"), B = Page("b.htm", "<p>b</p>\n");
    Start({A, B});
    Form->Tabs().setCurrentIndex(1);
    Type("changed ");
    Answers = {QMessageBox::Cancel};
    Form->Action("FileClose1")->trigger();
    EXPECT_EQ(Form->DocumentCount(), 2);
    EXPECT_EQ(Messages, QStringList{"Confirm: The file has been modified. Do you want to save it?"});
    Answers = {QMessageBox::No};
    Form->Action("FileClose1")->trigger();
    EXPECT_EQ(TabTexts(), QStringList{"a.htm"});
    EXPECT_EQ(ReadBytes(B), "<p>b</p>\n");

    Messages.clear();
    Form->Action("FileClose1")->trigger();
    EXPECT_TRUE(Messages.isEmpty()) << "nothing to ask of an unchanged document";
    EXPECT_EQ(TabTexts(), QStringList{"Untitled"});
    EXPECT_EQ(Form->Editor().Text(), QString(THtmlForm::DefaultTemplate));
    EXPECT_FALSE(Form->Editor().Modified());
    EXPECT_FALSE(Form->Editor().CanUndo());
}

// Closing the window asks about each document with changes, showing it:
// Yes to All saves it and every one after, No to All saves none of them,
// Cancel keeps the window and every document as it was.
TEST_F(Tabs, ClosingTheWindowAsksAboutEachDocumentWithChanges)
{
    const struct {
        const char* Name;
        std::deque<QMessageBox::StandardButton> Answers;
        bool Closed;
        QByteArray A, B, C;  // the files afterwards
    } Cases[] = {
        {"Yes to All", {QMessageBox::YesToAll}, true, "1<p>a</p>\n", "<p>b</p>\n", "3<p>c</p>\n"},
        {"No, then Yes to All", {QMessageBox::No, QMessageBox::YesToAll}, true, "<p>a</p>\n", "<p>b</p>\n",
         "3<p>c</p>\n"},
        {"No to All", {QMessageBox::NoToAll}, true, "<p>a</p>\n", "<p>b</p>\n", "<p>c</p>\n"},
        {"Yes, then Cancel", {QMessageBox::Yes, QMessageBox::Cancel}, false, "1<p>a</p>\n", "<p>b</p>\n",
         "<p>c</p>\n"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString A = Page("a.htm", "<p>a</p>\n"), B = Page("b.htm", "<p>b</p>\n"),
                      C = Page("c.htm", "<p>c</p>\n");
        Start({A, B, C});
        Type("1");
        Form->Tabs().setCurrentIndex(2);
        Type("3");
        Form->Tabs().setCurrentIndex(1);
        Messages.clear();
        Answers = Case.Answers;
        EXPECT_EQ(Form->close(), Case.Closed);
        EXPECT_EQ(Messages.value(0), QString("Confirm: The file \"%1\" has been modified. Do you want to save it?").arg(A));
        if (Case.Answers.front() != QMessageBox::YesToAll && Case.Answers.front() != QMessageBox::NoToAll) {
            EXPECT_EQ(Messages.value(1),
                      QString("Confirm: The file \"%1\" has been modified. Do you want to save it?").arg(C));
        }
        EXPECT_EQ(Messages.size(), static_cast<qsizetype>(Case.Answers.size()));
        EXPECT_EQ(ReadBytes(A), Case.A);
        EXPECT_EQ(ReadBytes(B), Case.B);
        EXPECT_EQ(ReadBytes(C), Case.C);
        if (!Case.Closed) {
            EXPECT_EQ(Form->DocumentCount(), 3);
            EXPECT_EQ(Form->FileName(), C) << "the document asked about last is shown";
            EXPECT_TRUE(Form->Editor().Modified());
        }
        Answers = {QMessageBox::NoToAll, QMessageBox::No};
        Form.reset();
    }
}

// One document with changes is asked about as Close asks.
TEST_F(Tabs, ClosingTheWindowWithOneDocumentChangedAsksTheSingleQuestion)
{
    Start({Page("a.htm", "a"), Page("b.htm", "b")});
    Form->Tabs().setCurrentIndex(1);
    Type("x");
    Form->Tabs().setCurrentIndex(0);
    Answers = {QMessageBox::Cancel};
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Messages, QStringList{"Confirm: The file has been modified. Do you want to save it?"});
    EXPECT_EQ(Form->Tabs().currentIndex(), 1) << "the document asked about is shown";
}

// Each tab's document has its own recovery copy, written by its timer or at
// once when the session or a signal ends the editor, and the next start
// offers each back, in a tab of its own.
TEST_F(Tabs, EachTabHasItsRecoveryCopyAndEachComesBack)
{
    const std::pair<const char*, std::function<void(THtmlForm&)>> Ways[] = {
        {"the timer",
         [](THtmlForm& Window) {
             for (int I = 0; I < Window.DocumentCount(); ++I) {
                 Window.Document(I).Guard->RecoveryTimer().setInterval(10);
                 Window.Document(I).Guard->RecoveryTimer().start();
             }
             QTest::qWait(150);
         }},
        {"the end of the session", [](THtmlForm& Window) { EXPECT_TRUE(Window.MayEndSession(false)); }},
    };
    for (const auto& [Way, LeaveCopies] : Ways) {
        SCOPED_TRACE(Way);
        const QString A = Page("a.htm", "<p>a</p>\n"), B = Page("b.htm", "<p>b</p>\n");
        Messages.clear();
        Start({A, B});
        Type("first ");
        Form->Tabs().setCurrentIndex(1);
        Type("second ");
        LeaveCopies(*Form);
        // The window goes as a killed editor goes: its copies stay.
        Form.reset();

        Answers = {QMessageBox::Yes, QMessageBox::Yes};
        Start();
        QTest::qWait(100);
        for (int I = 0; I < Form->DocumentCount(); ++I)
            WaitForTheLoad(Form->Document(I).Editor);
        EXPECT_EQ(Messages.size(), 2) << Messages.join('\n').toStdString();
        ASSERT_EQ(Form->DocumentCount(), 2) << "the spare new document made for a third copy goes again";
        QStringList Recovered;
        for (int I = 0; I < Form->DocumentCount(); ++I)
            Recovered << Form->Document(I).FileName + ": " + Form->Document(I).Editor.Text();
        Recovered.sort();
        EXPECT_EQ(Recovered, (QStringList{A + ": first <p>a</p>\n", B + ": second <p>b</p>\n"}));
        EXPECT_TRUE(Form->Document(0).Editor.Modified());
        EXPECT_TRUE(Form->Document(1).Editor.Modified());
        Answers = {QMessageBox::NoToAll};
        EXPECT_TRUE(Form->close()) << "the copies go with the changes let go";
        Form.reset();
    }
}

// A change made elsewhere to the file of a tab not shown is asked about, and
// the reload reads it into that tab.
TEST_F(Tabs, AChangeOnDiskToAFileInAnotherTabIsAskedAboutAndReloadedThere)
{
    const QString A = Page("a.htm", "<p>a</p>\n"), B = Page("b.htm", "<p>b</p>\n");
    Start({A, B});
    Form->Document(1).Guard->FileWatch().FSettleMs = 20;
    ASSERT_EQ(Form->Tabs().currentIndex(), 0);
    QTest::qWait(1100);  // the file's time moves on
    Answers = {QMessageBox::Yes};
    Page("b.htm", "<p>b, changed</p>\n");
    QTRY_COMPARE_WITH_TIMEOUT(Messages.size(), 1, 5000);
    EXPECT_TRUE(Messages.value(0).contains(B)) << Messages.value(0).toStdString();
    WaitForTheLoad(Form->Editor());
    EXPECT_EQ(Form->Tabs().currentIndex(), 1) << "the document read again is shown";
    EXPECT_EQ(Form->Document(1).Editor.Text(), "<p>b, changed</p>\n");
    EXPECT_EQ(Form->Document(0).Editor.Text(), "<p>a</p>\n");
}

// Files dropped on the window each open in a tab; New opens the template in
// a tab beside a document in use.
TEST_F(Tabs, DroppedFilesAndNewDocumentsOpenInTabs)
{
    const QString A = Page("a.htm", "a"), B = Page("b.htm", "b");
    Start({A});
    ASSERT_TRUE(Form->Editor().FOnFilesDropped);
    Form->Editor().FOnFilesDropped({QUrl::fromLocalFile(A), QUrl::fromLocalFile(B)});
    WaitForTheLoad(Form->Editor());
    EXPECT_EQ(TabTexts(), (QStringList{"a.htm", "b.htm"}));

    ASSERT_TRUE(QDir(Dir.path()).mkdir("templates"));
    Page("templates/t.tpl", "<p>from the template</p>\n");
    SetUserSetting("Html Templates/Path", Dir.filePath("templates"));
    const auto New = [this] {
        QTimer::singleShot(0, [this] {
            QApplication::processEvents();
            TTemplateDialog& Dialog = Form->TemplateDialog();
            Dialog.FileListBox1->setCurrentRow(0);
            Dialog.OKBtn->click();
        });
        Form->Action("FileNew1")->trigger();
        WaitForTheLoad(Form->Editor());
    };
    New();
    EXPECT_EQ(TabTexts(), (QStringList{"a.htm", "b.htm", "Untitled"}));
    EXPECT_EQ(Form->Editor().Text(), "<p>from the template</p>\n");
    EXPECT_FALSE(Form->Editor().Modified());
    New();
    EXPECT_EQ(Form->DocumentCount(), 3) << "an untouched new document is replaced";
}

// One document per window: New and Open replace the document after asking,
// as a single-document editor does, and the tab bar is not shown.
TEST_F(Tabs, OneDocumentPerWindowReplacesTheDocumentAfterAsking)
{
    SetSetting("OneDocumentPerWindow", "true");
    const QString A = Page("a.htm", "<p>a</p>\n"), B = Page("b.htm", "<p>b</p>\n");
    Start({A, B});
    EXPECT_EQ(Form->DocumentCount(), 1) << "the files after the first are not opened";
    EXPECT_FALSE(Form->Tabs().tabBar()->isVisible());
    Type("x");
    Answers = {QMessageBox::Cancel};
    Open(B);
    EXPECT_EQ(Form->FileName(), A);
    EXPECT_EQ(Messages, QStringList{"Confirm: The file has been modified. Do you want to save it?"});
    Answers = {QMessageBox::No};
    Open(B);
    EXPECT_EQ(Form->DocumentCount(), 1);
    EXPECT_EQ(Form->FileName(), B);
    EXPECT_EQ(Form->Editor().Text(), "<p>b</p>\n");
    EXPECT_EQ(ReadBytes(A), "<p>a</p>\n");
}

// The panel of Check Page belongs to the document it checked: it goes away
// with another tab shown, comes back with its own, and goes with its tab.
TEST_F(Tabs, TheCheckPanelFollowsItsDocument)
{
    Start({Page("a.htm", "<div>\n"), Page("b.htm", "<p>b</p>\n")});
    Form->Action("ToolsCheckPage1")->trigger();
    TPageCheckPanel* Panel = Form->CheckPanel();
    ASSERT_NE(Panel, nullptr);
    EXPECT_TRUE(Panel->isVisible());
    Form->Tabs().setCurrentIndex(1);
    EXPECT_EQ(Form->CheckPanel(), nullptr) << "b was not checked";
    EXPECT_FALSE(Panel->isVisible());
    Form->Tabs().setCurrentIndex(0);
    EXPECT_EQ(Form->CheckPanel(), Panel);
    EXPECT_TRUE(Panel->isVisible());
    QPointer<TPageCheckPanel> Held(Panel);
    Form->Action("FileClose1")->trigger();
    EXPECT_TRUE(Held.isNull());
    QTest::qWait(50);  // a check still running ends quietly
}

// With the session kept, a start without a file opens the documents of the
// last exit: the tab shown, each caret, and the encoding a page was read in
// while its file stays the same. Without the setting, or with a file named,
// the start is as always.
TEST_F(Tabs, TheSessionComesBackAtAStartWithoutAFile)
{
    SetSetting("RestoreSession", "true");
    const QString A = Page("a.htm", "<p>one</p>\n<p>two</p>\n<p>three</p>\n");
    const QString B = Page("b.htm", "<p>\xF0\xD2\xC9\xD7\xC5\xD4</p>\n");  // KOI8-R, read as code page 1252
    const QString C = Page("c.htm", "<p>c</p>\n");
    const QString Odd = Page("odd & name=100%.htm", "<p>odd</p>\n");  // kept whole, whatever its characters
    Start({A, B, C, Odd});
    Form->Editor().SetSelStart(static_cast<int>(Form->Editor().Text().indexOf("three")) + 2);
    Form->Tabs().setCurrentIndex(1);
    Form->FEncodingDialog = [](const TEncoding&, TEncoding& Chosen) { return EncodingOfName("koi8-r", Chosen); };
    Form->Action("FileReopenEncoding1")->trigger();
    ASSERT_EQ(Form->Editor().Text(), QString::fromUtf8("<p>Привет</p>\n"));
    Form->Tabs().setCurrentIndex(2);
    Form->Action("FileClose1")->trigger();
    Form->Tabs().setCurrentIndex(1);
    ASSERT_TRUE(Form->close());
    Form.reset();

    Start();
    ASSERT_EQ(TabTexts(), (QStringList{"a.htm", "b.htm", "odd && name=100%.htm"})) << "c was closed before the exit";
    EXPECT_EQ(Form->Document(2).FileName, Odd);
    EXPECT_EQ(Form->Tabs().currentIndex(), 1);
    EXPECT_EQ(Form->Editor().Text(), QString::fromUtf8("<p>Привет</p>\n"));
    EXPECT_EQ(Form->Editor().Encoding().DisplayName(), "KOI8-R");
    const TTextPlace Caret = Form->Document(0).Editor.Page().PlaceOf(Form->Document(0).Editor.CaretPosition());
    EXPECT_EQ(Caret, (TTextPlace{2, 5}));
    for (int I = 0; I < Form->DocumentCount(); ++I)
        EXPECT_FALSE(Form->Document(I).Editor.Modified());
    ASSERT_TRUE(Form->close());
    Form.reset();

    // A file changed since is read as it is now.
    QTest::qWait(20);
    Page("b.htm", "\xEF\xBB\xBF<p>\xC3\xA9t\xC3\xA9</p>\n");
    Start();
    ASSERT_EQ(Form->DocumentCount(), 3);
    EXPECT_EQ(Form->Document(1).Editor.Text(), QString::fromUtf8("<p>été</p>\n"));
    EXPECT_EQ(Form->Document(1).Editor.Encoding().DisplayName(), "UTF-8 with BOM");
    ASSERT_TRUE(Form->close());
    Form.reset();

    Start({C});
    EXPECT_EQ(TabTexts(), QStringList{"c.htm"}) << "a file named: no session";
    ASSERT_TRUE(Form->close());
    Form.reset();

    SetSetting("RestoreSession", "false");
    Start();
    EXPECT_EQ(TabTexts(), QStringList{"Untitled"});
}

// Files handed over by a second start: each opens in a tab, a name of no
// file yet as a new page under that name, a file open already in its tab.
TEST_F(Tabs, FilesHandedOverOpenInTabs)
{
    const QString A = Page("a.htm", "<p>a</p>\n"), B = Page("b.htm", "<p>b</p>\n");
    Start({A});
    Form->OpenFiles({B, Dir.filePath("new.htm"), A});
    WaitForTheLoad(Form->Editor());
    EXPECT_EQ(TabTexts(), (QStringList{"a.htm", "b.htm", "new.htm"}));
    EXPECT_EQ(Form->FileName(), A) << "the last named is shown";
    EXPECT_EQ(Form->Document(2).FileName, Dir.filePath("new.htm"));
    EXPECT_EQ(Form->Document(2).Editor.Text(), QString(THtmlForm::DefaultTemplate));
    EXPECT_FALSE(Form->Document(2).Editor.Modified());
}

// Chosen while several documents are open, one document per window keeps
// their tabs in sight until one is left; chosen off, the tabs show again.
TEST_F(Tabs, OneDocumentPerWindowChosenLaterHidesNoDocument)
{
    Start({Page("a.htm", "a"), Page("b.htm", "b")});
    QTabBar& Bar = *Form->Tabs().tabBar();
    ASSERT_TRUE(Bar.isVisible());
    SetSetting("OneDocumentPerWindow", "true");
    Form->ApplySettings();
    EXPECT_TRUE(Bar.isVisible()) << "b would be out of reach";
    Form->Action("FileClose1")->trigger();
    EXPECT_FALSE(Bar.isVisible());
    SetSetting("OneDocumentPerWindow", "false");
    Form->ApplySettings();
    EXPECT_TRUE(Bar.isVisible());
}

// Two files of one name in two folders: each tab names its folder too, until
// one of them is closed.
TEST_F(Tabs, TabsOfFilesOfOneNameNameTheirFolders)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath("site/docs"));
    ASSERT_TRUE(QDir(Dir.path()).mkpath("site/blog"));
    const QString Docs = Page("site/docs/index.html", "d"), Blog = Page("site/blog/index.html", "b");
    Start({Docs, Page("other.htm", "o"), Blog});
    EXPECT_EQ(TabTexts(), (QStringList{"index.html (docs)", "other.htm", "index.html (blog)"}));
    Form->Tabs().setCurrentIndex(2);
    Form->Action("FileClose1")->trigger();
    EXPECT_EQ(TabTexts(), (QStringList{"index.html", "other.htm"}));
}
