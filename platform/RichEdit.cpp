#include "platform/RichEdit.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "base/Classes.h"
#include "platform/Clipboard.h"
#include "base/DocumentText.h"
#include "base/Conversion.h"
#include "colour/RtfConv.h"
#include "platform/Dialogs.h"
#include "platform/ScreenColours.h"
#include "platform/FileCharacters.h"
#include "platform/StyleFormats.h"
#include "platform/FileNames.h"
#include "platform/SafeSave.h"
#include "platform/LinesStep.h"
#include "platform/LongLines.h"
#include "platform/PageText.h"
#include "platform/RunStream.h"

namespace {

const char* LineBreakString(TLineBreak Break)
{
    return Break == TLineBreak::Lf ? "\n" : "\r\n";
}

TLineBreak LineBreakOfString(std::string_view Text)
{
    return Text == "\n" ? TLineBreak::Lf : TLineBreak::CrLf;
}

std::string LocalPath(const QString& FileName)
{
    return QFile::encodeName(FileName).toStdString();
}

// Pulls the document out of the conversion until it returns 0.
std::string ConvertedDocument(TConversion& Conversion, TStream& Stream)
{
    std::string Document;
    std::vector<char> Buffer(1 << 16);
    for (int N; (N = Conversion.ConvertReadStream(Stream, Buffer.data(), static_cast<int>(Buffer.size()))) > 0;)
        Document.append(Buffer.data(), static_cast<size_t>(N));
    return Document;
}

// The character at Index, a surrogate pair as the one character it is, and
// its column counted in characters.
QString UnsavableCharacterMessage(const QString& Text, size_t Index, const TEncoding& Encoding)
{
    const auto At = static_cast<qsizetype>(Index);
    const qsizetype LineStart = Text.lastIndexOf(u'\n', At - 1) + 1;
    const auto Line = Text.left(At).count(u'\n') + 1;
    const bool Pair = At + 1 < Text.size() && Text.at(At).isHighSurrogate() && Text.at(At + 1).isLowSurrogate();
    const QString Character = Text.mid(At, Pair ? 2 : 1);
    const char32_t Code = Character.toUcs4().constFirst();
    const auto Column = QStringView(Text).mid(LineStart, At - LineStart).toUcs4().size() + 1;
    const QString Where = Encoding.Kind == TEncodingKind::Cp1252 ? QString("code page 1252")
                                                                 : QString::fromStdString(Encoding.DisplayName());
    return QString("Cannot save: the character \"%1\" (U+%2) on line %3, column %4 has no code in %5.")
        .arg(Character)
        .arg(QString::number(Code, 16).toUpper().rightJustified(4, u'0'))
        .arg(Line)
        .arg(Column)
        .arg(Where);
}

// The order of a map of formats.
bool FormatBefore(const TRtfFormat& A, const TRtfFormat& B)
{
    return std::tie(A.Bold, A.Italic, A.Underline, A.Color.Red, A.Color.Green, A.Color.Blue, A.HalfPoints, A.FontName) <
           std::tie(B.Bold, B.Italic, B.Underline, B.Color.Red, B.Color.Green, B.Color.Blue, B.HalfPoints, B.FontName);
}

// Takes Cursor's selection away. Where it took line breaks with it, the line
// it leaves ends as the last line it reached into did: each break is its
// line's own, and Qt keeps the first line's. It begins as the first did: a
// line, or the piece of one. (A selection that starts where a block starts
// leaves the block with the format of the one it ended in.)
void RemoveSelection(QTextCursor& Cursor)
{
    if (!Cursor.hasSelection())
        return;
    QTextDocument& Document = *Cursor.document();
    const QTextBlock First = Document.findBlock(Cursor.selectionStart());
    const QTextBlock Last = Document.findBlock(Cursor.selectionEnd());
    if (First == Last) {
        Cursor.removeSelectedText();
        return;
    }
    const QVariant LastBreak = Last.blockFormat().property(LineBreakProperty);
    const bool Continues = IsContinuation(First);
    Cursor.beginEditBlock();
    Cursor.removeSelectedText();
    QTextBlockFormat Joined = Cursor.blockFormat();
    if (LastBreak.isValid())
        Joined.setProperty(LineBreakProperty, LastBreak);
    else
        Joined.clearProperty(LineBreakProperty);
    if (Continues)
        Joined.setProperty(ContinuationProperty, true);
    else
        Joined.clearProperty(ContinuationProperty);
    if (Joined != Cursor.blockFormat())
        Cursor.setBlockFormat(Joined);
    Cursor.endEditBlock();
}

} // namespace

TRichEdit::TRichEdit(QWidget* Parent) : QPlainTextEdit(Parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    // Before anything else that answers a change, so that its answers count
    // lines as they are now.
    FLines = &TLineIndex::Of(*document());
    // Anything but the run's own keys ends a run of typing: a caret moved,
    // a change made otherwise (a command, an undo), a save.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!FInKey)
            EndRun();
    });
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        if (FInKey)
            FKeyChanged = true;
        else
            EndRun();
    });
    connect(this, &QPlainTextEdit::modificationChanged, this, [this] { EndRun(); });
    FScreenColours = new TScreenColours(*this);
}

// A dark palette, or any palette the desktop changes to while the program
// runs, gets the text's colours that keep their contrast on it.
void TRichEdit::changeEvent(QEvent* Event)
{
    QPlainTextEdit::changeEvent(Event);
    if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::ApplicationPaletteChange)
        FScreenColours->FollowPalette();
}

TRichEdit::~TRichEdit()
{
    // The stream's thread stops before the control it hands batches to goes.
    ForgetLoad();
}

