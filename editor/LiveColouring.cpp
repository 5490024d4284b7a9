#include "editor/LiveColouring.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "platform/RichEdit.h"
#include "platform/StyleFormats.h"

namespace {

// The editor's text as the colouring's scans see it, read from the document
// a character at a time so that a keystroke never copies the document; a
// line break reads as "\n".
class TCaretText {
public:
    explicit TCaretText(const QTextDocument& Document)
        : FDocument(Document), FLength(Document.characterCount() - 1)
    {
    }

    int Length() const { return FLength; }

    QChar operator[](int Index) const
    {
        const QChar C = FDocument.characterAt(Index);
        return C == QChar::ParagraphSeparator ? QChar(u'\n') : C;
    }

    // Count characters from Index, cut at the end; an Index below 0 is
    // taken as 0 with the same count.
    QString Mid(int Index, int Count) const
    {
        QString Result;
        const int Start = std::max(Index, 0);
        const int End = std::min(Start + Count, FLength);
        for (int I = Start; I < End; ++I)
            Result += (*this)[I];
        return Result;
    }

private:
    const QTextDocument& FDocument;
    int FLength;
};

bool IsWordChar(QChar C)
{
    const char16_t U = C.unicode();
    return (U >= u'0' && U <= u'9') || (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z') || U == u'_';
}

bool IsOpening(QChar C)
{
    return C == u'<' || C == u'&';
}

bool IsClosing(QChar C)
{
    return C == u'>' || C == u';';
}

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
            QTextCharFormat Wanted = Format;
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
            Piece.setCharFormat(Format);
        Piece.endEditBlock();
        From = To;
    }
}

// The start of the word that ends at the caret, behind the closing
// character at Closing.
int WordStartBefore(const TCaretText& T, int Closing, int Caret)
{
    int Start = Caret;
    while (Start - 1 > Closing && IsWordChar(T[Start - 1]))
        --Start;
    return Start;
}

// The end of the word that begins at First, before the opening character at
// Opening.
int WordEndAfter(const TCaretText& T, int First, int Opening)
{
    int End = First;
    while (End < Opening && IsWordChar(T[End]))
        ++End;
    return End;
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
    connect(&Editor, &QPlainTextEdit::textChanged, this, &TLiveColouring::EditorChange);
    connect(&Editor, &QPlainTextEdit::selectionChanged, this, &TLiveColouring::EditorSelectionChange);
}

void TLiveColouring::EditorChange()
{
    if (FColouring)
        return;
    const bool Recorded = std::exchange(FChangeRecorded, false);
    if (!Recorded && FEditor.document()->isUndoRedoEnabled())
        return;
    HighlightTag(GetTagAtCaret());
}

void TLiveColouring::EditorSelectionChange()
{
}

// The range is the tag or entity around the caret when the scans meet its
// delimiters, else the word that ends at the caret.
QString TLiveColouring::GetTagAtCaret()
{
    const int Caret = FEditor.SelStart();
    const TCaretText T(*FEditor.document());

    FStart = Caret - 2;
    for (int I = Caret - 2; I >= 0; --I) {
        if (IsOpening(T[I])) {
            FStart = I;
            break;
        }
        if (IsClosing(T[I])) {
            FStart = WordStartBefore(T, I, Caret);
            break;
        }
    }

    // The forward scan starts at the character before the caret and stops
    // before the last character of the text. At the start of the text it
    // starts at the caret, yet the range is measured as if from one before:
    // it ends one character short.
    const int First = std::max(Caret - 1, 0);
    const int Short = Caret == 0 ? 1 : 0;
    FEnd = 2 * Caret - 2;
    for (int I = First; I < T.Length() - 1; ++I) {
        if (IsClosing(T[I])) {
            FEnd = I + 1 - Short;
            break;
        }
        if (IsOpening(T[I])) {
            FEnd = WordEndAfter(T, First, I) - Short;
            break;
        }
    }

    return T.Mid(FStart, FEnd - FStart);
}

// A tag's style names no colour: a tag keeps the colours of its characters,
// so its format is merged into theirs.
TRangeLook TLiveColouring::LookOf(const TTagEnds& Ends) const
{
    const bool Markup = IsTagOrEntity(QString(Ends.First) + Ends.Last);
    return {ScreenFormatOf(StyleOf(Markup ? MarkupKindOf(Ends) : TStyleKind::Text), FEditor), Markup};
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
    const int Start = std::max(FStart, 0);
    const int End = std::min(Start + (FEnd - FStart), FEditor.TextLength());

    const TRangeLook Look = LookOf({Text.front(), Text.size() > 1 ? Text.at(1) : QChar(), Text.back()});

    // A range that looks right already is left alone: a format change costs
    // a layout of its line and a repaint.
    if (!HasFormat(*FEditor.document(), Start, End, Look.Format, Look.Merge)) {
        const QScopedValueRollback<bool> Colouring(FColouring, true);
        ApplyFormat(*FEditor.document(), Start, End, Look.Format, Look.Merge);
    }
    // A selection that the change left gives way to the caret.
    if (FEditor.textCursor().hasSelection())
        FEditor.SetSelStart(FEditor.SelStart());
}

