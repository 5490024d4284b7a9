// Waiting for a page that comes in batches: the rest of them go in after
// LoadFromFile returns, while the event loop turns.
#pragma once

#include <QCoreApplication>

#include "platform/RichEdit.h"

inline void WaitForTheLoad(TRichEdit& Edit)
{
    for (int Round = 0; Edit.Loading() && Round < 100000; ++Round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
