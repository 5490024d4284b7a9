// The names a document is opened under: from the command line, and the kinds
// of file that are not documents.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/FileNames.h"

namespace {

// Runs in Folder as the working folder, and goes back after.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const QString& Folder) : FOld(QDir::currentPath())
    {
        EXPECT_EQ(::chdir(QFile::encodeName(Folder).constData()), 0);
    }
    ~TWorkingFolder() { EXPECT_EQ(::chdir(QFile::encodeName(FOld).constData()), 0); }

private:
    QString FOld;
};

TEST(DocumentNameOfArgument, MakesARelativeNameAbsoluteInTheWorkingFolder)
{
    QTemporaryDir Dir;
    const TWorkingFolder In(Dir.path());
    const struct {
        const char* Argument;
        QString Name;
    } Cases[] = {
        {"files/a.html", Dir.path() + "/files/a.html"},
        {"./a.htm", Dir.path() + "/a.htm"},
        {"/tmp/x/../y.htm", "/tmp/y.htm"},
        {"caf\xc3\xa9.htm", Dir.path() + "/caf\u00e9.htm"},
    };
    for (const auto& Case : Cases) {
        QString Name, Problem;
        EXPECT_TRUE(DocumentNameOfArgument(Case.Argument, Name, Problem)) << Case.Argument;
        EXPECT_EQ(Name.toStdString(), Case.Name.toStdString());
        EXPECT_EQ(Problem.toStdString(), "");
    }
}

// A name that would come back from the program as other bytes would show an
// empty document and then save a file of another name.
TEST(DocumentNameOfArgument, RefusesANameTheProgramCouldNotGiveBack)
{
    QString Name, Problem;
    EXPECT_FALSE(DocumentNameOfArgument("/tmp/caf\xe9.htm", Name, Problem));
    EXPECT_TRUE(Problem.startsWith("The file name \"/tmp/caf")) << Problem.toStdString();
    EXPECT_TRUE(Problem.contains("is not valid in the system's character encoding")) << Problem.toStdString();
}

TEST(DocumentNameOfArgument, RefusesARelativeNameWhenTheWorkingFolderIsGone)
{
    QTemporaryDir Dir;
    const QString Gone = Dir.filePath("gone");
    ASSERT_TRUE(QDir().mkdir(Gone));
    const TWorkingFolder In(Gone);
    ASSERT_TRUE(QDir().rmdir(Gone));
    QString Name, Problem;
    EXPECT_FALSE(DocumentNameOfArgument("a.htm", Name, Problem));
    EXPECT_EQ(Problem.toStdString(), "The file name \"a.htm\" is relative, and the working folder is gone.");
    EXPECT_TRUE(DocumentNameOfArgument("/tmp/a.htm", Name, Problem));
    EXPECT_EQ(Name, "/tmp/a.htm");
}

TEST(NotADocumentReason, NamesWhatTheFileIsInstead)
{
    QTemporaryDir Dir;
    const QString Fifo = Dir.filePath("fifo.htm"), Page = Dir.filePath("page.htm");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    QFile(Page).open(QIODevice::WriteOnly);
    EXPECT_EQ(NotADocumentReason(Fifo), "It is a named pipe, not a file.");
    EXPECT_EQ(NotADocumentReason(Dir.path()), "It is a folder, not a file.");
    EXPECT_EQ(NotADocumentReason("/dev/zero"), "It is a device, not a file.");
    EXPECT_EQ(NotADocumentReason(Page), "");
    EXPECT_EQ(NotADocumentReason(Dir.filePath("missing.htm")), "");
}

} // namespace
