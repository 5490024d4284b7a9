// Saving over files: what the file keeps (permissions, owner, links), and what
// is left when the write fails half-way, forced through the file size limit.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Classes.h"
#include "platform/SafeSave.h"

namespace fs = std::filesystem;

namespace {

class SafeSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char Pattern[] = "/tmp/safesave-XXXXXX";
        ASSERT_NE(::mkdtemp(Pattern), nullptr);
        Dir = Pattern;
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string Path(const std::string& Name) const { return (Dir / Name).string(); }

    static void Write(const std::string& FileName, const std::string& Bytes)
    {
        std::ofstream(FileName, std::ios::binary) << Bytes;
    }
    static std::string Read(const std::string& FileName)
    {
        std::ifstream In(FileName, std::ios::binary);
        std::stringstream Bytes;
        Bytes << In.rdbuf();
        return Bytes.str();
    }
    static struct stat StatusOf(const std::string& FileName)
    {
        struct stat Status {};
        EXPECT_EQ(::lstat(FileName.c_str(), &Status), 0) << FileName;
        return Status;
    }
    // Every name in the folder: a temporary file or a copy left behind shows.
    std::string Names() const
    {
        std::vector<std::string> Found;
        for (const auto& Entry : fs::directory_iterator(Dir))
            Found.push_back(Entry.path().filename().string());
        std::sort(Found.begin(), Found.end());
        std::string Joined;
        for (const std::string& Name : Found)
            Joined += (Joined.empty() ? "" : ",") + Name;
        return Joined;
    }
    static std::string MessageOf(const std::string& FileName, const std::string& Bytes)
    {
        try {
            SaveFileSafely(FileName, Bytes);
        } catch (const Exception& E) {
            return E.what();
        }
        return "";
    }

    fs::path Dir;
};

// Writes beyond Bytes fail with EFBIG, as on a full disk, but only in this
// process.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Limit = FOld;
        Limit.rlim_cur = Bytes;
        ::setrlimit(RLIMIT_FSIZE, &Limit);
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

TEST_F(SafeSaveTest, ANewFileGetsTheBytesAndTheUsualPermissions)
{
    const mode_t Mask = ::umask(022);
    SaveFileSafely(Path("new.htm"), "<p>new</p>\r\n");
    ::umask(Mask);
    EXPECT_EQ(Read(Path("new.htm")), "<p>new</p>\r\n");
    EXPECT_EQ(StatusOf(Path("new.htm")).st_mode & 07777, 0644u);
    EXPECT_EQ(Names(), "new.htm");
}

TEST_F(SafeSaveTest, AnExistingFileKeepsItsPermissionsOwnerAndGroup)
{
    const std::string Page = Path("page.htm");
    Write(Page, "<p>old text, longer than the new</p>");
    ASSERT_EQ(::chmod(Page.c_str(), 0604), 0);
    const bool Root = ::geteuid() == 0;
    if (Root) {
        ASSERT_EQ(::chown(Page.c_str(), 65534, 65534), 0);
    }
    const struct stat Before = StatusOf(Page);

    SaveFileSafely(Page, "<p>new</p>");
    const struct stat After = StatusOf(Page);
    EXPECT_EQ(Read(Page), "<p>new</p>");
    EXPECT_EQ(After.st_mode & 07777, 0604u);
    EXPECT_EQ(After.st_uid, Before.st_uid);
    EXPECT_EQ(After.st_gid, Before.st_gid);
    EXPECT_EQ(Names(), "page.htm");
}

TEST_F(SafeSaveTest, EveryNameOfAHardLinkedFileSeesTheNewText)
{
    const std::string Page = Path("page.htm"), Other = Path("other-name.htm");
    Write(Page, "<p>old text, longer than the new</p>");
    ASSERT_EQ(::link(Page.c_str(), Other.c_str()), 0);
    const ino_t Inode = StatusOf(Page).st_ino;

    SaveFileSafely(Page, "<p>new</p>");
    EXPECT_EQ(Read(Page), "<p>new</p>");
    EXPECT_EQ(Read(Other), "<p>new</p>");
    EXPECT_EQ(StatusOf(Page).st_ino, Inode);
    EXPECT_EQ(Names(), "other-name.htm,page.htm");
}

TEST_F(SafeSaveTest, ASymbolicLinkStaysALinkAndItsTargetGetsTheText)
{
    fs::create_directory(Dir / "real");
    Write(Path("real/page.htm"), "<p>old</p>");
    fs::create_symlink("real/page.htm", Dir / "link.htm");
    fs::create_symlink("link.htm", Dir / "link-to-link.htm");
    fs::create_symlink("real/missing.htm", Dir / "dangling.htm");

    SaveFileSafely(Path("link-to-link.htm"), "<p>new</p>");
    SaveFileSafely(Path("dangling.htm"), "<p>made</p>");
    EXPECT_TRUE(fs::is_symlink(Dir / "link.htm"));
    EXPECT_TRUE(fs::is_symlink(Dir / "link-to-link.htm"));
    EXPECT_TRUE(fs::is_symlink(Dir / "dangling.htm"));
    EXPECT_EQ(Read(Path("real/page.htm")), "<p>new</p>");
    EXPECT_EQ(Read(Path("real/missing.htm")), "<p>made</p>");
}

