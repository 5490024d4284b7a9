// A start of the editor with files, while a window of it runs on the same
// desktop for the same user, hands the files to that window, which opens
// them in tabs, rather than opening a second window. The running editor
// listens on a local socket named for the user and the display.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;

class TOpenRequests : public QObject {
    Q_OBJECT

public:
    // The socket's name for this user on this display.
    static QString DefaultName();

    // Hands Files to the editor listening on Name: true once it has taken
    // them, false when none listens (or it did not answer within a few
    // seconds: this start then opens them itself).
    static bool Send(const QStringList& Files, const QString& Name = DefaultName());

    // Listens on Name; Open gets the files of each request. A socket left
    // behind by an editor that is gone is taken over.
    TOpenRequests(std::function<void(const QStringList&)> Open, QObject* Parent,
                  const QString& Name = DefaultName());
    bool Listening() const;

private:
    void Accept();

    QLocalServer* FServer = nullptr;
    std::function<void(const QStringList&)> FOpen;
};
