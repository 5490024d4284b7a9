// The main of the window tests: a QApplication on Qt's offscreen platform
// (unless a display is chosen), the conversion formats registered as at
// start-up, then every test. What the program remembers between runs goes to
// a folder of the run's own, never to the user's.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "colour/RtfConv.h"
#include "platform/State.h"

namespace {

// Each test starts with an empty state folder: a recovery copy that one
// test's window leaves must not be offered to the next test's window.
class TFreshStateFolder : public ::testing::EmptyTestEventListener {
public:
    explicit TFreshStateFolder(QString Root) : FRoot(std::move(Root)) {}
    void OnTestStart(const ::testing::TestInfo&) override
    {
        const QString Folder = QString("%1/%2").arg(FRoot).arg(++FCount);
        qputenv("XDG_STATE_HOME", Folder.toLocal8Bit());
        // And with no settings: the View menu's toggles are settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Folder + "/config");
        // The window tests of the classic colouring keep testing it: a test
        // of the page colouring chooses it for its windows.
        TProgramState::SetValue("View/ClassicColouring", true);
    }

private:
    QString FRoot;
    int FCount = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir State;
    qputenv("XDG_STATE_HOME", State.path().toLocal8Bit());
    // The user's own words (the spelling) and other data stay out of the user's folder too.
    qputenv("XDG_DATA_HOME", (State.path() + "/data").toLocal8Bit());
    // So do the settings that a test writes: each test program has its own,
    // so that two running at once never see each other's.
    qputenv("XDG_CONFIG_HOME", (State.path() + "/config").toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshStateFolder(State.path()));
    QApplication Application(argc, argv);
    RegisterConversionFormats();
    return RUN_ALL_TESTS();
}
