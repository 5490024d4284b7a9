// A second start with files hands them to the editor that runs: the files
// arrive whole, whatever their names; without a running editor the start
// opens them itself; a socket left by a killed editor is taken over.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <future>

#include "platform/OpenRequests.h"

namespace {

QString UniqueName()
{
    return "markwright-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Send blocks until the editor answers: it runs beside the event loop that
// the listening editor turns.
bool SendWhileListening(const QStringList& Files, const QString& Name)
{
    std::future<bool> Sent = std::async(std::launch::async, [&] { return TOpenRequests::Send(Files, Name); });
    while (Sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return Sent.get();
}

} // namespace

TEST(OpenRequests, TheRunningEditorGetsTheFilesWhole)
{
    const QString Name = UniqueName();
    QList<QStringList> Got;
    TOpenRequests Requests([&](const QStringList& Files) { Got << Files; }, nullptr, Name);
    ASSERT_TRUE(Requests.Listening());
    const QStringList Files = {"/tmp/a.htm", QString::fromUtf8("/tmp/été & co\nnext line.htm"), "/tmp/b.css"};
    EXPECT_TRUE(SendWhileListening(Files, Name));
    EXPECT_TRUE(SendWhileListening({"/tmp/c.htm"}, Name));
    QTRY_COMPARE(Got.size(), 2);
    EXPECT_EQ(Got[0], Files);
    EXPECT_EQ(Got[1], QStringList{"/tmp/c.htm"});
}

TEST(OpenRequests, WithoutARunningEditorTheStartOpensTheFilesItself)
{
    EXPECT_FALSE(TOpenRequests::Send({"/tmp/a.htm"}, UniqueName()));
}

TEST(OpenRequests, ASocketLeftByAKilledEditorIsTakenOver)
{
    const QString Name = UniqueName();
    // What a killed editor leaves: the socket's file, nobody listening.
    const QString Left = QDir::tempPath() + "/" + Name;
    QFile File(Left);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.close();
    EXPECT_FALSE(TOpenRequests::Send({"/tmp/a.htm"}, Name));
    QStringList Got;
    TOpenRequests Requests([&](const QStringList& Files) { Got = Files; }, nullptr, Name);
    EXPECT_TRUE(Requests.Listening());
    EXPECT_TRUE(SendWhileListening({"/tmp/a.htm"}, Name));
    QTRY_COMPARE(Got, QStringList{"/tmp/a.htm"});
}
