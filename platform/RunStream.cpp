#include "platform/RunStream.h"

#include <QSysInfo>
#include <cstring>

#include "base/Classes.h"
#include "base/Codepage.h"
#include "base/DocumentText.h"
#include "colour/ColouredLoad.h"
#include "colour/RtfConv.h"

namespace {

// Batches this many waiting are enough to keep the control busy; the
// colouring waits for room beyond them.
constexpr size_t QueueLength = 8;
// The first batch holds at least this many characters, the others this many.
constexpr size_t FirstBatchCharacters = 1 << 16;
constexpr size_t BatchCharacters = 1 << 15;
// A plain batch of this many bytes.
constexpr size_t PlainPiece = 1 << 16;

struct EStopped {};

size_t CharactersOf(const std::vector<TRtfRun>& Runs)
{
    size_t Count = 0;
    for (const TRtfRun& Run : Runs)
        Count += Run.Text.size();
    return Count;
}

// The UTF-16 units of the text whose valid UTF-8 bytes are Utf8: one for
// each lead byte, two for one of four bytes.
size_t Utf16Length(std::string_view Utf8)
{
    size_t Units = 0;
    for (const char C : Utf8) {
        const auto B = static_cast<unsigned char>(C);
        Units += (B & 0xC0) == 0x80 ? 0 : B >= 0xF0 ? 2 : 1;
    }
    return Units;
}

TRunBatch BatchOf(std::vector<TRtfRun> Runs)
{
    TRunBatch Batch;
    Batch.Runs = std::move(Runs);
    return Batch;
}

// The index in Text of the character that begins character Count of the
// page as its runs hold it: a CR LF is one character there. Text is the
// page's text, or the bytes of a code page 1252 page, one for each character.
template <class TChar>
size_t IndexOfCharacter(std::basic_string_view<TChar> Text, size_t Count)
{
    size_t I = 0;
    for (; Count > 0 && I < Text.size(); --Count)
        I += Text[I] == TChar('\r') && I + 1 < Text.size() && Text[I + 1] == TChar('\n') ? 2 : 1;
    return I;
}

// Rest in pieces of PlainPiece characters, each decoded by Decode and handed
// to Send as a plain batch, the last one marked.
template <class TChar, class TDecode, class TSend>
void SendInPlainPieces(std::basic_string_view<TChar> Rest, TDecode&& Decode, TSend&& Send)
{
    do {
        size_t Length = std::min(PlainPiece, Rest.size());
        if (Length < Rest.size() && Rest[Length - 1] == TChar('\r'))
            ++Length;  // a CR LF stays whole
        TRunBatch Batch = BatchOf({{RunTextOf(Decode(Rest.substr(0, Length))), {}}});
        Batch.Plain = true;
        Rest.remove_prefix(Length);
        Batch.Last = Rest.empty();
        Send(std::move(Batch));
    } while (!Rest.empty());
}

} // namespace

TRunStream::TRunStream(std::string Bytes, TFileText File, std::unique_ptr<TSyntaxConversion> Conversion,
                       std::function<void()> Ready)
    : FCp1252(File.Encoding.Kind == TEncodingKind::Cp1252), FBytes(std::move(Bytes)), FFile(std::move(File)),
      FLength(FFile.Decoded ? FFile.Text.size() : FBytes.size()), FConversion(std::move(Conversion)),
      FReady(std::move(Ready))
{
    FThread = std::thread([this] { Run(); });
}

TRunStream::TRunStream(QString Text, std::unique_ptr<TSyntaxConversion> Conversion, std::function<void()> Ready)
    : FCp1252(false), FFile{Utf8Encoding(), {}, {}, true}, FPasted(std::move(Text)), FPaste(true),
      FLength(static_cast<size_t>(FPasted.size())), FConversion(std::move(Conversion)), FReady(std::move(Ready))
{
    FThread = std::thread([this] { Run(); });
}

TRunStream::~TRunStream()
{
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        FAbort = true;
    }
    FChanged.notify_all();
    FThread.join();
}

bool TRunStream::Take(TRunBatch& Batch, bool Wait)
{
    std::unique_lock<std::mutex> Guard(FLock);
    if (Wait)
        FChanged.wait(Guard, [this] { return !FQueue.empty() || FEnded; });
    if (FQueue.empty())
        return false;
    Batch = std::move(FQueue.front());
    FQueue.pop_front();
    FEnded = Batch.Last || Batch.Failed;
    FTaken += CharactersOf(Batch.Runs);
    Guard.unlock();
    FChanged.notify_all();
    return true;
}

void TRunStream::StopColouring()
{
    FPlainRest = true;
}

double TRunStream::Done() const
{
    return FLength == 0 ? 1.0 : std::min(1.0, static_cast<double>(FTaken) / static_cast<double>(FLength));
}

