// TDocumentGuard: what keeps the user's text from being lost beside the
// document commands: the watch on the document's file (a change made by
// another program is reported, and a save asks before overwriting it), and
// the recovery copy written a few seconds after each pause in editing and
// offered back at the next start when the editor ended without saving.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/FileWatch.h"

class QWidget;
class TRecoveryStore;
struct TRecoveryCopy;
class TRichEdit;

class TDocumentGuard : public QObject {
    Q_OBJECT

public:
    TDocumentGuard(QWidget& Window, TRichEdit& Editor);
    ~TDocumentGuard() override;

    // The document is now the file FileName as it is on disk, after a load
    // or a save; "Untitled" or a missing file has nothing to compare with.
    void Opened(const QString& FileName);
    // Asks before a save of the document DocumentName writes over FileName:
    // another file, or its own file changed by another program since it was
    // read or saved. False: the user said no.
    bool MaySaveTo(const QString& FileName, const QString& DocumentName);
    // The user let the changes go (closed without saving, or loaded another
    // document): the recovery copy goes with them.
    void ChangesDropped();
    // Offers the copies that editors which ended without saving left of
    // DocumentName (of any document for "Untitled"), and those whose name was
    // lost. True when one was taken: the editor then holds its text in its
    // encoding, RecoveredName is its document's name, and the file of that
    // name is watched as the document knew it: a save asks when the file has
    // changed since. A copy that cannot be read is kept aside, not offered
    // again, and the user told where. A copy the user put off (Cancel) joins
    // Passed, and those in it are not offered.
    bool OfferRecovery(const QString& DocumentName, QString& RecoveredName, QStringList& Passed);
    // Writes the recovery copy now, if the document has unsaved changes.
    // False, with the reason in Error, when it could not be written.
    bool WriteRecoveryCopy(const QString& DocumentName, QString& Error);

    TFileWatch& FileWatch() { return FWatch; }
    QTimer& RecoveryTimer() { return FRecoveryTimer; }
    // Runs when the user chose to reload the document after a change on disk.
    std::function<void()> FOnReload;
    // The document's name, for the recovery copy written by the timer.
    std::function<QString()> FDocumentName;

private:
    void FileChanged();
    void EditorChanged();
    // The timer's copy: a failure is told once, until a copy is written again.
    void WriteRecoveryCopyOrTell(const QString& DocumentName);
    void Recovered(const TRecoveryCopy& Copy, const QString& Name, bool ChangedSince);

    QWidget& FWindow;
    TRichEdit& FEditor;
    TFileWatch FWatch;
    std::unique_ptr<TRecoveryStore> FRecovery;
    QTimer FRecoveryTimer;
    bool FAskingAboutChange = false;
    bool FToldNoRecovery = false;
};
