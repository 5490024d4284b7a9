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

struct TRecoveryCopy {
    QString Folder;        // the copy's own folder
    QString DocumentName;  // the document's file name, or "Untitled"
    QString DataFile;      // the document's bytes, under the document's extension
    QDateTime Written;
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

    // Replaces this editor's copy by Bytes, the document as saving would write
    // it; a file is put in place only when complete. False when it could not
    // be written (the reason in Error).
    bool Write(const QString& DocumentName, const std::string& Bytes, QString& Error);
    // Removes this editor's copy.
    void Discard();
    bool HasCopy() const { return !FDataFile.isEmpty(); }

    // The copies that editors now gone left, newest first: all of them, or
    // only those of DocumentName. Each one returned is held locked by this
    // store until Remove or Release, so that an editor starting at the same
    // time does not offer it too.
    std::vector<TRecoveryCopy> Orphans(const QString& DocumentName = {});
    // Removes an orphan: recovered, or discarded by the user.
    void Remove(const TRecoveryCopy& Copy);
    // Leaves the orphans not removed for a later start.
    void ReleaseOrphans();

    QString Folder() const { return FFolder; }

private:
    bool Open(QString& Error);

    QString FFolder;
    QString FOwn;       // this editor's folder, once made
    int FOwnLock = -1;  // held locked for the life of the store
    QString FDataFile;
    std::map<QString, int> FClaimed;  // orphan folders held locked
};
