/*
 * Stamps a file with stat and watches it and its folder. Each watcher signal restarts one
 * single-shot timer, and the file is stamped again only when that timer fires. FKnown holds the
 * file as the document last read or saved it, and FReported the last state seen, so Changed fires
 * once per new state and never for the state in FKnown.
 */
#include "platform/FileWatch.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

TFileStamp StampOf(const QString& FileName)
{
    struct stat Status {};
    // An empty name or a failed stat gives an all-default stamp with Exists false, which differs
    // from any stamp of an existing file.
    if (FileName.isEmpty() || ::stat(QFile::encodeName(FileName).constData(), &Status) != 0)
        return {};
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    const auto Ns = [](const timespec& Time) { return static_cast<int64_t>(Time.tv_sec) * 1000000000 + Time.tv_nsec; };
    return {true, static_cast<uint64_t>(Status.st_dev), static_cast<uint64_t>(Status.st_ino),
            static_cast<int64_t>(Status.st_size), Ns(Status.st_mtim), Ns(Status.st_ctim)};
}

TFileWatch::TFileWatch(QObject* Parent) : QObject(Parent)
{
    FSettle.setSingleShot(true);
    connect(&FSettle, &QTimer::timeout, this, &TFileWatch::Settled);
    // The folder is watched too: an editor that saves by replacing the file
    // removes the name that the watch was on, and a deleted file may come back.
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { FSettle.start(FSettleMs); });
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { FSettle.start(FSettleMs); });
}

void TFileWatch::Watch(const QString& FileName)
{
    Stop();
    FFileName = FileName;
    FKnown = FReported = StampOf(FileName);
    Rearm();
}

void TFileWatch::Watch(const QString& FileName, const TFileStamp& Known)
{
    Watch(FileName);
    // FReported keeps the file's present stamp, so that state is not reported; ChangedOnDisk still
    // compares against Known.
    FKnown = Known;
}

void TFileWatch::Stop()
{
    FSettle.stop();
    if (!FWatcher.files().isEmpty())
        FWatcher.removePaths(FWatcher.files());
    if (!FWatcher.directories().isEmpty())
        FWatcher.removePaths(FWatcher.directories());
    FFileName.clear();
    FKnown = FReported = {};
}

bool TFileWatch::ChangedOnDisk() const
{
    return !FFileName.isEmpty() && StampOf(FFileName) != FKnown;
}

void TFileWatch::Rearm()
{
    if (FFileName.isEmpty())
        return;
    const QString Folder = QFileInfo(FFileName).absolutePath();
    if (!FWatcher.directories().contains(Folder) && QFileInfo(Folder).isDir())
        FWatcher.addPath(Folder);
    if (!FWatcher.files().contains(FFileName) && QFileInfo::exists(FFileName))
        FWatcher.addPath(FFileName);
}

void TFileWatch::Settled()
{
    // A replace or delete drops the path from the watcher, so it is added again once the file
    // exists.
    Rearm();
    const TFileStamp Now = StampOf(FFileName);
    if (Now == FReported)
        return;
    FReported = Now;
    if (Now != FKnown)
        emit Changed();
}
