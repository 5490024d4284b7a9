#include "editor/FindReplace.h"

#include <QTextCursor>

#include "editor/FindDialogs.h"
#include "editor/LiveColouring.h"
#include "platform/Dialogs.h"
#include "platform/RichEdit.h"

namespace {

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

// Where a search begins: behind the selection, else at the start.
int SearchStart(const TRichEdit& Editor)
{
    return Editor.SelLength() != 0 ? Editor.SelStart() + Editor.SelLength() : 0;
}

} // namespace

TFindReplace::TFindReplace(QWidget* Parent, TRichEdit& Editor, TLiveColouring& Colouring)
    : FParent(Parent), FEditor(Editor), FColouring(Colouring)
{
}

void TFindReplace::Find(const TFindDialog& Dialog)
{
    const int Start = SearchStart(FEditor);
    const int RangeLength = FEditor.TextLength() - Start;
    const int Pos = FEditor.FindText(Dialog.FindText(), Start, RangeLength, SearchTypesOf(Dialog.Options()));
    if (Pos == -1) {
        ErrorDlg(FParent, NotFoundMessage(Dialog.FindText()));
        return;
    }
    FEditor.setFocus();
    FEditor.SetSelStart(Pos);
    FEditor.SetSelLength(Dialog.FindText().length());
}

void TFindReplace::ReplaceAt(int Position, const QString& Search, const QString& Replacement)
{
    FEditor.setFocus();
    FEditor.SetSelStart(Position);
    FEditor.SetSelLength(Search.length());
    FEditor.SetSelText(Replacement);
}

// Every replacement can be undone, and Replace All as one step: a
// replacement that could not be taken back would lose the user's text.
void TFindReplace::Replace(const TReplaceDialog& Dialog)
{
    const QString Search = Dialog.FindText();
    const QString Replacement = Dialog.ReplaceText();
    const unsigned Options = Dialog.Options();
    const unsigned Types = SearchTypesOf(Options);
    const int Start = SearchStart(FEditor);
    const int RangeLength = FEditor.TextLength() - Start;
    int Pos = FEditor.FindText(Search, Start, RangeLength, Types);

    if (Options & frReplace) {
        if (Pos == -1)
            ErrorDlg(FParent, NotFoundMessage(Search));
        else
            ReplaceAt(Pos, Search, Replacement);
    }
    if ((Options & frReplaceAll) && Pos != -1) {
        // Undone, the step puts the caret back where it stood before.
        QTextCursor Step = FEditor.textCursor();
        Step.beginEditBlock();
        while (Pos != -1) {
            ReplaceAt(Pos, Search, Replacement);
            // The change is reported only when the step ends; each
            // replacement is coloured as it is made.
            FColouring.HighlightTag(FColouring.GetTagAtCaret());
            Pos = FEditor.FindText(Search, FEditor.SelStart() + FEditor.SelLength(), RangeLength, Types);
        }
        Step.endEditBlock();
    }
}
