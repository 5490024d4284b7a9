// TFindReplace: what the find and replace dialogs' buttons do to the edit
// control. Every search runs forward from the end of the selection, or from
// the start of the text when nothing is selected.
#pragma once

#include <QString>

#include "platform/RichEdit.h"

class QWidget;
class TFindDialog;
class TLiveColouring;
class TReplaceDialog;

class TFindReplace {
public:
    // Messages go to Parent.
    TFindReplace(QWidget* Parent, TRichEdit& Editor, TLiveColouring& Colouring);

    // Find Next: selects the next match, or says there is none.
    void Find(const TFindDialog& Dialog);
    // Replace or Replace All, as the dialog's last pressed button says.
    void Replace(const TReplaceDialog& Dialog);

private:
    void ReplaceAt(int Position, const QString& Search, const QString& Replacement);
    void ReplaceAll(int Start, const QString& Search, const QString& Replacement, TSearchTypes Types);

    QWidget* FParent;
    TRichEdit& FEditor;
    TLiveColouring& FColouring;
};
