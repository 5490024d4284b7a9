#include "platform/LoadSession.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

#include "base/Classes.h"
#include "colour/RtfConv.h"
#include "platform/LinesStep.h"
#include "platform/LongLines.h"
#include "platform/RunStream.h"

namespace {

void PutCaret(QPlainTextEdit& Edit, int Position)
{
    QTextCursor Caret = Edit.textCursor();
    Caret.setPosition(std::clamp(Position, 0, Edit.document()->characterCount() - 1));
    Edit.setTextCursor(Caret);
}

bool EndsALine(const TRunBatch& Batch)
{
    return std::any_of(Batch.Runs.begin(), Batch.Runs.end(),
                       [](const TRtfRun& Run) { return Run.Text.find(u'\n') != std::u16string::npos; });
}

} // namespace

TLoadSession::TLoadSession(QPlainTextEdit& Edit, std::function<void(int)> StepCaret)
    : FEdit(Edit), FLines(TLineIndex::Of(*Edit.document())), FStepCaret(std::move(StepCaret))
{
}

TLoadSession::~TLoadSession()
{
    Forget();
}

// The stream calls from its own thread when a batch is ready.
std::function<void()> TLoadSession::ReadyCall()
{
    return [this] { QMetaObject::invokeMethod(this, &TLoadSession::TakeBatches, Qt::QueuedConnection); };
}

void TLoadSession::Begin(std::unique_ptr<TRunStream> Stream)
{
    FStream = std::move(Stream);
    FWriter.Forget();
}

void TLoadSession::Load(std::string Bytes, TFileText File, std::unique_ptr<TSyntaxConversion> Colouring,
                        TLineTally Lines)
{
    Colouring->SetLineLimit(TLineLimit::llNone);
    auto Stream = std::make_unique<TRunStream>(std::move(Bytes), std::move(File), std::move(Colouring), ReadyCall());
    TRunBatch First;
    Stream->Take(First, true);
    if (First.Failed)
        throw Exception("Failed to Load Stream\n" + First.Error);

    Abandon();
    Begin(std::move(Stream));
    if (!First.Last)
        BeginBatches(static_cast<int>(Lines.Lines));
    Empty();
    InsertBatch(std::move(First), true);
    if (FStream)
        PutCaret(FEdit, 0);
}

void TLoadSession::Clear()
{
    Abandon();
    Empty();
}

void TLoadSession::Empty()
{
    QTextDocument& Document = *FEdit.document();
    Document.setUndoRedoEnabled(false);
    Document.clear();
}

void TLoadSession::End(int Caret, const TLineBreaks& Breaks)
{
    Forget();
    QTextDocument& Document = *FEdit.document();
    MarkLineBreaks(Document, Breaks);
    Document.setUndoRedoEnabled(true);
    PutCaret(FEdit, Caret);
    Document.setModified(false);
    EndBatches();
}

// Text put in at the caret comes in as a page does, but into the page that is
// there: no line breaks of its own are marked, the undo history stays, and
// the first batch, waited for, takes the selection's place. The lines the
// paste goes into are the undo step's from the start, and the modified state
// that it gives is announced at once, for the window's title.
void TLoadSession::Paste(QString Text, std::unique_ptr<TSyntaxConversion> Conversion)
{
    if (FInBatches)
        return;
    const int Lines = FLines.LineCount() + static_cast<int>(Text.count(u'\n'));
    Conversion->SetLineLimit(TLineLimit::llNone);
    auto Stream = std::make_unique<TRunStream>(std::move(Text), std::move(Conversion), ReadyCall());
    TRunBatch First;
    Stream->Take(First, true);
    if (First.Failed)
        throw Exception(First.Error);
    Begin(std::move(Stream));
    QTextDocument& Document = *FEdit.document();
    FPasteAt = FEdit.textCursor();
    FPasting = true;
    const bool WasModified = Document.isModified();
    {
        const QSignalBlocker Quiet(&FEdit);
        auto* Step = new TLinesStep(Document, FPasteAt.selectionStart(), FPasteAt.selectionEnd(), FStepCaret);
        Step->Append(FPasteAt.position(), &FPasteStep);
    }
    if (!WasModified && Document.isModified())
        emit FEdit.modificationChanged(true);
    if (!First.Last)
        BeginBatches(Lines);
    InsertBatch(std::move(First), true);
}

