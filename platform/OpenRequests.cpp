/*
 * Lets a second start of the editor hand its files to one already running, over a local socket.
 * Send connects, writes the list with QDataStream and waits for the answer "taken"; the
 * constructor listens on the same name, and Accept reads each connection's list as a transaction,
 * answers, then passes the list to the Open callback.
 */
#include "platform/OpenRequests.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <unistd.h>

namespace {

constexpr int AnswerMs = 3000;
const QByteArray Taken = "taken";

} // namespace

QString TOpenRequests::DefaultName()
{
    // WAYLAND_DISPLAY wins over DISPLAY, and a slash is replaced because Qt would read the name as
    // a path: uid 1000 on display ":0" gives "markwright-1000-:0".
    QString Display = qEnvironmentVariable("WAYLAND_DISPLAY", qEnvironmentVariable("DISPLAY"));
    Display.replace(u'/', u'_');
    return QString("markwright-%1-%2").arg(::getuid()).arg(Display);
}

bool TOpenRequests::Send(const QStringList& Files, const QString& Name)
{
    QLocalSocket Socket;
    Socket.connectToServer(Name);
    if (!Socket.waitForConnected(AnswerMs))
        return false;
    QByteArray Request;
    QDataStream Out(&Request, QIODevice::WriteOnly);
    Out << Files;
    Socket.write(Request);
    if (!Socket.waitForBytesWritten(AnswerMs))
        return false;
    QByteArray Answer;
    // Reads until as many bytes as "taken" has have arrived or a wait times out; anything else
    // returns false.
    while (Answer.size() < Taken.size() && Socket.waitForReadyRead(AnswerMs))
        Answer += Socket.readAll();
    return Answer == Taken;
}

TOpenRequests::TOpenRequests(std::function<void(const QStringList&)> Open, QObject* Parent, const QString& Name)
    : QObject(Parent), FServer(new QLocalServer(this)), FOpen(std::move(Open))
{
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(Name)) {
        // Nobody answered there (the caller asked first): a socket file
        // that a killed editor left.
        QLocalServer::removeServer(Name);
        FServer->listen(Name);
    }
    connect(FServer, &QLocalServer::newConnection, this, &TOpenRequests::Accept);
}

bool TOpenRequests::Listening() const
{
    return FServer->isListening();
}

// A request is read whole, answered, and then opened: the sender need not
// wait for the pages to load.
void TOpenRequests::Accept()
{
    while (QLocalSocket* Socket = FServer->nextPendingConnection()) {
        connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
        auto* Stream = new QDataStream(Socket);
        connect(Socket, &QObject::destroyed, this, [Stream] { delete Stream; });
        connect(Socket, &QLocalSocket::readyRead, this, [this, Socket, Stream] {
            Stream->startTransaction();
            QStringList Files;
            *Stream >> Files;
            // Fails until the whole list has arrived; the stream rolls back, so the next readyRead
            // reads it again from the start.
            if (!Stream->commitTransaction())
                return;  // not all of it yet
            Socket->write(Taken);
            Socket->flush();
            // Run on the next turn of the event loop, so the answer goes out before the files
            // open.
            QTimer::singleShot(0, this, [this, Files] { FOpen(Files); });
        });
    }
}
