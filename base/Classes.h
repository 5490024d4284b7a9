// The stream family and the exception root that the Qt-free core reads through.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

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
