#include "base/DocumentText.h"

#include <algorithm>

#include "base/Codepage.h"

namespace {

// Puts one character that has no bytes as Policy says; false when the
// encoding stops at it.
bool PutUnwritable(size_t Index, TUnwritable Policy, TEncodedText& Out)
{
    switch (Policy) {
    case TUnwritable::Refuse:
        Out.BadIndex = Index;
        return false;
    case TUnwritable::Question:
        Out.Bytes += '?';
        return true;
    }
    return false;
}

// Code page 1252 in one pass, a character at a time, "\n" and
// ShownCarriageReturn mapped first.
TEncodedText Cp1252BytesOf(std::u16string_view Text, TUnwritable Policy, std::string_view LineBreak)
{
    TEncodedText Out;
    Out.Bytes.reserve(Text.size() + Text.size() / 32);
    for (size_t I = 0; I < Text.size(); ++I) {
        char16_t C = Text[I];
        if (C == u'\n') {
            Out.Bytes += LineBreak;
            continue;
        }
        if (C == ShownCarriageReturn)
            C = u'\r';
        unsigned char Byte;
        if (UnicodeToCp1252(C, Byte))
            Out.Bytes += static_cast<char>(Byte);
        else if (!PutUnwritable(I, Policy, Out))
            return Out;
    }
    return Out;
}

// The control's text to file text: ShownCarriageReturn back to CR; line
// breaks stay "\n".
std::u16string FileTextOf(std::u16string_view ControlText)
{
    std::u16string Result(ControlText);
    for (char16_t& C : Result)
        if (C == ShownCarriageReturn)
            C = u'\r';
    return Result;
}

// Any other encoding: encoded in runs between the characters it has no bytes
// for, its byte order mark once, at the start.
TEncodedText EncodeRuns(std::u16string_view Text, const TEncoding& Encoding, TUnwritable Policy)
{
    TEncodedText Out;
    TEncoding Rest = Encoding;
    for (size_t From = 0;;) {
        std::string Run;
        size_t Bad = 0;
        const bool Done = EncodeText(Text.substr(From), Rest, Run, Bad);
        Out.Bytes += Run;
        if (Done)
            return Out;
        Rest.Bom = false;
        if (Policy == TUnwritable::Refuse) {
            Out.BadIndex = From + Bad;
            return Out;
        }
        std::string Question;
        size_t Unused = 0;
        EncodeText(u"?", Rest, Question, Unused);
        Out.Bytes += Question;
        From += Bad + 1;
    }
}

} // namespace

std::u16string RunTextOf(std::u16string_view FileText)
{
    std::u16string Result;
    Result.reserve(FileText.size());
    for (size_t I = 0; I < FileText.size(); ++I)
        if (!(FileText[I] == u'\r' && I + 1 < FileText.size() && FileText[I + 1] == u'\n'))
            Result += FileText[I];  // in a CR LF, the line feed makes the break
    return Result;
}

std::u16string ControlTextOf(std::u16string_view FileText)
{
    std::u16string Result = RunTextOf(FileText);
    std::replace(Result.begin(), Result.end(), u'\r', ShownCarriageReturn);
    return Result;
}

TEncodedText FileBytesOf(std::u16string_view ControlText, const TEncoding& Encoding, std::string_view LineBreak,
                         TUnwritable Policy)
{
    if (Encoding.Kind == TEncodingKind::Cp1252)
        return Cp1252BytesOf(ControlText, Policy, LineBreak);
    std::u16string FileText;
    FileText.reserve(ControlText.size() + ControlText.size() / 32);
    for (const char16_t C : FileTextOf(ControlText)) {
        if (C == u'\n')
            FileText.append(LineBreak.begin(), LineBreak.end());
        else
            FileText += C;
    }
    TEncodedText Out = EncodeRuns(FileText, Encoding, Policy);
    if (Out.BadIndex != std::string::npos) {
        // Back from the file text's index to the control's.
        size_t Control = 0;
        for (size_t File = 0; File < Out.BadIndex; ++Control)
            File += ControlText[Control] == u'\n' ? LineBreak.size() : 1;
        Out.BadIndex = Control;
    }
    return Out;
}
