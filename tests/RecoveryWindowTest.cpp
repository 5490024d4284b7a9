// Recovery as the user meets it: an editor ends with unsaved changes, the
// next start offers them back, and the document returns as it was: its text,
// its encoding, its line breaks, its name, and what is known of its file.
// The editor that "ends" here is a window destroyed without closing, which
// leaves its copy as a killed process does (RecoveryTest and MainWindowTest
// kill real processes).
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#include "EditorWindow.h"
#include "Loading.h"
#include "editor/DocumentGuard.h"
#include "platform/EndSignals.h"

namespace {

QByteArray ReadBytes(const QString& FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(missing)");
}

void WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << FileName.toStdString();
    File.write(Bytes);
}

// What makes a document the same document again.
struct TDocumentState {
    QString Text;
    QString Encoding;
    QString LineBreak;
    bool Mixed = false;
    std::string Bytes;  // as saved, when the encoding holds them

    bool operator==(const TDocumentState&) const = default;
};

void PrintTo(const TDocumentState& State, std::ostream* Out)
{
    *Out << State.Encoding.toStdString() << (State.LineBreak == "\n" ? " LF" : " CRLF")
         << (State.Mixed ? " mixed" : "") << " \"" << State.Text.toStdString() << "\"";
}

TDocumentState StateOf(const TRichEdit& Editor)
{
    TDocumentState State{Editor.Text(), QString::fromStdString(Editor.Encoding().DisplayName()),
                         QString(Editor.LineBreak()), Editor.MixedLineBreaks(), {}};
    try {
        State.Bytes = Editor.FileBytes();
    } catch (const EUnsavableCharacter&) {
    }
    return State;
}

class RecoveryWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("config"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Dir.filePath("system"));
        SetMessageHook([this](const QString& Caption, const QString& Message) {
            Messages << Caption + ": " + Message;
            return Answer;
        });
    }
    void TearDown() override { SetMessageHook(nullptr); }

    // A window as the program opens it; the question of a recovery copy
    // comes as it shows, and is answered with Answer.
    std::unique_ptr<THtmlForm> Start(const QStringList& Arguments = {})
    {
        auto Form = std::make_unique<THtmlForm>(Arguments);
        Form->FSaveDialog = [](const QString& Proposed) { return Proposed; };
        Form->show();
        QTest::qWait(100);
        WaitForTheLoad(Form->Editor());
        return Form;
    }

    // Waits for the copy that the recovery timer writes after an edit.
    static void WaitForTheCopy(THtmlForm& Form)
    {
        Form.Guard().RecoveryTimer().setInterval(20);
        Form.Guard().RecoveryTimer().start();
        QTest::qWait(150);
    }

    static void TypeAt(THtmlForm& Form, int Position, const QString& Text)
    {
        Form.Editor().setFocus();
        Form.Editor().SetSelStart(Position);
        // As a keyboard of any language types: the text with the key.
        for (const QString& Key : Text.toUcs4().size() == Text.size() ? Text.split("", Qt::SkipEmptyParts) : QStringList{Text}) {
            QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Key);
            QApplication::sendEvent(&Form.Editor(), &Press);
            QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, Key);
            QApplication::sendEvent(&Form.Editor(), &Release);
        }
    }

    QTemporaryDir Dir;
    QStringList Messages;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
};