void TRichEdit::LoadFromFile(const QString& FileName, const TEncoding* Encoding)
{
    if (const QString Reason = NotADocumentReason(FileName); !Reason.isEmpty())
        throw EFOpenError("Cannot open file " + LocalPath(FileName) + "\n" + Reason.toStdString());
    std::string Bytes;
    {
        TFileStream File(LocalPath(FileName), TFileMode::fmOpenRead);
        Bytes = File.ReadAll();
    }
    std::unique_ptr<TSyntaxConversion> Colouring;
    if (FColouringFor)
        Colouring = FColouringFor(FileName);
    else if (const TColouringClass Class = FindColouringFormat(ConversionExtension(LocalPath(FileName))))
        Colouring = Class();
    // A coloured page is decoded and its lines' breaks found on the thread
    // that colours it: the window waits only for scans of its bytes.
    TFileText File;
    try {
        File = ReadFileText(Bytes, Encoding, Colouring ? TTextDecoding::Later : TTextDecoding::Now);
    } catch (const Exception& E) {
        throw Exception("Failed to Load Stream\n" + E.Message());
    }
    const TEncoding Read = File.Encoding;
    const std::string Note = File.Note;
    if (Colouring) {
        Colouring->SetLineLimit(TLineLimit::llNone);
        const TLineTally Lines = TallyLines(Bytes, File);
        const auto Ready = [this] { QMetaObject::invokeMethod(this, &TRichEdit::TakeBatches, Qt::QueuedConnection); };
        auto Load = std::make_unique<TRunStream>(std::move(Bytes), std::move(File), std::move(Colouring), Ready);
        LoadInBatches(std::move(Load), Lines);
    } else {
        const TLineBreaks Breaks = LineBreaksOf(File.Text);
        InsertConverted(*CreateConversionFor(LocalPath(FileName)), Bytes, File);
        StartLoad(Breaks.Common);
        EndLoad(0, Breaks);
    }
    FEncoding = Read;
    FLoadNote = Note;
    emit DocumentFormatChanged();
}

// A code page 1252 file goes to the conversion as its bytes; any other as
// stand-ins, its characters named in the document the conversion gives.
void TRichEdit::InsertConverted(TConversion& Conversion, const std::string& Bytes, const TFileText& File)
{
    const bool Cp1252 = File.Encoding.Kind == TEncodingKind::Cp1252;
    TStandIns StandIns(Cp1252 ? std::u16string_view() : File.Text, TNamedCharacters::BeyondAscii);
    TStringStream Stream(Cp1252 ? Bytes : StandIns.Bytes());
    std::string Document;
    try {
        Document = ConvertedDocument(Conversion, Stream);
    } catch (const Exception& E) {
        throw Exception(std::string("Failed to Load Stream\n") + E.what());
    }
    const bool IsRtf = Document.rfind("{\\rtf", 0) == 0;
    if (IsRtf && StandIns.Count())
        Document = StandIns.PutBack(Document);
    const std::vector<TRtfRun> Loaded = IsRtf ? ReadRtf(Document) : std::vector<TRtfRun>{};

    AbandonLoad();
    QTextDocument* Doc = document();
    Doc->setUndoRedoEnabled(false);
    Doc->clear();
    if (IsRtf)
        InsertRuns(Loaded);
    else
        InsertPlainFileText(File.Text);
}

// Every piece of a long line carries the line's break: the line that Enter
// splits off a piece takes it, as it takes that of a line held whole.
void TRichEdit::MarkOwnLineBreaks(const TLineBreaks& Breaks)
{
    QTextBlockFormat Own;
    for (const auto& [Line, Break] : Breaks.Others) {
        if (static_cast<int>(Line) >= FLines->LineCount())
            break;
        Own.setProperty(LineBreakProperty, static_cast<int>(Break));
        const QTextBlock First = FLines->FirstBlockOf(static_cast<int>(Line));
        const QTextBlock End = LastBlockOfLine(First).next();
        for (QTextBlock Piece = First; Piece != End; Piece = Piece.next())
            QTextCursor(Piece).mergeBlockFormat(Own);
    }
}

void TRichEdit::SetLineBreak(const char* Value)
{
    FLineBreak = Value;
    emit DocumentFormatChanged();
}

bool TRichEdit::MixedLineBreaks() const
{
    const TLineBreak Common = LineBreakOfString(FLineBreak);
    for (QTextBlock Block = document()->begin(); Block.next().isValid(); Block = Block.next()) {
        if (IsContinuation(Block.next()))
            continue;
        const QVariant Own = Block.blockFormat().property(LineBreakProperty);
        if (Own.isValid() && Own.toInt() != static_cast<int>(Common))
            return true;
    }
    return false;
}

// Lines that took the old style are marked with it, as a load marks the
// lines that end otherwise than most. A mark is no edit: no undo step, no
// change of the text for the colouring to answer, which would recolour the
// caret's line and take the marks of its lone CRs with its formats.
void TRichEdit::SetLineBreakKeepingLines(const char* Value)
{
    const TLineBreak Old = LineBreakOfString(FLineBreak);
    if (Old != LineBreakOfString(Value)) {
        QTextDocument* Doc = document();
        const QSignalBlocker Quiet(Doc);
        const bool Undo = Doc->isUndoRedoEnabled();
        const bool Modified = Doc->isModified();
        Doc->setUndoRedoEnabled(false);
        QTextBlockFormat Own;
        Own.setProperty(LineBreakProperty, static_cast<int>(Old));
        for (QTextBlock Block = Doc->begin(); Block.next().isValid(); Block = Block.next())
            if (!IsContinuation(Block.next()) && !Block.blockFormat().hasProperty(LineBreakProperty))
                QTextCursor(Block).mergeBlockFormat(Own);
        Doc->setUndoRedoEnabled(Undo);
        Doc->setModified(Modified);
    }
    SetLineBreak(Value);
}

