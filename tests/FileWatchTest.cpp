// Changes made to an open file by other programs, as the editor's file watch
// reports them, and the editor's own saves, which it must not report.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/FileWatch.h"
#include "platform/SafeSave.h"

namespace {

void Write(const QString& FileName, const QByteArray& Bytes, QIODevice::OpenMode Mode = QIODevice::WriteOnly)
{
    QFile File(FileName);
    ASSERT_TRUE(File.open(Mode));
    File.write(Bytes);
}

// How another editor saves: a new file put over the old name.
void Replace(const QString& FileName, const QByteArray& Bytes)
{
    Write(FileName + ".new", Bytes);
    ASSERT_EQ(std::rename(QFile::encodeName(FileName + ".new").constData(), QFile::encodeName(FileName).constData()),
              0);
}

class FileWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Page = Dir.filePath("a.htm");
        Write(Page, "<p>a</p>\n");
        Watch.FSettleMs = 20;
        Watch.Watch(Page);
    }
    // Waits long enough for a change to be reported and returns how many were.
    int Reports()
    {
        QTest::qWait(300);
        return static_cast<int>(Spy.count());
    }

    QTemporaryDir Dir;
    QString Page;
    TFileWatch Watch;
    QSignalSpy Spy{&Watch, &TFileWatch::Changed};
};

// Both ways a save goes: a new file put in place, and, for a file with a
// second name, a write in place.
TEST_F(FileWatchTest, TheEditorsOwnSaveIsNotReported)
{
    for (const bool InPlace : {false, true}) {
        SCOPED_TRACE(InPlace ? "written in place" : "replaced");
        if (InPlace) {
            ASSERT_EQ(::link(QFile::encodeName(Page).constData(),
                             QFile::encodeName(Dir.filePath("second.htm")).constData()), 0);
        }
        SaveFileSafely(QFile::encodeName(Page).toStdString(), InPlace ? "<p>in place</p>\n" : "<p>saved</p>\n");
        Watch.Watch(Page);
        EXPECT_EQ(Reports(), 0);
        EXPECT_FALSE(Watch.ChangedOnDisk());
    }
}

TEST_F(FileWatchTest, EveryKindOfChangeIsReportedOnce)
{
    const struct {
        const char* Name;
        std::function<void(const QString&)> Change;
        bool ExistsAfter;
    } Cases[] = {
        {"appended", [](const QString& F) { Write(F, "<p>more</p>\n", QIODevice::Append); }, true},
        {"replaced", [](const QString& F) { Replace(F, "<p>other</p>\n"); }, true},
        {"deleted", [](const QString& F) { QFile::remove(F); }, false},
        {"moved", [](const QString& F) { QFile::rename(F, F + ".moved"); }, false},
        {"deleted and made again", [](const QString& F) { QFile::remove(F), Write(F, "<p>new</p>\n"); }, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Write(Page, "<p>a</p>\n");
        Watch.Watch(Page);
        Spy.clear();
        Case.Change(Page);
        EXPECT_EQ(Reports(), 1);
        EXPECT_TRUE(Watch.ChangedOnDisk());
        EXPECT_EQ(Watch.Exists(), Case.ExistsAfter);
    }
}

// A program that writes the same number of bytes and puts the old
// modification time back (a copy with its times kept, an archive unpacked)
// leaves only the change time to tell.
TEST_F(FileWatchTest, ARewriteWithTheSameSizeAndTheOldModificationTimeIsReported)
{
    struct stat Before {};
    ASSERT_EQ(::stat(QFile::encodeName(Page).constData(), &Before), 0);
    // The change time comes from a clock that may tick only every few
    // milliseconds: a rewrite within the same tick could not be told.
    QTest::qWait(30);
    Write(Page, "<p>b</p>\n");
    const timespec Times[2] = {Before.st_atim, Before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Page).constData(), Times, 0), 0);
    struct stat After {};
    ASSERT_EQ(::stat(QFile::encodeName(Page).constData(), &After), 0);
    ASSERT_EQ(After.st_size, Before.st_size);
    ASSERT_EQ(After.st_ino, Before.st_ino);

    EXPECT_EQ(Reports(), 1);
    EXPECT_TRUE(Watch.ChangedOnDisk());
}

// Another editor saves twice by replacing the file: the watch follows the
// name, not the first file's inode.
TEST_F(FileWatchTest, AReplacedFileIsStillWatched)
{
    Replace(Page, "<p>one</p>\n");
    EXPECT_EQ(Reports(), 1);
    Replace(Page, "<p>two</p>\n");
    EXPECT_EQ(Reports(), 2);
    Write(Page, "<p>three</p>\n", QIODevice::Append);
    EXPECT_EQ(Reports(), 3);
}

// Before a save: a change made between two reports, or one the user chose
// not to reload, still counts until the document is loaded or saved again.
TEST_F(FileWatchTest, AChangeCountsUntilTheNextLoadOrSave)
{
    Write(Page, "<p>more</p>\n", QIODevice::Append);
    EXPECT_EQ(Reports(), 1);
    EXPECT_EQ(Reports(), 1);
    EXPECT_TRUE(Watch.ChangedOnDisk());
    Watch.Watch(Page);
    EXPECT_FALSE(Watch.ChangedOnDisk());
    Watch.Stop();
    Write(Page, "<p>after</p>\n", QIODevice::Append);
    EXPECT_EQ(Reports(), 1);
    EXPECT_FALSE(Watch.ChangedOnDisk());
}

} // namespace
