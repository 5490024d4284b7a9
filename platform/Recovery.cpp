#include "platform/Recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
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
// Beside a copy that could not be recovered: why, for whoever looks.
const char* const ReasonName = "reason";
// The info of copies that hold UTF-8 text and a note: its first line. Older
// ones begin with the document's name.
const char* const FormatLine = "Format=2";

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

// Under the document's extension, so that it loads as the document does; a
// new document is a page.
QString DataNameOf(const QString& DocumentName)
{
    if (DocumentName.compare("Untitled", Qt::CaseInsensitive) == 0)
        return "document.htm";
    const QString Suffix = QFileInfo(DocumentName).suffix();
    return Suffix.isEmpty() ? QString("document") : "document." + Suffix;
}

// Any name comes back whole, a line break or a "%" in it included.
QByteArray Escaped(const QString& Value)
{
    return Value.toUtf8().toPercentEncoding("/ ");
}

QString Unescaped(const QByteArray& Value)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(Value));
}

QByteArray InfoOf(const QString& DocumentName, const QString& DataName, const TRecoveryNote& Note)
{
    QByteArray Info = QByteArray(FormatLine) + "\n";
    Info += "Document=" + Escaped(DocumentName) + "\n";
    Info += "Data=" + Escaped(DataName) + "\n";
    Info += "Text=" + QByteArray::fromStdString(CharsetLabel(Note.Text)) + "\n";
    Info += "Encoding=" + QByteArray::fromStdString(CharsetLabel(Note.Encoding)) + "\n";
    Info += QByteArray("Bom=") + (Note.Encoding.Bom ? "1" : "0") + "\n";
    Info += QByteArray("LineBreak=") + (Note.LineBreak == "\n" ? "LF" : "CRLF") + "\n";
    if (Note.File.Exists)
        Info += QString("File=%1 %2 %3 %4 %5\n")
                    .arg(Note.File.Device)
                    .arg(Note.File.Inode)
                    .arg(Note.File.Size)
                    .arg(Note.File.ModifiedNs)
                    .arg(Note.File.ChangedNs)
                    .toLatin1();
    // A file cut short lacks this.
    Info += "End\n";
    return Info;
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

bool TRecoveryStore::Write(const QString& DocumentName, const std::string& Text, QString& Error,
                           const TRecoveryNote& Note)
{
    if (!Open(Error))
        return false;
    const QString Data = FOwn + "/" + DataNameOf(DocumentName);
    if (!WriteWhole(Data, QByteArray::fromRawData(Text.data(), static_cast<qsizetype>(Text.size())), Error))
        return false;
    if (!WriteWhole(FOwn + "/" + InfoName, InfoOf(DocumentName, QFileInfo(Data).fileName(), Note), Error))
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

// What the note says of the document; false when it names an encoding
// unknown here. The data's own encoding is read first: the text is the
// user's whatever becomes of the rest.
bool ReadNote(const QMap<QByteArray, QByteArray>& Values, TRecoveryNote& Note)
{
    if (!EncodingOfName(Values.value("Text", "utf-8").toStdString(), Note.Text) || !Note.Text.IsUnicode())
        Note.Text = Utf8Encoding();
    TEncoding Encoding;
    if (!EncodingOfName(Values.value("Encoding").toStdString(), Encoding))
        return false;
    Encoding.Bom = Values.value("Bom") == "1";
    Note.Encoding = Encoding;
    Note.LineBreak = Values.value("LineBreak") == "LF" ? "\n" : "\r\n";
    const QList<QByteArray> File = Values.value("File").split(' ');
    // The change time came later: 0 where it is not known.
    if (File.size() >= 4) {
        Note.File.Exists = true;
        Note.File.Device = File[0].toULongLong();
        Note.File.Inode = File[1].toULongLong();
        Note.File.Size = File[2].toLongLong();
        Note.File.ModifiedNs = File[3].toLongLong();
        Note.File.ChangedNs = File.value(4).toLongLong();
    }
    return true;
}

// The info that this editor writes: key=value lines, values escaped, "End"
// last. False when it is cut short or lacks what every copy has.
bool ReadInfo(const QByteArray& Info, const QString& Folder, TRecoveryCopy& Copy)
{
    QMap<QByteArray, QByteArray> Values;
    QList<QByteArray> Lines = Info.split('\n');
    if (Lines.size() < 2 || Lines.takeLast() != "" || Lines.last() != "End")
        return false;
    for (const QByteArray& Line : Lines)
        if (const qsizetype Equals = Line.indexOf('='); Equals > 0)
            Values.insert(Line.left(Equals), Line.mid(Equals + 1));
    if (Values.value("Document").isEmpty() || Values.value("Data").isEmpty())
        return false;
    Copy.DocumentName = Unescaped(Values.value("Document"));
    Copy.DataFile = Folder + "/" + Unescaped(Values.value("Data"));
    Copy.Noted = ReadNote(Values, Copy.Note);
    return true;
}

// The info of older editors: "Document=" and the name as it was, which may
// hold line breaks, then "Data=" and the data's name.
bool ReadOlderInfo(const QByteArray& Info, const QString& Folder, TRecoveryCopy& Copy)
{
    const QByteArray Document = "Document=", Data = "\nData=";
    const qsizetype DataAt = Info.lastIndexOf(Data);
    if (!Info.startsWith(Document) || DataAt < Document.size() || !Info.endsWith('\n'))
        return false;
    const QByteArray DataName = Info.mid(DataAt + Data.size()).chopped(1);
    if (DataName.isEmpty() || DataName.contains('\n'))
        return false;
    Copy.DocumentName = QString::fromUtf8(Info.mid(Document.size(), DataAt - Document.size()));
    Copy.DataFile = Folder + "/" + QString::fromUtf8(DataName);
    return !Copy.DocumentName.isEmpty();
}

// The newest file in Folder that is named as data files are.
QString DataFileIn(const QString& Folder)
{
    static const QRegularExpression DataName("^document(\\.[^.]+)?$");
    QDir Dir(Folder);
    for (const QFileInfo& Entry : Dir.entryInfoList(QDir::Files, QDir::Time))
        if (DataName.match(Entry.fileName()).hasMatch())
            return Entry.absoluteFilePath();
    return {};
}

// The copy in Folder as its info file names it. False when there is no data
// to offer: an editor that ended before its first copy was complete.
bool ReadCopy(const QString& Folder, TRecoveryCopy& Copy)
{
    Copy.Folder = Folder;
    QFile Info(Folder + "/" + InfoName);
    const QByteArray Text = Info.open(QIODevice::ReadOnly) ? Info.readAll() : QByteArray();
    const bool Current = Text.startsWith(QByteArray(FormatLine) + "\n");
    const bool Read = Current ? ReadInfo(Text, Folder, Copy) : ReadOlderInfo(Text, Folder, Copy);
    Copy.UnicodeText = Current;
    if (!Read || !QFileInfo(Copy.DataFile).isFile()) {
        Copy.DocumentName.clear();
        Copy.Noted = false;
        Copy.DataFile = DataFileIn(Folder);
        if (Copy.DataFile.isEmpty())
            return false;
        Copy.Damage = Info.exists() ? "its info file is damaged" : "its info file is missing";
        // Only UTF-16 text begins with a byte order mark here.
        QFile Data(Copy.DataFile);
        if (Data.open(QIODevice::ReadOnly) && Data.read(2) == "\xff\xfe")
            EncodingOfName("utf-16le", Copy.Note.Text);
    }
    Copy.Written = QFileInfo(Copy.DataFile).lastModified();
    return true;
}

} // namespace

std::vector<TRecoveryCopy> TRecoveryStore::Orphans(const QString& DocumentName)
{
    std::vector<TRecoveryCopy> Found;
    for (const QFileInfo& Entry : QDir(FFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString Folder = Entry.absoluteFilePath();
        if (Folder == FOwn || Folder == KeptFolder() || FClaimed.count(Folder) ||
            QFileInfo::exists(Folder + "/" + ReasonName))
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
        // A copy whose name was lost may be any document's.
        if (!DocumentName.isEmpty() && !Copy.DocumentName.isEmpty() && Copy.DocumentName != DocumentName) {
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

void TRecoveryStore::ReleaseOrphans(const QString& Except)
{
    for (auto It = FClaimed.begin(); It != FClaimed.end();) {
        if (It->first == Except) {
            ++It;
            continue;
        }
        ::close(It->second);
        It = FClaimed.erase(It);
    }
}

// The reason goes in first: should the move fail, the copy is still never
// offered again.
QString TRecoveryStore::Keep(const TRecoveryCopy& Copy, const QString& Reason)
{
    const auto Claimed = FClaimed.find(Copy.Folder);
    if (Claimed == FClaimed.end())
        return Copy.Folder;
    QString Error;
    WriteWhole(Copy.Folder + "/" + ReasonName, (Reason + "\n").toUtf8(), Error);
    QString Kept = Copy.Folder;
    if (QDir().mkpath(KeptFolder())) {
        const QString Moved = KeptFolder() + "/" + QFileInfo(Copy.Folder).fileName();
        if (QDir().rename(Copy.Folder, Moved))
            Kept = Moved;
    }
    ::close(Claimed->second);
    FClaimed.erase(Claimed);
    return Kept;
}