void TRichEdit::SetEncoding(const TEncoding& Value)
{
    FEncoding = Value;
    emit DocumentFormatChanged();
}

// The first batch is waited for: a page that fails to colour fails before
// any batch, and leaves the control as it was.
void TRichEdit::LoadInBatches(std::unique_ptr<TRunStream> Load, TLineTally Lines)
{
    TRunBatch First;
    Load->Take(First, true);
    if (First.Failed)
        throw Exception("Failed to Load Stream\n" + First.Error);

    AbandonLoad();
    FLoad = std::move(Load);
    FLoadFormats.clear();
    StartLoad(Lines.Common);
    if (!First.Last)
        BeginBatches(static_cast<int>(Lines.Lines));
    QTextDocument* Doc = document();
    Doc->setUndoRedoEnabled(false);
    Doc->clear();
    InsertBatch(std::move(First), true);
    if (FLoad)
        SetSelStart(0);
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
void TRichEdit::BeginBatches(int Lines)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FInBatches = true;
    FLoadLines = Lines;
    FLineToCome = -1;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    emit LoadingChanged(true);
}

void TRichEdit::EndBatches()
{
    if (!FInBatches)
        return;
    FInBatches = false;
    setReadOnly(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    emit LoadingChanged(false);
}

// The common break is the document's at once; the lines that end otherwise
// are marked once they are all in (EndLoad).
void TRichEdit::StartLoad(TLineBreak Common)
{
    FLineBreak = LineBreakString(Common);
}

int TRichEdit::PageLineCount() const
{
    return FInBatches ? FLoadLines : FLines->LineCount();
}

double TRichEdit::LoadDone() const
{
    return FLoad ? FLoad->Done() : 1.0;
}

void TRichEdit::StopColouring()
{
    if (FLoad)
        FLoad->StopColouring();
}

// Batches go in for a slice of time at most, so that the window answers
// between them.
void TRichEdit::TakeBatches()
{
    constexpr int SliceMilliseconds = 30;
    QElapsedTimer Clock;
    Clock.start();
    TRunBatch Batch;
    while (FLoad && Clock.elapsed() < SliceMilliseconds && FLoad->Take(Batch, false))
        InsertBatch(std::move(Batch));
    if (!FLoad)
        return;
    emit LoadProgress();
    if (Clock.elapsed() >= SliceMilliseconds)
        QTimer::singleShot(0, this, &TRichEdit::TakeBatches);
}

namespace {

bool EndsALine(const TRunBatch& Batch)
{
    return std::any_of(Batch.Runs.begin(), Batch.Runs.end(),
                       [](const TRtfRun& Run) { return Run.Text.find(u'\n') != std::u16string::npos; });
}

} // namespace

// Qt lays a line out whole whenever text is added to it, so a batch that ends
// no line waits for the one that does: a line as long as the page is laid
// out once, not once for every batch. The first batch goes in at once, for
// the window to show the page's beginning.
// Batches before the last go in unannounced: nothing answers a change of
// the text until the page is whole. The last one is announced with the caret
// at the end of the text, as a load in one piece announces the page.
// A caret that the user took to the end of the text comes in with it, in
// view, and ends at the end of the page; otherwise the view stays where the
// user left it.
void TRichEdit::InsertBatch(TRunBatch Batch, bool First)
{
    const bool Last = Batch.Last;
    const bool Held = !First && !Last && !EndsALine(Batch);
    FHeldBatches.push_back(std::move(Batch));
    if (Held)
        return;
    const std::vector<TRunBatch> Batches = std::exchange(FHeldBatches, {});
    if (FPasting) {
        InsertPastedBatches(Batches, First, Last);
        return;
    }
    QTextCursor End(document());
    End.movePosition(QTextCursor::End);
    const int Caret = textCursor().position();
    const bool AtTheEnd = !First && !textCursor().hasSelection() && Caret == End.position();
    const auto InsertAll = [&] {
        End.beginEditBlock();
        for (const TRunBatch& Each : Batches)
            InsertRunsAt(End, Each.Runs, FLoadFormats, Each.Plain);
        End.endEditBlock();
    };
    if (!Last) {
        {
            const QSignalBlocker Quiet(this);
            InsertAll();
            document()->setModified(false);
        }
        // The caret moves unannounced too, so that the window's panels do
        // not follow it through every batch of the page.
        if (AtTheEnd) {
            const QSignalBlocker Quiet(this);
            setTextCursor(End);
        }
        GoToTheLineToCome(AtTheEnd);
        return;
    }
    const int Top = verticalScrollBar()->value();
    setTextCursor(End);
    InsertAll();
    EndLoad(AtTheEnd ? End.position() : Caret, Batches.back().Breaks);
    if (!AtTheEnd)
        verticalScrollBar()->setValue(Top);
    GoToTheLineToCome(AtTheEnd);
}

// Text put in at the caret comes in as a page does, but into the page that is
// there: no line breaks of its own are marked, the undo history stays, and
// the first batch, waited for, takes the selection's place. The lines the
// paste goes into are the undo step's from the start, and the modified state
// that it gives is announced at once, for the window's title.
void TRichEdit::InsertColouredInBatches(QString Text, std::unique_ptr<TSyntaxConversion> Conversion)
{
    if (FInBatches)
        return;
    const int Lines = FLines->LineCount() + static_cast<int>(Text.count(u'\n'));
    Conversion->SetLineLimit(TLineLimit::llNone);
    const auto Ready = [this] { QMetaObject::invokeMethod(this, &TRichEdit::TakeBatches, Qt::QueuedConnection); };
    auto Paste = std::make_unique<TRunStream>(std::move(Text), std::move(Conversion), Ready);
    TRunBatch First;
    Paste->Take(First, true);
    if (First.Failed)
        throw Exception(First.Error);
    FLoad = std::move(Paste);
    FLoadFormats.clear();
    FPasteAt = textCursor();
    FPasting = true;
    const bool WasModified = document()->isModified();
    {
        const QSignalBlocker Quiet(this);
        auto* Step = new TLinesStep(*document(), FPasteAt.selectionStart(), FPasteAt.selectionEnd(),
                                    [this](int Caret) { FStepCaret = Caret; });
        Step->Append(FPasteAt.position(), &FPasteStep);
    }
    if (!WasModified && document()->isModified())
        emit modificationChanged(true);
    if (!First.Last)
        BeginBatches(Lines);
    InsertBatch(std::move(First), true);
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
void TRichEdit::InsertPastedBatches(const std::vector<TRunBatch>& Batches, bool First, bool Last)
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
            InsertRunsAt(Cursor, Each.Runs, FLoadFormats, Each.Plain);
        if (Last && std::exchange(FPasteRestApart, false)) {
            Cursor.deleteChar();
            SplitLongLines(*document(), Cursor.position(), Cursor.position());
        }
        Cursor.endEditBlock();
    };
    if (!Last) {
        const QSignalBlocker Quiet(this);
        MakeInPaste(InsertAll);
        return;
    }
    // The control's own caret stands where the text goes in, and moves
    // behind it with the text.
    setTextCursor(FPasteAt);
    MakeInPaste(InsertAll);
    setTextCursor(FPasteAt);
    if (FPasteStep)
        FPasteStep->SetRedoCaret(FPasteAt.position());
    EndPaste();
}

