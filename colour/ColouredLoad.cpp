/*
 * Chooses, from a source's encoding kind, which of the colouring's document writers receives the
 * bytes. An already decoded text skips all of it and is written from that text. Code page 1252
 * bytes go through unchecked; UTF-8 and UTF-16 bytes are validated unless already checked, then
 * coloured in place when a writable copy is given, or else from the bytes behind the mark. A
 * legacy encoding is checked and coloured through a byte table when one builds for it; otherwise
 * the bytes are decoded to UTF-16 first. Every validation failure raises before the colouring
 * writes anything.
 */
#include "colour/ColouredLoad.h"

#include "base/Classes.h"

namespace {

[[noreturn]] void NotValid(const TEncoding& Encoding, size_t BadOffset)
{
    throw Exception("not valid " + Encoding.DisplayName() + " at byte " + std::to_string(BadOffset));
}

void Check(const TColourSource& Source)
{
    // Bytes already found to be text in their encoding are not checked again; BadOffset matters
    // only when the decode fails.
    if (size_t BadOffset = 0; !Source.Checked && !DecodesIn(Source.Bytes, Source.Encoding, BadOffset))
        NotValid(Source.Encoding, BadOffset);
}

// The text behind the byte order mark, to be overwritten.
std::span<char> WritableText(const TColourSource& Source)
{
    // TextBytes leaves out the byte order mark, so the difference in sizes is the mark's length: a
    // 10-byte UTF-8 file with a 3-byte mark keeps 7 bytes of text, and the writable span starts at
    // offset 3. Writable must cover the same bytes as Bytes.
    return Source.Writable.subspan(Source.Bytes.size() - TextBytes(Source.Bytes, Source.Encoding).size());
}

} // namespace

bool ColouredFromBytes(const TEncoding& Encoding)
{
    TByteTable Table;
    // Every kind but Legacy is coloured from its bytes; a legacy encoding only when a byte table
    // builds for its name.
    return Encoding.Kind != TEncodingKind::Legacy || TByteTable::Build(Encoding.Name, Table);
}

void WriteColouredDocument(const TSyntaxConversion& Colouring, const TColourSource& Source, const TRtfSink& Sink)
{
    const TEncoding& Encoding = Source.Encoding;
    // A decoded text takes precedence over the bytes and the encoding kind.
    if (Source.Text) {
        Colouring.WriteTextDocument(*Source.Text, Sink);
        return;
    }
    switch (Encoding.Kind) {
    case TEncodingKind::Cp1252:
        // Not checked: every byte is taken as code page 1252 as it stands.
        Colouring.WriteDocument(Source.Bytes, Sink);
        return;
    case TEncodingKind::Utf8:
        Check(Source);
        if (!Source.Writable.empty())
            Colouring.WriteUtf8DocumentInPlace(WritableText(Source), Sink);
        else
            Colouring.WriteUtf8Document(TextBytes(Source.Bytes, Encoding), Sink);
        return;
    case TEncodingKind::Utf16LE:
    case TEncodingKind::Utf16BE: {
        Check(Source);
        const bool BigEndian = Encoding.Kind == TEncodingKind::Utf16BE;
        if (!Source.Writable.empty())
            Colouring.WriteUtf16DocumentInPlace(WritableText(Source), BigEndian, Sink);
        else
            Colouring.WriteUtf16Document(TextBytes(Source.Bytes, Encoding), BigEndian, Sink);
        return;
    }
    case TEncodingKind::Legacy:
        if (TByteTable Table; TByteTable::Build(Encoding.Name, Table)) {
            // npos from BadOffset means every byte maps through the table.
            if (!Source.Checked)
                if (const size_t BadOffset = Table.BadOffset(Source.Bytes); BadOffset != std::string_view::npos)
                    NotValid(Encoding, BadOffset);
            Colouring.WriteLegacyDocument(Source.Bytes, Table, Sink);
            return;
        }
        // Without a byte table the whole text is decoded into a second copy, and any byte that
        // does not decode fails with its offset.
        std::u16string Text;
        if (size_t BadOffset = 0; !DecodeText(Source.Bytes, Encoding, Text, BadOffset))
            NotValid(Encoding, BadOffset);
        Colouring.WriteTextDocument(Text, Sink);
        return;
    }
}
