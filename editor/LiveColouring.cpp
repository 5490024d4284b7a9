#include "editor/LiveColouring.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "platform/FileCharacters.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"
#include "platform/StyleFormats.h"

namespace {

// The editor's text as the colouring's scans see it, read from the control a
// character at a time so that a keystroke never copies the page: a line break
// reads as "\n", and a position that holds none of the text is passed over.
// The scans of the range rule go no further than the delimiters they look
// for, or the word they end.
class TCaretText {
public:
    TCaretText(const TPageText& Page, int Length, int Caret) : FPage(Page), FLength(Length), FCaret(Caret) {}

    int Length() const { return FLength; }
    int Caret() const { return FCaret; }
    QChar operator[](int Index) const { return FPage.CharacterAtPosition(Index); }

    int DelimiterBehind() const { return LastUpTo(Before(FCaret, 2), IsTagDelimiter); }
    int NonWordBehind() const { return LastUpTo(Before(FCaret, 1), IsNonWordChar); }
    int DelimiterAhead() const { return FirstAhead(IsTagDelimiter); }
    int NonWordAhead() const { return FirstAhead(IsNonWordChar); }

    // The characters of Range, which lies in the text.
    QString Mid(TCaretRange Range) const
    {
        QString Result;
        for (int I = Range.Start; I < Range.End; ++I)
            if (const QChar C = (*this)[I]; !C.isNull())
                Result += C;
        return Result;
    }

private:
    bool Holds(int Index) const { return !(*this)[Index].isNull(); }
    // The index Count characters before Index.
    int Before(int Index, int Count) const
    {
        while (Count > 0)
            if (--Index < 0 || Holds(Index))
                --Count;
        return Index;
    }
    int LastUpTo(int Index, bool (*Test)(QChar)) const { return FPage.LastPositionUpTo(Index, Test); }
    int FirstAhead(bool (*Test)(QChar)) const
    {
        return FPage.FirstPositionFrom(std::max(Before(FCaret, 1), 0), FLength - 1, Test);
    }

    const TPageText& FPage;
    int FLength;
    int FCaret;
};

// The kind of a tag or entity as typed: each test overrides an earlier one.
TStyleKind MarkupKindOf(const TTagEnds& Text)
{
    TStyleKind Kind = TStyleKind::Tag;
    if (Text.Second == u'#')
        Kind = TStyleKind::SpecialTag;
    if (Text.First == u'&')
        Kind = TStyleKind::Entity;
    if (Text.Second == u'!')
        Kind = TStyleKind::Comment;
    return Kind;
}

// True when every character in [Start, End) already looks as the format
// would make it: merged into its own format, or instead of it.
bool HasFormat(const QTextDocument& Document, int Start, int End, const QTextCharFormat& Format, bool Merge)
{
    for (QTextBlock Block = Document.findBlock(Start); Block.isValid() && Block.position() < End;
         Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (Fragment.position() >= End)
                return true;
            if (Fragment.position() + Fragment.length() <= Start)
                continue;
            QTextCharFormat Wanted = LookKeepingFileMark(Fragment.charFormat(), Format);
            if (Merge) {
                Wanted = Fragment.charFormat();
                Wanted.merge(Format);
            }
            if (Fragment.charFormat() != Wanted)
                return false;
        }
    }
    return true;
}

// Qt takes a format change of n characters for a change that reaches 2n
// characters on, and when that reach passes the end of the line it lays out
// the next line again and repaints the whole window, which in a large
// document costs many times the change. A range within one line is therefore
// formatted in pieces short enough to stay in it, each joining the undo step
// of the change before.
void ApplyFormat(QTextDocument& Document, int Start, int End, const QTextCharFormat& Format, bool Merge)
{
    const QTextBlock Line = Document.findBlock(Start);
    const int LineBreak = Line.position() + Line.length() - 1;
    for (int From = Start; From < End;) {
        const int To = End > LineBreak ? End : std::min(End, (LineBreak + 1 + From) / 2);
        QTextCursor Piece(&Document);
        Piece.setPosition(From);
        Piece.setPosition(To, QTextCursor::KeepAnchor);
        Piece.joinPreviousEditBlock();
        if (Merge)
            Piece.mergeCharFormat(Format);
        else
            SetLook(Piece, Format);
        Piece.endEditBlock();
        From = To;
    }
}

} // namespace

TLiveColouring::TLiveColouring(TRichEdit& Editor) : QObject(&Editor), FEditor(Editor)
{
    // Undo and redo bring back the formats together with the text, so a
    // change that adds no undo step (an undo or a redo) is not coloured again;
    // colouring it would also end the redo history.
    connect(Editor.document(), &QTextDocument::undoCommandAdded, this, [this] {
        if (!FColouring)
            FChangeRecorded = true;
    });
    connect(&Editor, &TRichEdit::KeyEdited, this, &TLiveColouring::ColourKeyEdit);
    connect(&Editor, &QPlainTextEdit::textChanged, this, &TLiveColouring::EditorChange);
}

// A key's change is coloured inside the key's own edit block, so that its
// line is laid out once for the key and its colour together.
void TLiveColouring::ColourKeyEdit()
{
    if (!FEnabled)
        return;
    HighlightTag(GetTagAtCaret());
    FChangeColoured = true;
}

void TLiveColouring::EditorChange()
{
    if (FColouring || !FEnabled)
        return;
    const bool Recorded = std::exchange(FChangeRecorded, false);
    if (std::exchange(FChangeColoured, false))
        return;
    if (!Recorded && FEditor.document()->isUndoRedoEnabled())
        return;
    HighlightTag(GetTagAtCaret());
}

QString TLiveColouring::GetTagAtCaret()
{
    const TPageText Page = FEditor.Page();
    const TCaretText T(Page, FEditor.TextLength(), FEditor.SelStart());
    FRange = CaretRangeOf(T);
    return T.Mid(FRange.Clipped(T.Length()));
}

// A tag's style names no colour: a tag keeps the colours of its characters,
// so its format is merged into theirs.
TRangeLook TLiveColouring::LookOf(const TTagEnds& Ends) const
{
    const bool Markup = IsTagOrEntity(QString(Ends.First) + Ends.Last);
    const TStyle& Style = StyleOf(Markup ? MarkupKindOf(Ends) : TStyleKind::Text);
    return {DocumentFormatOf(Style, FEditor.DefAttributes().Size, FEditor.logicalDpiY()), Markup};
}

bool TLiveColouring::IsTagOrEntity(const QString& Text)
{
    return (Text.startsWith(u'<') && Text.endsWith(u'>')) || (Text.startsWith(u'&') && Text.endsWith(u';'));
}

// The range is formatted through cursors of its own: the caret never moves
// and the selection is never shown on the range, so there is nothing to hide.
// The format change joins the undo step of the change that caused it.
void TLiveColouring::HighlightTag(const QString& Text)
{
    if (Text.isEmpty())
        return;
    const TCaretRange Part = FRange.Clipped(FEditor.TextLength());

    const TRangeLook Look = LookOf(TagEndsOf(Text, {0, static_cast<int>(Text.size())}));

    // A range that looks right already is left alone: a format change costs
    // a layout of its line and a repaint.
    if (!HasFormat(*FEditor.document(), Part.Start, Part.End, Look.Format, Look.Merge)) {
        const QScopedValueRollback<bool> Colouring(FColouring, true);
        ApplyFormat(*FEditor.document(), Part.Start, Part.End, Look.Format, Look.Merge);
    }
    // A selection that the change left gives way to the caret.
    if (FEditor.HasSelection())
        FEditor.SetSelStart(FEditor.SelStart());
}