void TRichEdit::MakeInPaste(const std::function<void()>& Change)
{
    if (FPasteStep)
        FPasteStep->Make(Change);
    else
        Change();
}

void TRichEdit::EndPaste()
{
    ForgetLoad();
    EndBatches();
    ensureCursorVisible();
}

// While the page comes in, a line is gone to once the lines behind it fill
// the view as well, so that it can be in the middle.
void TRichEdit::GoToLine(int Line)
{
    FLineToCome = -1;
    Line = std::clamp(Line, 0, PageLineCount() - 1);
    const int Behind = Loading() ? viewport()->height() / fontMetrics().lineSpacing() : 0;
    if (Line + Behind < FLines->LineCount()) {
        setTextCursor(QTextCursor(FLines->FirstBlockOf(Line)));
        centerCursor();
        return;
    }
    SetSelStart(TextLength());
    FLineToCome = Line;
}

// Once the line GoToLine waits for has come in, the caret goes there, unless
// the user took it away from the end of the text meanwhile.
void TRichEdit::GoToTheLineToCome(bool Waiting)
{
    if (FLineToCome < 0)
        return;
    const int Line = std::exchange(FLineToCome, -1);
    if (Waiting)
        GoToLine(Line);
}

// The stream, the batches held back and what a paste in batches keeps go
// together, however a load or a paste ends.
void TRichEdit::ForgetLoad()
{
    FLoad.reset();
    FLoadFormats.clear();
    FHeldBatches.clear();
    FPasting = false;
    FPasteRestApart = false;
    FPasteAt = QTextCursor();
    if (FPasteStep)
        std::exchange(FPasteStep, nullptr)->Detach();
}

void TRichEdit::EndLoad(int Caret, const TLineBreaks& Breaks)
{
    ForgetLoad();
    MarkOwnLineBreaks(Breaks);
    document()->setUndoRedoEnabled(true);
    SetSelStart(Caret);
    document()->setModified(false);
    EndBatches();
}

// A load that another one replaces stops where it is.
void TRichEdit::AbandonLoad()
{
    if (!FLoad)
        return;
    ForgetLoad();
    document()->setUndoRedoEnabled(true);
    EndBatches();
}

std::string TRichEdit::DocumentBytes(int Start, int End) const
{
    if (!FPlainText)
        return WriteRtf(Runs(Start, End));
    return PlainBytes(Start, End, FEncoding);
}

std::string TRichEdit::FileBytes() const
{
    return PlainBytes(0, TextLength(), FEncoding);
}

std::string TRichEdit::FileBytesIn(const TEncoding& Encoding) const
{
    return PlainBytes(0, TextLength(), Encoding);
}

std::string TRichEdit::PlainBytes(int Start, int End, const TEncoding& Encoding) const
{
    // The file's text, each line ended by its own break; where a CR LF went
    // in, the control had one character.
    std::u16string FileText;
    std::vector<size_t> CrLfEnds;
    const TLineBreak Common = LineBreakOfString(FLineBreak);
    for (QTextBlock Block = document()->findBlock(Start); Block.isValid() && Block.position() <= End;
         Block = Block.next()) {
        const int From = std::max(Block.position(), Start);
        const int To = std::min(Block.position() + Block.length() - 1, End);
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            const int FragmentFrom = std::max(Fragment.position(), From);
            const int FragmentTo = std::min(Fragment.position() + Fragment.length(), To);
            if (FragmentFrom < FragmentTo)
                FileText += FragmentFileText(Fragment, FragmentFrom, FragmentTo);
        }
        if (To == End || !Block.next().isValid())
            break;
        if (IsContinuation(Block.next()))
            continue;
        const QVariant Own = Block.blockFormat().property(LineBreakProperty);
        const TLineBreak Break = Own.isValid() ? static_cast<TLineBreak>(Own.toInt()) : Common;
        FileText += LineBreakText(Break);
        if (Break == TLineBreak::CrLf)
            CrLfEnds.push_back(FileText.size());
    }
    std::string Bytes;
    size_t BadIndex = 0;
    if (!EncodeText(FileText, Encoding, Bytes, BadIndex)) {
        const auto Before = std::lower_bound(CrLfEnds.begin(), CrLfEnds.end(), BadIndex + 1) - CrLfEnds.begin();
        throw EUnsavableCharacter(
            UnsavableCharacterMessage(Text(), TextIndexOf(Start) + BadIndex - static_cast<size_t>(Before), Encoding)
                .toStdString());
    }
    return Bytes;
}

