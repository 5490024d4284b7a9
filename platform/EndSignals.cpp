#include "platform/EndSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int Handled[] = {SIGTERM, SIGHUP};

// The handler can do nothing safely but write: it passes the signal's number
// to the event loop through this pair of sockets.
int Pair[2] = {-1, -1};

extern "C" void PassOn(int Signal)
{
    const int Saved = errno;
    const unsigned char Number = static_cast<unsigned char>(Signal);
    [[maybe_unused]] const ssize_t Written = ::write(Pair[1], &Number, 1);
    errno = Saved;
}

void SetAction(void (*Handler)(int))
{
    struct sigaction Action {};
    Action.sa_handler = Handler;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (const int Signal : Handled)
        ::sigaction(Signal, &Action, nullptr);
}

} // namespace

TEndSignals::TEndSignals(std::function<void()> BeforeEnd, QObject* Parent)
    : QObject(Parent), FBeforeEnd(std::move(BeforeEnd))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, Pair) != 0)
        return;  // the signals end the program at once, as they always did
    FNotifier = std::make_unique<QSocketNotifier>(Pair[0], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TEndSignals::Received);
    SetAction(PassOn);
}

TEndSignals::~TEndSignals()
{
    if (!FNotifier)
        return;
    SetAction(SIG_DFL);
    FNotifier.reset();
    ::close(Pair[0]);
    ::close(Pair[1]);
    Pair[0] = Pair[1] = -1;
}

// However the handler ends, the program ends by the signal, so that whoever
// sent it sees it end as it asked.
void TEndSignals::Received()
{
    unsigned char Number = 0;
    if (::read(Pair[0], &Number, 1) != 1)
        return;
    FNotifier->setEnabled(false);
    try {
        if (FBeforeEnd)
            FBeforeEnd();
    } catch (...) {
    }
    SetAction(SIG_DFL);
    ::raise(Number);
    ::_exit(128 + Number);
}
