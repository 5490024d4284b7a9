#include "editor/PageColouring.h"

#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "colour/Styles.h"
#include "parse/PageTags.h"
#include "platform/FileCharacters.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"
#include "platform/StyleFormats.h"

namespace {

// A slice of the recolouring takes this long at most before the window
// answers again; the change itself is coloured at once up to the same time.
constexpr qint64 SliceMs = 8;

// The bytes the tokenizer reads for a line: a carriage return that ends no
// line, held as its stand-in, as the CR it is in the file.
std::string LineBytes(const QString& Text, bool Break)
{
    std::string Bytes;
    PageBytesOf(std::u16string_view(reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<size_t>(Text.size())),
                Bytes);
    const QChar CrStandIn = ShownCharacterOf(QChar(u'\r'));
    for (qsizetype I = Text.indexOf(CrStandIn); I >= 0; I = Text.indexOf(CrStandIn, I + 1))
        Bytes[static_cast<size_t>(I)] = '\r';
    if (Break)
        Bytes += '\n';
    return Bytes;
}

// The look of Kind as a page opens with it: as the page colouring's RTF
// document gives it, in that document's sizes.
QTextCharFormat LookOf(TPageToken Kind)
{
    return CharFormatOf(DocumentRtfFormat(PageDocumentStyles, StyleKindOf(Kind)));
}

// One numbering for every page: a line keeps its number while a document
// goes from one colouring to the other and back.
TPageStates& States()
{
    static TPageStates Numbered;
    return Numbered;
}

} // namespace

class TPageColouring::TLines final : public TPageLines {
public:
    explicit TLines(const TPageColouring& Colouring) : FColouring(Colouring) {}

    size_t LineCount() const override { return static_cast<size_t>(FColouring.FEditor.Page().LineCount()); }

    void LineBytes(size_t Line, std::string& Bytes) const override
    {
        const TPageText Page = FColouring.FEditor.Page();
        const int Number = static_cast<int>(Line);
        Bytes = ::LineBytes(Page.Line(Number).Text, Number + 1 < Page.LineCount());
    }

    TPageState StateBefore(size_t Line) const override
    {
        const TPageText Page = FColouring.FEditor.Page();
        // The states from the line the colouring has still to look at on
        // may be those of text since changed.
        int Known = static_cast<int>(Line) - 1;
        if (FColouring.FNext >= 0)
            Known = std::min(Known, FColouring.FNext - 1);
        const auto Valid = [&](int State) { return State >= 0 && static_cast<size_t>(State) < States().Size(); };
        while (Known >= 0 && !Valid(Page.LineState(Known)))
            --Known;
        TPageState State = Known >= 0 ? States()[Page.LineState(Known)] : TPageState();
        for (int Number = Known + 1; Number < static_cast<int>(Line); ++Number)
            ScanPageLine(::LineBytes(Page.Line(Number).Text, true), State);
        return State;
    }

private:
    const TPageColouring& FColouring;
};

TPageColouring::TPageColouring(TRichEdit& Editor) : QObject(&Editor), FEditor(Editor), FLines(std::make_unique<TLines>(*this))
{
    for (size_t Kind = 0; Kind < PageTokenCount; ++Kind)
        FLooks[Kind] = LookOf(static_cast<TPageToken>(Kind));
    FSlices.setSingleShot(true);
    FSlices.setInterval(0);
    connect(&FSlices, &QTimer::timeout, this, [this] {
        QElapsedTimer Clock;
        Clock.start();
        ColourLines(Clock, SliceMs);
    });
    connect(&Editor, &TRichEdit::KeyEdited, this, &TPageColouring::ColourKey);
    connect(Editor.document(), &QTextDocument::contentsChange, this, &TPageColouring::Changed);
    connect(&Editor, &TRichEdit::LoadingChanged, this, [this](bool Loading) {
        if (!Loading)
            ReadWholePage();
    });
    if (!Editor.Loading())
        ReadWholePage();
}

