/*
 * Splits HTML page text, one slice (usually a line) at a time, into coloured runs: text, entities,
 * tags, special tags, comments, and the tokens of script and style text. Scan dispatches on the
 * mode held in TPageState. Each scanning method reads from a pointer towards the end of the slice
 * and changes the mode when its markup begins or ends. A construct that the slice cuts off leaves
 * its mode, tag part and escape or CSS state behind, so the next call goes on inside it. Runs pass
 * through TEmitter, which joins touching runs of one kind, to a TPageSink. ScanPageLine collects
 * the runs as offsets from the line's start and hands back the state for the next line;
 * TPageStates gives each distinct state a number.
 */
#include "parse/PageLexer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "parse/TextClasses.h"

namespace {

// Bits of PageClasses: a byte may carry several, and Is tests a byte against any mask of them with
// one lookup.
enum : uint8_t {
    pcTextStop = 1 << 0,  // "<" and "&": where text may end
    pcTagSpace = 1 << 1,  // white space inside a tag (a CR is a line break, as in any text)
    pcNameStop = 1 << 2,  // ends a tag name: white space, "/", ">"
    pcAttributeStop = 1 << 3,  // ends an attribute name: those and "="
    pcAlpha = 1 << 4,
    pcCssSpace = 1 << 5,  // what the CSS tokenizer skips between tokens
};

// Built at compile time. Every byte of 128 and above gets no bit, so a non-ASCII byte never stops
// a run of text, a name or a value.
constexpr std::array<uint8_t, 256> MakePageClasses()
{
    std::array<uint8_t, 256> Table{};
    for (int C = 0; C < 256; ++C) {
        const bool Space = C == '\t' || C == '\n' || C == '\f' || C == '\r' || C == ' ';
        uint8_t Bits = 0;
        if (C == '<' || C == '&')
            Bits |= pcTextStop;
        if (Space)
            Bits |= pcTagSpace;
        if (Space || C == '/' || C == '>')
            Bits |= pcNameStop | pcAttributeStop;
        if (C == '=')
            Bits |= pcAttributeStop;
        if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'))
            Bits |= pcAlpha;
        // Every control byte counts as CSS space, NUL included, not only the five white-space
        // bytes that pcTagSpace takes.
        if (C <= ' ')
            Bits |= pcCssSpace;
        Table[C] = Bits;
    }
    return Table;
}

constexpr std::array<uint8_t, 256> PageClasses = MakePageClasses();

// The cast through unsigned char makes a byte above 127 index slots 128 to 255 rather than a
// negative slot.
inline bool Is(const char* P, uint8_t Class)
{
    return (PageClasses[static_cast<unsigned char>(*P)] & Class) != 0;
}

inline char Lower(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

// Whether the bytes from P (as many as Name has, all before End) are Name,
// in any case of ASCII letters.
bool StartsWithName(const char* P, const char* End, std::string_view Name)
{
    // Length is checked first, so a name cut off by End never matches: "scr" just before End is
    // not "script". Only P is lowered, so Name must be given in lower case.
    if (static_cast<size_t>(End - P) < Name.size())
        return false;
    for (size_t I = 0; I < Name.size(); ++I)
        if (Lower(P[I]) != Name[I])
            return false;
    return true;
}

// The elements whose text is no markup, numbered from 1; the rest are 0.
// Nothing ends the text of <plaintext>: the rest of the page.
enum : uint8_t { elScript = 1, elStyle, elTextarea, elTitle, elXmp, elIframe, elNoembed, elNoframes, elPlaintext };
constexpr std::array<std::string_view, 10> ElementNames = {
    "", "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext",
};

// Matches the whole of Start to End, in any case: "STYLE" gives elStyle, while "styles" gives 0
// because the lengths differ. Slot 0 is the empty name and is never tried.
uint8_t ElementOf(const char* Start, const char* End)
{
    const auto Length = static_cast<size_t>(End - Start);
    for (uint8_t E = 1; E < ElementNames.size(); ++E)
        if (ElementNames[E].size() == Length && StartsWithName(Start, End, ElementNames[E]))
            return E;
    return 0;
}

// "</name" and then white space, "/" or ">": the end tag that ends the text
// of the element Name.
bool IsEndTagOf(const char* P, const char* End, std::string_view Name)
{
    // The length test makes sure a byte stands behind the name so that pcNameStop can be tested.
    // For "style", P to End must hold at least 8 bytes, as "</style>" does; an end tag that End
    // cuts off right after its name is not found.
    return End - P > static_cast<ptrdiff_t>(Name.size() + 2) && P[1] == '/' &&
           StartsWithName(P + 2, End, Name) && Is(P + 2 + Name.size(), pcNameStop);
}

// The script types the colouring knows, as a script's type attribute (or
// "text/" and its language attribute) gives them, without the case:
// JavaScript, module scripts, and the JSON data blocks, which are coloured
// as JavaScript too. Sorted, so that the types that begin alike stand
// together.
enum class TScriptKind : uint8_t { Classic, Module, Data, Other };
struct TScriptType {
    std::string_view Name;
    TScriptKind Kind;
};
constexpr std::array<TScriptType, 24> ScriptTypes = {{
    {"application/ecmascript", TScriptKind::Classic},
    {"application/javascript", TScriptKind::Classic},
    {"application/json", TScriptKind::Data},
    {"application/ld+json", TScriptKind::Data},
    {"application/x-ecmascript", TScriptKind::Classic},
    {"application/x-javascript", TScriptKind::Classic},
    {"importmap", TScriptKind::Data},
    {"module", TScriptKind::Module},
    {"speculationrules", TScriptKind::Data},
    {"text/ecmascript", TScriptKind::Classic},
    {"text/javascript", TScriptKind::Classic},
    {"text/javascript1.0", TScriptKind::Classic},
    {"text/javascript1.1", TScriptKind::Classic},
    {"text/javascript1.2", TScriptKind::Classic},
    {"text/javascript1.3", TScriptKind::Classic},
    {"text/javascript1.4", TScriptKind::Classic},
    {"text/javascript1.5", TScriptKind::Classic},
    {"text/jscript", TScriptKind::Classic},
    {"text/json", TScriptKind::Data},
    {"text/livescript", TScriptKind::Classic},
    {"text/x-ecmascript", TScriptKind::Classic},
    {"text/x-javascript", TScriptKind::Classic},
    {"text/x-json", TScriptKind::Data},
    {"text/x-ld+json", TScriptKind::Data},
}};
// Checked at compile time because ValueByte's prefix walk depends on types with a common prefix
// standing together.
constexpr bool TypesSorted()
{
    for (size_t I = 1; I < ScriptTypes.size(); ++I)
        if (ScriptTypes[I].Name < ScriptTypes[I - 1].Name)
            return false;
    return true;
}
static_assert(TypesSorted());

} // namespace

// ---------------------------------------------------------------------------

// The runs on their way to the sink: one of a kind directly after another of
// the same kind joins it.
class TPageLexer::TEmitter {
public:
    explicit TEmitter(TPageSink& Sink) : FSink(Sink) {}