void TRichEdit::SaveToFile(const QString& FileName)
{
    SaveFileSafely(LocalPath(FileName), DocumentBytes(0, TextLength()));
}

TPageText TRichEdit::Page() const
{
    return TPageText(*document());
}

QString TRichEdit::Text() const
{
    return TextBetween(0, TextLength());
}

int TRichEdit::TextIndexOf(int Position) const
{
    return Page().TextIndexOf(Position);
}

// Line breaks as "\n", and each carriage return that ends no line as CR.
QString TRichEdit::FileTextBetween(int Start, int End) const
{
    std::u16string Text;
    for (const TRtfRun& Run : Runs(Start, End))
        Text += Run.Text;
    return QString::fromStdU16String(Text);
}

QString TRichEdit::TextBetween(int Start, int End) const
{
    return Page().TextBetween(Start, End);
}

int TRichEdit::TextLength() const
{
    return document()->characterCount() - 1;
}

int TRichEdit::SelStart() const
{
    return textCursor().selectionStart();
}

void TRichEdit::SetSelStart(int Value)
{
    QTextCursor Cursor = textCursor();
    Cursor.setPosition(std::clamp(Value, 0, TextLength()));
    setTextCursor(Cursor);
}

int TRichEdit::SelLength() const
{
    const QTextCursor Cursor = textCursor();
    return Cursor.selectionEnd() - Cursor.selectionStart();
}

void TRichEdit::SetSelLength(int Value)
{
    QTextCursor Cursor = textCursor();
    const int Start = Cursor.selectionStart();
    Cursor.setPosition(Start);
    Cursor.setPosition(std::clamp(Start + Value, 0, TextLength()), QTextCursor::KeepAnchor);
    setTextCursor(Cursor);
    ensureCursorVisible();
}

QString TRichEdit::SelText() const
{
    const QTextCursor Cursor = textCursor();
    return TextBetween(Cursor.selectionStart(), Cursor.selectionEnd());
}

QString TRichEdit::SelFileText() const
{
    const QTextCursor Cursor = textCursor();
    return FileTextBetween(Cursor.selectionStart(), Cursor.selectionEnd());
}

void TRichEdit::SetSelText(const QString& Value)
{
    QTextCursor Cursor = textCursor();
    Cursor.beginEditBlock();
    const int From = Cursor.selectionStart();
    const QTextCharFormat Format = WithoutFileMark(Cursor.charFormat());
    RemoveSelection(Cursor);
    InsertFileText(Cursor, Value, Format);
    FitInsertedLines(From, Cursor.position());
    Cursor.endEditBlock();
    setTextCursor(Cursor);
}

// Inserted text ends a line at each of its line breaks, and a line that it
// made too long is held in pieces.
void TRichEdit::FitInsertedLines(int From, int To)
{
    EndInsertedLines(*document(), From, To);
    SplitLongLines(*document(), From, To);
}

bool TRichEdit::Modified() const
{
    return document()->isModified();
}

void TRichEdit::SetModified(bool Value)
{
    document()->setModified(Value);
}

