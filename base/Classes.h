// The stream family and the exception root that the Qt-free core reads through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>

// The one root of every failure the program reports to the user: a message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
    std::string Message() const { return what(); }
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Asks for the Size bytes of a large buffer that is about to be filled to be
// mapped in huge pages: the kernel then maps it 2 MB at a time instead of
// 4 KB, and mapping it page by page is most of the cost of filling it.
void PreferHugePages(void* Buffer, size_t Size);
// Reserves room for Size bytes in Buffer, in huge pages where it is large.
void ReserveToFill(std::string& Buffer, size_t Size);

// A seekable byte stream. Read returns how many bytes it placed (0 at the end)
// and throws EReadError when the medium cannot be read.
class TStream {
public:
    virtual ~TStream() = default;
    virtual int64_t Read(void* Buffer, int64_t Count) = 0;
    virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
    virtual int64_t Position() const = 0;
    virtual void SetPosition(int64_t Value) = 0;
    virtual int64_t Size() const = 0;

    // Reads everything from the current position to the end.
    std::string ReadAll();
};

// A stream over a string of bytes that it owns.
class TStringStream : public TStream {
public:
    TStringStream() = default;
    explicit TStringStream(std::string Data) : FData(std::move(Data)) {}
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Position() const override { return FPosition; }
    void SetPosition(int64_t Value) override;
    int64_t Size() const override { return static_cast<int64_t>(FData.size()); }
    const std::string& DataString() const { return FData; }

private:
    std::string FData;
    int64_t FPosition = 0;
};

// A read-only stream over bytes that somebody else owns and keeps alive:
// lets a filter tokenize its text without copying it first.
class TMemoryView : public TStream {
public:
    TMemoryView(const char* Data, int64_t Size) : FData(Data), FSize(Size) {}
    explicit TMemoryView(const std::string& Data) : TMemoryView(Data.data(), static_cast<int64_t>(Data.size())) {}
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Position() const override { return FPosition; }
    void SetPosition(int64_t Value) override;
    int64_t Size() const override { return FSize; }

private:
    const char* FData;
    int64_t FSize;
    int64_t FPosition = 0;
};

enum class TFileMode { fmOpenRead, fmCreate };

// A stream over a file on disk. Opening a missing file raises EFOpenError
// "Cannot open file %s"; a file that cannot be created, "Cannot create file %s".
class TFileStream : public TStream {
public:
    TFileStream(const std::string& FileName, TFileMode Mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Position() const override;
    void SetPosition(int64_t Value) override;
    int64_t Size() const override;

private:
    std::string FFileName;
    std::FILE* FFile = nullptr;
};

// The bytes of a file, read in place. A regular file is mapped into memory,
// so that a large one is neither copied nor held twice (mapped pages come
// from the page cache). Anything else (a pipe, a device, standard input) is
// read up to its first zero byte, where a source's text ends, and at most
// ReadLimit bytes. A file that cannot be opened raises EFOpenError "Cannot
// open file %s: " and the system's reason.
//
// Another program may cut a mapped file short while it is read: the pages
// past its new end then read as zeros instead of killing the process
// (SIGBUS), and CheckUncut tells it.
class TMappedFile {
public:
    explicit TMappedFile(const std::string& FileName, size_t ReadLimit = SIZE_MAX);
    // Reads Fd, which the caller keeps open (standard input), named Name in
    // messages.
    TMappedFile(int Fd, const std::string& Name, size_t ReadLimit = SIZE_MAX);
    ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    std::string_view View() const;
    // The same bytes, to be changed in place: the changes stay in this
    // process and never reach the file.
    std::span<char> Writable();
    // Raises EReadError when the file was cut short after it was mapped:
    // what View gave since then was not the file.
    void CheckUncut() const;

private:
    void Map(int Fd, size_t Size);
    void ReadAll(int Fd, size_t ReadLimit);
    void ReadMapped();

    std::string FName;
    int FFd = -1;
    const char* FMap = nullptr;
    size_t FSize = 0;
    int FGuard = -1;
    std::string FRead;
};
