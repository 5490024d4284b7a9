// The recovery copies: which ones a starting editor is offered (those of
// editors that are gone, however they ended), and what each one holds.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Recovery.h"

namespace {

QByteArray ReadBytes(const QString& FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(missing)");
}

QString Names(const std::vector<TRecoveryCopy>& Copies)
{
    QStringList Result;
    for (const TRecoveryCopy& Copy : Copies)
        Result << Copy.DocumentName;
    return Result.join(',');
}

class RecoveryTest : public ::testing::Test {
protected:
    // An editor in a process of its own that writes a copy and is then killed.
    void KilledAfterWriting(const QString& DocumentName, const std::string& Bytes, const TRecoveryNote& Note = {})
    {
        const pid_t Child = ::fork();
        if (Child == 0) {
            TRecoveryStore Store(Folder);
            QString Error;
            if (Store.Write(DocumentName, Bytes, Error, Note))
                ::raise(SIGKILL);
            ::_exit(1);
        }
        int Status = 0;
        ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
        ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
    }

    QTemporaryDir Dir;
    QString Folder = Dir.filePath("state/markwright/recovery");
};

TEST_F(RecoveryTest, AKilledEditorsCopyIsOfferedWithItsNameTimeAndBytes)
{
    const QDateTime Before = QDateTime::currentDateTime().addSecs(-1);
    KilledAfterWriting("/home/me/page.htm", "<p>unsaved</p>\r\n\xe9");
    TRecoveryStore Store(Folder);
    const std::vector<TRecoveryCopy> Copies = Store.Orphans();
    ASSERT_EQ(Copies.size(), 1u);
    EXPECT_EQ(Copies[0].DocumentName, "/home/me/page.htm");
    EXPECT_TRUE(Copies[0].DataFile.endsWith(".htm")) << Copies[0].DataFile.toStdString();
    EXPECT_EQ(ReadBytes(Copies[0].DataFile), "<p>unsaved</p>\r\n\xe9");
    EXPECT_GE(Copies[0].Written, Before);
    EXPECT_LE(Copies[0].Written, QDateTime::currentDateTime());
}

// A running editor keeps its copy, even from another editor on the same file.
TEST_F(RecoveryTest, ARunningEditorsCopyIsNotOffered)
{
    TRecoveryStore Running(Folder);
    QString Error;
    ASSERT_TRUE(Running.Write("/home/me/page.htm", "<p>mine</p>", Error)) << Error.toStdString();
    TRecoveryStore Starting(Folder);
    EXPECT_TRUE(Starting.Orphans().empty());
    EXPECT_TRUE(Starting.Orphans("/home/me/page.htm").empty());
}

// Two editors starting at once: the copy one of them is offering is not
// offered to the other, until the first leaves it.
TEST_F(RecoveryTest, AnOrphanIsOfferedToOneEditorAtATime)
{
    KilledAfterWriting("/home/me/page.htm", "<p>lost</p>");
    TRecoveryStore First(Folder), Second(Folder);
    EXPECT_EQ(Names(First.Orphans()), "/home/me/page.htm");
    EXPECT_EQ(Names(Second.Orphans()), "");
    First.ReleaseOrphans();
    const std::vector<TRecoveryCopy> Copies = Second.Orphans();
    EXPECT_EQ(Names(Copies), "/home/me/page.htm");
    Second.Remove(Copies[0]);
    EXPECT_EQ(Names(First.Orphans()), "");
    EXPECT_EQ(QDir(Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(RecoveryTest, OnlyTheNamedDocumentsCopiesAreOfferedWhenOneIsNamed)
{
    KilledAfterWriting("/home/me/a.htm", "a");
    KilledAfterWriting("/home/me/b.css", "b");
    KilledAfterWriting("Untitled", "u");
    TRecoveryStore Store(Folder);
    EXPECT_EQ(Names(Store.Orphans("/home/me/b.css")), "/home/me/b.css");
    Store.ReleaseOrphans();
    QStringList All = Names(Store.Orphans()).split(',');
    All.sort();
    EXPECT_EQ(All.join(','), "/home/me/a.htm,/home/me/b.css,Untitled");
}

// A copy the user meant to lose (saved, or closed without saving) is not
// offered; one the editor simply ended with is, and nothing else is left.
TEST_F(RecoveryTest, ADiscardedCopyLeavesNothingAndAKeptOneIsOfferedOnce)
{
    QString Error;
    {
        TRecoveryStore Discarded(Folder);
        ASSERT_TRUE(Discarded.Write("/home/me/a.htm", "first", Error));
        ASSERT_TRUE(Discarded.Write("/home/me/renamed.css", "second", Error));
        Discarded.Discard();
        EXPECT_FALSE(Discarded.HasCopy());
    }
    EXPECT_EQ(QDir(Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    {
        TRecoveryStore Kept(Folder);
        ASSERT_TRUE(Kept.Write("/home/me/a.htm", "first", Error));
        ASSERT_TRUE(Kept.Write("/home/me/renamed.css", "second", Error));
    }
    TRecoveryStore Store(Folder);
    const std::vector<TRecoveryCopy> Copies = Store.Orphans();
    ASSERT_EQ(Names(Copies), "/home/me/renamed.css");
    EXPECT_EQ(ReadBytes(Copies[0].DataFile), "second");
    EXPECT_EQ(QDir(Copies[0].Folder).entryList(QDir::Files), QStringList({"document.css", "info", "lock"}));
}

// Any name comes back whole, and the note with it.
TEST_F(RecoveryTest, NamesComeBackWholeAndTheNoteWithThem)
{
    TRecoveryNote Note;
    ASSERT_TRUE(EncodingOfName("koi8-r", Note.Encoding));
    Note.LineBreak = "\n";
    Note.File = {true, 2049, 1234567, 42, 1700000000123456789, 1700000001987654321};
    const QString Names[] = {
        "/home/me/a\nb.htm",     "/home/me/a\r\nData=x.htm", "/home/me/100%25 %.htm",
        QString::fromUtf8("/home/мы/страница.htm"), "/home/me/End\nEnd",   "Untitled",
    };
    for (const QString& Name : Names) {
        SCOPED_TRACE(Name.toStdString());
        KilledAfterWriting(Name, "text", Note);
        TRecoveryStore Store(Folder);
        const std::vector<TRecoveryCopy> Copies = Store.Orphans();
        ASSERT_EQ(Copies.size(), 1u);
        EXPECT_EQ(Copies[0].DocumentName, Name);
        EXPECT_TRUE(Copies[0].Damage.isEmpty()) << Copies[0].Damage.toStdString();
        EXPECT_TRUE(Copies[0].UnicodeText && Copies[0].Noted);
        EXPECT_EQ(Copies[0].Note.Text, Utf8Encoding());
        EXPECT_EQ(Copies[0].Note.Encoding, Note.Encoding);
        EXPECT_EQ(Copies[0].Note.LineBreak, "\n");
        EXPECT_EQ(Copies[0].Note.File, Note.File);
        EXPECT_EQ(ReadBytes(Copies[0].DataFile), "text");
        Store.Remove(Copies[0]);
    }
}

// The info that editors wrote before names were escaped is still read, a
// name with a line break in it whole; its data is the bytes of the file.
TEST_F(RecoveryTest, AnOlderInfoIsReadWithItsNameWhole)
{
    const QString Old = Folder + "/1234-00000000000000ab";
    ASSERT_TRUE(QDir().mkpath(Old));
    QFile(Old + "/lock").open(QIODevice::WriteOnly);
    QFile Info(Old + "/info"), Data(Old + "/document.htm");
    ASSERT_TRUE(Info.open(QIODevice::WriteOnly) && Data.open(QIODevice::WriteOnly));
    Info.write("Document=/home/me/a\nb.htm\nData=document.htm\n");
    Data.write("caf\xe9");
    Info.close();
    Data.close();
    TRecoveryStore Store(Folder);
    const std::vector<TRecoveryCopy> Copies = Store.Orphans("/home/me/a\nb.htm");
    ASSERT_EQ(Copies.size(), 1u);
    EXPECT_EQ(Copies[0].DocumentName, "/home/me/a\nb.htm");
    EXPECT_EQ(ReadBytes(Copies[0].DataFile), "caf\xe9");
    EXPECT_TRUE(Copies[0].Damage.isEmpty());
    EXPECT_FALSE(Copies[0].UnicodeText || Copies[0].Noted);
}

// An info file cut short anywhere, or gone, leaves a complete data file: it
// is offered, saying why its name is not known. A folder with no data holds
// nothing of the user's and goes.
TEST_F(RecoveryTest, ACopyWhoseInfoIsCutShortIsOfferedWithItsData)
{
    KilledAfterWriting("/home/me/page.htm", "<p>mine</p>");
    QString Own;
    {
        TRecoveryStore Store(Folder);
        const std::vector<TRecoveryCopy> Copies = Store.Orphans();
        ASSERT_EQ(Copies.size(), 1u);
        Own = Copies[0].Folder;
    }
    const QByteArray Info = ReadBytes(Own + "/info");
    int Cases = 0;
    for (qsizetype Length = 0; Length < Info.size(); ++Length, ++Cases) {
        SCOPED_TRACE(Length);
        QFile Cut(Own + "/info");
        ASSERT_TRUE(Cut.open(QIODevice::WriteOnly));
        Cut.write(Info.left(Length));
        Cut.close();
        TRecoveryStore Store(Folder);
        const std::vector<TRecoveryCopy> Copies = Store.Orphans("/home/me/other.htm");
        ASSERT_EQ(Copies.size(), 1u);
        EXPECT_EQ(Copies[0].DocumentName, "");
        EXPECT_EQ(Copies[0].Damage, "its info file is damaged");
        EXPECT_EQ(ReadBytes(Copies[0].DataFile), "<p>mine</p>");
        EXPECT_TRUE(Copies[0].UnicodeText == Info.left(Length).startsWith("Format=2\n"));
    }
    EXPECT_GT(Cases, 60);
    QFile::remove(Own + "/info");
    {
        TRecoveryStore Store(Folder);
        const std::vector<TRecoveryCopy> Copies = Store.Orphans();
        ASSERT_EQ(Copies.size(), 1u);
        EXPECT_EQ(Copies[0].Damage, "its info file is missing");
    }
    QFile::remove(Own + "/document.htm");
    TRecoveryStore Store(Folder);
    EXPECT_TRUE(Store.Orphans().empty());
    EXPECT_FALSE(QFileInfo::exists(Own));
}

// A copy kept aside is never offered again, and says why beside it.
TEST_F(RecoveryTest, AKeptCopyIsNotOfferedAgainAndSaysWhy)
{
    KilledAfterWriting("/home/me/page.htm", "<p>mine</p>");
    QString Kept;
    {
        TRecoveryStore Store(Folder);
        const std::vector<TRecoveryCopy> Copies = Store.Orphans();
        ASSERT_EQ(Copies.size(), 1u);
        Kept = Store.Keep(Copies[0], "a zero byte");
        EXPECT_TRUE(Kept.startsWith(Store.KeptFolder() + "/")) << Kept.toStdString();
    }
    EXPECT_EQ(ReadBytes(Kept + "/reason"), "a zero byte\n");
    EXPECT_EQ(ReadBytes(Kept + "/document.htm"), "<p>mine</p>");
    TRecoveryStore Store(Folder);
    EXPECT_TRUE(Store.Orphans().empty());
}

TEST(RecoveryFolder, IsUnderTheStateFolderOrItsDefault)
{
    const QByteArray Saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/var/state-of-me");
    EXPECT_EQ(TRecoveryStore::DefaultFolder(), "/var/state-of-me/markwright/recovery");
    qputenv("XDG_STATE_HOME", "relative/is/ignored");
    EXPECT_EQ(TRecoveryStore::DefaultFolder(), QDir::homePath() + "/.local/state/markwright/recovery");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(TRecoveryStore::DefaultFolder(), QDir::homePath() + "/.local/state/markwright/recovery");
    if (!Saved.isNull())
        qputenv("XDG_STATE_HOME", Saved);
}

} // namespace
