// TRunStream: a page coloured on a thread of its own, its runs handed to the
// edit control batch by batch as they are ready. The conversion writes its
// document in pieces, the pieces are read into runs at once, and a short
// queue holds the runs between the two threads: neither the document nor
// its runs are ever held whole, and the control can show the first lines
// while the rest is still being coloured.
#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Encoding.h"
#include "base/LineBreaks.h"
#include "base/Rtf.h"

class TSyntaxConversion;

struct TRunBatch {
    std::vector<TRtfRun> Runs;
    // The runs are plain text, to go in without a format of their own: the
    // rest of a page whose colouring was stopped.
    bool Plain = false;
    bool Last = false;
    // The conversion failed; nothing came before it.
    bool Failed = false;
    std::string Error;
    // With the last batch: the break of each of the page's lines.
    TLineBreaks Breaks;
};

class TRunStream {
public:
    // Starts colouring the page of the file whose bytes are Bytes, read as
    // File says; Ready is called, on the stream's thread, when a batch comes
    // to an empty queue: the taker takes until Take says there is none left.
    // A code page 1252 page is coloured from its bytes; any other as the
    // conversion colours a text read as Unicode: a UTF-8 or UTF-16 page, or
    // one in a legacy encoding of one byte per character, from its bytes,
    // any other from its text, decoded here first when File left that for
    // later. The page's line breaks are found here too, once it is
    // coloured: none of this keeps the window waiting.
    TRunStream(std::string Bytes, TFileText File, std::unique_ptr<TSyntaxConversion> Conversion,
               std::function<void()> Ready);
    // The same for Text, to be put in at the caret: coloured as a text read
    // as Unicode, from the string it comes in (the clipboard's, which holds
    // it anyway); the last batch carries no line breaks.
    TRunStream(QString Text, std::unique_ptr<TSyntaxConversion> Conversion, std::function<void()> Ready);
    // Stops the thread and waits for it.
    ~TRunStream();
    TRunStream(const TRunStream&) = delete;
    TRunStream& operator=(const TRunStream&) = delete;

    // The next batch into Batch; with Wait, waits for it. False when none is
    // there (without Wait) or after the last one.
    bool Take(TRunBatch& Batch, bool Wait);
    // The runs not yet coloured come as plain text instead.
    void StopColouring();
    // The share of the page's text that the batches taken so far hold.
    double Done() const;

private:
    void Run();
    void Colour();
    void SendPlainRest();
    void Send(TRunBatch&& Batch);
    void SendLast(TRunBatch&& Batch);
    void Fail(const std::string& Error);
    // The page's text, from its bytes when File left that for later.
    void Decode();
    std::u16string_view Text() const;

    // A page coloured from its bytes keeps them and is decoded only for a
    // plain rest; any other keeps its text, the bytes dropped once it is
    // decoded.
    const bool FCp1252;
    std::string FBytes;
    TFileText FFile;
    const QString FPasted;
    const bool FPaste = false;
    std::atomic<size_t> FLength;  // characters (bytes, until known) in the page
    std::unique_ptr<TSyntaxConversion> FConversion;
    std::function<void()> FReady;

    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TRunBatch> FQueue;
    bool FEnded = false;  // the last batch was taken
    std::atomic<bool> FAbort{false};
    std::atomic<bool> FPlainRest{false};
    std::atomic<size_t> FTaken{0};  // characters in the batches taken

    size_t FSent = 0;  // characters in the batches sent (the stream's thread)
    std::thread FThread;
};
