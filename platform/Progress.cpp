/*
 * Shows a window-modal progress dialog only once a second has passed since construction; until
 * then Set returns at once, and afterwards each call sets the value and handles pending events
 * other than user input.
 */
#include "platform/Progress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr int QuietMilliseconds = 1000;

} // namespace

TBulkProgress::TBulkProgress(QWidget* Parent, const QString& Label) : FParent(Parent), FLabel(Label)
{
    FClock.start();
}

TBulkProgress::~TBulkProgress() = default;

void TBulkProgress::Set(int Percent)
{
    if (!FDialog) {
        if (FClock.elapsed() < QuietMilliseconds)
            return;
        // The empty cancel text leaves the dialog without a cancel button.
        FDialog = std::make_unique<QProgressDialog>(FLabel, QString(), 0, 100, FParent);
        FDialog->setWindowModality(Qt::WindowModal);
        FDialog->setMinimumDuration(0);
        FDialog->show();
    }
    FDialog->setValue(Percent);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
