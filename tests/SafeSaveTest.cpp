// Saving over files: what the file keeps (permissions, owner, links, access
// control lists and extended attributes), and what is left when the write
// fails half-way, forced through the file size limit, or cannot start.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <map>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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
    // Its folder takes no new file and its text is not kept: "No such file
    // or directory", the system's word for the first, is not the reason.
    EXPECT_EQ(MessageOf("/proc/self/status", "x"),
              "Cannot create file /proc/self/status\nNot a file on a disk: the kernel makes up its text (proc file system)");
    // The save dialog adds ".htm" to a name without an extension.
    EXPECT_EQ(MessageOf("/proc/self/status.htm", "x"), "Cannot create file /proc/self/status.htm\n"
                                                        "Not a folder on a disk: the kernel makes up its files (proc file system)");
    EXPECT_EQ(Names(), "fifo.htm,folder");
}

// Every extended attribute of a file, the access control list among them,
// as the bytes the file system keeps.
std::map<std::string, std::string> AttributesOf(const std::string& FileName)
{
    std::map<std::string, std::string> Found;
    std::string Names(65536, '\0');
    const ssize_t Size = ::listxattr(FileName.c_str(), Names.data(), Names.size());
    EXPECT_GE(Size, 0) << FileName;
    for (ssize_t At = 0; At < Size;) {
        const std::string Name = Names.c_str() + At;
        At += static_cast<ssize_t>(Name.size()) + 1;
        std::string Value(65536, '\0');
        const ssize_t Got = ::getxattr(FileName.c_str(), Name.c_str(), Value.data(), Value.size());
        EXPECT_GE(Got, 0) << Name;
        Value.resize(static_cast<size_t>(std::max<ssize_t>(Got, 0)));
        Found[Name] = Value;
    }
    return Found;
}

bool RunOk(const std::string& Command)
{
    return std::system((Command + " 2>&1").c_str()) == 0;
}

// The user "nobody" may write a page that its group may only read: the mode
// shows the list's mask (rw) as the group's bits, and a new file given just
// that mode would let the group write. A folder's default list goes to new
// files: a page that was made without a list must not gain one.
TEST_F(SafeSaveTest, AccessControlListsAndExtendedAttributesAreKept)
{
    if (::setxattr(Dir.c_str(), "user.probe", "x", 1, 0) != 0 && errno == ENOTSUP)
        GTEST_SKIP() << Dir << " is on a file system without extended attributes";
    ASSERT_TRUE(RunOk("setfacl --version >/dev/null")) << "setfacl is missing: install the package acl";
    fs::create_directory(Dir / "shared");
    const struct {
        const char* Name;
        const char* Before;  // run on the page (%s) before the save
        bool HardLinked;
    } Cases[] = {
        {"listed.htm", "setfacl -m u:nobody:rw %s", false},
        {"listed-linked.htm", "setfacl -m u:nobody:rw %s", true},
        {"shared/unlisted.htm", "setfacl -d -m u:nobody:rwx $(dirname %s)", false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Page = Path(Case.Name);
        Write(Page, "<p>old text</p>");
        ASSERT_EQ(::chmod(Page.c_str(), 0640), 0);
        ASSERT_EQ(::setxattr(Page.c_str(), "user.origin", "https://example.org/", 20, 0), 0);
        char Command[1024];
        std::snprintf(Command, sizeof Command, Case.Before, Page.c_str());
        ASSERT_TRUE(RunOk(Command)) << Command;
        if (Case.HardLinked) {
            ASSERT_EQ(::link(Page.c_str(), (Page + ".link").c_str()), 0);
        }
        const auto Before = AttributesOf(Page);
        const mode_t Mode = StatusOf(Page).st_mode & 07777;
        ASSERT_EQ(Before.count("user.origin"), 1u);

        SaveFileSafely(Page, "<p>new</p>");
        EXPECT_EQ(Read(Page), "<p>new</p>");
        EXPECT_EQ(AttributesOf(Page), Before);
        EXPECT_EQ(StatusOf(Page).st_mode & 07777, Mode);
    }
    EXPECT_EQ(Names(), "listed-linked.htm,listed-linked.htm.link,listed.htm,shared");
    EXPECT_EQ(fs::directory_iterator(Dir / "shared")->path().filename(), "unlisted.htm");
}

// The temporary file and the copy of the old text are named after the file,
// but a name as long as the file system allows (255 bytes) leaves no room
// for more: the name is cut, whole characters kept.
TEST_F(SafeSaveTest, AFileWithTheLongestNameIsSavedInEveryWay)
{
    std::string Accented;
    while (Accented.size() + 2 <= 255 - 4)
        Accented += "\xC3\xA9";
    const std::string LongNames[] = {std::string(251, 'p') + ".htm", std::string(237 - 4, 'q') + ".htm",
                                     Accented + ".htm"};
    for (const std::string& Name : LongNames) {
        for (const char* Way : {"new", "replaced", "written in place"}) {
            SCOPED_TRACE(std::to_string(Name.size()) + " bytes, " + Way);
            fs::remove_all(Dir);
            fs::create_directory(Dir);
            const std::string Page = Path(Name);
            if (std::string(Way) != "new")
                Write(Page, "<p>old</p>");
            if (std::string(Way) == "written in place") {
                ASSERT_EQ(::link(Page.c_str(), Path("other.htm").c_str()), 0);
            }
            EXPECT_EQ(MessageOf(Page, "<p>new</p>"), "");
            EXPECT_EQ(Read(Page), "<p>new</p>");
            EXPECT_EQ(Names(), std::string(Way) == "written in place" ? "other.htm," + Name : Name);
        }
    }
}

// Sets or clears the file's append-only or immutable mark (root only).
bool Mark(const std::string& FileName, int Flag, bool On)
{
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    int Flags = 0;
    bool Done = Fd >= 0 && ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
    Flags = On ? Flags | Flag : Flags & ~Flag;
    Done = Done && ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
    if (Fd >= 0)
        ::close(Fd);
    return Done;
}

// A file that takes no changes is refused, saying why, and the save leaves
// nothing in the folder: no temporary file and no copy of the old text.
TEST_F(SafeSaveTest, AnAppendOnlyOrImmutableFileIsRefusedAndNothingIsLeft)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mark a file append-only or immutable";
    const struct {
        int Flag;
        const char* Reason;
    } Marks[] = {
        {FS_APPEND_FL, "The file is marked append-only (chattr +a): it takes no changes but text added at its end"},
        {FS_IMMUTABLE_FL, "The file is marked immutable (chattr +i): it takes no changes"},
    };
    for (const auto& M : Marks) {
        for (const bool HardLinked : {false, true}) {
            SCOPED_TRACE(std::string(M.Reason).substr(0, 30) + (HardLinked ? ", hard-linked" : ""));
            fs::remove_all(Dir);
            fs::create_directory(Dir);
            const std::string Page = Path("page.htm");
            Write(Page, "<p>old</p>");
            if (HardLinked) {
                ASSERT_EQ(::link(Page.c_str(), Path("other.htm").c_str()), 0);
            }
            if (!Mark(Page, M.Flag, true))
                GTEST_SKIP() << Dir << " is on a file system without append-only or immutable files";
            const std::string Message = MessageOf(Page, "<p>new</p>");
            ASSERT_TRUE(Mark(Page, M.Flag, false));
            EXPECT_EQ(Message, "Cannot create file " + Page + "\n" + M.Reason);
            EXPECT_EQ(Read(Page), "<p>old</p>");
            EXPECT_EQ(Names(), HardLinked ? "other.htm,page.htm" : "page.htm");
        }
    }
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
