// Small string helpers of the colouring unit.
#pragma once

#include <string>

// Replaces, in S, the first occurrence of OldText by NewText. Callers call it
// only when OldText occurs in S; otherwise S is left as it is.
void ReplaceFirst(const std::string& NewText, const std::string& OldText, std::string& S);