// Whatever the characters typed, the copy is written, and the document comes
// back in its own encoding with its own line breaks: a page of pure ASCII
// read as code page 1252 with a Cyrillic letter or an emoji typed, a page
// read again in KOI8-R, a UTF-8 page with a byte order mark, a page whose
// style of line break is not the break of most of its lines any more.
TEST_F(RecoveryWindow, TheDocumentComesBackAsItWasWhateverItsCharactersAndEncoding)
{
    QByteArray Large;
    for (int I = 0; Large.size() < 200000; ++I)
        Large += "<p>line " + QByteArray::number(I) + "</p>\r\n";
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        const char* Reopen;  // the encoding chosen with Reopen with Encoding, or null
        std::function<void(THtmlForm&)> Edit;
    } const Cases[] = {
        {"a page that comes in batches", Large, nullptr,
         [](THtmlForm& F) { TypeAt(F, 0, QString::fromUtf8("Р")); }},
        {"ASCII page, a Cyrillic letter typed", "<p>plain</p>\r\n<p>two</p>", nullptr,
         [](THtmlForm& F) { TypeAt(F, 3, QString::fromUtf8("Р")); }},
        {"ASCII page, an emoji typed", "<p>a</p>\n<p>b</p>\n", nullptr,
         [](THtmlForm& F) { TypeAt(F, 9, QString::fromUtf8("😀 ok")); }},
        {"KOI8-R page read again in KOI8-R", "<p>\xf0\xd2\xc9\xd7\xc5\xd4</p>\n", "koi8-r",
         [](THtmlForm& F) { TypeAt(F, 3, "x"); }},
        {"UTF-16 page with a lone surrogate, which UTF-8 cannot hold", QByteArray("\xff\xfe<\0p\0>\0\x00\xd8" "a\0\n\0", 14),
         nullptr, [](THtmlForm& F) { TypeAt(F, 0, "<b>"); }},
        {"UTF-8 page with a byte order mark", "\xef\xbb\xbf<p>caf\xc3\xa9</p>\r\n", nullptr,
         [](THtmlForm& F) { TypeAt(F, 0, "<b>"); }},
        {"style no longer the break of most lines", "<p>1</p>\r\na\nb\nc\n", nullptr,
         [](THtmlForm& F) {
             F.Editor().setFocus();
             Select(F.Editor(), 9, 4);
             QTest::keyClick(&F.Editor(), Qt::Key_Delete);
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Page = Dir.filePath("page.htm");
        WriteBytes(Page, C.Bytes);
        TDocumentState Before;
        {
            const auto Form = Start({Page});
            if (C.Reopen) {
                Form->FEncodingDialog = [&C](const TEncoding&, TEncoding& Chosen) {
                    return EncodingOfName(C.Reopen, Chosen);
                };
                Form->Action("FileReopenEncoding1")->trigger();
                WaitForTheLoad(Form->Editor());
            }
            C.Edit(*Form);
            ASSERT_TRUE(Form->Editor().Modified());
            WaitForTheCopy(*Form);
            Before = StateOf(Form->Editor());
        }
        Messages.clear();
        const auto Form = Start({Page});
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_TRUE(Messages[0].startsWith("Confirm: A recovery copy of " + Page + " from ")) << Messages[0].toStdString();
        EXPECT_EQ(StateOf(Form->Editor()), Before);
        EXPECT_TRUE(Form->Editor().Modified());
        EXPECT_EQ(Form->FileName(), Page);
        Form->Editor().SetModified(false);
    }
}

// A new document comes back in the encoding new documents have (UTF-8), not
// in code page 1252, and coloured as a page.
TEST_F(RecoveryWindow, ANewDocumentComesBackInItsEncodingAndColoured)
{
    QString Before;
    {
        const auto Form = Start();
        ASSERT_EQ(Form->Editor().Encoding(), Utf8Encoding());
        TypeAt(*Form, 0, QString::fromUtf8("Жx"));
        WaitForTheCopy(*Form);
        Before = Form->Editor().Text();
    }
    Messages.clear();
    const auto Form = Start();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Confirm: A recovery copy of Untitled from ")) << Messages[0].toStdString();
    EXPECT_EQ(Form->Editor().Text(), Before);
    EXPECT_EQ(Form->Editor().Encoding(), Utf8Encoding());
    EXPECT_EQ(Form->FileName(), "Untitled");
    const int Tag = Before.indexOf("<html>");
    ASSERT_GE(Tag, 0);
    EXPECT_TRUE(FormatAt(Form->Editor(), Tag + 1).startsWith("bold")) << FormatAt(Form->Editor(), Tag + 1).toStdString();
    Form->Editor().SetModified(false);
}

// The document's file as the copy knew it, against the file now: a name
// with a line break in it comes back whole and saves over its own file
// without a question, beside a file named as its first line; a file changed
// or replaced since the copy is named in the question, and the save asks
// before overwriting it.
TEST_F(RecoveryWindow, ARecoveredDocumentSavesOverItsOwnFileAndAsksWhenTheFileChangedSince)
{
    struct TCase {
        const char* Name;
        std::function<void(const QString& Page)> Since;
        bool Changed;
    } const Cases[] = {
        {"file as it was", [](const QString&) {}, false},
        {"file written since",
         [](const QString& Page) {
             WriteBytes(Page, "<p>newer, from elsewhere</p>\n");
             const QDateTime Later = QDateTime::currentDateTime().addSecs(5);
             QFile File(Page);
             ASSERT_TRUE(File.open(QIODevice::ReadWrite));
             File.setFileTime(Later, QFileDevice::FileModificationTime);
         },
         true},
        {"file written in place with the same size and time to the nanosecond",
         [](const QString& Page) {
             struct stat Before {};
             ASSERT_EQ(::stat(QFile::encodeName(Page).constData(), &Before), 0);
             QTest::qWait(20);
             WriteBytes(Page, QByteArray(ReadBytes(Page)).replace("b", "B"));
             const timespec Times[2] = {Before.st_atim, Before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Page).constData(), Times, 0), 0);
         },
         true},
        {"file replaced by one of the same size and time",
         [](const QString& Page) {
             const QDateTime Time = QFileInfo(Page).lastModified();
             const QByteArray Bytes = ReadBytes(Page);
             QFile::remove(Page);
             WriteBytes(Page, QByteArray(Bytes).replace("b", "B"));
             QFile File(Page);
             ASSERT_TRUE(File.open(QIODevice::ReadWrite));
             File.setFileTime(Time, QFileDevice::FileModificationTime);
         },
         true},
    };
    const QString Page = Dir.filePath("a\nb.htm");
    const QString FirstLine = Dir.filePath("a");
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteBytes(Page, "<p>b</p>\n");
        WriteBytes(FirstLine, "keep");
        {
            const auto Form = Start({Page});
            TypeAt(*Form, 0, "x");
            WaitForTheCopy(*Form);
        }
        C.Since(Page);
        const QByteArray OnDisk = ReadBytes(Page);
        Messages.clear();
        Answer = QMessageBox::Yes;
        const auto Form = Start();
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_EQ(Messages[0].contains(" has been changed on disk since"), C.Changed) << Messages[0].toStdString();
        EXPECT_EQ(Form->FileName(), Page);
        EXPECT_EQ(Form->Editor().Text(), "x<p>b</p>\n");

        Messages.clear();
        Answer = QMessageBox::No;
        Form->Action("FileSave1")->trigger();
        if (C.Changed) {
            EXPECT_EQ(Messages, QStringList{"Confirm: " + Page +
                                            " has been changed by another program since it was opened or saved.\n"
                                            "Do you want to overwrite it?"});
            EXPECT_EQ(ReadBytes(Page), OnDisk);
            Answer = QMessageBox::Yes;
            Form->Action("FileSave1")->trigger();
        }
        EXPECT_EQ(ReadBytes(Page), "x<p>b</p>\n");
        EXPECT_EQ(ReadBytes(FirstLine), "keep");
        EXPECT_FALSE(Form->Editor().Modified());
    }
}