// As QTextDocument::find searches a block, line by line: a no-break space
// reads as a space, and in whole-word mode a candidate with a letter or digit
// beside it is passed over, the search going on one character behind its
// end. A long line is searched whole, across the cuts
// between its pieces.
int TRichEdit::FindText(const QString& SearchStr, int StartPos, int Length, TSearchTypes Options) const
{
    if (SearchStr.isEmpty())
        return -1;
    StartPos = std::clamp(StartPos, 0, TextLength());
    const int End = std::min(StartPos + std::max(Length, 0), TextLength());
    const Qt::CaseSensitivity Case = Options.testFlag(stMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    TLineWalk Lines(*document(), StartPos);
    for (int Column = Lines.Line().ColumnOf(StartPos); Lines.AtLine(); Lines.Next(), Column = 0) {
        QString Text = Lines.Text();
        Text.replace(QChar::Nbsp, u' ');
        for (qsizetype At = Text.indexOf(SearchStr, Column, Case); At >= 0;) {
            const qsizetype Behind = At + SearchStr.size();
            if (Options.testFlag(stWholeWord) && ((At > 0 && Text[At - 1].isLetterOrNumber()) ||
                                                  (Behind < Text.size() && Text[Behind].isLetterOrNumber()))) {
                At = Text.indexOf(SearchStr, Behind + 1, Case);
                continue;
            }
            const TPageLine& Line = Lines.Line();
            return Line.EndOf(static_cast<int>(Behind)) > End ? -1 : Line.PositionOf(static_cast<int>(At));
        }
        if (Lines.Line().PositionOf(static_cast<int>(Text.size())) >= End)
            return -1;
    }
    return -1;
}

void TRichEdit::CutToClipboard()
{
    if (!textCursor().hasSelection())
        return;
    copy();
    ClearSelection();
}

void TRichEdit::CopyToClipboard()
{
    copy();
}

void TRichEdit::PasteFromClipboard()
{
    const QScopedValueRollback<bool> Pasting(FPastingClipboard, true);
    paste();
}

void TRichEdit::ClearSelection()
{
    QTextCursor Cursor = textCursor();
    RemoveSelection(Cursor);
}

bool TRichEdit::CanUndo() const
{
    return document()->isUndoAvailable();
}

void TRichEdit::undo()
{
    FStepCaret = -1;
    QPlainTextEdit::undo();
    if (const int Caret = std::exchange(FStepCaret, -1); Caret >= 0)
        SetSelStart(Caret);
}

void TRichEdit::redo()
{
    FStepCaret = -1;
    QPlainTextEdit::redo();
    if (const int Caret = std::exchange(FStepCaret, -1); Caret >= 0)
        SetSelStart(Caret);
}

void TRichEdit::PrintTo(QPrinter& Printer, const QString& Title)
{
    Printer.setDocName(Title);
    // A copy of the document prints its own colours: the screen's, that a
    // dark palette gives, lie over the document's lines and would print too.
    const std::unique_ptr<QTextDocument> Own(document()->clone());
    Own->print(&Printer);
}

int TRichEdit::HeightOfSize(int Size) const
{
    return static_cast<int>(std::lround(Size * logicalDpiY() / 72.0));
}

int TRichEdit::SizeOfHeight(int Height) const
{
    return static_cast<int>(std::lround(Height * 72.0 / logicalDpiY()));
}

TTextAttributes TRichEdit::DefAttributes() const
{
    const QFont Font = font();
    const int Size = Font.pointSize() > 0 ? Font.pointSize() : SizeOfHeight(Font.pixelSize());
    return {Font.family(), Size};
}

void TRichEdit::HideSelection(bool Hide)
{
    viewport()->setUpdatesEnabled(!Hide);
}

TRtfFormat TRichEdit::RtfFormatOf(const QTextCharFormat& Char) const
{
    TRtfFormat Format;
    Format.Bold = Char.fontWeight() >= QFont::Bold;
    Format.Italic = Char.fontItalic();
    Format.Underline = Char.fontUnderline();
    if (Char.foreground().style() != Qt::NoBrush) {
        const QColor C = Char.foreground().color();
        Format.Color = {static_cast<uint8_t>(C.red()), static_cast<uint8_t>(C.green()), static_cast<uint8_t>(C.blue())};
    }
    const double Points = Char.fontPointSize() > 0 ? Char.fontPointSize() : DefAttributes().Size;
    Format.HalfPoints = static_cast<int>(std::lround(Points * 2));
    Format.FontName = font().family().toStdString();
    return Format;
}

std::vector<TRtfRun> TRichEdit::Runs(int Start, int End) const
{
    std::vector<TRtfRun> Result;
    const auto Append = [&](std::u16string Text, const TRtfFormat& Format) {
        if (!Result.empty() && Result.back().Format == Format)
            Result.back().Text += Text;
        else
            Result.push_back({std::move(Text), Format});
    };
    for (QTextBlock Block = document()->findBlock(Start); Block.isValid() && Block.position() < End;
         Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            const int From = std::max(Fragment.position(), Start);
            const int To = std::min(Fragment.position() + Fragment.length(), End);
            if (From < To)
                Append(FragmentFileText(Fragment, From, To), RtfFormatOf(Fragment.charFormat()));
        }
        const int Separator = Block.position() + Block.length() - 1;
        if (Separator >= Start && Separator < End && Block.next().isValid() && !IsContinuation(Block.next()))
            Append(u"\n", Result.empty() ? RtfFormatOf(QTextCharFormat()) : Result.back().Format);
    }
    return Result;
}

bool TRtfFormatOrder::operator()(const TRtfFormat& A, const TRtfFormat& B) const
{
    return FormatBefore(A, B);
}

void TRichEdit::InsertRuns(const std::vector<TRtfRun>& Inserted)
{
    TFormatCache Formats;
    QTextCursor Cursor = textCursor();
    InsertRunsAt(Cursor, Inserted, Formats, false);
    setTextCursor(Cursor);
}

// A page of a few megabytes is hundreds of thousands of runs in a handful of
// formats: each format is built once, and the runs' texts go in as views of
// one string, with no string of their own. Plain runs go in without a format
// of their own, as typed text would.
void TRichEdit::InsertRunsAt(QTextCursor& Cursor, const std::vector<TRtfRun>& Inserted, TFormatCache& Formats,
                             bool Plain)
{
    size_t Length = 0;
    for (const TRtfRun& Run : Inserted)
        Length += Run.Text.size();
    QString All;
    All.reserve(static_cast<qsizetype>(Length));
    for (const TRtfRun& Run : Inserted)
        All += QStringView(Run.Text);

    const QTextCharFormat NoFormat;
    Cursor.beginEditBlock();
    RemoveSelection(Cursor);
    const int Start = Cursor.position();
    qsizetype From = 0;
    for (const TRtfRun& Run : Inserted) {
        auto Known = Formats.find(Run.Format);
        if (!Plain && Known == Formats.end())
            Known = Formats.emplace(Run.Format, CharFormatOf(Run.Format)).first;
        const QTextCharFormat& Format = Plain ? NoFormat : Known->second;
        const auto Size = static_cast<qsizetype>(Run.Text.size());
        const QStringView Text = QStringView(All).mid(From, Size);
        if (NeedsStandIns(Text))
            InsertFileText(Cursor, Text, Format);
        else
            Cursor.insertText(QString::fromRawData(Text.data(), Size), Format);
        From += Size;
    }
    FitInsertedLines(Start, Cursor.position());
    Cursor.endEditBlock();
}

void TRichEdit::InsertPlainFileText(std::u16string_view FileText)
{
    TFormatCache Formats;
    QTextCursor Cursor = textCursor();
    InsertRunsAt(Cursor, {{RunTextOf(FileText), {}}}, Formats, true);
    setTextCursor(Cursor);
}

QMimeData* TRichEdit::createMimeDataFromSelection() const
{
    const QTextCursor Cursor = textCursor();
    const int Start = Cursor.selectionStart(), End = Cursor.selectionEnd();
    return NewRtfAndTextData(WriteRtf(Runs(Start, End)), FileTextBetween(Start, End));
}

