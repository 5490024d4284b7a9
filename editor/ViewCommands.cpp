// The View menu's zoom: the text shown larger or smaller in this window
// alone (TViewZoom), the document untouched; the status bar says how large.
#include "editor/Markwright.h"
#include "platform/RichEdit.h"
#include "platform/ViewZoom.h"

namespace {

QString ZoomNote(const TViewZoom& Zoom)
{
    return THtmlForm::tr("Zoom %1%").arg(qRound(Zoom.Factor() * 100));
}

} // namespace

void THtmlForm::ViewZoomIn1Execute(QObject*)
{
    FEditor->Zoom().ZoomIn();
    ShowNote(ZoomNote(FEditor->Zoom()));
}

void THtmlForm::ViewZoomOut1Execute(QObject*)
{
    FEditor->Zoom().ZoomOut();
    ShowNote(ZoomNote(FEditor->Zoom()));
}

void THtmlForm::ViewZoomReset1Execute(QObject*)
{
    FEditor->Zoom().Reset();
    ShowNote(ZoomNote(FEditor->Zoom()));
}
