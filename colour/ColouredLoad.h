// One loader: how a file's bytes, read in the encoding found or chosen for
// them, become the coloured document of a colouring. The editor's load and
// markwright-rtf both go through it, so that what the editor shows and what
// the command line writes come from one decision of how to read the bytes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/Encoding.h"
#include "colour/RtfConv.h"

struct TColourSource {
    TColourSource(std::string_view Bytes, TEncoding Encoding, bool Checked)
        : Bytes(Bytes), Encoding(std::move(Encoding)), Checked(Checked)
    {
    }

    // The file's bytes, its byte order mark included.
    std::string_view Bytes;
    TEncoding Encoding;
    // The bytes were found to be text in Encoding; else they are checked.
    bool Checked = false;
    // The same bytes when they may be overwritten on the way, so that a
    // text read as Unicode needs no second copy; empty otherwise.
    std::span<char> Writable;
    // The text, when it is decoded already: coloured from it, the bytes left
    // alone.
    const std::u16string* Text = nullptr;
};

// Whether a text in Encoding is coloured from its bytes where they lie
// (code page 1252, UTF-8, UTF-16, a legacy encoding of one byte per
// character); any other is decoded first.
bool ColouredFromBytes(const TEncoding& Encoding);

// Writes Colouring's document for Source to Sink in pieces. Raises, before
// anything is written, "not valid ENCODING at byte N" when the bytes are not
// text in their encoding, or what the colouring raises when the text fails
// to colour.
void WriteColouredDocument(const TSyntaxConversion& Colouring, const TColourSource& Source, const TRtfSink& Sink);
