// Writing a document's bytes over a file so that no failure, and no crash
// half-way, leaves the user with less than one whole version of it.
#pragma once

#include <string>
#include <string_view>

// Writes Bytes as the whole content of FileName. A symbolic link is followed
// and stays a link. An existing file keeps its permissions, owner and group:
// the new text goes into a file beside it that replaces it only when complete,
// unless the file has several names (hard links) or its owner or group cannot
// be given to a new file; then it is written in place, after a complete copy
// of the old text that a failed write is undone from. Raises Exception
// "Cannot create file %s" with the system's reason on its second line.
void SaveFileSafely(const std::string& FileName, std::string_view Bytes);