bool TRichEdit::canInsertFromMimeData(const QMimeData* Source) const
{
    return Source->hasFormat(RtfMimeType()) || Source->hasText();
}

// The coloured paste's own document, and a move inside the control, keep
// their formats: the RTF, else the plain text. Whatever else comes in (a
// paste key, a drop from another program, the middle-click paste of the
// selection) is coloured through FOnForeignText from its plain text, that of
// its RTF when it holds no other, so that no foreign font or size gets in.
void TRichEdit::insertFromMimeData(const QMimeData* Source)
{
    std::string Rtf;
    if (!FPastingClipboard && !FDroppingOwnText && FOnForeignText) {
        const QString Text = PlainTextOf(Source);
        if (!Text.isEmpty())
            Guarded(this, [&] { InsertRuns(ReadRtf(FOnForeignText(Text))); });
    } else if (RtfOf(Source, Rtf))
        InsertRuns(ReadRtf(Rtf));
    else if (Source->hasText())
        InsertPlainFileText(Source->text().toStdU16String());
    ensureCursorVisible();
}

namespace {

bool HasLocalFiles(const QMimeData* Data)
{
    const QList<QUrl> Urls = Data->urls();
    return std::any_of(Urls.begin(), Urls.end(), [](const QUrl& Url) { return Url.isLocalFile(); });
}

} // namespace

void TRichEdit::dragEnterEvent(QDragEnterEvent* Event)
{
    if (FOnFilesDropped && HasLocalFiles(Event->mimeData()))
        Event->acceptProposedAction();
    else
        QPlainTextEdit::dragEnterEvent(Event);
}

void TRichEdit::dragMoveEvent(QDragMoveEvent* Event)
{
    if (FOnFilesDropped && HasLocalFiles(Event->mimeData()))
        Event->acceptProposedAction();
    else
        QPlainTextEdit::dragMoveEvent(Event);
}

void TRichEdit::dropEvent(QDropEvent* Event)
{
    if (FOnFilesDropped && HasLocalFiles(Event->mimeData()) && FOnFilesDropped(Event->mimeData()->urls())) {
        Event->acceptProposedAction();
        return;
    }
    const QScopedValueRollback<bool> Dropping(FDroppingOwnText, Event->source() == this);
    QPlainTextEdit::dropEvent(Event);
}