// A write that fails half-way leaves the old text, under every name, and no
// temporary file or copy beside it.
TEST_F(SafeSaveTest, AFailedWriteLeavesTheOldTextAndNoLitter)
{
    const std::string Old = "<p>old</p>\n";
    const std::string Big(100000, 'x');
    for (const bool HardLinked : {false, true}) {
        SCOPED_TRACE(HardLinked ? "written in place" : "replaced");
        fs::remove_all(Dir);
        fs::create_directory(Dir);
        const std::string Page = Path("page.htm");
        Write(Page, Old);
        if (HardLinked) {
            ASSERT_EQ(::link(Page.c_str(), Path("other.htm").c_str()), 0);
        }
        std::string Message;
        {
            const TFileSizeLimit Limit(4096);
            Message = MessageOf(Page, Big);
        }
        EXPECT_EQ(Message, "Cannot create file " + Page + "\nFile too large");
        EXPECT_EQ(Read(Page), Old);
        EXPECT_EQ(Names(), HardLinked ? "other.htm,page.htm" : "page.htm");
        if (HardLinked) {
            EXPECT_EQ(Read(Path("other.htm")), Old);
        }
    }
}

// The first line is the message the user knows, the second says why.
TEST_F(SafeSaveTest, AnUnwritableTargetIsRefusedWithTheSystemsReason)
{
    fs::create_directory(Dir / "folder");
    ASSERT_EQ(::mkfifo(Path("fifo.htm").c_str(), 0600), 0);
    const struct {
        const char* Name;
        const char* Reason;
    } Cases[] = {
        {"missing/page.htm", "No such file or directory"},
        {"folder", "Is a directory"},
        {"fifo.htm", "Not a regular file"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MessageOf(Path(Case.Name), "x"), "Cannot create file " + Path(Case.Name) + "\n" + Case.Reason);
    EXPECT_EQ(MessageOf("/dev/null", "x"), "Cannot create file /dev/null\nNot a regular file");
    EXPECT_EQ(Names(), "fifo.htm,folder");
}

// Runs the save in a child process under the user "nobody", for what a user
// who is not root may and may not do; returns the message, "" on success.
std::string MessageAsNobody(const std::string& FileName, const std::string& Bytes)
{
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        return "no pipe";
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        std::string Message;
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            Message = "cannot become nobody";
        else {
            try {
                SaveFileSafely(FileName, Bytes);
            } catch (const Exception& E) {
                Message = E.what();
            }
        }
        [[maybe_unused]] const ssize_t N = ::write(Pipe[1], Message.data(), Message.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    std::string Message;
    char Buffer[512];
    for (ssize_t N; (N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
        Message.append(Buffer, static_cast<size_t>(N));
    ::close(Pipe[0]);
    ::waitpid(Child, nullptr, 0);
    return Message;
}

// Where a new file could not take the old one's owner, or the folder takes
// no new file, the file is written in place and keeps its owner; a read-only
// file is refused even where its folder would let a new file replace it.
TEST_F(SafeSaveTest, AUserWhoCannotKeepTheOwnerWritesInPlaceAndAReadOnlyFileIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(::chmod(Dir.c_str(), 0777), 0);
    fs::create_directory(Dir / "closed");
    const struct {
        const char* Name;
        mode_t Mode;
        const char* Message;
        const char* After;
    } Cases[] = {
        {"roots.htm", 0666, "", "<p>new</p>"},
        {"closed/roots.htm", 0666, "", "<p>new</p>"},
        {"read-only.htm", 0644, "Permission denied", "<p>old text</p>"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Page = Path(Case.Name);
        Write(Page, "<p>old text</p>");
        ASSERT_EQ(::chmod(Page.c_str(), Case.Mode), 0);
        ASSERT_EQ(::chmod(Path("closed").c_str(), 0555), 0);
        const std::string Message = MessageAsNobody(Page, "<p>new</p>");
        EXPECT_EQ(Message, *Case.Message ? "Cannot create file " + Page + "\n" + Case.Message : "");
        EXPECT_EQ(Read(Page), Case.After);
        EXPECT_EQ(StatusOf(Page).st_uid, 0u);
        EXPECT_EQ(StatusOf(Page).st_mode & 07777, Case.Mode);
    }
    EXPECT_EQ(Names(), "closed,read-only.htm,roots.htm");
    EXPECT_EQ(fs::directory_iterator(Dir / "closed")->path().filename(), "roots.htm");
}

} // namespace