// A page just opened, with nothing to undo, was coloured by the load as the
// page colouring colours it: its lines are read for their states alone,
// their formats trusted, unless an edit comes first. A page that a paste in
// batches has just ended was coloured by the paste from the start of the
// pasted text: its formats are looked at.
void TPageColouring::ReadWholePage()
{
    FWholePage = true;
    FResume = -1;
    FTrusted = FEditor.document()->availableUndoSteps() == 0;
    Schedule(0, -1);
}

TPageColouring::~TPageColouring() = default;

void TPageColouring::Finish()
{
    QElapsedTimer Clock;
    Clock.start();
    while (Busy() && !FEditor.Loading())
        ColourLines(Clock, std::numeric_limits<qint64>::max());
}

// A key's line is coloured inside the key's own edit block, so that it is laid
// out once for the key and its colour. The page's lines are counted as they
// were before the block, which holds for the caret's line and those before it
// while the key adds and takes away no line: a key that does, or one that
// changes the state its line ends in, is coloured when its change is
// reported.
void TPageColouring::ColourKey()
{
    if (FEditor.Loading() || Busy() || FEditor.document()->blockCount() != FBlockCount)
        return;
    const TPageText Page = FEditor.Page();
    const int Line = Page.PlaceOf(FEditor.CaretPosition()).Line;
    const int Before = Line > 0 ? Page.LineState(Line - 1) : 0;
    if (Before < 0)
        return;
    TPageState State = States()[Before];
    const int Ended = Page.LineState(Line);
    FKeyColoured = ColourLine(Page, Line, State, true);
    // The lines behind are coloured from the change's report, which must
    // find the state this line ended in before.
    if (!FKeyColoured)
        Page.SetLineState(Line, Ended);
}

// A change of formats alone (a recolouring, the classic looks that Replace
// All puts on) is looked at as any other: the lines it touched must look as
// a load would colour them.
void TPageColouring::Changed(int Position, int Removed, int Added)
{
    Q_UNUSED(Removed);
    if (FPainting || FEditor.Loading())
        return;
    FBlockCount = FEditor.document()->blockCount();
    FTrusted = false;
    if (std::exchange(FKeyColoured, false))
        return;
    const TPageText Page = FEditor.Page();
    const int Length = FEditor.TextLength();
    const int First = Page.PlaceOf(std::min(Position, Length)).Line;
    const int Last = Page.PlaceOf(std::min(Position + Added, Length)).Line;
    // Lines waiting behind the change moved with it.
    const int Moved = Page.LineCount() - FLineCount;
    if (FMustReach > First)
        FMustReach = std::max(FMustReach + Moved, First);
    // A reading of the whole page that had gone past the change goes on
    // from where it was once the change's lines are coloured: sent back to
    // each key's line, it would not reach the page's end while one types.
    // A reading still behind the change reaches its lines in its slices:
    // the state they begin in is not known before it does.
    bool Behind = false;
    if (FWholePage) {
        const int Ahead = std::max(FNext, FResume);
        if (Ahead > First)
            FResume = std::max(Ahead + Moved, First);
        Behind = FNext >= 0 && FNext < First;
    }
    Schedule(First, Last);
    if (Behind)
        return;
    // The change's lines at once; the rest of the reading of the page, in
    // its slices, not inside the key.
    QElapsedTimer Clock;
    Clock.start();
    ColourLines(Clock, SliceMs, true);
}

void TPageColouring::Schedule(int First, int Last)
{
    FLineCount = FEditor.Page().LineCount();
    FBlockCount = FEditor.document()->blockCount();
    FNext = FNext < 0 ? First : std::min(FNext, First);
    FMustReach = std::max(FMustReach, Last);
    FSlices.start();
}

