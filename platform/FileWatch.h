// Tells when another program writes, replaces, moves or deletes the file a
// document was read from or last saved to.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

// What the file on disk is, as far as telling a change goes: a replace gives
// a new inode, a write in place a new time or size. The modification time can
// be set back by anyone; the change time cannot, so a rewrite that keeps the
// size and puts the old modification time back still shows in it. (A change
// of permissions or links shows there too: better a question too many than a
// change overwritten.)
struct TFileStamp {
    bool Exists = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedNs = 0;
    int64_t ChangedNs = 0;
    bool operator==(const TFileStamp&) const = default;
};

// The file behind FileName, links followed.
TFileStamp StampOf(const QString& FileName);

class TFileWatch : public QObject {
    Q_OBJECT

public:
    explicit TFileWatch(QObject* Parent = nullptr);

    // Watches FileName and takes the file as it is now for the document's:
    // call it after a load and after each save, so that the editor's own
    // writes are never reported.
    void Watch(const QString& FileName);
    // Watches FileName, taking Known for the file as the document last read
    // or saved it, as a document read back from a recovery copy knows it: a
    // save asks when the file is not so now. The file as it is now is not
    // reported as a change.
    void Watch(const QString& FileName, const TFileStamp& Known);
    void Stop();
    // The file as the document last read or saved it.
    const TFileStamp& Known() const { return FKnown; }
    QString FileName() const { return FFileName; }

    // True when the file is no longer as it was read or last saved: the
    // question to ask before a save overwrites it.
    bool ChangedOnDisk() const;
    bool Exists() const { return StampOf(FFileName).Exists; }

    // How long to wait after the last sign of a change before reporting it,
    // so that a program still writing is not caught half-way.
    int FSettleMs = 200;

signals:
    // The file changed on disk; once per change, not again for the same state.
    void Changed();

private:
    void Rearm();
    void Settled();

    QFileSystemWatcher FWatcher;
    QTimer FSettle;
    QString FFileName;
    TFileStamp FKnown;
    TFileStamp FReported;
};
