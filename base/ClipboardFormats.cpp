/*
 * Clipboard format names are kept in a process-wide list, and each name's index plus
 * FirstRegistered is its format number. A number maps back to the MIME type the format is offered
 * under. A number resolves to a MIME type only after RegisterClipboardFormat has given it out, and
 * names are never removed.
 */
#include "base/ClipboardFormats.h"

#include <map>
#include <vector>

namespace {

// Registered numbers start above the predefined formats' range, as on the
// system where the program was first written.
constexpr TClipboardFormat FirstRegistered = 0xC000;

std::vector<std::string>& Names()
{
    // A function-local static is built on first use, so a registration made during another static
    // initializer still finds the list ready.
    static std::vector<std::string> Registered;
    return Registered;
}

std::string MimeTypeOf(const std::string& Name)
{
    static const std::map<std::string, std::string> Known = {
        {"Rich Text Format", "text/rtf"},
    };
    const auto Found = Known.find(Name);
    // "Rich Text Format" gives "text/rtf"; any other name, such as "HTML Format", gives
    // application/x-markwright;format="HTML Format".
    return Found != Known.end() ? Found->second : "application/x-markwright;format=\"" + Name + "\"";
}

} // namespace

TClipboardFormat RegisterClipboardFormat(const std::string& Name)
{
    auto& Registered = Names();
    // A linear search keeps numbers stable: registering "A", "B", then "A" again gives 0xC000,
    // 0xC001, 0xC000.
    for (size_t I = 0; I < Registered.size(); ++I)
        if (Registered[I] == Name)
            return static_cast<TClipboardFormat>(FirstRegistered + I);
    Registered.push_back(Name);
    return static_cast<TClipboardFormat>(FirstRegistered + Registered.size() - 1);
}

std::string ClipboardFormatMimeType(TClipboardFormat Format)
{
    const auto& Registered = Names();
    // With one name registered, 0xC000 is index 0, while 0xBFFF and 0xC001 both give "".
    if (Format < FirstRegistered || Format - FirstRegistered >= static_cast<int>(Registered.size()))
        return {};
    return MimeTypeOf(Registered[Format - FirstRegistered]);
}
