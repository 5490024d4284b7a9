// The main window's editing commands: the live colouring at the caret, find
// and replace, and the special tag editor.
#include <QLabel>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "commands/Extract.h"
#include "commands/STagDlg.h"
#include "editor/FindDialogs.h"
#include "editor/Markwright.h"
#include "base/Classes.h"
#include "platform/Clipboard.h"
#include "base/Codepage.h"
#include "platform/Dialogs.h"

// The editor's text as the colouring's scans see it, read from the document
// a character at a time so that a keystroke never copies the document. S[1]
// is the character at document position First - 1; a line break reads as
// "\n".
class TCaretText {
public:
    TCaretText(const QTextDocument& Document, int First = 1)
        : FDocument(Document), FFirst(First), FLength(std::max(Document.characterCount() - First, 0))
    {
    }

    int Length() const { return FLength; }

    QChar operator[](int Index) const
    {
        const QChar C = FDocument.characterAt(FFirst + Index - 2);
        return C == QChar::ParagraphSeparator ? QChar(u'\n') : C;
    }

    // The view that begins at S[Index].
    TCaretText From(int Index) const { return TCaretText(FDocument, FFirst + Index - 1); }

    // Count characters from S[Index], cut at the end; an Index below 1 is
    // taken as 1 with the same count.
    QString Mid(int Index, int Count) const
    {
        QString Result;
        if (Count <= 0)
            return Result;
        const int Start = std::max(Index, 1);
        const int End = std::min(Start + Count - 1, FLength);
        for (int I = Start; I <= End; ++I)
            Result += (*this)[I];
        return Result;
    }

private:
    const QTextDocument& FDocument;
    int FFirst;
    int FLength;
};