double TLoadSession::Done() const
{
    return FStream ? FStream->Done() : 1.0;
}

int TLoadSession::PageLineCount() const
{
    return FInBatches ? FPageLines : FLines.LineCount();
}

void TLoadSession::StopColouring()
{
    if (FStream)
        FStream->StopColouring();
}

// The text's width is settled before the old text goes: the margin as wide
// as the page's last line needs, and the scroll bar that the page will need
// shown at once. Qt's plain-text layout keeps the number of the widest line
// it has laid out; a change of width clears every line's layout but keeps
// that number, and when that line is next laid out, narrower than the new
// width, Qt measures every block of the page for a new widest one, giving
// each a layout of its own: some hundreds of bytes a line, most of the
// memory of the page's text again. Emptying the document after the change
// forgets the widest line, so that the page's own lines set it.
void TLoadSession::BeginBatches(int Lines)
{
    FEdit.setReadOnly(true);
    FEdit.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FInBatches = true;
    FPageLines = Lines;
    FLineToCome = -1;
    FEdit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    emit LoadingChanged(true);
}

void TLoadSession::EndBatches()
{
    if (!FInBatches)
        return;
    FInBatches = false;
    FEdit.setReadOnly(false);
    FEdit.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    emit LoadingChanged(false);
}

// Batches go in for a slice of time at most, so that the window answers
// between them.
void TLoadSession::TakeBatches()
{
    constexpr int SliceMilliseconds = 30;
    QElapsedTimer Clock;
    Clock.start();
    TRunBatch Batch;
    while (FStream && Clock.elapsed() < SliceMilliseconds && FStream->Take(Batch, false))
        InsertBatch(std::move(Batch));
    if (!FStream)
        return;
    emit Progress();
    if (Clock.elapsed() >= SliceMilliseconds)
        QTimer::singleShot(0, this, &TLoadSession::TakeBatches);
}

// Qt lays a line out whole whenever text is added to it, so a batch that ends
// no line waits for the one that does: a line as long as the page is laid
// out once, not once for every batch. The first batch goes in at once, for
// the window to show the page's beginning.
void TLoadSession::InsertBatch(TRunBatch Batch, bool First)
{
    const bool Last = Batch.Last;
    const bool Held = !First && !Last && !EndsALine(Batch);
    FHeldBatches.push_back(std::move(Batch));
    if (Held)
        return;
    const std::vector<TRunBatch> Batches = std::exchange(FHeldBatches, {});
    if (FPasting)
        InsertPastedBatches(Batches, First, Last);
    else
        InsertPageBatches(Batches, First, Last);
}

// Batches before the last go in unannounced: nothing answers a change of
// the text until the page is whole. The last one is announced with the caret
// at the end of the text, as a load in one piece announces the page.
// A caret that the user took to the end of the text comes in with it, in
// view, and ends at the end of the page; otherwise the view stays where the
// user left it.
void TLoadSession::InsertPageBatches(const std::vector<TRunBatch>& Batches, bool First, bool Last)
{
    QTextCursor End(FEdit.document());
    End.movePosition(QTextCursor::End);
    const int Caret = FEdit.textCursor().position();
    const bool AtTheEnd = !First && !FEdit.textCursor().hasSelection() && Caret == End.position();
    const auto InsertAll = [&] {
        End.beginEditBlock();
        for (const TRunBatch& Each : Batches)
            FWriter.Insert(End, Each.Runs, Each.Plain);
        End.endEditBlock();
    };
    if (!Last) {
        {
            const QSignalBlocker Quiet(&FEdit);
            InsertAll();
            FEdit.document()->setModified(false);
        }
        // The caret moves unannounced too, so that the window's panels do
        // not follow it through every batch of the page.
        if (AtTheEnd) {
            const QSignalBlocker Quiet(&FEdit);
            FEdit.setTextCursor(End);
        }
        GoToTheLineToCome(AtTheEnd);
        return;
    }
    const int Top = FEdit.verticalScrollBar()->value();
    FEdit.setTextCursor(End);
    InsertAll();
    this->End(AtTheEnd ? End.position() : Caret, Batches.back().Breaks);
    if (!AtTheEnd)
        FEdit.verticalScrollBar()->setValue(Top);
    GoToTheLineToCome(AtTheEnd);
}

