#include "editor/FindReplace.h"

#include <QScopeGuard>
#include <QTextCursor>

#include "editor/FindDialogs.h"
#include "editor/LiveColouring.h"
#include "editor/ReplaceAll.h"
#include "platform/Dialogs.h"
#include "platform/Progress.h"
#include "platform/RichEdit.h"

namespace {

QString NotFoundMessage(const QString& SearchText)
{
    return QString("Could not find \"%1\" in Editor.").arg(SearchText);
}

TSearchTypes SearchTypesOf(TFindOptions Options)
{
    TSearchTypes Types;
    Types.setFlag(stMatchCase, Options.testFlag(frMatchCase));
    Types.setFlag(stWholeWord, Options.testFlag(frWholeWord));
    return Types;
}

QTextDocument::FindFlags FindFlagsOf(TSearchTypes Types)
{
    QTextDocument::FindFlags Flags;
    Flags.setFlag(QTextDocument::FindCaseSensitively, Types.testFlag(stMatchCase));
    Flags.setFlag(QTextDocument::FindWholeWords, Types.testFlag(stWholeWord));
    return Flags;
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
    const TFindOptions Options = Dialog.Options();
    const TSearchTypes Types = SearchTypesOf(Options);
    const int Start = SearchStart(FEditor);
    const int RangeLength = FEditor.TextLength() - Start;
    int Pos = FEditor.FindText(Search, Start, RangeLength, Types);

    if (Options.testFlag(frReplace)) {
        if (Pos == -1)
            ErrorDlg(FParent, NotFoundMessage(Search));
        else
            ReplaceAt(Pos, Search, Replacement);
    }
    if (Options.testFlag(frReplaceAll) && Pos != -1)
        ReplaceAll(Start, Search, Replacement, Types);
}

// One pass over the document, coloured as the live colouring would colour
// each replacement as it is made, with the caret behind the last one.
void TFindReplace::ReplaceAll(int Start, const QString& Search, const QString& Replacement, TSearchTypes Types)
{
    // Undone, the step puts the caret back where it stood before.
    QTextCursor Step = FEditor.textCursor();
    Step.beginEditBlock();
    {
        // The editor paints nothing while its document is half changed.
        FEditor.HideSelection(true);
        const auto Show = qScopeGuard([this] { FEditor.HideSelection(false); });
        TBulkProgress Progress(FParent, "Replacing...");
        const TReplaceAll Request{Start, Search, Replacement, FindFlagsOf(Types),
                                  [&](int Percent) { Progress.Set(Percent); }};
        const int Caret =
            ReplaceAllIn(*FEditor.document(), Request, [this](const TTagEnds& Ends) { return FColouring.LookOf(Ends); });
        FEditor.setFocus();
        FEditor.SetSelStart(Caret);
    }
    Step.endEditBlock();
    FEditor.ensureCursorVisible();
}
