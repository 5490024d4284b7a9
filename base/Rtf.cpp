#include "base/Rtf.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "base/Codepage.h"
#include "base/Encoding.h"
#include "base/RtfEscape.h"

namespace {

// Braces nested deeper than this are counted but push no state: a hostile
// document cannot make the reader's stack grow without bound.
constexpr size_t MaxGroupDepth = 200;

constexpr int DefaultHalfPoints = 24;

// ---------------------------------------------------------------------------
// Font names: the reader collects them as UTF-16 and hands them out as UTF-8.
// A lone surrogate is written as its own three bytes, so that any name the
// reader produces survives the trip through the writer.

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C < 0xDC00; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C < 0xE000; }

std::string ToUtf8(std::u16string_view Text)
{
    std::string Out;
    for (size_t I = 0; I < Text.size(); ++I) {
        if (IsHighSurrogate(Text[I]) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1])) {
            AppendUtf8(Out, 0x10000 + ((Text[I] - 0xD800) << 10) + (Text[I + 1] - 0xDC00));
            ++I;
        } else {
            AppendUtf8(Out, Text[I]);
        }
    }
    return Out;
}

// The length of the UTF-8 sequence at Text[I] and its code point; 0 when the
// bytes there are not one.
size_t DecodeUtf8At(std::string_view Text, size_t I, char32_t& C)
{
    const auto Lead = static_cast<unsigned char>(Text[I]);
    const size_t Length = Lead < 0x80 ? 1 : Lead < 0xC2 ? 0 : Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : Lead < 0xF5 ? 4 : 0;
    if (Length == 0 || I + Length > Text.size())
        return 0;
    C = Length == 1 ? Lead : Lead & (0x7F >> Length);
    for (size_t K = 1; K < Length; ++K) {
        const auto Next = static_cast<unsigned char>(Text[I + K]);
        if ((Next & 0xC0) != 0x80)
            return 0;
        C = (C << 6) | (Next & 0x3F);
    }
    return C <= 0x10FFFF ? Length : 0;
}

// Bytes that are not UTF-8 are taken as code page 1252, as everywhere else.
std::u16string FromUtf8(std::string_view Text)
{
    std::u16string Out;
    for (size_t I = 0; I < Text.size();) {
        char32_t C;
        const size_t Length = DecodeUtf8At(Text, I, C);
        if (Length == 0) {
            Out += Cp1252ToUnicode(static_cast<unsigned char>(Text[I]));
            ++I;
        } else {
            AppendUtf16(Out, C);
            I += Length;
        }
    }
    return Out;
}

