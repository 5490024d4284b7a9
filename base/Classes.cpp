#include "base/Classes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

std::string TStream::ReadAll()
{
    std::string Result;
    const int64_t Remaining = Size() - Position();
    if (Remaining > 0)
        Result.reserve(static_cast<size_t>(Remaining));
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
