#include "editor/FindReplace.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QTextCursor>

#include "editor/FindDialogs.h"
#include "editor/LiveColouring.h"
#include "editor/ReplaceAll.h"
#include "platform/Dialogs.h"
#include "platform/Progress.h"
#include "platform/RichEdit.h"

namespace {

TSearchRequest RequestOf(const TFindDialog& Dialog)
{
    return {Dialog.FindText(), Dialog.Options()};
}

} // namespace

QString TFindReplace::NotFoundMessage(const QString& SearchText)
{
    return QString("Could not find \"%1\" in Editor.").arg(SearchText);
}

QString TFindReplace::WrappedMessage(bool Backwards)
{
    return Backwards ? QString("Passed the start of the document; continued from the end.")
                     : QString("Passed the end of the document; continued from the start.");
}

QString TFindReplace::ReplacedMessage(int Count)
{
    return Count == 1 ? QString("Replaced 1 occurrence.") : QString("Replaced %1 occurrences.").arg(Count);
}

TFindReplace::TFindReplace(QWidget* Parent, TRichEdit& Editor, TLiveColouring& Colouring,
                           std::function<void(const QString&)> Report)
    : FParent(Parent), FEditor(Editor), FColouring(Colouring), FReport(std::move(Report))
{
}

// Where a search begins: behind the selection, else at the start; backwards
// before the selection, else at the end. A search that goes round says so.
TMatch TFindReplace::Search(const TSearchRequest& Request) const
{
    const bool Backwards = Request.Options.testFlag(frBackwards);
    int From = 0;
    if (FEditor.SelLength() != 0)
        From = Backwards ? FEditor.SelStart() : FEditor.SelStart() + FEditor.SelLength();
    else if (Backwards)
        From = FEditor.TextLength();
    const TMatch Match = FindMatch(*FEditor.document(), Request, From);
    if (Match.Wrapped)
        FReport(WrappedMessage(Backwards));
    return Match;
}

void TFindReplace::Select(const TMatch& Match)
{
    FEditor.setFocus();
    FEditor.SetSelStart(Match.Start);
    FEditor.SetSelLength(Match.End - Match.Start);
}

void TFindReplace::Find(const TFindDialog& Dialog)
{
    Find(RequestOf(Dialog));
    MarkAll(Dialog);
}

void TFindReplace::MarkAll(const TFindDialog& Dialog)
{
    QList<QTextEdit::ExtraSelection> Marks;
    if (Dialog.HighlightAllBox->isChecked() && !Dialog.FindText().isEmpty()) {
        Marks = MatchMarks(RequestOf(Dialog));
        if (Marks.size() >= MostMarked)
            FReport(QString("The first %L1 matches are highlighted.").arg(MostMarked));
    }
    FEditor.SetMarks(TRichEdit::TMarkLayer::Found, std::move(Marks));
}

// The matches from the start of the page on, forward, as Find Next finds
// them one after another.
QList<QTextEdit::ExtraSelection> TFindReplace::MatchMarks(TSearchRequest Request) const
{
    Request.Options.setFlag(frBackwards, false);
    Request.Options.setFlag(frWrapAround, false);
    const QTextDocument& Document = *FEditor.document();
    QTextEdit::ExtraSelection Mark;
    Mark.format.setBackground(QColor(255, 190, 0, 110));
    QList<QTextEdit::ExtraSelection> Marks;
    for (TMatch Match = FindMatch(Document, Request, 0); Match.Found() && Marks.size() < MostMarked;
         Match = FindMatch(Document, Request, Match.End)) {
        Mark.cursor = QTextCursor(FEditor.document());
        Mark.cursor.setPosition(Match.Start);
        Mark.cursor.setPosition(Match.End, QTextCursor::KeepAnchor);
        Marks.push_back(Mark);
        if (Match.End <= Match.Start)
            break;
    }
    return Marks;
}

// With no dialog open to answer, no further match is a note, not a box to
// close.
void TFindReplace::FindAgain(const TFindDialog& Dialog, bool Backwards)
{
    TSearchRequest Request = RequestOf(Dialog);
    Request.Options.setFlag(frBackwards, Backwards);
    const TMatch Match = Search(Request);
    if (!Match.Found()) {
        FReport(NotFoundMessage(Request.Text));
        return;
    }
    Select(Match);
}

void TFindReplace::Find(const TSearchRequest& Request)
{
    const TMatch Match = Search(Request);
    if (!Match.Found()) {
        ErrorDlg(FParent, NotFoundMessage(Request.Text));
        return;
    }
    Select(Match);
}

void TFindReplace::ReplaceAt(const TMatch& Match, const TSearchRequest& Request, const QString& Replacement)
{
    QString Text = Replacement;
    if (Request.Options.testFlag(frRegularExpression))
        Text = ExpandReplacement(Replacement, MatchAt(*FEditor.document(), PatternOf(Request), Match.Start));
    Select(Match);
    FEditor.SetSelText(Text);
}

// Every replacement can be undone, and Replace All as one step: a
// replacement that could not be taken back would lose the user's text.
void TFindReplace::Replace(const TReplaceDialog& Dialog)
{
    const TSearchRequest Request = RequestOf(Dialog);
    if (Request.Options.testFlag(frReplace)) {
        const TMatch Match = Search(Request);
        if (!Match.Found())
            ErrorDlg(FParent, NotFoundMessage(Request.Text));
        else
            ReplaceAt(Match, Request, Dialog.ReplaceText());
    }
    if (Request.Options.testFlag(frReplaceAll))
        ReplaceAll(Request, Dialog.ReplaceText());
    MarkAll(Dialog);
}

// One pass over the document, coloured as the live colouring would colour
// each replacement as it is made, with the caret behind the last one. It
// replaces what follows the selection, or, going round, the whole text; in
// either direction.
void TFindReplace::ReplaceAll(const TSearchRequest& Request, const QString& Replacement)
{
    TReplaceAll Work{FEditor.SelLength() != 0 ? FEditor.SelStart() + FEditor.SelLength() : 0, Request.Text,
                     Replacement, FindFlagsOf(Request.Options & ~TFindOptions(frBackwards)), {}, {}};
    if (Request.Options.testFlag(frWrapAround))
        Work.From = 0;
    if (Request.Options.testFlag(frRegularExpression)) {
        Work.Pattern = PatternOf(Request);
        CheckPattern(Work.Pattern);
    }
    // Undone, the step puts the caret back where it stood before.
    QTextCursor Step = FEditor.textCursor();
    Step.beginEditBlock();
    TReplaced Replaced;
    {
        // The editor paints nothing while its document is half changed.
        FEditor.HideSelection(true);
        const auto Show = qScopeGuard([this] { FEditor.HideSelection(false); });
        TBulkProgress Progress(FParent, "Replacing...");
        Work.Progress = [&](int Percent) { Progress.Set(Percent); };
        Replaced = ReplaceAllIn(*FEditor.document(), Work,
                                [this](const TTagEnds& Ends) { return FColouring.LookOf(Ends); });
    }
    // The caret goes behind the last replacement once the step is whole: in
    // it, Qt would measure the caret against lines not yet laid out again.
    if (Replaced.Count > 0)
        FColouring.ChangeColoured();
    Step.endEditBlock();
    if (Replaced.Count > 0) {
        FEditor.setFocus();
        FEditor.SetSelStart(Replaced.Caret);
    }
    FEditor.ensureCursorVisible();
    FReport(ReplacedMessage(Replaced.Count));
}
