// The main of the window tests: a QApplication on Qt's offscreen platform
// (unless a display is chosen), the conversion formats registered as at
// start-up, then every test. What the program remembers between runs goes to
// a folder of the run's own, never to the user's.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "colour/RtfConv.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir State;
    qputenv("XDG_STATE_HOME", State.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication Application(argc, argv);
    RegisterConversionFormats();
    return RUN_ALL_TESTS();
}
