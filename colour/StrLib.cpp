/*
 * Replaces only the first occurrence of OldText in S; when there is none, S stays as it was.
 */
#include "colour/StrLib.h"

void ReplaceFirst(const std::string& NewText, const std::string& OldText, std::string& S)
{
    const size_t P = S.find(OldText);
    if (P == std::string::npos)
        return;
    S.replace(P, OldText.size(), NewText);
}