namespace {

// Backspace takes the selection, else the character before the caret: a
// line break as RemoveSelection takes one, and a character beyond U+FFFF
// whole. (Qt's own takes it whole only when both its halves lie in one
// fragment of the document, and a colouring may give them two: half a
// character would be left, which no encoding can save.)
void ErasePreviousCharacter(QTextCursor& Cursor)
{
    const QTextDocument& Document = *Cursor.document();
    const int At = Cursor.position();
    if (!Cursor.hasSelection() && At >= 2 && Document.characterAt(At - 1).isLowSurrogate() &&
        Document.characterAt(At - 2).isHighSurrogate())
        Cursor.setPosition(At - 2, QTextCursor::KeepAnchor);
    else if (!Cursor.hasSelection() && At > 0 && Cursor.atBlockStart())
        Cursor.setPosition(At - 1, QTextCursor::KeepAnchor);
    if (Cursor.hasSelection())
        RemoveSelection(Cursor);
    else
        Cursor.deletePreviousChar();
}

// Delete: the selection, else the character behind the caret, a line break
// as RemoveSelection takes one.
void EraseNextCharacter(QTextCursor& Cursor)
{
    if (!Cursor.hasSelection() && Cursor.atBlockEnd() && !Cursor.atEnd())
        Cursor.setPosition(Cursor.position() + 1, QTextCursor::KeepAnchor);
    if (Cursor.hasSelection())
        RemoveSelection(Cursor);
    else
        Cursor.deleteChar();
}

bool IsBlank(QChar C)
{
    return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n';
}

// Text that Qt's control types in for a key: not a shortcut (Ctrl with or
// without Shift), and a character to show, a tab or a formatting character.
bool IsTypedText(const QKeyEvent* Event)
{
    const QString Text = Event->text();
    if (Text.isEmpty())
        return false;
    const QChar C = Text.front();
    if (C.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers Modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    if (Modifiers == Qt::ControlModifier || Modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return C.isPrint() || C.category() == QChar::Other_PrivateUse || C == u'\t' ||
           (C.isHighSurrogate() && Text.size() > 1 && Text[1].isLowSurrogate());
}

} // namespace

// Qt records a typed character, and a character taken away by Backspace or
// Delete, as a bare undo step, and each re-formatting by the live colouring
// as one more. Such a key is made here, inside an edit block, and announces
// itself (KeyEdited) before the block ends, so that whatever answers the
// change (the live colouring) joins it: undo never stops at a change of
// formats alone, and the line is laid out once for the key and its colour.
// A key that goes on a run of its kind joins the block of the key before,
// so that a word typed is undone at once, as in other editors.
// The edit is made here rather than by Qt's own handling of the key, which
// measures the caret against the line's layout as soon as it has changed
// the text: inside an open edit block that layout is not yet redone, and a
// measure of a long wrapped line read past its end. Every other key that
// changes the text goes through Qt, with no block: an empty one still
// reports a change of the text. So do keys while the control takes no
// typing, and Undo and Redo, which add no step.
void TRichEdit::keyPressEvent(QKeyEvent* Event)
{
    if (FOnPasteKey && Event->matches(QKeySequence::Paste)) {
        FOnPasteKey();
        return;
    }
    StepOverJoin(Event);
    if (!isReadOnly() && Event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (!isReadOnly() && Event->matches(QKeySequence::Redo)) {
        redo();
        return;
    }
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(Event);
        return;
    }
    if (const TKeyEdit Edit = KeyEditOf(Event); Edit.Kind != TKeyKind::None)
        RunKey(Edit.Kind, Edit.Text, Edit.Make);
    else
        AnswerKey([&] { QPlainTextEdit::keyPressEvent(Event); });
}

// The keys whose edit is made here, as Qt's control makes it; None for the
// others.
TRichEdit::TKeyEdit TRichEdit::KeyEditOf(const QKeyEvent* Event) const
{
    const Qt::KeyboardModifiers Modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    switch (Event->key()) {
    case Qt::Key_Backspace:
        if (Modifiers == Qt::NoModifier || Modifiers == Qt::ShiftModifier)
            return {TKeyKind::ErasingBack, {}, ErasePreviousCharacter};
        return {};
    case Qt::Key_Delete:
        if (Modifiers == Qt::NoModifier)
            return {TKeyKind::ErasingForward, {}, EraseNextCharacter};
        return {};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter too: Qt's control would put in a line separator, which
        // the file would get as a line break that the control does not count.
        if (Modifiers == Qt::NoModifier || Modifiers == Qt::ShiftModifier)
            return {TKeyKind::Typing, Event->text(), [](QTextCursor& C) {
                        RemoveSelection(C);
                        C.insertBlock();
                    }};
        return {};
    default:
        if (overwriteMode() || !IsTypedText(Event))
            return {};
        // A typed character takes the format of the one before it, but not
        // the mark of a stand-in for a character of the file.
        return {TKeyKind::Typing, Event->text(), [Text = Event->text()](QTextCursor& C) {
                    QTextCharFormat Typed = WithoutFileMark(C.charFormat());
                    Typed.clearProperty(QTextFormat::ObjectType);
                    RemoveSelection(C);
                    C.insertText(Text, Typed);
                }};
    }
}

// The caret stands on either side of the separator between two pieces of a
// long line, where the line wraps: a key that goes back from the start of a
// piece, or on from the end of one, acts on the character beyond it, and a
// key that types at the start of a piece types at the end of the one before,
// in the format of the character before it: each as in the line held whole.
void TRichEdit::StepOverJoin(QKeyEvent* Event)
{
    QTextCursor Caret = textCursor();
    const int Key = Event->key();
    const bool Erasing = Key == Qt::Key_Backspace || Key == Qt::Key_Delete;
    const bool Typing = Key == Qt::Key_Return || Key == Qt::Key_Enter || IsTypedText(Event);
    const bool Extending = !Erasing && !Typing && Event->modifiers().testFlag(Qt::ShiftModifier);
    if (Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier) || ((Erasing || Typing) && Caret.hasSelection()))
        return;
    const int At = Caret.position();
    int Over = At;
    if ((Key == Qt::Key_Backspace || Key == Qt::Key_Left || Typing) && IsJoiningSeparator(*document(), At - 1))
        Over = At - 1;
    if ((Key == Qt::Key_Delete || Key == Qt::Key_Right) && IsJoiningSeparator(*document(), At))
        Over = At + 1;
    if (Over == At)
        return;
    Caret.setPosition(Over, Extending ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(Caret);
}

void TRichEdit::inputMethodEvent(QInputMethodEvent* Event)
{
    AnswerKey([&] { QPlainTextEdit::inputMethodEvent(Event); });
}

// A key that Qt's control edits for; the live colouring answers its change
// as it answers any other. A line break that it typed ends a line, as one
// typed here does. A key that only moved the caret, into a piece or not,
// typed nothing.
void TRichEdit::AnswerKey(const std::function<void()>& Key)
{
    const int From = textCursor().selectionStart();
    const int Revision = document()->revision();
    Key();
    const QTextBlock Typed = textCursor().block();
    if (document()->revision() == Revision || Typed.position() <= From || !IsContinuation(Typed))
        return;
    QTextCursor Step = textCursor();
    Step.joinPreviousEditBlock();
    EndInsertedLines(*document(), From, Step.position());
    Step.endEditBlock();
}

// A run ends at a pause, and a typed one where a word begins: a character
// other than a blank typed after a blank.
bool TRichEdit::ContinuesRun(TKeyKind Kind, const QString& Text) const
{
    if (Kind != FRunKind || textCursor().hasSelection() || textCursor().position() != FRunCaret ||
        FRunClock.elapsed() >= TypingPause)
        return false;
    return Kind != TKeyKind::Typing || !IsBlank(FRunLastTyped) || Text.isEmpty() || IsBlank(Text.front());
}

void TRichEdit::RunKey(TKeyKind Kind, const QString& Text, const std::function<void(QTextCursor&)>& Make)
{
    QTextCursor Caret = textCursor();
    if (ContinuesRun(Kind, Text))
        Caret.joinPreviousEditBlock();
    else
        Caret.beginEditBlock();
    FKeyChanged = false;
    {
        // The document reports the key's changes when the block ends. A key
        // that changed the text added a step, or in a run changed the length
        // of the text within the step it joined. The control's own caret
        // moves with the edit made through its copy.
        const QScopedValueRollback<bool> InKey(FInKey, true);
        const int Steps = document()->availableUndoSteps(), Length = document()->characterCount();
        const int From = Caret.selectionStart();
        Make(Caret);
        if (document()->availableUndoSteps() > Steps || document()->characterCount() != Length) {
            EndInsertedLines(*document(), From, textCursor().position());
            emit KeyEdited();
        }
        Caret.endEditBlock();
    }
    ensureCursorVisible();
    // A key that changed nothing added no step that a next key could join.
    if (!FKeyChanged) {
        EndRun();
        return;
    }
    FRunKind = Kind;
    FRunCaret = textCursor().position();
    if (!Text.isEmpty())
        FRunLastTyped = Text.back();
    FRunClock.start();
}
