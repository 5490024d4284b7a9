#include "platform/SafeSave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "base/Classes.h"

namespace {

// A failure that carries the system's reason up to the one place that
// words the message.
struct TSystemError {
    int Code;
    // Where the old text is kept when a failed write in place could not put
    // it back.
    std::string KeptCopy = {};
    // Said in place of the system's words for Code, where those mislead.
    std::string Reason = {};
};

class TDescriptor {
public:
    explicit TDescriptor(int Fd = -1) : FFd(Fd) {}
    ~TDescriptor()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return FFd; }
    void Reset(int Fd)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = Fd;
    }
    void Close()
    {
        const int Fd = FFd;
        FFd = -1;
        if (::close(Fd) != 0)
            throw TSystemError{errno};
    }

private:
    int FFd;
};

void Check(bool Done)
{
    if (!Done)
        throw TSystemError{errno};
}

void WriteAll(int Fd, std::string_view Bytes)
{
    while (!Bytes.empty()) {
        const ssize_t N = ::write(Fd, Bytes.data(), Bytes.size());
        if (N < 0 && errno == EINTR)
            continue;
        Check(N > 0);
        Bytes.remove_prefix(static_cast<size_t>(N));
    }
}

std::string ReadAll(int Fd)
{
    std::string Bytes;
    char Buffer[1 << 16];
    for (;;) {
        const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR)
            continue;
        Check(N >= 0);
        if (N == 0)
            return Bytes;
        Bytes.append(Buffer, static_cast<size_t>(N));
    }
}