std::u16string_view TrimSpaces(std::u16string_view Text)
{
    const auto IsSpace = [](char16_t C) { return C == u' ' || C == u'\t'; };
    while (!Text.empty() && IsSpace(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsSpace(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

// ---------------------------------------------------------------------------
// The control words the reader acts on. Every other word is read and ignored,
// \pard among them: it resets paragraph properties, which runs do not carry.

enum class TAction : uint8_t {
    Character,        // a character of the text: \par, \tab, \emdash...
    SkipDestination,  // a group whose text is not part of the document
    FontTable,
    ColorTable,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    FontSize,
    Color,
    Font,
    DefaultFont,
    Plain,
    Unicode,
    UnicodeSkip,
    Binary,
    Red,
    Green,
    Blue,
};

struct TControlWord {
    std::string_view Name;
    TAction Action;
    char16_t Char = 0;
};

// Sorted by name, for a binary search. A table cell reads as a tab and the end
// of a row or section as a line break, so that their texts stay apart.
constexpr TControlWord ControlWords[] = {
    {"aftncn", TAction::SkipDestination},
    {"aftnsep", TAction::SkipDestination},
    {"aftnsepc", TAction::SkipDestination},
    {"annotation", TAction::SkipDestination},
    {"atnauthor", TAction::SkipDestination},
    {"atndate", TAction::SkipDestination},
    {"atnid", TAction::SkipDestination},
    {"atnref", TAction::SkipDestination},
    {"atrfend", TAction::SkipDestination},
    {"atrfstart", TAction::SkipDestination},
    {"author", TAction::SkipDestination},
    {"b", TAction::Bold},
    {"bin", TAction::Binary},
    {"bkmkend", TAction::SkipDestination},
    {"bkmkstart", TAction::SkipDestination},
    {"blue", TAction::Blue},
    {"bullet", TAction::Character, 0x2022},
    {"buptim", TAction::SkipDestination},
    {"cell", TAction::Character, u'\t'},
    {"cf", TAction::Color},
    {"colorschememapping", TAction::SkipDestination},
    {"colortbl", TAction::ColorTable},
    {"comment", TAction::SkipDestination},
    {"company", TAction::SkipDestination},
    {"creatim", TAction::SkipDestination},
    {"datafield", TAction::SkipDestination},
    {"datastore", TAction::SkipDestination},
    {"deff", TAction::DefaultFont},
    {"do", TAction::SkipDestination},
    {"doccomm", TAction::SkipDestination},
    {"docvar", TAction::SkipDestination},
    {"emdash", TAction::Character, 0x2014},
    {"emspace", TAction::Character, 0x2003},
    {"endash", TAction::Character, 0x2013},
    {"enspace", TAction::Character, 0x2002},
    {"f", TAction::Font},
    {"falt", TAction::SkipDestination},
    {"filetbl", TAction::SkipDestination},
    {"fldinst", TAction::SkipDestination},
    {"fonttbl", TAction::FontTable},
    {"footer", TAction::SkipDestination},
    {"footerf", TAction::SkipDestination},
    {"footerl", TAction::SkipDestination},
    {"footerr", TAction::SkipDestination},
    {"footnote", TAction::SkipDestination},
    {"fs", TAction::FontSize},
    {"ftncn", TAction::SkipDestination},
    {"ftnsep", TAction::SkipDestination},
    {"ftnsepc", TAction::SkipDestination},
    {"generator", TAction::SkipDestination},
    {"green", TAction::Green},
    {"header", TAction::SkipDestination},
    {"headerf", TAction::SkipDestination},
    {"headerl", TAction::SkipDestination},
    {"headerr", TAction::SkipDestination},
    {"i", TAction::Italic},
    {"info", TAction::SkipDestination},
    {"keywords", TAction::SkipDestination},
    {"latentstyles", TAction::SkipDestination},
    {"ldblquote", TAction::Character, 0x201C},
    {"line", TAction::Character, u'\n'},
    {"listoverridetable", TAction::SkipDestination},
    {"listtable", TAction::SkipDestination},
    {"lquote", TAction::Character, 0x2018},
    {"ltrmark", TAction::Character, 0x200E},
    {"manager", TAction::SkipDestination},
    {"mmathPr", TAction::SkipDestination},
    {"nestcell", TAction::Character, u'\t'},
    {"nonshppict", TAction::SkipDestination},
    {"object", TAction::SkipDestination},
    {"operator", TAction::SkipDestination},
    {"par", TAction::Character, u'\n'},
    {"pgdsctbl", TAction::SkipDestination},
    {"pict", TAction::SkipDestination},
    {"plain", TAction::Plain},
    {"pn", TAction::SkipDestination},
    {"printim", TAction::SkipDestination},
    {"private", TAction::SkipDestination},
    {"qmspace", TAction::Character, 0x2005},
    {"rdblquote", TAction::Character, 0x201D},
    {"red", TAction::Red},
    {"revtbl", TAction::SkipDestination},
    {"revtim", TAction::SkipDestination},
    {"row", TAction::Character, u'\n'},
    {"rquote", TAction::Character, 0x2019},
    {"rsidtbl", TAction::SkipDestination},
    {"rtlmark", TAction::Character, 0x200F},
    {"rxe", TAction::SkipDestination},
    {"sect", TAction::Character, u'\n'},
    {"shp", TAction::SkipDestination},
    {"shppict", TAction::SkipDestination},
    {"stylesheet", TAction::SkipDestination},
    {"subject", TAction::SkipDestination},
    {"tab", TAction::Character, u'\t'},
    {"tc", TAction::SkipDestination},
    {"template", TAction::SkipDestination},
    {"themedata", TAction::SkipDestination},
    {"title", TAction::SkipDestination},
    {"txe", TAction::SkipDestination},
    {"u", TAction::Unicode},
    {"uc", TAction::UnicodeSkip},
    {"ul", TAction::Underline},
    {"uld", TAction::Underline},
    {"uldash", TAction::Underline},
    {"uldashd", TAction::Underline},
    {"uldashdd", TAction::Underline},
    {"uldb", TAction::Underline},
    {"ulhwave", TAction::Underline},
    {"ulldash", TAction::Underline},
    {"ulnone", TAction::UnderlineNone},
    {"ulth", TAction::Underline},
    {"ulthd", TAction::Underline},
    {"ulthdash", TAction::Underline},
    {"ulthdashd", TAction::Underline},
    {"ulthdashdd", TAction::Underline},
    {"ulthldash", TAction::Underline},
    {"ululdbwave", TAction::Underline},
    {"ulw", TAction::Underline},
    {"ulwave", TAction::Underline},
    {"userprops", TAction::SkipDestination},
    {"xe", TAction::SkipDestination},
    {"xmlnstbl", TAction::SkipDestination},
    {"zwj", TAction::Character, 0x200D},
    {"zwnj", TAction::Character, 0x200C},
};

constexpr bool NameLess(const TControlWord& A, const TControlWord& B) { return A.Name < B.Name; }
static_assert(std::is_sorted(std::begin(ControlWords), std::end(ControlWords), NameLess));

const TControlWord* FindControlWord(std::string_view Name)
{
    const auto It = std::lower_bound(std::begin(ControlWords), std::end(ControlWords), TControlWord{Name, {}},
                                     NameLess);
    return It != std::end(ControlWords) && It->Name == Name ? It : nullptr;
}

// ---------------------------------------------------------------------------
// The reader.

enum class TDestination : uint8_t { Text, FontTable, ColorTable, Skip };

// The character format as the document states it, with indexes into its
// tables; resolved into a TRtfFormat when a run is complete, so that a format
// change costs a few integer stores.
struct TCharProps {
    bool Bold = false, Italic = false, Underline = false;
    int HalfPoints = DefaultHalfPoints;
    int ColorIndex = -1;  // -1: no \cf
    int FontIndex = -1;   // -1: the document's default font (\deff)
    bool operator==(const TCharProps&) const = default;
};

// What a group pushes and its closing brace restores.
struct TGroupState {
    TCharProps Props;
    TDestination Destination = TDestination::Text;
    int FallbackLength = 1;  // \ucN
};

bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

int HexValue(char C)
{
    if (IsDigit(C))
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

uint8_t ColorComponent(std::optional<int> Param)
{
    return static_cast<uint8_t>(std::clamp(Param.value_or(0), 0, 255));
}

} // namespace

class TRtfReader {
public:
    // Reads Piece on from where the piece before ended; a piece ends between
    // two tokens.
    void Continue(std::string_view Piece);
    // The runs complete so far.
    std::vector<TRtfRun> TakeRuns() { return std::exchange(FRuns, {}); }
    // The end of the document: the runs not taken yet, the last one included.
    std::vector<TRtfRun> Finish()
    {
        FlushRun();
        return TakeRuns();
    }

private:
    TGroupState& State() { return FStack.back(); }

    void ReadToken();
    void OpenGroup();
    void CloseGroup();
    void ReadControl();
    void ReadControlWord();
    std::optional<int> ReadParameter();
    void ReadControlSymbol();
    void ReadHexEscape();
    bool SkipsFallback();
    void Apply(const TControlWord& Word, std::optional<int> Param);
    void SetDestination(TDestination Destination);

    void RawText(unsigned char Byte);
    void Text(char16_t C);
    bool EndTableEntry();
    void EndFontEntry();
    void EndColorEntry();

    void FlushRun();
    TRtfFormat Resolve(const TCharProps& Props) const;

    const char* FPos = nullptr;
    const char* FEnd = nullptr;
    bool FStarted = false;
    std::vector<TGroupState> FStack;
    size_t FUnpushedDepth = 0;  // braces open beyond MaxGroupDepth
    int FFallbackLeft = 0;      // fallback characters of a \uN still to skip

    int FDefaultFont = -1;
    std::map<int, std::string> FFonts;
    int FFontEntry = 0;
    std::u16string FFontName;
    std::vector<std::optional<TRtfColor>> FColors;  // nullopt: the "auto" entry
    TRtfColor FColor;
    bool FColorNamed = false;

    std::vector<TRtfRun> FRuns;
    std::u16string FRunText;
    TCharProps FRunProps;
};

void TRtfReader::Continue(std::string_view Piece)
{
    FPos = Piece.data();
    FEnd = FPos + Piece.size();
    if (!FStarted) {
        FPos = std::find(FPos, FEnd, '{');  // nothing before the document's brace belongs to it
        if (FPos == FEnd)
            return;
        ++FPos;
        FStack.emplace_back();
        FStarted = true;
    }
    while (!FStack.empty() && FPos < FEnd)
        ReadToken();
}

void TRtfReader::ReadToken()
{
    const auto C = static_cast<unsigned char>(*FPos++);
    switch (C) {
    case '{':
        OpenGroup();
        break;
    case '}':
        CloseGroup();
        break;
    case '\\':
        ReadControl();
        break;
    case '\r':
    case '\n':
        break;  // line breaks in RTF source are layout, not text
    default:
        if (!SkipsFallback())
            RawText(C);
    }
}

void TRtfReader::OpenGroup()
{
    FFallbackLeft = 0;
    if (FStack.size() < MaxGroupDepth)
        FStack.push_back(State());
    else
        ++FUnpushedDepth;
}

void TRtfReader::CloseGroup()
{
    FFallbackLeft = 0;
    if (FUnpushedDepth > 0) {
        --FUnpushedDepth;
        return;
    }
    const TDestination Ended = State().Destination;
    FStack.pop_back();
    // A font entry ends at its ";" or with its group.
    if (Ended == TDestination::FontTable)
        EndFontEntry();
}

void TRtfReader::ReadControl()
{
    if (FPos == FEnd)
        return;
    if (IsLetter(*FPos))
        ReadControlWord();
    else
        ReadControlSymbol();
}

void TRtfReader::ReadControlWord()
{
    const char* Start = FPos;
    while (FPos < FEnd && IsLetter(*FPos))
        ++FPos;
    const std::string_view Name(Start, static_cast<size_t>(FPos - Start));
    const std::optional<int> Param = ReadParameter();
    if (FPos < FEnd && *FPos == ' ')
        ++FPos;  // the space that ends a control word is part of it
    if (SkipsFallback())
        return;
    if (const TControlWord* Word = FindControlWord(Name))
        Apply(*Word, Param);
}

// An optional signed number, saturated to the range of int.
std::optional<int> TRtfReader::ReadParameter()
{
    const bool Negative = FEnd - FPos >= 2 && *FPos == '-' && IsDigit(FPos[1]);
    if (Negative)
        ++FPos;
    if (FPos == FEnd || !IsDigit(*FPos))
        return std::nullopt;
    int64_t Value = 0;
    for (; FPos < FEnd && IsDigit(*FPos); ++FPos)
        Value = std::min<int64_t>(Value * 10 + (*FPos - '0'), INT32_MAX);
    return static_cast<int>(Negative ? -Value : Value);
}

void TRtfReader::ReadControlSymbol()
{
    const char C = *FPos++;
    if (C == '\'')
        return ReadHexEscape();
    if (SkipsFallback())
        return;
    switch (C) {
    case '\\':
    case '{':
    case '}':
        Text(static_cast<char16_t>(C));
        break;
    case '~':
        Text(u'\u00A0');
        break;
    case '_':
        Text(u'\u2011');
        break;
    case '\r':
    case '\n':
        Text(u'\n');  // a backslash in front of a line break is a \par
        break;
    case '*':
        SetDestination(TDestination::Skip);
        break;
    default:
        break;  // \- (an optional hyphen), \: and \| mean nothing in plain runs
    }
}

// \'hh: a byte of code page 1252. A truncated escape keeps the digits it has.
void TRtfReader::ReadHexEscape()
{
    int Byte = -1;
    for (int Digits = 0; Digits < 2 && FPos < FEnd && HexValue(*FPos) >= 0; ++Digits, ++FPos)
        Byte = std::max(Byte, 0) * 16 + HexValue(*FPos);
    if (Byte < 0 || SkipsFallback())
        return;
    Text(Cp1252ToUnicode(static_cast<unsigned char>(Byte)));
}

// After \uN, the next \ucN characters (a byte, an escape or a control word
// each) are the fallback for readers without Unicode.
bool TRtfReader::SkipsFallback()
{
    if (FFallbackLeft == 0)
        return false;
    --FFallbackLeft;
    return true;
}

// A destination inside a skipped group stays skipped.
void TRtfReader::SetDestination(TDestination Destination)
{
    if (State().Destination != TDestination::Skip)
        State().Destination = Destination;
}

void TRtfReader::Apply(const TControlWord& Word, std::optional<int> Param)
{
    TCharProps& Props = State().Props;
    const bool On = Param.value_or(1) != 0;
    switch (Word.Action) {
    case TAction::Character:
        Text(Word.Char);
        break;
    case TAction::SkipDestination:
        SetDestination(TDestination::Skip);
        break;
    case TAction::FontTable:
        SetDestination(TDestination::FontTable);
        break;
    case TAction::ColorTable:
        SetDestination(TDestination::ColorTable);
        break;
    case TAction::Bold:
        Props.Bold = On;
        break;
    case TAction::Italic:
        Props.Italic = On;
        break;
    case TAction::Underline:
        Props.Underline = On;
        break;
    case TAction::UnderlineNone:
        Props.Underline = false;
        break;
    case TAction::FontSize:
        Props.HalfPoints = std::clamp(Param.value_or(DefaultHalfPoints), RtfMinHalfPoints, RtfMaxHalfPoints);
        break;
    case TAction::Color:
        Props.ColorIndex = Param.value_or(0);
        break;
    case TAction::Font:
        if (State().Destination == TDestination::FontTable)
            FFontEntry = Param.value_or(0);
        else
            Props.FontIndex = Param.value_or(0);
        break;
    case TAction::DefaultFont:
        FDefaultFont = Param.value_or(0);
        break;
    case TAction::Plain:
        Props = TCharProps{};
        break;
    case TAction::Unicode:
        if (Param) {
            Text(static_cast<char16_t>(*Param));  // negative N stands for N + 65536
            FFallbackLeft = State().FallbackLength;
        }
        break;
    case TAction::UnicodeSkip:
        State().FallbackLength = std::max(Param.value_or(1), 0);
        break;
    case TAction::Binary:
        // Binary data may hold any byte, braces included: step over it unread.
        FPos += std::min<int64_t>(std::max(Param.value_or(0), 0), FEnd - FPos);
        break;
    case TAction::Red:
        FColor.Red = ColorComponent(Param);
        FColorNamed = true;
        break;
    case TAction::Green:
        FColor.Green = ColorComponent(Param);
        FColorNamed = true;
        break;
    case TAction::Blue:
        FColor.Blue = ColorComponent(Param);
        FColorNamed = true;
        break;
    }
}

void TRtfReader::RawText(unsigned char Byte)
{
    if (Byte == ';' && EndTableEntry())
        return;
    Text(Cp1252ToUnicode(Byte));
}

void TRtfReader::Text(char16_t C)
{
    switch (State().Destination) {
    case TDestination::Text:
        if (!(State().Props == FRunProps)) {
            FlushRun();
            FRunProps = State().Props;
        }
        FRunText += C;
        break;
    case TDestination::FontTable:
        FFontName += C;
        break;
    case TDestination::ColorTable:
    case TDestination::Skip:
        break;
    }
}

// A ";" in the font or colour table ends its entry; elsewhere it is text.
bool TRtfReader::EndTableEntry()
{
    switch (State().Destination) {
    case TDestination::FontTable:
        EndFontEntry();
        return true;
    case TDestination::ColorTable:
        EndColorEntry();
        return true;
    default:
        return false;
    }
}

void TRtfReader::EndFontEntry()
{
    const std::u16string_view Name = TrimSpaces(FFontName);
    if (!Name.empty())
        FFonts.insert_or_assign(FFontEntry, ToUtf8(Name));
    FFontName.clear();
}

// An entry without \red, \green or \blue is the "auto" colour.
void TRtfReader::EndColorEntry()
{
    FColors.push_back(FColorNamed ? std::optional(FColor) : std::nullopt);
    FColor = {};
    FColorNamed = false;
}

void TRtfReader::FlushRun()
{
    if (FRunText.empty())
        return;
    TRtfFormat Format = Resolve(FRunProps);
    if (!FRuns.empty() && FRuns.back().Format == Format)
        FRuns.back().Text += FRunText;
    else
        FRuns.push_back({std::move(FRunText), std::move(Format)});
    FRunText.clear();
}

TRtfFormat TRtfReader::Resolve(const TCharProps& Props) const
{
    TRtfFormat Format;
    Format.Bold = Props.Bold;
    Format.Italic = Props.Italic;
    Format.Underline = Props.Underline;
    Format.HalfPoints = Props.HalfPoints;
    if (Props.ColorIndex >= 0 && static_cast<size_t>(Props.ColorIndex) < FColors.size())
        Format.Color = FColors[static_cast<size_t>(Props.ColorIndex)].value_or(TRtfColor{});
    const auto Font = FFonts.find(Props.FontIndex >= 0 ? Props.FontIndex : FDefaultFont);
    if (Font != FFonts.end())
        Format.FontName = Font->second;
    return Format;
}

namespace {

// ---------------------------------------------------------------------------
// The writer.

// One character as the reader reads it back. In a font name a ";" would end
// the entry, so there it is written as an escape.
void AppendRtfChar(std::string& Out, char16_t C, bool InFontName)
{
    switch (C) {
    case u'\n':
        Out += RtfLineBreak;
        return;
    case u'\t':
        Out += RtfTab;
        return;
    case u';':
        if (InFontName)
            return AppendRtfHex(Out, ';');
        break;
    }
    unsigned char Byte;
    if (C >= 0x20 && C < 0x80)
        AppendRtfEscaped(Out, static_cast<char>(C));
    else if (UnicodeToCp1252(C, Byte))
        AppendRtfHex(Out, Byte);
    else
        AppendRtfUnicode(Out, C);
}

void AppendRtfText(std::string& Out, std::u16string_view Text, bool InFontName = false)
{
    for (const char16_t C : Text)
        AppendRtfChar(Out, C, InFontName);
}

// The distinct fonts and colours of the runs, numbered in the order of first use.
class TRtfTables {
public:
    explicit TRtfTables(const std::vector<TRtfRun>& Runs)
    {
        ColorIndex({});  // black first: entry 0
        for (const TRtfRun& Run : Runs) {
            if (Run.Text.empty())
                continue;
            ColorIndex(Run.Format.Color);
            if (!Run.Format.FontName.empty())
                FontIndex(Run.Format.FontName);
        }
    }

    int ColorIndex(const TRtfColor& Color)
    {
        const uint32_t Key = Color.Red << 16 | Color.Green << 8 | Color.Blue;
        const auto [It, Added] = FColorIndex.try_emplace(Key, static_cast<int>(FColors.size()));
        if (Added)
            FColors.push_back(Color);
        return It->second;
    }

    int FontIndex(const std::string& Name)
    {
        const auto [It, Added] = FFontIndex.try_emplace(Name, static_cast<int>(FFonts.size()));
        if (Added)
            FFonts.push_back(Name);
        return It->second;
    }

    void Write(std::string& Out) const
    {
        Out += "{\\fonttbl";
        for (size_t I = 0; I < FFonts.size(); ++I) {
            Out += "{\\f" + std::to_string(I) + "\\fnil ";
            AppendRtfText(Out, FromUtf8(FFonts[I]), true);
            Out += ";}";
        }
        Out += "}{\\colortbl";
        for (const TRtfColor& C : FColors)
            Out += "\\red" + std::to_string(C.Red) + "\\green" + std::to_string(C.Green) + "\\blue" +
                   std::to_string(C.Blue) + ";";
        Out += "}";
    }

private:
    std::vector<std::string> FFonts;
    std::map<std::string, int> FFontIndex;
    std::vector<TRtfColor> FColors;
    std::map<uint32_t, int> FColorIndex;
};

// A group of its own per run: every run starts from the document's plain
// format, so it states only what it is, never what it undoes.
void AppendRun(std::string& Out, const TRtfRun& Run, TRtfTables& Tables)
{
    const TRtfFormat& F = Run.Format;
    Out += '{';
    if (!F.FontName.empty())
        Out += "\\f" + std::to_string(Tables.FontIndex(F.FontName));
    Out += "\\fs" + std::to_string(F.HalfPoints);
    if (F.Bold)
        Out += "\\b";
    if (F.Italic)
        Out += "\\i";
    if (F.Underline)
        Out += "\\ul";
    Out += "\\cf" + std::to_string(Tables.ColorIndex(F.Color)) + ' ';
    AppendRtfText(Out, Run.Text);
    Out += '}';
}

} // namespace

std::vector<TRtfRun> ReadRtf(std::string_view Rtf)
{
    TRtfReader Reader;
    Reader.Continue(Rtf);
    return Reader.Finish();
}

std::string WriteRtf(const std::vector<TRtfRun>& Runs)
{
    TRtfTables Tables(Runs);
    std::string Out = "{\\rtf1\\ansi\\ansicpg1252\\uc1";
    Tables.Write(Out);
    Out += "\\pard\\plain\n";
    for (const TRtfRun& Run : Runs)
        if (!Run.Text.empty())
            AppendRun(Out, Run, Tables);
    Out += "}";
    return Out;
}

// A piece is read up to its last "}" or space, which no token goes on past
// (the document's own binary data, \bin, aside: the conversions write none);
// the rest waits for the next piece.
TRtfStreamReader::TRtfStreamReader() : FReader(std::make_unique<TRtfReader>()) {}

TRtfStreamReader::~TRtfStreamReader() = default;

void TRtfStreamReader::Feed(std::string_view Piece)
{
    FPending += Piece;
    const size_t Cut = FPending.find_last_of("} ");
    if (Cut == std::string::npos)
        return;
    FReader->Continue(std::string_view(FPending).substr(0, Cut + 1));
    FPending.erase(0, Cut + 1);
}

std::vector<TRtfRun> TRtfStreamReader::TakeRuns()
{
    return FReader->TakeRuns();
}

std::vector<TRtfRun> TRtfStreamReader::Finish()
{
    FReader->Continue(FPending);
    FPending.clear();
    return FReader->Finish();
}
