// Conversion formats: how a file of a given extension is read into the edit
// control, and the per-extension registry that picks them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/Classes.h"

// The plain conversion: passes the stream's bytes through. Descendants turn
// the stream into a document of their own, handed out piece by piece.
class TConversion {
public:
    virtual ~TConversion() = default;
    // Places at most Count bytes of the document in Buffer and returns their
    // number; 0 once the document has been handed out completely.
    virtual int ConvertReadStream(TStream& Stream, char* Buffer, int Count);
    // Writes the Count bytes of Buffer to Stream as they are.
    virtual int ConvertWriteStream(TStream& Stream, const char* Buffer, int Count);
};

using TConversionClass = std::function<std::unique_ptr<TConversion>()>;

// The extension is given without its dot and looked up in lower case; a later
// registration of the same extension replaces the earlier one.
void RegisterConversionFormat(const std::string& Extension, TConversionClass ConversionClass);

// The extension of FileName without its dot, in lower case ("" for none).
std::string ConversionExtension(const std::string& FileName);

// The registered class for the extension, or nullptr.
TConversionClass FindConversionFormat(const std::string& Extension);

// A conversion for FileName: the registered one, or the plain one.
std::unique_ptr<TConversion> CreateConversionFor(const std::string& FileName);
