// Recovery copies: what an editor that ends without saving (a crash, a kill,
// a lost session) leaves for the next start to offer back.
//
// Each editor keeps its copy in a folder of its own under the recovery
// folder, with a lock file that it holds locked while it runs. The system
// drops the lock when the process ends, however it ends, so a copy whose
// lock can be taken belongs to an editor that is gone, and one that cannot
// belongs to an editor that is still running, on whatever file.
#pragma once

#include <QDateTime>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "platform/FileWatch.h"

// What a copy notes of its document beside the text, so that the document
// comes back as it was and saves as it would have.
struct TRecoveryNote {
    // The data's: UTF-8, or UTF-16 for a text that UTF-8 cannot hold (a
    // lone surrogate, which a UTF-16 file may have).
    TEncoding Text;
    TEncoding Encoding;              // the one to save in
    std::string LineBreak = "\r\n";  // the document's style of line break
    // The document's file as the document last read or saved it; Exists is
    // false when it had none.
    TFileStamp File;
};

struct TRecoveryCopy {
    QString Folder;        // the copy's own folder
    QString DocumentName;  // the document's file name, or "Untitled"; empty when unknown
    QString DataFile;      // the document's text, under the document's extension
    QDateTime Written;
    // The data is the document's file text in a Unicode encoding (Note.Text),
    // each line with its own break. Copies left by older editors hold the
    // bytes that saving would have written.
    bool UnicodeText = false;
    // Note says what the document was: older copies have none.
    bool Noted = false;
    TRecoveryNote Note;
    // Why the copy's info cannot be read, when it cannot: the data is
    // complete (it is only ever renamed into place) but nothing says whose
    // it is. Empty for a sound copy.
    QString Damage;
};

class TRecoveryStore {
public:
    // $XDG_STATE_HOME/markwright/recovery, by default ~/.local/state/markwright/recovery.
    static QString DefaultFolder();

    explicit TRecoveryStore(QString Folder = DefaultFolder());
    // Keeps a copy that was not discarded: only a discarded copy is one the
    // user meant to lose.
    ~TRecoveryStore();
    TRecoveryStore(const TRecoveryStore&) = delete;
    TRecoveryStore& operator=(const TRecoveryStore&) = delete;

    // Replaces this editor's copy by Text, the document's file text in
    // Note.Text with each line's own break, and Note; a file is put in place only when
    // complete. False when it could not be written (the reason in Error).
    bool Write(const QString& DocumentName, const std::string& Text, QString& Error, const TRecoveryNote& Note = {});
    // Removes this editor's copy.
    void Discard();
    bool HasCopy() const { return !FDataFile.isEmpty(); }

    // The copies that editors now gone left, newest first: all of them, or
    // only those of DocumentName and those whose name was lost. Each one returned is held locked by this
    // store until Remove or Release, so that an editor starting at the same
    // time does not offer it too.
    std::vector<TRecoveryCopy> Orphans(const QString& DocumentName = {});
    // Removes an orphan: recovered, or discarded by the user.
    void Remove(const TRecoveryCopy& Copy);
    // Leaves the orphans not removed for a later start, but for the one in
    // the folder Except, which is still being recovered.
    void ReleaseOrphans(const QString& Except = {});
    // Moves an orphan that cannot be recovered out of the way of later starts,
    // with Reason beside it; returns the folder it is now kept in.
    QString Keep(const TRecoveryCopy& Copy, const QString& Reason);
    // Where copies that could not be recovered are kept.
    QString KeptFolder() const { return FFolder + "/kept"; }

    QString Folder() const { return FFolder; }

private:
    bool Open(QString& Error);

    QString FFolder;
    QString FOwn;       // this editor's folder, once made
    int FOwnLock = -1;  // held locked for the life of the store
    QString FDataFile;
    std::map<QString, int> FClaimed;  // orphan folders held locked
};