// Ready is called only for a batch that finds the queue empty: the taker
// goes on taking while there are batches, and a call for every batch would
// flood its event queue, leaving it no turn for anything else.
void TRunStream::Send(TRunBatch&& Batch)
{
    bool WasEmpty;
    {
        std::unique_lock<std::mutex> Guard(FLock);
        FChanged.wait(Guard, [this] { return FQueue.size() < QueueLength || FAbort; });
        if (FAbort)
            throw EStopped();
        FSent += CharactersOf(Batch.Runs);
        WasEmpty = FQueue.empty();
        FQueue.push_back(std::move(Batch));
    }
    FChanged.notify_all();
    if (WasEmpty)
        FReady();
}

void TRunStream::Run()
{
    try {
        Colour();
    } catch (const EStopped&) {
        if (FAbort)
            return;
        try {
            SendPlainRest();
        } catch (const EStopped&) {
        }
    } catch (const std::exception& E) {
        Fail(E.what());
    } catch (...) {
        Fail("");
    }
}

// The last batch carries the page's line breaks.
void TRunStream::SendLast(TRunBatch&& Batch)
{
    Batch.Last = true;
    if (!FPaste)
        Batch.Breaks = LineBreaksOf(FBytes, FFile);
    Send(std::move(Batch));
}

std::u16string_view TRunStream::Text() const
{
    if (FPaste)
        return {reinterpret_cast<const char16_t*>(FPasted.constData()), static_cast<size_t>(FPasted.size())};
    return FFile.Text;
}

void TRunStream::Decode()
{
    if (FFile.Decoded)
        return;
    DecodeLater(FBytes, FFile);
    FLength = FFile.Text.size();
}

void TRunStream::Fail(const std::string& Error)
{
    TRunBatch Failure;
    Failure.Failed = true;
    Failure.Error = Error;
    try {
        Send(std::move(Failure));
    } catch (const EStopped&) {
    }
}

// Runs go out in batches of some size, the first one big enough for a
// screen or two, so that a small page comes in one batch. The last run read
// is held back until more comes: the last batch then always holds text,
// unless the page has none.
void TRunStream::Colour()
{
    TRtfStreamReader Reader;
    std::vector<TRtfRun> Waiting;
    size_t WaitingCharacters = 0;
    bool First = true;
    const auto Take = [&](std::string_view Piece) {
        if (FPlainRest || FAbort)
            throw EStopped();
        Reader.Feed(Piece);
        std::vector<TRtfRun> Runs = Reader.TakeRuns();
        WaitingCharacters += CharactersOf(Runs);
        Waiting.insert(Waiting.end(), std::make_move_iterator(Runs.begin()), std::make_move_iterator(Runs.end()));
        if (Waiting.size() < 2 || WaitingCharacters < (First ? FirstBatchCharacters : BatchCharacters))
            return;
        TRtfRun Last = std::move(Waiting.back());
        Waiting.pop_back();
        Send(BatchOf(std::move(Waiting)));
        First = false;
        Waiting.assign(1, std::move(Last));
        WaitingCharacters = Waiting.back().Text.size();
    };
    // The load checked the bytes; the paste's string is text.
    TColourSource Source{FBytes, FFile.Encoding, true};
    if (FPaste) {
        // The string's units are read where they lie, as a UTF-16 page's are.
        const std::u16string_view Units = Text();
        Source.Bytes = {reinterpret_cast<const char*>(Units.data()), Units.size() * 2};
        Source.Encoding.Kind = QSysInfo::ByteOrder == QSysInfo::BigEndian ? TEncodingKind::Utf16BE : TEncodingKind::Utf16LE;
        Source.Encoding.Bom = false;
    } else if (!FCp1252 && (FFile.Decoded || !ColouredFromBytes(FFile.Encoding))) {
        Decode();
        std::string().swap(FBytes);
        Source.Bytes = {};
        Source.Text = &FFile.Text;
    } else if (FFile.Encoding.Kind == TEncodingKind::Utf8) {
        // Decoding a large page first would keep its first lines waiting.
        FLength = Utf16Length(TextBytes(FBytes, FFile.Encoding));
    } else if (FFile.Encoding.IsUtf16()) {
        FLength = TextBytes(FBytes, FFile.Encoding).size() / 2;
    }
    WriteColouredDocument(*FConversion, Source, Take);
    std::vector<TRtfRun> Rest = Reader.Finish();
    Waiting.insert(Waiting.end(), std::make_move_iterator(Rest.begin()), std::make_move_iterator(Rest.end()));
    SendLast(BatchOf(std::move(Waiting)));
}

// The text behind what was sent, as the page's runs would hold it.
void TRunStream::SendPlainRest()
{
    const auto Sending = [this](TRunBatch&& Batch) {
        if (Batch.Last)
            SendLast(std::move(Batch));
        else
            Send(std::move(Batch));
    };
    if (FCp1252) {
        std::string_view Rest(FBytes);
        Rest.remove_prefix(IndexOfCharacter(Rest, FSent));
        SendInPlainPieces(Rest, DecodeCp1252, Sending);
    } else {
        Decode();
        std::u16string_view Rest = Text();
        Rest.remove_prefix(IndexOfCharacter(Rest, FSent));
        SendInPlainPieces(Rest, [](std::u16string_view Piece) { return Piece; }, Sending);
    }
}
