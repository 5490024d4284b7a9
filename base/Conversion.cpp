/*
 * A process-wide map runs from lower-cased extensions to conversion factories. CreateConversionFor
 * takes a file name's extension, looks it up and calls the factory, or falls back to the plain
 * pass-through TConversion. A registration only affects conversions created after it.
 */
#include "base/Conversion.h"

#include <algorithm>
#include <map>

namespace {

std::map<std::string, TConversionClass>& Registry()
{
    static std::map<std::string, TConversionClass> Formats;
    return Formats;
}

std::string LowerCase(std::string S)
{
    std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) {
        return static_cast<char>(C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C);
    });
    return S;
}

} // namespace

int TConversion::ConvertReadStream(TStream& Stream, char* Buffer, int Count)
{
    return static_cast<int>(Stream.Read(Buffer, Count));
}

int TConversion::ConvertWriteStream(TStream& Stream, const char* Buffer, int Count)
{
    return static_cast<int>(Stream.Write(Buffer, Count));
}

void RegisterConversionFormat(const std::string& Extension, TConversionClass ConversionClass)
{
    Registry()[LowerCase(Extension)] = std::move(ConversionClass);
}

std::string ConversionExtension(const std::string& FileName)
{
    // "/a.b/readme" has its last dot before the last slash, so it has no extension; "Notes.TXT"
    // gives "txt" and "file." gives "".
    const size_t Slash = FileName.find_last_of('/');
    const size_t Dot = FileName.find_last_of('.');
    if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash))
        return {};
    return LowerCase(FileName.substr(Dot + 1));
}

TConversionClass FindConversionFormat(const std::string& Extension)
{
    // Lowering here too lets callers pass an extension in any case.
    const auto Found = Registry().find(LowerCase(Extension));
    return Found == Registry().end() ? nullptr : Found->second;
}

std::unique_ptr<TConversion> CreateConversionFor(const std::string& FileName)
{
    // A factory registered empty tests false, so the file gets the plain conversion.
    if (const TConversionClass Class = FindConversionFormat(ConversionExtension(FileName)))
        return Class();
    return std::make_unique<TConversion>();
}