namespace {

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

const QColor Purple(128, 0, 128);
const QColor Green(0, 128, 0);
const QColor Navy(0, 0, 128);

void SetStyle(QTextCharFormat& Format, unsigned Style)
{
    Format.setFontWeight(Style & fsBold ? QFont::Bold : QFont::Normal);
    Format.setFontItalic(Style & fsItalic);
    Format.setFontUnderline(Style & fsUnderline);
    Format.setFontStrikeOut(Style & fsStrikeOut);
}

// The editor's text as the tokenizer reads a document: code page 1252 bytes
// with CR LF line breaks. A character that the code page cannot hold (only
// typing or pasting brings one in) becomes "?".
std::string TokenizerText(const QString& Text)
{
    const std::u16string Units = FileTextOf(Text);
    std::string Bytes;
    Bytes.reserve(Units.size() + Units.size() / 32);
    for (const char16_t C : Units) {
        unsigned char Byte;
        if (C == u'\n')
            Bytes += "\r\n";
        else
            Bytes += UnicodeToCp1252(C, Byte) ? static_cast<char>(Byte) : '?';
    }
    return Bytes;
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

QString NotFoundMessage(const QString& SearchText)
{
    return QString("Could not find \"%1\" in Editor.").arg(SearchText);
}

unsigned SearchTypesOf(unsigned Options)
{
    unsigned Types = 0;
    if (Options & frMatchCase)
        Types |= stMatchCase;
    if (Options & frWholeWord)
        Types |= stWholeWord;
    return Types;
}

} // namespace

void THtmlForm::CreateEditingCommands()
{
    // Undo and redo bring back the formats together with the text, so a
    // change that adds no undo step (an undo or a redo) is not coloured again;
    // colouring it would also end the redo history.
    connect(Editor->document(), &QTextDocument::undoCommandAdded, this, [this] {
        if (!FColouring)
            FChangeRecorded = true;
    });
    connect(Editor, &QPlainTextEdit::textChanged, this, [this] { EditorChange(Editor); });
    connect(Editor, &QPlainTextEdit::selectionChanged, this, [this] { EditorSelectionChange(Editor); });

    FindDialog1 = new TFindDialog(this);
    ReplaceDialog1 = new TReplaceDialog(this);
    for (TFindDialog* Dialog : {FindDialog1, static_cast<TFindDialog*>(ReplaceDialog1)})
        connect(Dialog, &TFindDialog::Find, this, [this, Dialog] { Guarded(this, [&] { FindDialog1Find(Dialog); }); });
    connect(ReplaceDialog1, &TReplaceDialog::Replace, this,
            [this] { Guarded(this, [&] { ReplaceDialog1Replace(ReplaceDialog1); }); });
}

// ---------------------------------------------------------------------------
// Live colouring

void THtmlForm::EditorChange(QObject*)
{
    if (FColouring)
        return;
    const bool Recorded = std::exchange(FChangeRecorded, false);
    if (!Recorded && Editor->document()->isUndoRedoEnabled())
        return;
    HighlightTag(GetTagAtCaret());
}

void THtmlForm::EditorSelectionChange(QObject*)
{
}

// The range is the tag or entity around the caret when the scans meet its
// delimiters, else the word that ends at the caret.
QString THtmlForm::GetTagAtCaret()
{
    const int P = Editor->SelStart();
    const TCaretText T(*Editor->document());
    FTagStart = FTagEnd = P - 1;

    for (int I = P - 1; I >= 1; --I) {
        if (IsOpening(T[I])) {
            FTagStart = I;
            break;
        }
        if (IsClosing(T[I])) {
            FTagStart = WordStartBefore(T, P);
            break;
        }
    }

    // The forward scan stops before the last character of the text.
    const TCaretText R = T.From(std::max(P, 1));
    for (int J = 1; J < R.Length(); ++J) {
        if (IsClosing(R[J])) {
            FTagEnd = J;
            break;
        }
        if (IsOpening(R[J])) {
            FTagEnd = WordEndAfter(R, P);
            break;
        }
    }
    FTagEnd += P;

    return T.Mid(FTagStart, FTagEnd - FTagStart);
}

int THtmlForm::WordStartBefore(const TCaretText& S, int P)
{
    for (int J = P; J >= 1; --J)
        if (!IsWordChar(S[J]))
            return J + 1;
    return P;
}

int THtmlForm::WordEndAfter(const TCaretText& R, int P)
{
    for (int K = 1; K < R.Length(); ++K)
        if (!IsWordChar(R[K]))
            return K - 1;
    return P;
}

bool THtmlForm::IsTagOrEntity(const QString& Text)
{
    return (Text.startsWith(u'<') && Text.endsWith(u'>')) || (Text.startsWith(u'&') && Text.endsWith(u';'));
}

// The range is formatted through cursors of its own: the caret never moves
// and the selection is never shown on the range, so there is nothing to hide.
// The format change joins the undo step of the change that caused it.
void THtmlForm::HighlightTag(const QString& Text)
{
    if (Text.isEmpty())
        return;
    const int DefaultHeight = Editor->HeightOfSize(Editor->DefAttributes().Size);
    const int Start = std::max(FTagStart - 1, 0);
    const int End = std::min(Start + (FTagEnd - FTagStart), Editor->TextLength());

    QTextCharFormat Format;
    const bool Markup = IsTagOrEntity(Text);
    if (Markup) {
        // Each test overrides what an earlier one set; a tag that none of
        // them matches keeps the colours of its characters.
        unsigned Style = fsBold;
        int Height = DefaultHeight - 1;
        if (Text.at(1) == u'#') {
            Format.setForeground(Purple);
            Style = fsBold;
        }
        if (Text.at(0) == u'&') {
            Format.setForeground(Green);
            Style = 0;
            Height = DefaultHeight;
        }
        if (Text.at(1) == u'!') {
            Style = fsItalic;
            Format.setForeground(Navy);
            Height = DefaultHeight;
        }
        SetStyle(Format, Style);
        Format.setFontPointSize(Editor->SizeOfHeight(Height));
    } else {
        SetStyle(Format, 0);
        Format.setFontPointSize(Editor->SizeOfHeight(DefaultHeight));
    }

    // A range that looks right already is left alone: a format change costs
    // a layout of its line and a repaint.
    if (!HasFormat(*Editor->document(), Start, End, Format, Markup)) {
        const QScopedValueRollback<bool> Colouring(FColouring, true);
        ApplyFormat(*Editor->document(), Start, End, Format, Markup);
    }
    // A selection that the change left gives way to the caret.
    if (Editor->textCursor().hasSelection())
        Editor->SetSelStart(Editor->SelStart());
}

// ---------------------------------------------------------------------------
// Find and replace

void THtmlForm::EditFind1Execute(QObject*)
{
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
}

void THtmlForm::EditReplace1Execute(QObject*)
{
    ReplaceDialog1->show();
    ReplaceDialog1->raise();
    ReplaceDialog1->activateWindow();
}

void THtmlForm::FindDialog1Find(QObject* Sender)
{
    const auto* Dialog = qobject_cast<const TFindDialog*>(Sender);
    const int Start = Editor->SelLength() != 0 ? Editor->SelStart() + Editor->SelLength() : 0;
    const int RangeLength = Editor->TextLength() - Start;
    const int Pos = Editor->FindText(Dialog->FindText(), Start, RangeLength, SearchTypesOf(Dialog->Options()));
    if (Pos == -1) {
        ErrorDlg(this, NotFoundMessage(Dialog->FindText()));
        return;
    }
    Editor->setFocus();
    Editor->SetSelStart(Pos);
    Editor->SetSelLength(Dialog->FindText().length());
}

// Every replacement can be undone, and Replace All as one step: a
// replacement that could not be taken back would lose the user's text.
void THtmlForm::ReplaceDialog1Replace(QObject* Sender)
{
    const auto* Dialog = qobject_cast<const TReplaceDialog*>(Sender);
    const QString Search = Dialog->FindText();
    const unsigned Options = Dialog->Options();
    const unsigned Types = SearchTypesOf(Options);
    const int Start = Editor->SelLength() != 0 ? Editor->SelStart() + Editor->SelLength() : 0;
    const int RangeLength = Editor->TextLength() - Start;
    int Pos = Editor->FindText(Search, Start, RangeLength, Types);

    const auto ReplaceAt = [&](int At) {
        Editor->setFocus();
        Editor->SetSelStart(At);
        Editor->SetSelLength(Search.length());
        Editor->SetSelText(Dialog->ReplaceText());
    };

    if (Options & frReplace) {
        if (Pos == -1)
            ErrorDlg(this, NotFoundMessage(Search));
        else
            ReplaceAt(Pos);
    }
    if ((Options & frReplaceAll) && Pos != -1) {
        // Undone, the step puts the caret back where it stood before.
        QTextCursor Step = Editor->textCursor();
        Step.beginEditBlock();
        while (Pos != -1) {
            ReplaceAt(Pos);
            // The change is reported only when the step ends; each
            // replacement is coloured as it is made.
            HighlightTag(GetTagAtCaret());
            Pos = Editor->FindText(Search, Editor->SelStart() + Editor->SelLength(), RangeLength, Types);
        }
        Step.endEditBlock();
    }
}

// ---------------------------------------------------------------------------
// The special tag editor

void THtmlForm::SpecialTagsExecute(QObject*)
{
    SpecialTagDlg->ListBox1->clear();
    {
        TStringStream Stream(TokenizerText(Editor->Text()));
        TListBoxTags Items(*SpecialTagDlg->ListBox1);
        ExtractSpecialTags(Stream, Items);
    }
    if (SpecialTagDlg->Execute() == QDialog::Rejected)
        return;
    SetClipboardText(SpecialTagDlg->Label2->text());
    EditPaste1Execute(nullptr);
}
