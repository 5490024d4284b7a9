#include "base/Classes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

void PreferHugePages(void* Buffer, size_t Size)
{
    constexpr uintptr_t HugePage = uintptr_t(2) << 20;
    const auto Data = reinterpret_cast<uintptr_t>(Buffer);
    const uintptr_t Start = (Data + HugePage - 1) & ~(HugePage - 1), End = (Data + Size) & ~(HugePage - 1);
    // Only a hint: where it is not taken, the buffer fills as it would.
    if (End > Start)
        madvise(reinterpret_cast<void*>(Start), End - Start, MADV_HUGEPAGE);
}

void ReserveToFill(std::string& Buffer, size_t Size)
{
    Buffer.reserve(Size);
    PreferHugePages(Buffer.data(), Size);
}

std::string TStream::ReadAll()
{
    std::string Result;
    const int64_t Remaining = Size() - Position();
    if (Remaining > 0)
        ReserveToFill(Result, static_cast<size_t>(Remaining));
    char Chunk[65536];
    for (int64_t Got; (Got = Read(Chunk, sizeof Chunk)) > 0;)
        Result.append(Chunk, static_cast<size_t>(Got));
    return Result;
}

namespace {

int64_t CopyOut(const char* Data, int64_t Size, int64_t& Position, void* Buffer, int64_t Count)
{
    const int64_t N = std::clamp<int64_t>(Size - Position, 0, std::max<int64_t>(Count, 0));
    if (N > 0)
        std::memcpy(Buffer, Data + Position, static_cast<size_t>(N));
    Position += N;
    return N;
}

void CheckPosition(int64_t Value)
{
    if (Value < 0)
        throw EStreamError("Invalid stream position");
}

} // namespace

int64_t TStringStream::Read(void* Buffer, int64_t Count)
{
    return CopyOut(FData.data(), Size(), FPosition, Buffer, Count);
}

int64_t TStringStream::Write(const void* Buffer, int64_t Count)
{
    if (Count <= 0)
        return 0;
    const auto End = static_cast<size_t>(FPosition + Count);
    if (FData.size() < End)
        FData.resize(End);
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition += Count;
    return Count;
}

void TStringStream::SetPosition(int64_t Value)
{
    CheckPosition(Value);
    FPosition = Value;
}

int64_t TMemoryView::Read(void* Buffer, int64_t Count)
{
    return CopyOut(FData, FSize, FPosition, Buffer, Count);
}

int64_t TMemoryView::Write(const void*, int64_t)
{
    throw EStreamError("Stream write error");
}

void TMemoryView::SetPosition(int64_t Value)
{
    CheckPosition(Value);
    FPosition = Value;
}

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName)
{
    const bool Create = Mode == TFileMode::fmCreate;
    FFile = std::fopen(FileName.c_str(), Create ? "wb" : "rb");
    if (!FFile)
        throw EFOpenError((Create ? "Cannot create file " : "Cannot open file ") + FileName);
}

TFileStream::~TFileStream()
{
    if (FFile)
        std::fclose(FFile);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count)
{
    if (Count <= 0)
        return 0;
    const size_t Got = std::fread(Buffer, 1, static_cast<size_t>(Count), FFile);
    if (Got == 0 && std::ferror(FFile))
        throw EReadError("Cannot read file " + FFileName + ": " + std::strerror(errno));
    return static_cast<int64_t>(Got);
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count)
{
    if (Count <= 0)
        return 0;
    if (std::fwrite(Buffer, 1, static_cast<size_t>(Count), FFile) != static_cast<size_t>(Count))
        throw EStreamError("Cannot write file " + FFileName + ": " + std::strerror(errno));
    return Count;
}

int64_t TFileStream::Position() const
{
    return static_cast<int64_t>(std::ftell(FFile));
}

void TFileStream::SetPosition(int64_t Value)
{
    CheckPosition(Value);
    if (std::fseek(FFile, static_cast<long>(Value), SEEK_SET) != 0)
        throw EStreamError("Cannot seek in file " + FFileName);
}

int64_t TFileStream::Size() const
{
    const long Here = std::ftell(FFile);
    std::fseek(FFile, 0, SEEK_END);
    const long End = std::ftell(FFile);
    std::fseek(FFile, Here, SEEK_SET);
    return static_cast<int64_t>(End);
}

namespace {

// The mapped files that a bus error may hit, for its handler: a fixed table,
// as a signal handler may neither lock nor allocate.
struct TGuardedRange {
    std::atomic<bool> Taken{false};
    std::atomic<char*> Begin{nullptr};
    std::atomic<size_t> Size{0};  // whole pages
    std::atomic<bool> Cut{false};
};
TGuardedRange GuardedRanges[16];
size_t PageSize = 4096;

// A mapped file's page that is gone (the file was cut short) becomes zeros,
// with every page after it: the text ends at the first of them. A bus error
// anywhere else does what it always does.
void OnBusError(int, siginfo_t* Info, void*)
{
    const auto* Address = static_cast<const char*>(Info->si_addr);
    for (TGuardedRange& Range : GuardedRanges) {
        char* const Begin = Range.Begin.load();
        const size_t Size = Range.Size.load();
        if (!Begin || Address < Begin || Address >= Begin + Size)
            continue;
        char* const Page = Begin + static_cast<size_t>(Address - Begin) / PageSize * PageSize;
        const size_t Rest = static_cast<size_t>(Begin + Size - Page);
        if (mmap(Page, Rest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            Range.Cut = true;
            return;
        }
    }
    std::signal(SIGBUS, SIG_DFL);
    std::raise(SIGBUS);
}

void InstallBusErrorHandler()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        PageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        struct sigaction Action = {};
        Action.sa_sigaction = OnBusError;
        Action.sa_flags = SA_SIGINFO;
        sigemptyset(&Action.sa_mask);
        sigaction(SIGBUS, &Action, nullptr);
    });
}

