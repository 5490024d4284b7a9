// Syntax filters: a whole source text in, the body of an RTF document out,
// one fragment per token, the source's white space rebuilt between them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TCustomParser;

class TFilter {
public:
    explicit TFilter(std::string Text) : FText(std::move(Text)) {}
    virtual ~TFilter() = default;
    TFilter(const TFilter&) = delete;
    TFilter& operator=(const TFilter&) = delete;

    // A filter renders once: a temporary one hands its body over instead of
    // copying it, which matters for a body of many megabytes.
    std::string GetRtf() &;
    std::string GetRtf() &&;

protected:
    virtual void Render() = 0;

    // The loop of every filter: the white space before each token, the
    // token's fragment, and the white space after the last token.
    void RenderTokens(TCustomParser& Parser, std::string_view Source, std::string& Out,
                      const std::function<void(const std::string&)>& WriteToken);

    void ReserveBody();
    // The layout rule: the source's white space from FOffset up to UpTo,
    // written in its order (line breaks as "\par ", tabs as "\tab ", spaces
    // as spaces, other control bytes as "\'hh"), advancing FLine and FOffset.
    void WriteWhiteSpace(std::string& Out, std::string_view Source, int32_t UpTo);
    // A delimited token's text, escaped, with its line breaks as "\par ",
    // between its delimiters; the closing one only when the source had it.
    void WriteDelimited(std::string& Out, const TCustomParser& Parser, std::string_view Open,
                        const std::string& Text, std::string_view Close);

    std::string FText;
    std::string FRtf;
    int32_t FLine = 1;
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
    // The body for Text, counting FLine and FOffset from where they stand;
    // a bracketed group is rendered again, recursively, from its own start.
    std::string RenderText(std::string_view Text);
};

// Escaped token text with each line break (CR LF, or LF alone) as "\par ".
void AppendRtfText(std::string& Out, std::string_view Text);
