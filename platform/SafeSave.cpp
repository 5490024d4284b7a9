#include "platform/SafeSave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Classes.h"

namespace {

// A failure that carries the system's reason up to the one place that
// words the message.
struct TSystemError {
    int Code;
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

// A new, empty, hidden file in Folder that names Target; only its creator
// can read it until its permissions are set.
std::string CreateTemporary(const std::string& Folder, const std::string& Target, TDescriptor& Fd)
{
    std::string Pattern = Folder + "/." + NameOf(Target) + ".markwright-XXXXXX";
    Fd.Reset(::mkostemp(Pattern.data(), O_CLOEXEC));
    Check(Fd.Get() >= 0);
    return Pattern;
}

mode_t NewFileMode()
{
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

// Into a file beside the target, put in its place by one rename. False when
// the new file could not take the old one's owner and group: the caller
// writes in place then.
bool Replace(const std::string& Target, std::string_view Bytes, const struct stat* Old)
{
    TDescriptor Fd;
    const std::string Temporary = CreateTemporary(FolderOf(Target), Target, Fd);
    try {
        if (Old && ::fchown(Fd.Get(), Old->st_uid, Old->st_gid) != 0) {
            ::unlink(Temporary.c_str());
            return false;
        }
        // After the owner: a change of owner clears the set-user-ID bit.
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

void Overwrite(const std::string& Target, std::string_view Bytes)
{
    TDescriptor Fd(::open(Target.c_str(), O_WRONLY | O_CLOEXEC));
    Check(Fd.Get() >= 0);
    WriteAll(Fd.Get(), Bytes);
    Check(::ftruncate(Fd.Get(), static_cast<off_t>(Bytes.size())) == 0);
    Check(::fsync(Fd.Get()) == 0);
    Fd.Close();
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

// The old text is put back from memory; the copy on disk is kept unless that
// worked, for a crash in between.
void WriteInPlace(const std::string& Target, std::string_view Bytes)
{
    std::string Old;
    const std::string Copy = Backup(Target, Old);
    try {
        Overwrite(Target, Bytes);
    } catch (const TSystemError&) {
        try {
            Overwrite(Target, Old);
            ::unlink(Copy.c_str());
        } catch (const TSystemError&) {
        }
        throw;
    }
    ::unlink(Copy.c_str());
}

void Save(const std::string& FileName, std::string_view Bytes)
{
    const std::string Target = ResolvedTarget(FileName);
    struct stat Old {};
    if (::stat(Target.c_str(), &Old) != 0) {
        Check(errno == ENOENT);
        Replace(Target, Bytes, nullptr);
        return;
    }
    if (S_ISDIR(Old.st_mode))
        throw TSystemError{EISDIR};
    if (!S_ISREG(Old.st_mode))
        throw TSystemError{EINVAL};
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
        const char* Reason = E.Code == EINVAL ? "Not a regular file" : std::strerror(E.Code);
        throw Exception("Cannot create file " + FileName + "\n" + Reason);
    }
}
