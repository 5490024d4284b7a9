// What the benchmarks of the windows share: Qt on its offscreen platform, the
// page sizes from the command line, pages written to disk, and times taken on
// the clock and in processor time, the best of several rounds kept.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

#include "platform/LargeBlocks.h"

// Before the application is made: the offscreen platform, unless
// QT_QPA_PLATFORM names another.
inline void UseOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A window benchmark keeps its state, recovery copies included, in a folder
// of its own: a copy left by a run that was stopped would otherwise be
// offered, in a dialog that waits for an answer, to every later run.
inline void UseOwnStateFolder()
{
    static QTemporaryDir Folder;
    qputenv("XDG_STATE_HOME", Folder.path().toLocal8Bit());
}

// Before the application is made, for a benchmark of the main window: the
// process set up as the program's is.
inline void PrepareWindowBenchmark()
{
    KeepLargeBlocksApart();
    UseOffscreenPlatform();
    UseOwnStateFolder();
}

// The size given as argument Index, or Default when there is none; a size
// that is no positive number stops the benchmark with Usage.
inline double SizeArgument(int argc, char** argv, int Index, double Default, const char* Usage)
{
    const double Size = argc > Index ? std::atof(argv[Index]) : Default;
    if (Size <= 0) {
        std::fprintf(stderr, "Usage: %s\n", Usage);
        std::exit(2);
    }
    return Size;
}

// Lets the widgets do what they defer: layout of the visible part, painting.
inline void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Opens Page in Edit whole. A coloured page comes in batches, the rest of
// them after LoadFromFile returns, while the event loop turns: a benchmark
// that went on at once would time a part of the page.
template <typename TEdit>
void LoadWhole(TEdit& Edit, const QString& Page)
{
    Edit.LoadFromFile(Page);
    while (Edit.Loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:"); -1 when
// there is none.
inline long StatusKilobytes(const char* Field)
{
    std::ifstream Status("/proc/self/status");
    for (std::string Line; std::getline(Status, Line);)
        if (Line.rfind(Field, 0) == 0)
            return std::atol(Line.c_str() + std::strlen(Field));
    return -1;
}

// Runs Measure in a process of its own, so that the memory it peaks at is
// its own, and gives back its result, a plain struct, through a pipe; What
// names the run when it gives nothing.
template <typename TResult>
TResult RunInChild(const std::function<TResult()>& Measure, const char* What)
{
    int Pipe[2];
    if (pipe(Pipe) != 0)
        std::exit(1);
    const pid_t Child = fork();
    if (Child == 0) {
        close(Pipe[0]);
        const TResult Result = Measure();
        if (write(Pipe[1], &Result, sizeof Result) != sizeof Result)
            std::_Exit(1);
        std::_Exit(0);
    }
    close(Pipe[1]);
    TResult Result{};
    if (read(Pipe[0], &Result, sizeof Result) != sizeof Result)
        std::fprintf(stderr, "The %s run gave no result\n", What);
    close(Pipe[0]);
    waitpid(Child, nullptr, 0);
    return Result;
}

inline void WriteFile(const QString& FileName, const std::string& Bytes)
{
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes.data(), static_cast<qint64>(Bytes.size())) < 0) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(FileName));
        std::exit(1);
    }
}

// The processor time of this process, in milliseconds: on a machine shared
// with other work it varies far less than the time on the clock.
inline double CpuMilliseconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) * 1e3 + static_cast<double>(Now.tv_nsec) / 1e6;
}

// Milliseconds on the clock and of processor time. The starting values lose
// to any run, so that a time that keeps the faster of its runs starts there.
struct TTime {
    double Wall = 1e300, Cpu = 1e300;

    void KeepFaster(const TTime& Run)
    {
        Wall = std::min(Wall, Run.Wall);
        Cpu = std::min(Cpu, Run.Cpu);
    }
};

// Both times from its making, or from the last Restart, on.
class TStopwatch {
public:
    TStopwatch() { Restart(); }

    void Restart()
    {
        FClock.start();
        FCpuStart = CpuMilliseconds();
    }
    TTime Elapsed() const { return {FClock.nsecsElapsed() / 1e6, CpuMilliseconds() - FCpuStart}; }

private:
    QElapsedTimer FClock;
    double FCpuStart = 0;
};

// Action and what the widgets deferred while it ran.
inline TTime Timed(const std::function<void()>& Action)
{
    const TStopwatch Watch;
    Action();
    Settle();
    return Watch.Elapsed();
}

// The faster of Rounds runs of Action, each after Prepare, untimed.
inline TTime BestOf(int Rounds, const std::function<void()>& Prepare, const std::function<void()>& Action)
{
    TTime Best;
    for (int Round = 0; Round < Rounds; ++Round) {
        Prepare();
        Settle();
        Best.KeepFaster(Timed(Action));
    }
    return Best;
}
