// Waiting for a page that comes in batches: the rest of them go in after
// LoadFromFile returns, while the event loop turns.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "platform/RichEdit.h"

// Waits as long as a slow build may take to colour a test's page, not a
// number of turns of the event loop: with the colouring thread behind, a
// turn finds nothing to do and returns at once.
inline void WaitForTheLoad(TRichEdit& Edit)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Edit.Loading(); }, 120000)) << "the load did not end";
}
