// TLoadSession: a page, or a long paste, coming into the edit control in
// batches while the window goes on answering.
//
// The page is coloured on a thread of its own (RunStream.h); its runs come
// in batches. The first goes in before a load returns, the others in slices
// of time between the window's events. Until the last is in, the control
// takes no typing and keeps no undo steps, and a line that GoToLine asks for
// is gone to when it comes in. A paste comes in the same way, into the page
// that is there, as one undo step of the control's own (LinesStep.h).
#pragma once

#include <QObject>
#include <QString>
#include <QTextCursor>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "base/LineBreaks.h"
#include "platform/DocumentRuns.h"

class QPlainTextEdit;
class TLineIndex;
class TLinesStep;
class TRunStream;
class TSyntaxConversion;
struct TRunBatch;

class TLoadSession : public QObject {
    Q_OBJECT

public:
    // StepCaret is told where an undo or redo of a paste's step leaves the
    // caret.
    TLoadSession(QPlainTextEdit& Edit, std::function<void(int)> StepCaret);
    // The stream's thread stops before the control it hands batches to goes.
    ~TLoadSession() override;

    // Brings in the page of a file's Bytes, read as File, coloured by
    // Colouring, in place of the control's text. The first batch is waited
    // for: a page that fails to colour raises "Failed to Load Stream" and
    // the reason, and leaves the control as it was.
    void Load(std::string Bytes, TFileText File, std::unique_ptr<TSyntaxConversion> Colouring, TLineTally Lines);
    // Empties the control for a page put in at once, which End ends.
    void Clear();
    // Ends a load: lines that end otherwise than most are marked with their
    // own break, undo steps are kept again, the caret is at Caret and the
    // document unmodified.
    void End(int Caret, const TLineBreaks& Breaks);

    // Puts Text in at the caret, in place of the selection, coloured by
    // Conversion, as one undo step; raises, and changes nothing, when the
    // text cannot be coloured.
    void Paste(QString Text, std::unique_ptr<TSyntaxConversion> Conversion);

    bool Loading() const { return FInBatches; }
    // The share of the page in, 0 to 1.
    double Done() const;
    // The number of lines the page has once whole.
    int PageLineCount() const;
    // The rest of the page goes in uncoloured, at once.
    void StopColouring();
    // Puts the caret at the start of Line, counted from 0, with the line in
    // the middle of the view; a line still to come is gone to when it
    // comes in, the caret waiting at the end of the text meanwhile, unless
    // the user takes it elsewhere first.
    void GoToLine(int Line);

signals:
    void LoadingChanged(bool Loading);
    // A batch went in.
    void Progress();

private:
    void Begin(std::unique_ptr<TRunStream> Stream);
    void Empty();
    void BeginBatches(int Lines);
    void EndBatches();
    void TakeBatches();
    void InsertBatch(TRunBatch Batch, bool First = false);
    void InsertPageBatches(const std::vector<TRunBatch>& Batches, bool First, bool Last);
    void InsertPastedBatches(const std::vector<TRunBatch>& Batches, bool First, bool Last);
    void MakeInPaste(const std::function<void()>& Change);
    void EndPaste();
    void GoToTheLineToCome(bool Waiting);
    void Abandon();
    void Forget();
    std::function<void()> ReadyCall();

    QPlainTextEdit& FEdit;
    const TLineIndex& FLines;
    std::function<void(int)> FStepCaret;
    std::unique_ptr<TRunStream> FStream;
    TRunWriter FWriter;
    std::vector<TRunBatch> FHeldBatches;  // taken, waiting for the end of their line
    bool FInBatches = false;
    int FPageLines = 0;
    int FLineToCome = -1;  // the line GoToLine waits for; -1 for none
    // The batches are text put in at FPasteAt, not a page of its own.
    bool FPasting = false;
    QTextCursor FPasteAt;
    bool FPasteRestApart = false;      // the text behind FPasteAt is on a line of its own
    TLinesStep* FPasteStep = nullptr;  // the paste's undo step, which the batches go in through
};