// A copy whose info file is cut short still holds the user's text: it is
// offered, as a new document since nothing says whose it is. A copy that
// cannot be read is kept aside, the error names it, and it is not offered
// at the next start.
TEST_F(RecoveryWindow, ACopyWithADamagedInfoIsOfferedAndAnUnreadableOneIsKeptAsideOnce)
{
    const QString Page = Dir.filePath("page.htm");
    const QString Folder = qEnvironmentVariable("XDG_STATE_HOME") + "/markwright/recovery";
    const auto LeaveACopy = [&] {
        WriteBytes(Page, "<p>saved</p>\n");
        const auto Form = Start({Page});
        TypeAt(*Form, 0, QString::fromUtf8("Ж"));
        WaitForTheCopy(*Form);
        const QStringList Copies = QDir(Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(Copies.size(), 1);
        return Copies.isEmpty() ? QString() : Folder + "/" + Copies[0];
    };

    const QString Damaged = LeaveACopy();
    const QByteArray Info = ReadBytes(Damaged + "/info");
    WriteBytes(Damaged + "/info", Info.left(Info.size() / 2));
    Messages.clear();
    {
        const auto Form = Start();
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_TRUE(Messages[0].contains("its info file is damaged")) << Messages[0].toStdString();
        EXPECT_EQ(Form->Editor().Text(), QString::fromUtf8("Ж<p>saved</p>\n"));
        EXPECT_EQ(Form->FileName(), "Untitled");
        EXPECT_TRUE(Form->Editor().Modified());
        Form->Editor().SetModified(false);
    }

    const QString Unreadable = LeaveACopy();
    const QStringList Data = QDir(Unreadable).entryList({"document*"}, QDir::Files);
    ASSERT_EQ(Data.size(), 1);
    WriteBytes(Unreadable + "/" + Data[0], QByteArray("<p>\0</p>", 8));
    Messages.clear();
    {
        const auto Form = Start({Page});
        ASSERT_EQ(Messages.size(), 2) << Messages.join('\n').toStdString();
        EXPECT_TRUE(Messages[1].startsWith("Error: The recovery copy " + Unreadable + "/" + Data[0] + " of " + Page +
                                           " cannot be read:"))
            << Messages[1].toStdString();
        EXPECT_TRUE(Messages[1].contains("will not be offered again")) << Messages[1].toStdString();
        EXPECT_EQ(Form->Editor().Text(), "<p>saved</p>\n");
        EXPECT_FALSE(Form->Editor().Modified());
    }
    Messages.clear();
    const auto Form = Start({Page});
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(QDir(Folder + "/kept").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

// A page that comes in batches is recovered once it is all in; another
// file opened before then leaves the copy for the next start, whole.
TEST_F(RecoveryWindow, ACopyWhoseLoadAnotherCutShortIsKeptForTheNextStart)
{
    QByteArray Large;
    for (int I = 0; Large.size() < 3000000; ++I)
        Large += "<p>line " + QByteArray::number(I) + "</p>\n";
    const QString Page = Dir.filePath("large.htm"), Other = Dir.filePath("other.htm");
    WriteBytes(Page, Large);
    WriteBytes(Other, "<p>other</p>\n");
    {
        const auto Form = Start({Page});
        TypeAt(*Form, 0, "x");
        WaitForTheCopy(*Form);
    }
    Messages.clear();
    {
        auto Form = std::make_unique<THtmlForm>(QStringList{Page});
        Form->FOpenDialog = [&Other] { return Other; };
        Form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages.isEmpty() && Form->Editor().Loading(); }, 10000));
        Form->Action("FileOpen1")->trigger();
        WaitForTheLoad(Form->Editor());
        EXPECT_EQ(Form->Editor().Text(), "<p>other</p>\n");
        EXPECT_FALSE(Form->Editor().Modified());
    }
    Messages.clear();
    const auto Form = Start({Page});
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_EQ(Form->Editor().Text(), "x" + QString::fromLatin1(Large));
    EXPECT_TRUE(Form->Editor().Modified());
    Form->Editor().SetModified(false);
}

