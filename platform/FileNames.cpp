/*
 * Checks a file name before it becomes a document's. NotADocumentReason asks stat what the name
 * is, and DocumentNameOfArgument makes a command-line name absolute and refuses one whose bytes
 * would not come back unchanged.
 */
#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

QString NotADocumentReason(const QString& FileName)
{
    struct stat Status {};
    // A name that stat cannot reach, such as a file not yet made, gives "" as a regular file does.
    if (::stat(QFile::encodeName(FileName).constData(), &Status) != 0 || S_ISREG(Status.st_mode))
        return {};
    if (S_ISDIR(Status.st_mode))
        return "It is a folder, not a file.";
    if (S_ISFIFO(Status.st_mode))
        return "It is a named pipe, not a file.";
    if (S_ISCHR(Status.st_mode) || S_ISBLK(Status.st_mode))
        return "It is a device, not a file.";
    return "It is not a regular file.";
}

bool DocumentNameOfArgument(const char* Argument, QString& Name, QString& Problem)
{
    QByteArray Bytes(Argument);
    if (!Bytes.startsWith('/')) {
        // QDir::currentPath() is empty when the working folder was removed.
        char Folder[4096];
        if (!::getcwd(Folder, sizeof Folder)) {
            Problem = QString("The file name \"%1\" is relative, and the working folder is gone.")
                          .arg(QFile::decodeName(Bytes));
            return false;
        }
        Bytes = QByteArray(Folder) + "/" + Bytes;
    }
    const QString Decoded = QFile::decodeName(Bytes);
    // Decoding and then encoding must give the same bytes; otherwise a save under Decoded would
    // write to another name.
    if (QFile::encodeName(Decoded) != Bytes) {
        Problem = QString("The file name \"%1\" is not valid in the system's character encoding (%2), so it "
                          "could not be saved under the same name.")
                      .arg(Decoded, QString::fromLatin1(QStringConverter::nameForEncoding(QStringConverter::System)));
        return false;
    }
    Name = QDir::cleanPath(Decoded);
    return true;
}
