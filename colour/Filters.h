// Syntax filters: a whole source text in, the body of an RTF document out,
// one fragment per token, the source's white space rebuilt between them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "parse/Newparse.h"

// Text that a filter reads in place: the caller owns it and keeps it alive
// while the filter renders, as a file mapped into memory is.
struct TBorrowedText {
    std::string_view Text;
};

// Where a streaming filter hands its body, in pieces, in order.
using TRtfSink = std::function<void(std::string_view)>;

class TFilter {
public:
    explicit TFilter(std::string Text, TLineLimit Limit = TLineLimit::llBuffer)
        : FText(std::move(Text)), FSource(FText), FLineLimit(Limit)
    {
    }
    explicit TFilter(TBorrowedText Text, TLineLimit Limit = TLineLimit::llBuffer) : FSource(Text.Text), FLineLimit(Limit)
    {
    }
    virtual ~TFilter() = default;
    TFilter(const TFilter&) = delete;
    TFilter& operator=(const TFilter&) = delete;

    // A filter renders once: a temporary one hands its body over instead of
    // copying it, which matters for a body of many megabytes.
    std::string GetRtf() &;
    std::string GetRtf() &&;
    // Renders the body into Sink in pieces of about PieceSize bytes, keeping
    // none of it: for sources of any size. A tokenizer error can come after
    // pieces have gone out.
    void StreamRtf(const TRtfSink& Sink, size_t PieceSize = StreamPieceSize);

    static constexpr size_t StreamPieceSize = 1 << 16;

protected:
    virtual void Render() = 0;

    // The loop of every filter: the white space before each token, the
    // token's fragment, and the white space after the last token. A template,
    // so that the filter's fragment writer is inlined into the loop.
    template <class TWriteToken>
    void RenderTokens(TCustomParser& Parser, std::string_view Source, std::string& Out, TWriteToken&& WriteToken)
    {
        for (;;) {
            // Most gaps are empty or one space: no call for those.
            if (const int32_t Offset = Parser.TokenOffset(); Offset != FOffset) {
                if (Offset == FOffset + 1 && Source[static_cast<size_t>(FOffset)] == ' ') {
                    Out += ' ';
                    FOffset = Offset;
                } else {
                    WriteWhiteSpace(Out, Source, Offset);
                }
            }
            if (Parser.FTokenKind == tkEnd)
                return;
            WriteToken(Parser.TokenView());
            PassOn(Out);
            Parser.ReadToken();
        }
    }

    // The capacity that a body wants from the start.
    size_t BodyCapacity() const;
    // While streaming, hands Out to the sink once it has grown to a piece.
    // Every filter writes its whole body, in order, through one string.
    void PassOn(std::string& Out)
    {
        if (FSink && Out.size() >= FPieceSize) {
            (*FSink)(Out);
            Out.clear();
        }
    }
    // The layout rule: the source's white space from FOffset up to UpTo,
    // written in its order (line breaks as "\par ", tabs as "\tab ", spaces
    // as spaces, other control bytes as "\'hh"), advancing FOffset.
    void WriteWhiteSpace(std::string& Out, std::string_view Source, int32_t UpTo);
    // A delimited token's text, escaped, with its line breaks as "\par ",
    // between its delimiters; the closing one only when the source had it.
    void WriteDelimited(std::string& Out, const TCustomParser& Parser, TDelimiters Delimiters, std::string_view Text);

    std::string FText;
    // What Render reads: FText, or the borrowed text.
    std::string_view FSource;
    TLineLimit FLineLimit;
    std::string FRtf;
    const TRtfSink* FSink = nullptr;
    size_t FPieceSize = StreamPieceSize;
    int32_t FOffset = 0;
};

class THtmlSyntaxFilter : public TFilter {
public:
    using TFilter::TFilter;

protected:
    void Render() override;
};

class TCSSSyntaxFilter : public TFilter {
public:
    using TFilter::TFilter;

protected:
    void Render() override;
};

class TExprSyntaxFilter : public TFilter {
public:
    using TFilter::TFilter;

protected:
    void Render() override;
    // Appends the body for Text to Result, counting FOffset from
    // where they stand; a bracketed group is rendered again, recursively,
    // from its own start.
    void RenderText(std::string_view Text, std::string& Result);

public:
    // Groups nested deeper than this are shown as uncoloured text.
    static constexpr int MaxGroupDepth = 100;

private:
    int FDepth = 0;
};

// A page as browsers read it: markup, and the style sheets and scripts in
// it (TPageLexer), every run in its look. Its documents go into
// PageRtfTemplate(). Like the other filters it takes a text up to its first
// zero byte, and under the buffer's line limit fails on a line of
// ParserBufferSize bytes or more, its line feed counted, as
// "Line too long on line N".
class TPageSyntaxFilter : public TFilter {
public:
    using TFilter::TFilter;

protected:
    void Render() override;

private:
    class TWriter;
};

// Escaped token text with each line break (CR LF, or LF alone) as "\par ".
void AppendRtfText(std::string& Out, std::string_view Text);