// Nothing is coloured while a page or a paste comes in: its end starts a
// reading of the whole page.
void TPageColouring::ColourLines(const QElapsedTimer& Clock, qint64 Until, bool ChangeOnly)
{
    if (FNext < 0 || FEditor.Loading())
        return;
    const TPageText Page = FEditor.Page();
    const int Lines = Page.LineCount();
    int Line = std::min(FNext, Lines - 1);
    const int Before = Line > 0 ? Page.LineState(Line - 1) : 0;
    if (Before < 0) {
        // The line before never got its state: the colouring goes back to
        // the nearest line that has one.
        while (Line > 0 && Page.LineState(Line - 1) < 0)
            --Line;
    }
    TPageState State = Line > 0 ? States()[Page.LineState(Line - 1)] : TPageState();
    for (;;) {
        const bool Same = ColourLine(Page, Line, State, !FTrusted || Line <= FMustReach);
        ++Line;
        if (FResume >= 0 && FResume <= Line)
            FResume = -1;
        if (Same && Line > FMustReach && FResume > Line && Page.LineState(FResume - 1) >= 0) {
            // The edit's lines are done, and those up to where the reading
            // was end as they did: it goes on there.
            Line = std::exchange(FResume, -1);
            State = States()[Page.LineState(Line - 1)];
        }
        if (Line >= Lines || (Same && Line > FMustReach && !FWholePage)) {
            FNext = FMustReach = FResume = -1;
            FWholePage = FTrusted = false;
            FSlices.stop();
            return;
        }
        if (Clock.elapsed() >= Until || (ChangeOnly && Same && Line > FMustReach)) {
            FNext = Line;
            FSlices.start();
            return;
        }
    }
}

bool TPageColouring::ColourLine(const TPageText& Page, int Number, TPageState& State, bool Look)
{
    const TPageLine Line = Page.Line(Number);
    const bool Last = Number + 1 >= Page.LineCount();
    const std::vector<TPageRun> Runs = ScanPageLine(LineBytes(Line.Text, !Last), State);
    if (!Look)
        return Ended(Page, Number, State);
    const std::vector<TFormatSpan> Shown =
        FormatsBetween(*FEditor.document(), Line.PositionOf(0), Line.PositionOf(static_cast<int>(Line.Text.size())));
    size_t S = 0;
    for (const TPageRun& Run : Runs) {
        const int From = static_cast<int>(Run.Start);
        const int To = std::min(static_cast<int>(Run.Start + Run.Length), static_cast<int>(Line.Text.size()));
        if (From >= To)
            continue;
        const int Start = Line.PositionOf(From), End = Line.EndOf(To);
        const QTextCharFormat& Wanted = FLooks[static_cast<size_t>(Run.Kind)];
        while (S < Shown.size() && Shown[S].To <= Start)
            ++S;
        bool Right = true;
        for (size_t K = S; K < Shown.size() && Shown[K].From < End && Right; ++K)
            Right = Shown[K].Format == LookKeepingFileMark(Shown[K].Format, Wanted);
        if (!Right)
            Paint(Start, End, Wanted);
    }
    return Ended(Page, Number, State);
}

bool TPageColouring::Ended(const TPageText& Page, int Line, const TPageState& State)
{
    const int32_t Number = States().NumberOf(State);
    const bool Same = Page.LineState(Line) == Number;
    Page.SetLineState(Line, Number);
    return Same;
}

// The change of formats goes into the undo step of the edit that caused it;
// with no step to join (a page just opened) it goes in unrecorded, and the
// page stays as modified as it was.
void TPageColouring::Paint(int Start, int End, const QTextCharFormat& Look)
{
    QTextDocument& Document = *FEditor.document();
    const QScopedValueRollback<bool> Painting(FPainting, true);
    const bool Modified = Document.isModified();
    const bool Unrecorded = Document.isUndoRedoEnabled() && Document.availableUndoSteps() == 0 &&
                            Document.availableRedoSteps() == 0;
    if (Unrecorded)
        Document.setUndoRedoEnabled(false);
    QTextCursor Range(&Document);
    Range.setPosition(Start);
    Range.setPosition(End, QTextCursor::KeepAnchor);
    if (!Unrecorded && Document.isUndoRedoEnabled())
        Range.joinPreviousEditBlock();
    else
        Range.beginEditBlock();
    SetLook(Range, Look);
    Range.endEditBlock();
    if (Unrecorded) {
        Document.setUndoRedoEnabled(true);
        Document.setModified(Modified);
    }
}