    // Drops an empty run. A run that starts where the pending one ends and has its kind extends
    // it: the single "<" that ScanText emits as text joins the text around it. Anything else sends
    // the pending run first.
    void Emit(TPageToken Kind, const char* Begin, const char* End)
    {
        if (Begin == End)
            return;
        if (FBegin && Kind == FKind && Begin == FEnd) {
            FEnd = End;
            return;
        }
        Flush();
        FKind = Kind;
        FBegin = Begin;
        FEnd = End;
    }
    // Scan calls this last, so runs never join across two calls and no run outlives the slice it
    // points into.
    void Flush()
    {
        if (FBegin)
            FSink.Run(FKind, {FBegin, static_cast<size_t>(FEnd - FBegin)});
        FBegin = nullptr;
    }

private:
    TPageSink& FSink;
    TPageToken FKind = TPageToken::Text;
    const char* FBegin = nullptr;
    const char* FEnd = nullptr;
};

// One byte more of a script tag's type or language value, matched against
// the script types; white space around the value is no part of it.
void TPageLexer::ValueByte(char C)
{
    // FAttribute 1 is the type value and 2 the language value. FLanguageEmpty drops on any byte of
    // a language value, white space included, so language=" " is not empty.
    TPageState::TTypeMatch& M = FState.FAttribute == 1 ? FState.FType : FState.FLanguage;
    if (FState.FAttribute == 2)
        FState.FLanguageEmpty = false;
    if (M.Dead)
        return;
    // White space before the value is skipped while nothing is matched. After a match, white space
    // only marks the end, and a later non-space byte kills the match: "module " stays module, but
    // "module x" becomes Other.
    if (Is(&C, pcTagSpace)) {
        if (M.Length > 0)
            M.Trailing = true;
        return;
    }
    if (M.Trailing) {
        M.Dead = true;
        return;
    }
    C = Lower(C);
    // M.First is the first type that the bytes so far begin. Because the table is sorted, every
    // type with that prefix follows it, and the walk stops at the first that does not. From
    // nothing, "m" moves First to "module" and Length to 1; a following "x" finds no name with "x"
    // at index 1 before "speculationrules" breaks the prefix, so the match dies.
    const std::string_view Read = ScriptTypes[M.First].Name.substr(0, M.Length);
    for (size_t I = M.First; I < ScriptTypes.size() && ScriptTypes[I].Name.starts_with(Read); ++I) {
        const std::string_view Name = ScriptTypes[I].Name;
        if (Name.size() > M.Length && Name[M.Length] == C) {
            M.First = static_cast<uint8_t>(I);
            ++M.Length;
            return;
        }
    }
    M.Dead = true;
}

void TPageLexer::AttributeNameEnded(const char* Start, const char* End)
{
    // Any attribute name stops value matching. Only the first type and the first language
    // attribute of a script tag are matched; a second type attribute's value is ignored.
    FState.FAttribute = 0;
    if (FState.FElement != elScript)
        return;
    const auto Length = static_cast<size_t>(End - Start);
    if (Length == 4 && !FState.FHasType && StartsWithName(Start, End, "type")) {
        FState.FHasType = true;
        FState.FAttribute = 1;
    } else if (Length == 8 && !FState.FHasLanguage && StartsWithName(Start, End, "language")) {
        FState.FHasLanguage = true;
        FState.FAttribute = 2;
        // A language value is matched as "text/" plus the value, so language=JavaScript meets
        // "text/javascript". FLanguageEmpty is set again after the prefix, so the prefix alone
        // does not count as a value.
        for (const char C : std::string_view("text/"))
            ValueByte(C);
        FState.FLanguageEmpty = true;
    }
}

// Only a start tag sets the element; an end tag's name leaves FElement as it was.
void TPageLexer::NameEnded(const char* Start, const char* End, bool StartTag)
{
    if (StartTag)
        FState.FElement = ElementOf(Start, End);
}

// The ">" of a tag: what follows is text, or the text of the element it
// starts.
void TPageLexer::EndStartTag()
{
    // With no type and no language, or with an empty or all-space type, or with an empty language,
    // the script is classic JavaScript. A whole known name gives its kind, and anything else, a
    // bare prefix included, gives Other. Example: type="text/template" dies at "text/t", since no
    // type has "t" behind "text/".
    const uint8_t Element = FState.FElement;
    TScriptKind Script = TScriptKind::Classic;
    if (Element == elScript) {
        const auto Known = [](const TPageState::TTypeMatch& M, bool EmptyIsScript) {
            if (M.Dead)
                return TScriptKind::Other;
            if (M.Length == 0)
                return EmptyIsScript ? TScriptKind::Classic : TScriptKind::Other;
            const TScriptType& Type = ScriptTypes[M.First];
            return Type.Name.size() == M.Length ? Type.Kind : TScriptKind::Other;
        };
        if (FState.FHasType)
            Script = Known(FState.FType, true);
        else if (FState.FHasLanguage && !FState.FLanguageEmpty)
            Script = Known(FState.FLanguage, false);
    }
    // A fresh state: the tag's attribute and matching fields are dropped, and only the element and
    // the mode it opens carry on. Module and Data scripts set FJs.Module; Other scripts become
    // plain text.
    TPageState Next;
    Next.FElement = Element;
    switch (Element) {
    case 0:
        break;
    case elScript:
        Next.FMode = TPageState::TMode::Script;
        Next.FPlainScript = Script == TScriptKind::Other;
        Next.FJs.Module = Script != TScriptKind::Classic;
        break;
    case elStyle:
        Next.FMode = TPageState::TMode::Style;
        break;
    case elTextarea:
    case elTitle:
        Next.FMode = TPageState::TMode::RcData;
        break;
    // xmp, iframe, noembed, noframes and plaintext: text with neither markup nor entities.
    default:
        Next.FMode = TPageState::TMode::RawText;
    }
    FState = std::move(Next);
}

// Inside a tag from P; the tag's run began at RunStart. A tag name starts
// at P when the state is at the name; StartTag says whether it names the
// element that a start tag opens.
const char* TPageLexer::ScanTag(const char* RunStart, const char* P, const char* End, bool StartTag,
                                TEmitter& Out)
{
    using TTagPart = TPageState::TTagPart;
    // A state machine over FState.FTagPart. A slice that ends inside the tag leaves the part in
    // the state, so the next call resumes with the same part.
    const char* NameStart = P;
    while (P < End) {
        switch (FState.FTagPart) {
        case TTagPart::Name:
            while (P < End && !Is(P, pcNameStop))
                ++P;
            if (P == End)
                continue;
            NameEnded(NameStart, P, StartTag);
            FState.FTagPart = TTagPart::BeforeAttribute;
            // A ">" is left for BeforeAttribute, which closes the tag; a "/" or white space is
            // stepped over.
            if (*P != '>')
                ++P;
            continue;
        case TTagPart::BeforeAttribute:
            if (*P == '>')
                break;
            if (Is(P, pcTagSpace) || *P == '/') {
                ++P;
                continue;
            }
            // A name may begin with "=".
            FState.FTagPart = TTagPart::AttributeName;
            // The first byte is taken without a check, so a leading "=" stays in the name: "<a
            // =x>" has an attribute named "=x".
            NameStart = P++;
            continue;
        case TTagPart::AttributeName:
            while (P < End && !Is(P, pcAttributeStop))
                ++P;
            if (P == End)
                continue;
            AttributeNameEnded(NameStart, P);
            if (*P == '=') {
                FState.FTagPart = TTagPart::BeforeValue;
                ++P;
            } else {
                FState.FTagPart = TTagPart::AfterAttribute;
            }
            continue;
        case TTagPart::AfterAttribute:
            // An attribute without "=" yet. White space may still lead to its "=", and any other
            // byte starts the next name.
            if (*P == '>')
                break;
            if (Is(P, pcTagSpace)) {
                ++P;
            } else if (*P == '/') {
                FState.FTagPart = TTagPart::BeforeAttribute;
                ++P;
            } else if (*P == '=') {
                FState.FTagPart = TTagPart::BeforeValue;
                ++P;
            } else {
                FState.FTagPart = TTagPart::AttributeName;
                NameStart = P++;
            }
            continue;
        case TTagPart::BeforeValue:
            if (*P == '>')
                break;
            if (Is(P, pcTagSpace)) {
                ++P;
            } else if (*P == '"' || *P == '\'') {
                FState.FTagPart = *P == '"' ? TTagPart::DoubleQuoted : TTagPart::SingleQuoted;
                ++P;
            } else {
                // The first byte is not consumed here, so that Unquoted reads it and passes it on
                // to ValueByte.
                FState.FTagPart = TTagPart::Unquoted;
            }
            continue;
        case TTagPart::DoubleQuoted:
        case TTagPart::SingleQuoted: {
            const char Quote = FState.FTagPart == TTagPart::DoubleQuoted ? '"' : '\'';
            // A quoted value may run past End. The part stays quoted, and the next slice goes on
            // looking for the same quote.
            const auto* Close = static_cast<const char*>(std::memchr(P, Quote, static_cast<size_t>(End - P)));
            const char* ValueEnd = Close ? Close : End;
            // Only the type or language value of a script tag is fed to ValueByte; other values
            // are skipped whole.
            if (FState.FAttribute != 0)
                for (; P < ValueEnd; ++P)
                    ValueByte(*P);
            P = ValueEnd;
            if (Close) {
                ++P;
                FState.FAttribute = 0;
                FState.FTagPart = TTagPart::BeforeAttribute;
            }
            continue;
        }
        case TTagPart::Unquoted:
            // An unquoted value ends only at white space or ">"; a "/" or a quote is part of it.
            for (; P < End && !Is(P, pcTagSpace) && *P != '>'; ++P)
                if (FState.FAttribute != 0)
                    ValueByte(*P);
            if (P < End) {
                FState.FAttribute = 0;
                FState.FTagPart = TTagPart::BeforeAttribute;
            }
            continue;
        }
        // The tag's ">".
        ++P;
        Out.Emit(FState.FSpecialTag ? TPageToken::SpecialTag : TPageToken::Tag, RunStart, P);
        EndStartTag();
        return P;
    }
    // End came inside the tag: the run goes to End and the mode stays Tag for the next slice.
    Out.Emit(FState.FSpecialTag ? TPageToken::SpecialTag : TPageToken::Tag, RunStart, End);
    return End;
}

// A run of Kind from RunStart up to and with the first Close from From on,
// after which the page is text again; or to End.
const char* TPageLexer::ScanUpTo(const char* RunStart, const char* From, const char* End, std::string_view Close,
                                 TPageToken Kind, TEmitter& Out)
{
    // The caller sets the mode before calling, so when Close is not in this slice the next one
    // resumes in that mode and searches again from its start.
    const std::string_view Rest(From, static_cast<size_t>(End - From));
    const size_t Found = Rest.find(Close);
    if (Found == std::string_view::npos) {
        Out.Emit(Kind, RunStart, End);
        return End;
    }
    const char* After = From + Found + Close.size();
    Out.Emit(Kind, RunStart, After);
    FState.FMode = TPageState::TMode::Text;
    return After;
}

// A comment ends at "-->" or "--!>". Just behind its "<!" (From), "-->"
// already closes it: "<!-->" and "<!--->" are whole comments; "--!>" only
// behind its "<!--".
const char* TPageLexer::ScanComment(const char* RunStart, const char* From, const char* End, TEmitter& Out)
{
    const std::string_view Rest(From, static_cast<size_t>(End - From));
    // Called from ScanMarkupStart, From is RunStart + 2, so "--!>" counts only 2 or more bytes
    // into Rest, behind "<!--". On a resumed slice From is RunStart, and any "--!>" closes. Trace
    // "<!--->": Rest is "--->"; the "--" at 0 is followed by "-", the one at 1 by ">", so the
    // comment ends 4 bytes behind From.
    const size_t BangFrom = From == RunStart ? 0 : 2;
    // Each "--" is tried, overlapping ones too, because the search goes on from At + 1.
    for (size_t At = Rest.find("--"); At != std::string_view::npos; At = Rest.find("--", At + 1)) {
        size_t Length = 0;
        if (At + 2 < Rest.size() && Rest[At + 2] == '>')
            Length = 3;
        else if (At >= BangFrom && At + 3 < Rest.size() && Rest[At + 2] == '!' && Rest[At + 3] == '>')
            Length = 4;
        if (Length != 0) {
            const char* After = From + At + Length;
            Out.Emit(TPageToken::Comment, RunStart, After);
            FState.FMode = TPageState::TMode::Text;
            return After;
        }
    }
    Out.Emit(TPageToken::Comment, RunStart, End);
    return End;
}

// "&", then letters, digits and "#" up to a ";": an entity. Without the ";"
// the "&" and what follows are text.
namespace {
const char* EntityEnd(const char* P, const char* End)
{
    // Reads on while the bytes are entity characters; a ";" reached inside that run ends the
    // entity just behind it. Running out first, or reaching End, gives nullptr.
    for (const char* Q = P + 1; Q < End && TextClasses::Is(Q, TextClasses::ccEntityChar); ++Q)
        if (*Q == ';')
            return Q + 1;
    return nullptr;
}
} // namespace

const char* TPageLexer::ScanText(const char* P, const char* End, TEmitter& Out)
{
    while (P < End) {
        const char* Q = P;
        // Runs up to the next "<" or "&"; every other byte, non-ASCII included, stays text.
        while (Q < End && !Is(Q, pcTextStop))
            ++Q;
        Out.Emit(TPageToken::Text, P, Q);
        P = Q;
        if (P == End)
            break;
        if (*P == '&') {
            if (const char* Entity = EntityEnd(P, End)) {
                Out.Emit(TPageToken::Entity, P, Entity);
                P = Entity;
            } else {
                Out.Emit(TPageToken::Text, P, P + 1);
                ++P;
            }
            continue;
        }
        // A "<" that starts no markup becomes a one-byte text run that joins the text around it.
        // Once markup starts, the mode has changed, and the loop in Scan takes over.
        const char* After = ScanMarkupStart(P, End, Out);
        if (After != P)
            return After;
        Out.Emit(TPageToken::Text, P, P + 1);
        ++P;
    }
    return P;
}

// At a "<" in text: the markup it starts, read on from there; P itself when
// it starts none and is text.
const char* TPageLexer::ScanMarkupStart(const char* P, const char* End, TEmitter& Out)
{
    using TMode = TPageState::TMode;
    // A "<" as the slice's last byte is text, and so is "</" without a third byte; nothing here
    // waits for the next slice.
    if (End - P < 2)
        return P;
    const char C = P[1];
    // "<#" starts a special tag whose name begins behind the "#" and is scanned as no start tag,
    // so it never opens a raw text element. A letter starts a start tag.
    if (Is(P + 1, pcAlpha) || C == '#') {
        FState.FMode = TMode::Tag;
        FState.FTagPart = TPageState::TTagPart::Name;
        FState.FSpecialTag = C == '#';
        return ScanTag(P, P + (C == '#' ? 2 : 1), End, C != '#', Out);
    }
    switch (C) {
    case '/':
        if (End - P < 3)
            return P;
        if (Is(P + 2, pcAlpha)) {
            FState.FMode = TMode::Tag;
            FState.FTagPart = TPageState::TTagPart::Name;
            return ScanTag(P, P + 2, End, false, Out);
        }
        // "</>" is a tag run of its own that changes no mode.
        if (P[2] == '>') {
            Out.Emit(TPageToken::Tag, P, P + 3);
            return P + 3;
        }
        // "</" followed by anything but a letter is read as a comment up to the next ">".
        FState.FMode = TMode::Declaration;
        return ScanUpTo(P, P + 2, End, ">", TPageToken::Comment, Out);
    case '!':
        // "<!-" at the end of a slice is a declaration, not a comment, since "<!--" needs four
        // bytes.
        if (End - P >= 4 && P[2] == '-' && P[3] == '-') {
            FState.FMode = TMode::Comment;
            return ScanComment(P, P + 2, End, Out);
        }
        FState.FMode = TMode::Declaration;
        return ScanUpTo(P, P + 2, End, ">", TPageToken::Comment, Out);
    case '?':
        FState.FMode = TMode::Processing;
        // "<?" runs to "?>" and is coloured as a special tag.
        return ScanUpTo(P, P + 2, End, "?>", TPageToken::SpecialTag, Out);
    default:
        return P;
    }
}

// The text of a raw text element, up to its end tag, which is read on as a
// tag.
const char* TPageLexer::ScanElementText(const char* P, const char* End, TEmitter& Out)
{
    using TMode = TPageState::TMode;
    const char* Close = End;
    // Script text ends at the "</script" that FindScriptEnd finds, with its escape state kept
    // across slices. The other elements end at their first end tag, and plaintext never ends.
    if (FState.FMode == TMode::Script) {
        Close = FindScriptEnd(P, End);
        ScanScript(P, Close, Out);
    } else {
        const std::string_view Name = ElementNames[FState.FElement];
        // The ++Q steps past a "<" that began no end tag before the next memchr.
        for (const char* Q = P; Q < End && FState.FElement != elPlaintext; ++Q) {
            Q = static_cast<const char*>(std::memchr(Q, '<', static_cast<size_t>(End - Q)));
            if (!Q)
                break;
            if (IsEndTagOf(Q, End, Name)) {
                Close = Q;
                break;
            }
        }
        if (FState.FMode == TMode::Style)
            ScanCss(P, Close, Out);
        else if (FState.FMode == TMode::RcData)
            ScanEntities(P, Close, Out);
        else
            Out.Emit(TPageToken::Text, P, Close);
    }
    // No end tag in this slice: the mode stays, and the next slice goes on with the element's
    // text.
    if (Close == End)
        return End;
    // The end tag drops the whole state, escape and CSS state included. It is read from its name
    // on (Close + 2, behind "</") as an end tag, so its ">" returns the page to text.
    FState = TPageState();
    FState.FMode = TMode::Tag;
    FState.FTagPart = TPageState::TTagPart::Name;
    return ScanTag(Close, Close + 2, End, false, Out);
}

void TPageLexer::ScanEntities(const char* P, const char* End, TEmitter& Out)
{
    while (P < End) {
        const auto* Amp = static_cast<const char*>(std::memchr(P, '&', static_cast<size_t>(End - P)));
        if (!Amp) {
            Out.Emit(TPageToken::Text, P, End);
            return;
        }
        Out.Emit(TPageToken::Text, P, Amp);
        if (const char* Entity = EntityEnd(Amp, End)) {
            Out.Emit(TPageToken::Entity, Amp, Entity);
            P = Entity;
        } else {
            Out.Emit(TPageToken::Text, Amp, Amp + 1);
            P = Amp + 1;
        }
    }
}

// Where a script's text ends: its "</script" end tag, which inside
// "<!--" ... "-->" does not count while a "<script" opened there is open
// (the standard's escaped and double escaped script text).
const char* TPageLexer::FindScriptEnd(const char* P, const char* End)
{
    // Escaped means inside "<!--", and DoubleEscaped inside a "<script" opened there; both are
    // kept in FState.FEscape across slices. Trace "<!--<script>x</script>--></script>": "<!--"
    // gives Escaped, "<script>" DoubleEscaped, the first "</script" goes back to Escaped, "-->" to
    // Plain, and the second "</script" is the end.
    enum : uint8_t { Plain, Escaped, DoubleEscaped };
    uint8_t& Escape = FState.FEscape;
    while (P < End) {
        const char* Q;
        if (Escape == Plain) {
            Q = static_cast<const char*>(std::memchr(P, '<', static_cast<size_t>(End - P)));
        } else {
            Q = P;
            // Outside Plain, a "-" may begin the "-->" that returns to Plain, so both bytes are
            // looked for.
            while (Q < End && *Q != '<' && *Q != '-')
                ++Q;
            if (Q == End)
                Q = nullptr;
        }
        if (!Q)
            return End;
        if (*Q == '-') {
            const char* Dashes = Q;
            while (Q < End && *Q == '-')
                ++Q;
            // Two or more dashes followed by ">" leave either escape; otherwise the scan just
            // moves on past the dashes.
            if (Q - Dashes >= 2 && Q < End && *Q == '>') {
                Escape = Plain;
                ++Q;
            }
            P = Q;
            continue;
        }
        if (Escape != DoubleEscaped && IsEndTagOf(Q, End, "script"))
            return Q;
        if (Escape == DoubleEscaped && IsEndTagOf(Q, End, "script")) {
            Escape = Escaped;
            // Skips the 8 bytes of "</script".
            P = Q + 8;
            continue;
        }
        if (Escape == Plain && End - Q >= 4 && std::memcmp(Q, "<!--", 4) == 0) {
            Escape = Escaped;
            Q += 4;
            while (Q < End && *Q == '-')
                ++Q;
            // "<!-->" and "<!--->" close at once and leave the state Plain.
            if (Q < End && *Q == '>') {
                Escape = Plain;
                ++Q;
            }
            P = Q;
            continue;
        }
        // End - Q > 7 makes sure the byte behind "script" exists before it is tested.
        if (Escape == Escaped && End - Q > 7 && StartsWithName(Q + 1, End, "script") && Is(Q + 7, pcNameStop)) {
            Escape = DoubleEscaped;
            P = Q + 7;
            continue;
        }
        P = Q + 1;
    }
    return End;
}

namespace {

TPageToken PageTokenOf(TJsToken Kind)
{
    switch (Kind) {
    case TJsToken::Comment:
        return TPageToken::ScriptComment;
    case TJsToken::String:
        return TPageToken::ScriptString;
    case TJsToken::Number:
        return TPageToken::ScriptNumber;
    case TJsToken::RegExp:
        return TPageToken::ScriptRegExp;
    case TJsToken::Keyword:
        return TPageToken::ScriptKeyword;
    default:
        return TPageToken::Text;
    }
}

} // namespace

void TPageLexer::ScanScript(const char* P, const char* End, TEmitter& Out)
{
    // A script of an unknown type is one text run.
    if (FState.FPlainScript) {
        Out.Emit(TPageToken::Text, P, End);
        return;
    }
    // The JavaScript lexer starts from FState.FJs, which EndStartTag set up; tokens of kinds with
    // no script colour become text.
    TJsLexer Lexer({P, static_cast<size_t>(End - P)}, FState.FJs);
    while (Lexer.ReadToken()) {
        const std::string_view Token = Lexer.TokenText();
        Out.Emit(PageTokenOf(Lexer.Kind()), Token.data(), Token.data() + Token.size());
    }
}

// A style sheet as the CSS tokenizer reads one: white space between tokens;
// "/*" comments and "{" blocks up to their first "*/" and "}"; words,
// numbers and single characters, the RTF's own "\" and "}" as plain text.
void TPageLexer::ScanCss(const char* P, const char* End, TEmitter& Out)
{
    using TextClasses::ccDigit, TextClasses::ccNumberChar, TextClasses::ccWordChar, TextClasses::ccWordLinked,
        TextClasses::ccWordStart;
    enum : uint8_t { Between, InComment, InGroup };
    uint8_t& Css = FState.FCss;
    while (P < End) {
        if (Css != Between) {
            const std::string_view Rest(P, static_cast<size_t>(End - P));
            const std::string_view Close = Css == InComment ? "*/" : "}";
            const size_t Found = Rest.find(Close);
            const char* After = Found == std::string_view::npos ? End : P + Found + Close.size();
            Out.Emit(Css == InComment ? TPageToken::CssComment : TPageToken::CssGroup, P, After);
            if (Found != std::string_view::npos)
                Css = Between;
            P = After;
            continue;
        }
        const char* Start = P;
        if (Is(P, pcCssSpace)) {
            while (P < End && Is(P, pcCssSpace))
                ++P;
            Out.Emit(TPageToken::Text, Start, P);
            continue;
        }
        if (*P == '/' && P + 1 < End && P[1] == '*') {
            // The search for "*/" starts behind "/*".
            const std::string_view Rest(P + 2, static_cast<size_t>(End - P - 2));
            const size_t Found = Rest.find("*/");
            const char* After = Found == std::string_view::npos ? End : P + 2 + Found + 2;
            if (Found == std::string_view::npos)
                Css = InComment;
            Out.Emit(TPageToken::CssComment, Start, After);
            P = After;
            continue;
        }
        if (*P == '{') {
            // The first "}" closes the block; a nested "{" is not counted.
            const auto* Close = static_cast<const char*>(std::memchr(P + 1, '}', static_cast<size_t>(End - P - 1)));
            const char* After = Close ? Close + 1 : End;
            if (!Close)
                Css = InGroup;
            Out.Emit(TPageToken::CssGroup, Start, After);
            P = After;
            continue;
        }
        if (TextClasses::Is(P, ccWordStart)) {
            ++P;
            for (;;) {
                while (P < End && TextClasses::Is(P, ccWordChar))
                    ++P;
                // An apostrophe or hyphen stays in the word when the byte behind it is
                // word-linked, and the word then reads on.
                if (P < End && (*P == '\'' || *P == '-') && P + 1 < End && TextClasses::Is(P + 1, ccWordLinked))
                    ++P;
                else
                    break;
            }
        } else if (*P == '-' || TextClasses::Is(P, ccDigit)) {
            ++P;
            while (P < End && TextClasses::Is(P, ccNumberChar))
                ++P;
        } else {
            ++P;
            // Any other byte is one character. "\\" and "}" go out as text rather than as CSS
            // words.
            if (*Start == '\\' || *Start == '}') {
                Out.Emit(TPageToken::Text, Start, P);
                continue;
            }
        }
        Out.Emit(TPageToken::CssWord, Start, P);
    }
}

void TPageLexer::Scan(std::string_view Text, TPageSink& Sink)
{
    using TMode = TPageState::TMode;
    TEmitter Out(Sink);
    const char* P = Text.data();
    const char* const End = P + Text.size();
    // Each scanner returns where it stopped. The modes Script, Style, RcData and RawText all go to
    // ScanElementText.
    while (P < End) {
        switch (FState.FMode) {
        case TMode::Text:
            P = ScanText(P, End, Out);
            break;
        case TMode::Tag:
            P = ScanTag(P, P, End, false, Out);
            break;
        case TMode::Comment:
            P = ScanComment(P, P, End, Out);
            break;
        case TMode::Declaration:
            P = ScanUpTo(P, P, End, ">", TPageToken::Comment, Out);
            break;
        case TMode::Processing:
            P = ScanUpTo(P, P, End, "?>", TPageToken::SpecialTag, Out);
            break;
        default:
            P = ScanElementText(P, End, Out);
        }
    }
    Out.Flush();
}

namespace {

class TRunList : public TPageSink {
public:
    TRunList(const char* Base, std::vector<TPageRun>& Runs) : FBase(Base), FRuns(Runs) {}
    void Run(TPageToken Kind, std::string_view Text) override
    {
        // Offsets and lengths count from the line's first byte and are cut to 32 bits.
        FRuns.push_back({static_cast<uint32_t>(Text.data() - FBase), static_cast<uint32_t>(Text.size()), Kind});
    }

private:
    const char* FBase;
    std::vector<TPageRun>& FRuns;
};

} // namespace

std::vector<TPageRun> ScanPageLine(std::string_view Line, TPageState& State)
{
    std::vector<TPageRun> Runs;
    TRunList Sink(Line.data(), Runs);
    // The state is moved into the lexer and copied back, so afterwards the caller's State is the
    // state at the line's end, ready for the next line.
    TPageLexer Lexer(std::move(State));
    Lexer.Scan(Line, Sink);
    State = Lexer.State();
    return Runs;
}

void PageBytesOf(std::u16string_view Text, std::string& Bytes)
{
    // One byte per UTF-16 unit, so byte offsets in the runs are UTF-16 offsets. A unit of 0x80 or
    // more becomes 0x81, which has no bit in PageClasses and so never ends a run.
    Bytes.resize(Text.size());
    for (size_t I = 0; I < Text.size(); ++I)
        Bytes[I] = Text[I] < 0x80 ? static_cast<char>(Text[I]) : '\x81';
}

size_t TPageState::Hash() const
{
    // Each value is xored in and then multiplied, so the same values in another order hash
    // differently. The substitutions are mixed in after the fixed fields, so their count changes
    // the result.
    const auto Mix = [](size_t H, size_t V) { return (H ^ V) * 1099511628211ULL; };
    size_t H = 14695981039346656037ULL;
    for (const size_t V : {size_t(FMode), size_t(FTagPart), size_t(FSpecialTag), size_t(FElement), size_t(FAttribute),
                           size_t(FHasType), size_t(FHasLanguage), size_t(FLanguageEmpty), size_t(FType.First),
                           size_t(FType.Length), size_t(FType.Dead), size_t(FType.Trailing), size_t(FLanguage.First),
                           size_t(FLanguage.Length), size_t(FLanguage.Dead), size_t(FLanguage.Trailing),
                           size_t(FEscape), size_t(FPlainScript), size_t(FCss), size_t(FJs.Mode),
                           size_t(FJs.RegExpAllowed), size_t(FJs.Module), size_t(FJs.AfterDot)})
        H = Mix(H, V);
    for (size_t I = 0; I < FJs.Substitutions.Size(); ++I)
        H = Mix(H, FJs.Substitutions[I] + 1);
    return H;
}

TPageStates::TPageStates()
{
    // The default state is numbered first, and so gets 0.
    NumberOf(TPageState());
}

int32_t TPageStates::NumberOf(const TPageState& State)
{
    // A state seen before keeps its number, and a new one gets the count of states so far. FStates
    // points at the stored key, so a number leads back to its state.
    const auto [It, Added] = FNumbers.try_emplace(State, static_cast<int32_t>(FStates.size()));
    if (Added)
        FStates.push_back(&It->first);
    return It->second;
}