// A copy that cannot be written is said once where the user sees it, not
// at every pause in typing.
TEST_F(RecoveryWindow, ACopyThatCannotBeWrittenIsToldOnce)
{
    const QByteArray Saved = qgetenv("XDG_STATE_HOME");
    WriteBytes(Dir.filePath("not-a-folder"), "");
    qputenv("XDG_STATE_HOME", Dir.filePath("not-a-folder").toLocal8Bit());
    {
        const auto Form = Start();
        for (const char* Keys : {"a", "b", "c"}) {
            TypeAt(*Form, 0, Keys);
            WaitForTheCopy(*Form);
        }
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_TRUE(Messages[0].startsWith("Error: No recovery copy of Untitled can be written:")) << Messages[0].toStdString();
        Form->Editor().SetModified(false);
    }
    qputenv("XDG_STATE_HOME", Saved);
}

// The editor in a process of its own, with the program's answer to the
// signals that end it, and an unsaved change that the recovery timer has not
// written yet; run by the test below, never on its own.
TEST(EndSignals, DISABLED_ChildEditsAndWaits)
{
    qputenv("XDG_STATE_HOME", qgetenv("MARKWRIGHT_TEST_STATE"));
    SetMessageHook([](const QString&, const QString&) { return QMessageBox::Cancel; });
    THtmlForm Form({qEnvironmentVariable("MARKWRIGHT_TEST_PAGE")});
    const TEndSignals Signals([&Form] { Form.MayEndSession(false); });
    Form.show();
    QTest::qWait(100);
    Form.Guard().RecoveryTimer().setInterval(600000);
    Form.Editor().setFocus();
    Form.Editor().SetSelStart(0);
    QTest::keyClicks(&Form.Editor(), "unsaved ");
    std::fputs("typed\n", stdout);
    std::fflush(stdout);
    QTest::qWait(60000);
}

// SIGTERM and SIGHUP leave the unsaved changes as a recovery copy before
// they end the program, and end it as the signal does.
TEST_F(RecoveryWindow, TheSignalsThatEndTheProgramLeaveARecoveryCopy)
{
    for (const int Signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(Signal);
        const QString Page = Dir.filePath("page.htm");
        WriteBytes(Page, "<p>saved</p>\r\n");
        QProcess Child;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("MARKWRIGHT_TEST_PAGE", Page);
        Environment.insert("MARKWRIGHT_TEST_STATE", qEnvironmentVariable("XDG_STATE_HOME"));
        Child.setProcessEnvironment(Environment);
        Child.start(QApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=EndSignals.DISABLED_ChildEditsAndWaits"});
        QByteArray Out;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (Out += Child.readAllStandardOutput()).contains("typed\n") ||
                                                 Child.state() == QProcess::NotRunning; },
                                    30000));
        ASSERT_EQ(Child.state(), QProcess::Running) << Out.toStdString();
        ::kill(static_cast<pid_t>(Child.processId()), Signal);
        ASSERT_TRUE(Child.waitForFinished(10000));
        EXPECT_EQ(Child.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(Child.exitCode(), Signal);

        Messages.clear();
        Answer = QMessageBox::Yes;
        const auto Form = Start({Page});
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_EQ(Form->Editor().Text(), "unsaved <p>saved</p>\n");
        EXPECT_TRUE(Form->Editor().Modified());
        Form->Editor().SetModified(false);
    }
}

} // namespace
