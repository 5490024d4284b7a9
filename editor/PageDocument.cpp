/*
 * Ends a document in order: check panel, find and replace, guard, then the edit control it took
 * over.
 */
#include "editor/PageDocument.h"

#include "editor/DocumentGuard.h"
#include "editor/FindReplace.h"
#include "editor/PageCheckPanel.h"
#include "platform/RichEdit.h"

TPageDocument::TPageDocument(TRichEdit& Editor) : Editor(Editor)
{
}

TPageDocument::~TPageDocument()
{
    delete CheckPanel;
    FindReplace.reset();
    Guard.reset();
    delete &Editor;
}

bool TPageDocument::Untouched() const
{
    // Any case of "Untitled" counts, and only with nothing modified, loading or undoable.
    return FileName.compare("Untitled", Qt::CaseInsensitive) == 0 && !Editor.Modified() && !Editor.Loading() &&
           !Editor.CanUndo();
}
