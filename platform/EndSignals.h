// SIGTERM and SIGHUP end a program at once, whatever it holds unsaved: the
// system asks a program to end so when it shuts down, a terminal closes, or
// a user runs kill. TEndSignals runs a handler first, on the thread of the
// event loop, then ends the program as the signal would have.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

class TEndSignals : public QObject {
    Q_OBJECT

public:
    // One at a time: the signals have one handler each in a process.
    explicit TEndSignals(std::function<void()> BeforeEnd, QObject* Parent = nullptr);
    // The signals end the program at once again.
    ~TEndSignals() override;

private:
    void Received();

    std::function<void()> FBeforeEnd;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