std::string FolderOf(const std::string& Path)
{
    const size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::string NameOf(const std::string& Path)
{
    const size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// The file a link points to, so that saving writes through the link instead
// of replacing it by a file.
std::string ResolvedTarget(const std::string& FileName)
{
    std::string Path = FileName;
    for (int Hops = 0; Hops < 40; ++Hops) {
        char Target[PATH_MAX];
        const ssize_t N = ::readlink(Path.c_str(), Target, sizeof Target - 1);
        if (N < 0)
            return Path;
        const std::string Link(Target, static_cast<size_t>(N));
        Path = Link.starts_with('/') ? Link : FolderOf(Path) + "/" + Link;
    }
    throw TSystemError{ELOOP};
}

// Name cut to at most Size bytes, not inside a UTF-8 character.
std::string Shortened(const std::string& Name, size_t Size)
{
    if (Name.size() <= Size)
        return Name;
    while (Size > 0 && (static_cast<unsigned char>(Name[Size]) & 0xC0) == 0x80)
        --Size;
    return Name.substr(0, Size);
}

// A new, empty, hidden file in Folder that names Target, as far as the
// folder's longest name leaves room for it: a file whose own name is as long
// as names go must still be saved. Only its creator can read it until its
// permissions are set.
std::string CreateTemporary(const std::string& Folder, const std::string& Target, TDescriptor& Fd)
{
    const std::string Suffix = ".markwright-XXXXXX";
    const long Longest = ::pathconf(Folder.c_str(), _PC_NAME_MAX);
    const size_t Room = (Longest > 0 ? static_cast<size_t>(Longest) : NAME_MAX) - 1 - Suffix.size();
    std::string Pattern = Folder + "/." + Shortened(NameOf(Target), Room) + Suffix;
    Fd.Reset(::mkostemp(Pattern.data(), O_CLOEXEC));
    Check(Fd.Get() >= 0);
    return Pattern;
}

// The extended attributes of a file (not a link), by name; empty where the
// file system has none. By name, not through a descriptor: a file that its
// user may write but not read is saved too.
std::vector<std::pair<std::string, std::string>> AttributesOf(const std::string& File)
{
    std::vector<std::pair<std::string, std::string>> Found;
    std::string Names;
    for (;;) {
        const ssize_t Size = ::listxattr(File.c_str(), nullptr, 0);
        if (Size < 0 && (errno == ENOTSUP || errno == ENOSYS))
            return Found;
        Check(Size >= 0);
        Names.resize(static_cast<size_t>(Size));
        const ssize_t Got = ::listxattr(File.c_str(), Names.data(), Names.size());
        if (Got < 0 && errno == ERANGE)
            continue;  // an attribute came between the two calls
        Check(Got >= 0);
        Names.resize(static_cast<size_t>(Got));
        break;
    }
    for (size_t At = 0; At < Names.size();) {
        const std::string Name = Names.c_str() + At;
        At += Name.size() + 1;
        std::string Value;
        for (;;) {
            const ssize_t Size = ::getxattr(File.c_str(), Name.c_str(), nullptr, 0);
            if (Size < 0 && errno == ENODATA)
                break;
            Check(Size >= 0);
            Value.resize(static_cast<size_t>(Size));
            const ssize_t Got = ::getxattr(File.c_str(), Name.c_str(), Value.data(), Value.size());
            if (Got < 0 && errno == ERANGE)
                continue;
            Check(Got >= 0);
            Value.resize(static_cast<size_t>(Got));
            Found.emplace_back(Name, Value);
            break;
        }
    }
    return Found;
}

constexpr const char* AccessAcl = "system.posix_acl_access";

// Gives the new file To the old file From's extended attributes, its access
// control list among them. False when one cannot be given: the new file
// would lose what the old one had.
bool CopyAttributes(const std::string& From, int To)
{
    const auto Old = AttributesOf(From);
    bool HadAcl = false;
    for (const auto& [Name, Value] : Old) {
        HadAcl = HadAcl || Name == AccessAcl;
        if (::fsetxattr(To, Name.c_str(), Value.data(), Value.size(), 0) != 0)
            return false;
    }
    // A new file takes the folder's default list; the old one may have none.
    if (!HadAcl && ::fremovexattr(To, AccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    return true;
}

mode_t NewFileMode()
{
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

// Into a file beside the target, put in its place by one rename. False when
// the new file could not take the old one's owner and group, or its extended
// attributes and access control list: the caller writes in place then.
bool Replace(const std::string& Target, std::string_view Bytes, const struct stat* Old)
{
    TDescriptor Fd;
    const std::string Temporary = CreateTemporary(FolderOf(Target), Target, Fd);
    try {
        if (Old && (::fchown(Fd.Get(), Old->st_uid, Old->st_gid) != 0 || !CopyAttributes(Target, Fd.Get()))) {
            ::unlink(Temporary.c_str());
            return false;
        }
        // After the owner: a change of owner clears the set-user-ID bit. After
        // the access control list, which writes its mask into the group's
        // bits: the same mode again leaves the list as it was.
        Check(::fchmod(Fd.Get(), Old ? Old->st_mode & 07777 : NewFileMode()) == 0);
        WriteAll(Fd.Get(), Bytes);
        Check(::fsync(Fd.Get()) == 0);
        Fd.Close();
        Check(::rename(Temporary.c_str(), Target.c_str()) == 0);
    } catch (const TSystemError&) {
        ::unlink(Temporary.c_str());
        throw;
    }
    return true;
}

// Bytes over the open file from its start. Touched says whether the file may
// have changed when a failure is raised.
void Overwrite(int Fd, std::string_view Bytes, bool& Touched)
{
    off_t At = 0;
    while (At < static_cast<off_t>(Bytes.size())) {
        const ssize_t N = ::pwrite(Fd, Bytes.data() + At, Bytes.size() - static_cast<size_t>(At), At);
        if (N < 0 && errno == EINTR)
            continue;
        Check(N > 0);
        Touched = true;
        At += N;
    }
    Touched = true;
    Check(::ftruncate(Fd, At) == 0);
    Check(::fsync(Fd) == 0);
}

// A copy of the old text beside the file, or in the temporary folder when
// the file's own folder takes no new files.
std::string Backup(const std::string& Target, std::string& Old)
{
    TDescriptor Source(::open(Target.c_str(), O_RDONLY | O_CLOEXEC));
    Check(Source.Get() >= 0);
    Old = ReadAll(Source.Get());
    TDescriptor Fd;
    std::string Copy;
    try {
        Copy = CreateTemporary(FolderOf(Target), Target, Fd);
    } catch (const TSystemError&) {
        const char* Temp = std::getenv("TMPDIR");
        Copy = CreateTemporary(Temp && *Temp ? Temp : "/tmp", Target, Fd);
    }
    try {
        WriteAll(Fd.Get(), Old);
        Check(::fsync(Fd.Get()) == 0);
        Fd.Close();
    } catch (const TSystemError&) {
        ::unlink(Copy.c_str());
        throw;
    }
    return Copy;
}

// The file is opened for writing before the copy of its old text is made, so
// that a file which takes no writes (append-only, say) gets no copy to leave
// behind. The old text is put back from memory; the copy on disk is kept only
// when that failed, and the message says where.
void WriteInPlace(const std::string& Target, std::string_view Bytes)
{
    TDescriptor Fd(::open(Target.c_str(), O_WRONLY | O_CLOEXEC));
    Check(Fd.Get() >= 0);
    std::string Old;
    const std::string Copy = Backup(Target, Old);
    bool Touched = false;
    try {
        Overwrite(Fd.Get(), Bytes, Touched);
    } catch (TSystemError& E) {
        bool Restored = !Touched;
        if (Touched) {
            try {
                Overwrite(Fd.Get(), Old, Touched);
                Restored = true;
            } catch (const TSystemError&) {
            }
        }
        if (Restored)
            ::unlink(Copy.c_str());
        else
            E.KeptCopy = Copy;
        throw;
    }
    ::unlink(Copy.c_str());
    Fd.Close();
}

// The kernel's own file systems show its state as files whose text it makes
// up when they are read: no save can hold there, of a file that is there or
// of a new one, and the system's reasons for that ("No such file or
// directory" for a new file, "Invalid argument" for a write) would mislead.
void RefuseKernelFile(const std::string& Target, bool Exists)
{
    struct statfs System {};
    if (::statfs(Exists ? Target.c_str() : FolderOf(Target).c_str(), &System) != 0)
        return;
    const struct {
        unsigned long Magic;
        const char* Name;
    } Kernels[] = {
        {PROC_SUPER_MAGIC, "proc"},     {SYSFS_MAGIC, "sysfs"},         {DEBUGFS_MAGIC, "debugfs"},
        {TRACEFS_MAGIC, "tracefs"},     {SECURITYFS_MAGIC, "securityfs"}, {CGROUP_SUPER_MAGIC, "cgroup"},
        {CGROUP2_SUPER_MAGIC, "cgroup2"}, {BPF_FS_MAGIC, "bpf"},         {PSTOREFS_MAGIC, "pstore"},
        {EFIVARFS_MAGIC, "efivarfs"},
    };
    for (const auto& Kernel : Kernels)
        if (static_cast<unsigned long>(System.f_type) == Kernel.Magic)
            throw TSystemError{0, {},
                               (Exists ? std::string("Not a file on a disk: the kernel makes up its text (")
                                       : std::string("Not a folder on a disk: the kernel makes up its files (")) +
                                   Kernel.Name + " file system)"};
}

// Why the system said "Operation not permitted", where the file's own marks
// say it better; empty otherwise.
std::string MarksOf(const std::string& Target)
{
    TDescriptor Fd(::open(Target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    int Flags = 0;
    if (Fd.Get() < 0 || ::ioctl(Fd.Get(), FS_IOC_GETFLAGS, &Flags) != 0)
        return {};
    if (Flags & FS_IMMUTABLE_FL)
        return "The file is marked immutable (chattr +i): it takes no changes";
    if (Flags & FS_APPEND_FL)
        return "The file is marked append-only (chattr +a): it takes no changes but text added at its end";
    return {};
}

void Save(const std::string& FileName, std::string_view Bytes)
{
    const std::string Target = ResolvedTarget(FileName);
    struct stat Old {};
    if (::stat(Target.c_str(), &Old) != 0) {
        Check(errno == ENOENT);
        RefuseKernelFile(Target, false);
        Replace(Target, Bytes, nullptr);
        return;
    }
    if (S_ISDIR(Old.st_mode))
        throw TSystemError{EISDIR};
    if (!S_ISREG(Old.st_mode))
        throw TSystemError{EINVAL};
    RefuseKernelFile(Target, true);
    // A replace would slip past a file that is not ours to write.
    Check(::access(Target.c_str(), W_OK) == 0);
    if (Old.st_nlink > 1) {
        WriteInPlace(Target, Bytes);
        return;
    }
    try {
        if (Replace(Target, Bytes, &Old))
            return;
    } catch (const TSystemError& E) {
        // A folder that takes no new files can still hold a writable file.
        if (E.Code != EACCES && E.Code != EROFS && E.Code != EPERM)
            throw;
    }
    WriteInPlace(Target, Bytes);
}

} // namespace

void SaveFileSafely(const std::string& FileName, std::string_view Bytes)
{
    try {
        Save(FileName, Bytes);
    } catch (const TSystemError& E) {
        std::string Reason = E.Reason;
        if (Reason.empty() && E.Code == EPERM) {
            try {
                Reason = MarksOf(ResolvedTarget(FileName));
            } catch (const TSystemError&) {
            }
        }
        if (Reason.empty())
            Reason = E.Code == EINVAL ? "Not a regular file" : std::strerror(E.Code);
        if (!E.KeptCopy.empty())
            Reason += "\nThe old text could not be put back in the file; it is kept in " + E.KeptCopy;
        throw Exception("Cannot create file " + FileName + "\n" + Reason);
    }
}
