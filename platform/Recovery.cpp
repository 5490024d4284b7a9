#include "platform/Recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const LockName = "lock";
const char* const InfoName = "info";

int LockedFile(const QString& FileName, int Flags)
{
    const int Fd = ::open(QFile::encodeName(FileName).constData(), Flags | O_RDWR | O_CLOEXEC, 0600);
    if (Fd < 0)
        return -1;
    if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(Fd);
        return -1;
    }
    return Fd;
}

// Written beside and renamed into place, without waiting for the disk: the
// copy has to outlive the process, not a power cut, and a wait for the disk
// a few seconds after each pause in typing would be felt.
bool WriteWhole(const QString& FileName, const QByteArray& Bytes, QString& Error)
{
    QSaveFile File(FileName);
    File.setDirectWriteFallback(false);
    if (File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size() && File.commit())
        return true;
    Error = File.errorString();
    return false;
}

void RemoveFolder(const QString& Folder)
{
    QDir Dir(Folder);
    for (const QString& Name : Dir.entryList(QDir::Files | QDir::Hidden))
        if (Name != LockName)
            Dir.remove(Name);
    Dir.remove(LockName);
    Dir.rmdir(Folder);
}

QString DataNameOf(const QString& DocumentName)
{
    const QString Suffix = QFileInfo(DocumentName).suffix();
    return Suffix.isEmpty() ? QString("document") : "document." + Suffix;
}

} // namespace

QString TRecoveryStore::DefaultFolder()
{
    QString State = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(State))
        State = QDir::homePath() + "/.local/state";
    return State + "/markwright/recovery";
}

TRecoveryStore::TRecoveryStore(QString Folder) : FFolder(std::move(Folder)) {}

TRecoveryStore::~TRecoveryStore()
{
    ReleaseOrphans();
    if (FOwnLock < 0)
        return;
    if (!HasCopy())
        RemoveFolder(FOwn);
    ::close(FOwnLock);
}

// The folder is made under a hidden name and shown only once its lock is
// held, so that no other editor takes it for an orphan in between.
bool TRecoveryStore::Open(QString& Error)
{
    if (FOwnLock >= 0)
        return true;
    const QString Id = QString("%1-%2").arg(::getpid()).arg(QRandomGenerator::system()->generate64(), 16, 16, QChar('0'));
    const QString Hidden = FFolder + "/." + Id;
    if (!QDir().mkpath(Hidden)) {
        Error = "Cannot make the folder " + FFolder;
        return false;
    }
    QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    FOwnLock = LockedFile(Hidden + "/" + LockName, O_CREAT | O_EXCL);
    if (FOwnLock < 0 || !QDir().rename(Hidden, FFolder + "/" + Id)) {
        Error = QString("Cannot lock %1: %2").arg(Hidden, QString::fromLocal8Bit(std::strerror(errno)));
        if (FOwnLock >= 0)
            ::close(FOwnLock);
        FOwnLock = -1;
        RemoveFolder(Hidden);
        return false;
    }
    FOwn = FFolder + "/" + Id;
    return true;
}

bool TRecoveryStore::Write(const QString& DocumentName, const std::string& Bytes, QString& Error)
{
    if (!Open(Error))
        return false;
    const QString Data = FOwn + "/" + DataNameOf(DocumentName);
    if (!WriteWhole(Data, QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size())), Error))
        return false;
    const QByteArray Info = "Document=" + DocumentName.toUtf8() + "\nData=" + QFileInfo(Data).fileName().toUtf8() + "\n";
    if (!WriteWhole(FOwn + "/" + InfoName, Info, Error))
        return false;
    if (!FDataFile.isEmpty() && FDataFile != Data)
        QFile::remove(FDataFile);
    FDataFile = Data;
    return true;
}

void TRecoveryStore::Discard()
{
    if (!HasCopy())
        return;
    QFile::remove(FOwn + "/" + InfoName);
    QFile::remove(FDataFile);
    FDataFile.clear();
}

namespace {

// The copy in Folder as its info file names it; false when it is incomplete.
bool ReadCopy(const QString& Folder, TRecoveryCopy& Copy)
{
    QFile Info(Folder + "/" + InfoName);
    if (!Info.open(QIODevice::ReadOnly))
        return false;
    Copy.Folder = Folder;
    for (const QByteArray& Line : Info.readAll().split('\n')) {
        if (Line.startsWith("Document="))
            Copy.DocumentName = QString::fromUtf8(Line.mid(9));
        else if (Line.startsWith("Data="))
            Copy.DataFile = Folder + "/" + QString::fromUtf8(Line.mid(5));
    }
    const QFileInfo Data(Copy.DataFile);
    Copy.Written = Data.lastModified();
    return !Copy.DocumentName.isEmpty() && Data.isFile();
}

} // namespace

std::vector<TRecoveryCopy> TRecoveryStore::Orphans(const QString& DocumentName)
{
    std::vector<TRecoveryCopy> Found;
    for (const QFileInfo& Entry : QDir(FFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString Folder = Entry.absoluteFilePath();
        if (Folder == FOwn || FClaimed.count(Folder))
            continue;
        const int Lock = LockedFile(Folder + "/" + LockName, 0);
        if (Lock < 0)
            continue;  // its editor is still running, or it is being removed
        TRecoveryCopy Copy;
        if (!ReadCopy(Folder, Copy)) {
            // An editor that ended before its first copy was complete.
            RemoveFolder(Folder);
            ::close(Lock);
            continue;
        }
        if (!DocumentName.isEmpty() && Copy.DocumentName != DocumentName) {
            ::close(Lock);
            continue;
        }
        FClaimed[Folder] = Lock;
        Found.push_back(Copy);
    }
    std::sort(Found.begin(), Found.end(),
              [](const TRecoveryCopy& A, const TRecoveryCopy& B) { return A.Written > B.Written; });
    return Found;
}

void TRecoveryStore::Remove(const TRecoveryCopy& Copy)
{
    const auto Claimed = FClaimed.find(Copy.Folder);
    if (Claimed == FClaimed.end())
        return;
    RemoveFolder(Copy.Folder);
    ::close(Claimed->second);
    FClaimed.erase(Claimed);
}

void TRecoveryStore::ReleaseOrphans()
{
    for (const auto& [Folder, Lock] : FClaimed)
        ::close(Lock);
    FClaimed.clear();
}