// A free slot of the table, -1 when all are taken.
int TakeGuard(char* Begin, size_t Size)
{
    for (int I = 0; I < static_cast<int>(std::size(GuardedRanges)); ++I) {
        TGuardedRange& Range = GuardedRanges[I];
        if (Range.Taken.exchange(true))
            continue;
        Range.Cut = false;
        Range.Size = (Size + PageSize - 1) / PageSize * PageSize;
        Range.Begin = Begin;
        return I;
    }
    return -1;
}

void ReleaseGuard(int Guard)
{
    GuardedRanges[Guard].Begin = nullptr;
    GuardedRanges[Guard].Taken = false;
}

std::string SystemReason(int Error)
{
    return std::strerror(Error);
}

} // namespace

TMappedFile::TMappedFile(const std::string& FileName, size_t ReadLimit) : FName("file " + FileName)
{
    FFd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (FFd < 0)
        throw EFOpenError("Cannot open file " + FileName + ": " + SystemReason(errno));
    try {
        struct stat Status;
        if (fstat(FFd, &Status) != 0)
            throw EFOpenError("Cannot open file " + FileName + ": " + SystemReason(errno));
        if (S_ISDIR(Status.st_mode))
            throw EFOpenError("Cannot open file " + FileName + ": " + SystemReason(EISDIR));
        if (S_ISREG(Status.st_mode) && Status.st_size > 0)
            Map(FFd, static_cast<size_t>(Status.st_size));
        if (!FMap)
            ReadAll(FFd, ReadLimit);
    } catch (...) {
        close(FFd);
        throw;
    }
}

TMappedFile::TMappedFile(int Fd, const std::string& Name, size_t ReadLimit) : FName(Name)
{
    ReadAll(Fd, ReadLimit);
}

TMappedFile::~TMappedFile()
{
    if (FMap) {
        munmap(const_cast<char*>(FMap), FSize);
        ReleaseGuard(FGuard);
    }
    if (FFd >= 0)
        close(FFd);
}

std::string_view TMappedFile::View() const
{
    return FMap ? std::string_view(FMap, FSize) : std::string_view(FRead);
}

std::span<char> TMappedFile::Writable()
{
    if (FMap)
        ReadMapped();
    return FRead;
}

// Read into memory of the process's own, in large pages, in place of the
// mapping: written pages of a private mapping would each be copied by a
// fault of their own. The mapping goes first, so that the file is never
// held twice.
void TMappedFile::ReadMapped()
{
    CheckUncut();
    const size_t Size = FSize;
    munmap(const_cast<char*>(FMap), FSize);
    ReleaseGuard(FGuard);
    FMap = nullptr;
    FSize = 0;
    ReserveToFill(FRead, Size);
    FRead.resize(Size);
    for (size_t Done = 0; Done < Size;) {
        const ssize_t Got = pread(FFd, FRead.data() + Done, Size - Done, static_cast<off_t>(Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0)
            throw EReadError("Cannot read " + FName + ": " + SystemReason(errno));
        if (Got == 0)
            throw EReadError("Cannot read " + FName + ": it was cut short while it was read");
        Done += static_cast<size_t>(Got);
    }
}

// Pages are read as the filter comes to them, so a text that ends early at a
// zero byte reads no more. Without a free guard the file is read instead:
// slower, never fatal.
void TMappedFile::Map(int Fd, size_t Size)
{
    InstallBusErrorHandler();
    void* const Mapped = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
    if (Mapped == MAP_FAILED)
        return;
    madvise(Mapped, Size, MADV_SEQUENTIAL);
    FGuard = TakeGuard(static_cast<char*>(Mapped), Size);
    if (FGuard < 0) {
        munmap(Mapped, Size);
        return;
    }
    FMap = static_cast<const char*>(Mapped);
    FSize = Size;
}

void TMappedFile::ReadAll(int Fd, size_t ReadLimit)
{
    char Chunk[1 << 16];
    while (FRead.size() < ReadLimit) {
        const ssize_t Got = read(Fd, Chunk, std::min(sizeof Chunk, ReadLimit - FRead.size()));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0)
            throw EReadError("Cannot read " + FName + ": " + SystemReason(errno));
        if (Got == 0)
            return;
        const size_t Before = FRead.size();
        FRead.append(Chunk, static_cast<size_t>(Got));
        // UTF-16 holds a zero byte in every ASCII character: only a text
        // that starts with its byte order mark is read past them.
        if (FRead.starts_with("\xFF\xFE") || FRead.starts_with("\xFE\xFF"))
            continue;
        if (const size_t Zero = FRead.find('\0', Before); Zero != std::string::npos) {
            FRead.resize(Zero);
            return;
        }
    }
}

void TMappedFile::CheckUncut() const
{
    if (!FMap)
        return;
    struct stat Status;
    const bool Shorter = fstat(FFd, &Status) == 0 && static_cast<uint64_t>(Status.st_size) < FSize;
    if (GuardedRanges[FGuard].Cut || Shorter)
        throw EReadError("Cannot read " + FName + ": it was cut short while it was read");
}
