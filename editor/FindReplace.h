// TFindReplace: what the find and replace dialogs' buttons do to the edit
// control. A search runs forward from the end of the selection, or from the
// start of the text when nothing is selected; backwards from the start of
// the selection, or from the end of the text.
#pragma once

#include <QString>
#include <functional>

#include "editor/TextSearch.h"
#include "platform/RichEdit.h"

class QWidget;
class TFindDialog;
class TLiveColouring;
class TReplaceDialog;

class TFindReplace {
public:
    // Error messages go to Parent, notes (a search that went round the end,
    // the count of Replace All) to Report.
    TFindReplace(QWidget* Parent, TRichEdit& Editor, TLiveColouring& Colouring,
                 std::function<void(const QString&)> Report);

    // Find Next: selects the next match, or says there is none.
    void Find(const TFindDialog& Dialog);
    // Find Next with the dialog's text and boxes, in the direction given.
    void FindAgain(const TFindDialog& Dialog, bool Backwards);
    // Replace or Replace All, as the dialog's last pressed button says.
    void Replace(const TReplaceDialog& Dialog);

    // Marks every match of the dialog's search in the page when its
    // Highlight all box is ticked, the first MostMarked of them; takes the
    // marks away otherwise.
    void MarkAll(const TFindDialog& Dialog);
    static constexpr int MostMarked = 10000;

    static QString NotFoundMessage(const QString& SearchText);
    static QString WrappedMessage(bool Backwards);
    static QString ReplacedMessage(int Count);

private:
    void Find(const TSearchRequest& Request);
    QList<QTextEdit::ExtraSelection> MatchMarks(TSearchRequest Request) const;
    TMatch Search(const TSearchRequest& Request) const;
    void Select(const TMatch& Match);
    void ReplaceAt(const TMatch& Match, const TSearchRequest& Request, const QString& Replacement);
    void ReplaceAll(const TSearchRequest& Request, const QString& Replacement);

    QWidget* FParent;
    TRichEdit& FEditor;
    TLiveColouring& FColouring;
    std::function<void(const QString&)> FReport;
};
