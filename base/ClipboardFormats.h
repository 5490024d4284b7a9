// Clipboard formats by name, as the program registers them at start-up, and
// the MIME type under which each is offered on this desktop.
#pragma once

#include <cstdint>
#include <string>

using TClipboardFormat = uint16_t;

// The same name always gives the same number. "Rich Text Format" is offered
// as "text/rtf", where word processors on Linux look for it.
TClipboardFormat RegisterClipboardFormat(const std::string& Name);

// The MIME type of a registered format ("" for a number never registered).
std::string ClipboardFormatMimeType(TClipboardFormat Format);