// The batches go in through the paste's undo step, with no undo command of
// Qt's. Those before the last go in unannounced, as a load's do; the last is
// announced with the caret behind it, as InsertRuns announces its text, so
// that what answers a change (the live colouring) answers once, at the
// caret, and joins the step.
// A long line is cut into pieces from its start as far as the text allows
// (LongLines.h): the text behind the caret's place is kept on a line of its
// own until the last batch, so that no cut is made before the pasted text
// that follows it is in, and the pieces are those of the text put in whole.
void TLoadSession::InsertPastedBatches(const std::vector<TRunBatch>& Batches, bool First, bool Last)
{
    const auto InsertAll = [&] {
        QTextCursor& Cursor = FPasteAt;
        Cursor.beginEditBlock();
        if (First && !Last) {
            RemoveSelection(Cursor);
            FPasteRestApart = !Cursor.atBlockEnd();
            if (FPasteRestApart) {
                const int At = Cursor.position();
                Cursor.insertBlock();
                Cursor.setPosition(At);
            }
        }
        for (const TRunBatch& Each : Batches)
            FWriter.Insert(Cursor, Each.Runs, Each.Plain);
        if (Last && std::exchange(FPasteRestApart, false)) {
            Cursor.deleteChar();
            SplitLongLines(*FEdit.document(), Cursor.position(), Cursor.position());
        }
        Cursor.endEditBlock();
    };
    if (!Last) {
        const QSignalBlocker Quiet(&FEdit);
        MakeInPaste(InsertAll);
        return;
    }
    // The control's own caret stands where the text goes in, and moves
    // behind it with the text.
    FEdit.setTextCursor(FPasteAt);
    MakeInPaste(InsertAll);
    FEdit.setTextCursor(FPasteAt);
    if (FPasteStep)
        FPasteStep->SetRedoCaret(FPasteAt.position());
    EndPaste();
}

void TLoadSession::MakeInPaste(const std::function<void()>& Change)
{
    if (FPasteStep)
        FPasteStep->Make(Change);
    else
        Change();
}

void TLoadSession::EndPaste()
{
    Forget();
    EndBatches();
    FEdit.ensureCursorVisible();
}

// While the page comes in, a line is gone to once the lines behind it fill
// the view as well, so that it can be in the middle.
void TLoadSession::GoToLine(int Line)
{
    FLineToCome = -1;
    Line = std::clamp(Line, 0, PageLineCount() - 1);
    const int Behind = Loading() ? FEdit.viewport()->height() / FEdit.fontMetrics().lineSpacing() : 0;
    if (Line + Behind < FLines.LineCount()) {
        FEdit.setTextCursor(QTextCursor(FLines.FirstBlockOf(Line)));
        FEdit.centerCursor();
        return;
    }
    PutCaret(FEdit, FEdit.document()->characterCount() - 1);
    FLineToCome = Line;
}

// Once the line GoToLine waits for has come in, the caret goes there, unless
// the user took it away from the end of the text meanwhile.
void TLoadSession::GoToTheLineToCome(bool Waiting)
{
    if (FLineToCome < 0)
        return;
    const int Line = std::exchange(FLineToCome, -1);
    if (Waiting)
        GoToLine(Line);
}

// A load that another one replaces stops where it is.
void TLoadSession::Abandon()
{
    if (!FStream)
        return;
    Forget();
    FEdit.document()->setUndoRedoEnabled(true);
    EndBatches();
}

// The stream, the batches held back and what a paste in batches keeps go
// together, however a load or a paste ends.
void TLoadSession::Forget()
{
    FStream.reset();
    FWriter.Forget();
    FHeldBatches.clear();
    FPasting = false;
    FPasteRestApart = false;
    FPasteAt = QTextCursor();
    if (FPasteStep)
        std::exchange(FPasteStep, nullptr)->Detach();
}
