/*
 * Keeps an editor's unsaved text from being lost by pairing a watch on the document's file with a
 * store of recovery copies. Each modifying edit restarts a single-shot timer whose timeout writes
 * a copy. The document becoming unmodified, or ChangesDropped, stops the timer and discards the
 * copy. Saves ask MaySaveTo, which consults the watch, and the watch's Changed signal leads to
 * FileChanged's reload question. At start, OfferRecovery asks about each orphaned copy, loads the
 * one taken, and once the load is whole, Recovered adopts it and removes the old copy.
 */
#include "editor/DocumentGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <memory>
#include <utility>

#include "base/Classes.h"
#include "editor/StatusNote.h"
#include "platform/Dialogs.h"
#include "platform/Recovery.h"
#include "platform/RichEdit.h"

namespace {

// canonicalFilePath is empty for a path that does not exist, so two missing paths never count as
// the same file; "dir/../a.txt" and "a.txt" do.
bool SameFile(const QString& A, const QString& B)
{
    const QString CanonicalA = QFileInfo(A).canonicalFilePath();
    return !CanonicalA.isEmpty() && CanonicalA == QFileInfo(B).canonicalFilePath();
}

bool IsUntitled(const QString& DocumentName)
{
    // Case-insensitive, so "UNTITLED" is treated as the unnamed document too.
    return DocumentName.compare("Untitled", Qt::CaseInsensitive) == 0;
}

// The same file in the same state: what a copy's note says of its file
// against the file now. A note without the change time is taken at its word
// on the rest.
bool SameState(const TFileStamp& Noted, const TFileStamp& Now)
{
    // A file that was made or deleted since the note differs here; two missing files count as the
    // same state.
    if (Noted.Exists != Now.Exists)
        return false;
    return !Noted.Exists || (Noted.Device == Now.Device && Noted.Inode == Now.Inode && Noted.Size == Now.Size &&
                             Noted.ModifiedNs == Now.ModifiedNs && (Noted.ChangedNs == 0 || Noted.ChangedNs == Now.ChangedNs));
}

// Whether the file of the copy's document is no longer as the document knew
// it: changed, replaced by another file or made since. An older copy notes
// nothing of its file, and tells only by its time.
bool ChangedSinceTheCopy(const TRecoveryCopy& Copy)
{
    // An unnamed document has no file to compare, so it never counts as changed.
    if (Copy.DocumentName.isEmpty() || IsUntitled(Copy.DocumentName))
        return false;
    const TFileStamp Now = StampOf(Copy.DocumentName);
    // A noted copy of an existing file whose file is now deleted counts as changed; an older copy
    // with its file deleted does not, as the second test needs the file to exist.
    if (Copy.Noted)
        return !SameState(Copy.Note.File, Now);
    return Now.Exists && QFileInfo(Copy.DocumentName).lastModified() > Copy.Written;
}

// Whether the editor holds the copy's text whole: a load that another load
// cut short does not, and then the copy is not yet recovered.
bool HoldsTheCopy(const TRichEdit& Editor, const TRecoveryCopy& Copy)
{
    // An unreadable copy file counts as not held, so the copy is left in the store.
    QFile Data(Copy.DataFile);
    if (!Data.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Bytes = Data.readAll();
    try {
        // Encodes the editor's text as the load decoded it: in the note's encoding for a Unicode
        // copy, otherwise in the editor's encoding, so equal bytes mean the whole copy arrived.
        const std::string Held = Copy.UnicodeText ? Editor.FileBytesIn(Copy.Note.Text) : Editor.FileBytes();
        // Sizes are compared first, so the byte comparison only runs over equal lengths.
        return Held.size() == static_cast<size_t>(Bytes.size()) && Held.compare(0, Held.size(), Bytes.constData(), Held.size()) == 0;
    } catch (const Exception&) {
        return false;
    }
}

QString RecoveryQuestion(const TRecoveryCopy& Copy, bool ChangedSince)
{
    const QString When = QLocale().toString(Copy.Written, QLocale::ShortFormat);
    QString Question;
    // A damaged copy's question carries its own offer; the other one gets the offer appended after
    // the optional warning below.
    if (!Copy.Damage.isEmpty())
        Question = QString("A recovery copy from %1 was left by an editor that ended without saving it, but %2, "
                           "so it is not known which document it is. It is in %3.\n"
                           "Do you want to recover it as a new document? No deletes the copy; Cancel keeps it for later.")
                       .arg(When, Copy.Damage, Copy.Folder);
    else
        Question = QString("A recovery copy of %1 from %2 was left by an editor that ended without saving it.\n")
                       .arg(Copy.DocumentName, When);
    // A file deleted since the copy counts as changed but gets no warning, since nothing would be
    // overwritten.
    if (ChangedSince && StampOf(Copy.DocumentName).Exists)
        Question += QString("%1 has been changed on disk since (modified %2): saving the recovered text would "
                            "overwrite that change, and will ask first.\n")
                        .arg(Copy.DocumentName,
                             QLocale().toString(QFileInfo(Copy.DocumentName).lastModified(), QLocale::ShortFormat));
    if (Copy.Damage.isEmpty())
        Question += "Do you want to recover it? No deletes the copy; Cancel keeps it for later.";
    return Question;
}

} // namespace

TDocumentGuard::TDocumentGuard(QWidget& Window, TRichEdit& Editor)
    : FWindow(Window), FEditor(Editor), FRecovery(std::make_unique<TRecoveryStore>())
{
    // Queued, so FileChanged runs later from the event loop, not inside the watch's signal.
    connect(&FWatch, &TFileWatch::Changed, this, &TDocumentGuard::FileChanged, Qt::QueuedConnection);
    // Restarting a timer is all that typing costs: the copy is written only
    // once the editing pauses.
    FRecoveryTimer.setSingleShot(true);
    // 3000 ms: the copy is written three seconds after the last modifying edit.
    FRecoveryTimer.setInterval(3000);
    connect(&FRecoveryTimer, &QTimer::timeout, this,
            [this] { WriteRecoveryCopyOrTell(FDocumentName ? FDocumentName() : QString("Untitled")); });
    connect(&FEditor, &QPlainTextEdit::textChanged, this, &TDocumentGuard::EditorChanged);
    connect(&FEditor, &QPlainTextEdit::modificationChanged, this, [this](bool Modified) {
        // Once the document is unmodified, the file holds the text, so a pending or written copy
        // would only offer stale text.
        if (!Modified) {
            FRecoveryTimer.stop();
            FRecovery->Discard();
        }
    });
}

TDocumentGuard::~TDocumentGuard() = default;

void TDocumentGuard::EditorChanged()
{
    // textChanged also fires for unmodified text; only modified text schedules a copy, and
    // restarting the running timer pushes its timeout back.
    if (FEditor.Modified())
        FRecoveryTimer.start();
}

void TDocumentGuard::Opened(const QString& FileName)
{
    // An unnamed document has no file, so the watch from the previous document is dropped.
    if (IsUntitled(FileName))
        FWatch.Stop();
    else
        FWatch.Watch(FileName);
}

bool TDocumentGuard::MaySaveTo(const QString& FileName, const QString& DocumentName)
{
    // Writing a new file overwrites nothing, so no question is asked.
    if (!QFileInfo::exists(FileName))
        return true;
    // The string test covers a document whose file no longer exists, where SameFile would say
    // false.
    if (FileName == DocumentName || SameFile(FileName, DocumentName)) {
        if (!FWatch.ChangedOnDisk())
            return true;
        return AskDlg(&FWindow, QString("%1 has been changed by another program since it was opened or saved.\n"
                                        "Do you want to overwrite it?")
                                    .arg(FileName));
    }
    // Another existing file: for example, Save As onto an existing notes.txt asks to replace it.
    return AskDlg(&FWindow, QString("%1 already exists.\nDo you want to replace it?").arg(FileName));
}

void TDocumentGuard::ChangesDropped()
{
    FRecoveryTimer.stop();
    FRecovery->Discard();
}

bool TDocumentGuard::WriteRecoveryCopy(const QString& DocumentName, QString& Error)
{
    // An explicit write also stands in for a pending timer write, so the timer is stopped first.
    FRecoveryTimer.stop();
    // True without writing: with no unsaved changes there is nothing to keep.
    if (!FEditor.Modified())
        return true;
    // The text in UTF-8, whatever the document's encoding holds: the copy is
    // what is left when the document could not be saved as it is. UTF-16
    // holds the rest, a lone surrogate that a UTF-16 file may have.
    try {
        TRecoveryNote Note;
        Note.Encoding = FEditor.Encoding();
        Note.LineBreak = FEditor.LineBreak();
        Note.File = FWatch.Known();
        std::string Text;
        try {
            Text = FEditor.FileBytesIn(Note.Text);
        } catch (const EUnsavableCharacter&) {
            // A character the first encoding cannot hold switches the note to UTF-16LE and encodes
            // again; a failure there falls to the outer catch.
            EncodingOfName("utf-16le", Note.Text);
            Text = FEditor.FileBytesIn(Note.Text);
        }
        return FRecovery->Write(DocumentName, Text, Error, Note);
    } catch (const Exception& E) {
        // Any Exception becomes the reason in Error and a false result.
        Error = QString::fromLocal8Bit(E.what());
    }
    return false;
}

void TDocumentGuard::WriteRecoveryCopyOrTell(const QString& DocumentName)
{
    QString Error;
    if (WriteRecoveryCopy(DocumentName, Error)) {
        // A success re-arms the dialog, so the next failure is told again.
        FToldNoRecovery = false;
        return;
    }
    // The status note is shown at each failure, with only the first line of the reason.
    if (auto* Note = FWindow.findChild<TStatusNote*>())
        Note->Show("No recovery copy: " + Error.section('\n', 0, 0));
    // Once while the cause lasts, not every few seconds, nor after each save.
    if (std::exchange(FToldNoRecovery, true))
        return;
    ErrorDlg(&FWindow, QString("No recovery copy of %1 can be written:\n%2\n\n"
                               "If the editor ends without saving, the changes since the last save are lost: "
                               "save the document to keep them.")
                           .arg(DocumentName, Error));
}

bool TDocumentGuard::OfferRecovery(const QString& DocumentName, QString& RecoveredName, QStringList& Passed)
{
    bool Recovered = false;
    QString Recovering;
    // For the unnamed document an empty name is passed, so copies of any document are offered.
    for (const TRecoveryCopy& Copy : FRecovery->Orphans(IsUntitled(DocumentName) ? QString() : DocumentName)) {
        if (Passed.contains(Copy.Folder))
            continue;
        const bool ChangedSince = ChangedSinceTheCopy(Copy);
        const QMessageBox::StandardButton Answer = ConfirmDlg(&FWindow, RecoveryQuestion(Copy, ChangedSince));
        if (Answer == QMessageBox::No)
            FRecovery->Remove(Copy);
        if (Answer == QMessageBox::Cancel)
            Passed << Copy.Folder;
        // No and Cancel both move on to the next copy; only Yes loads.
        if (Answer != QMessageBox::Yes)
            continue;
        // A damaged copy has no trusted name, so it comes back as an unnamed document.
        const QString Name = Copy.Damage.isEmpty() ? Copy.DocumentName : QString("Untitled");
        try {
            FEditor.LoadFromFile(Copy.DataFile, Copy.UnicodeText ? &Copy.Note.Text : nullptr);
        } catch (const std::exception& E) {
            // The failed copy is set aside and the loop goes on, so a later copy can still be
            // offered.
            const QString Kept = FRecovery->Keep(Copy, QString::fromLocal8Bit(E.what()));
            ErrorDlg(&FWindow, QString("The recovery copy %1 of %2 cannot be read:\n%3\n\n"
                                       "It is kept in %4 and will not be offered again.")
                                   .arg(Copy.DataFile, Name, QString::fromLocal8Bit(E.what()), Kept));
            continue;
        }
        RecoveredName = Name;
        Recovered = true;
        Recovering = Copy.Folder;
        // A page that comes in batches is the document once it is all in.
        if (FEditor.Loading()) {
            auto Connection = std::make_shared<QMetaObject::Connection>();
            *Connection = connect(&FEditor, &TRichEdit::LoadingChanged, this,
                                  [this, Copy, Name, ChangedSince, Connection](bool Loading) {
                                      if (Loading)
                                          return;
                                      disconnect(*Connection);
                                      if (HoldsTheCopy(FEditor, Copy))
                                          this->Recovered(Copy, Name, ChangedSince);
                                      else
                                          FRecovery->ReleaseOrphans();
                                  });
        } else {
            this->Recovered(Copy, Name, ChangedSince);
        }
        // At most one copy is taken per call.
        break;
    }
    // While the load is still running, the recovering copy's folder is passed here; otherwise an
    // empty name.
    FRecovery->ReleaseOrphans(FEditor.Loading() ? Recovering : QString());
    return Recovered;
}

// The copy becomes this editor's before the old one goes.
void TDocumentGuard::Recovered(const TRecoveryCopy& Copy, const QString& Name, bool ChangedSince)
{
    if (Copy.Noted) {
        FEditor.SetEncoding(Copy.Note.Encoding);
        // Any line break other than "\n" in the note is restored as "\r\n".
        FEditor.SetLineBreakKeepingLines(Copy.Note.LineBreak == "\n" ? "\n" : "\r\n");
    }
    // Marked modified so leaving asks and the timer writes copies.
    FEditor.SetModified(true);
    if (IsUntitled(Name))
        FWatch.Stop();
    else if (ChangedSince)
        FWatch.Watch(Name, Copy.Noted ? Copy.Note.File : TFileStamp{});
    else
        FWatch.Watch(Name);
    WriteRecoveryCopyOrTell(Name);
    FRecovery->Remove(Copy);
    FRecovery->ReleaseOrphans();
}

void TDocumentGuard::FileChanged()
{
    // A second change while the dialog is open is dropped rather than stacking another question.
    if (FAskingAboutChange)
        return;
    FAskingAboutChange = true;
    const QString FileName = FWatch.FileName();
    Guarded(&FWindow, [&] {
        if (!FWatch.Exists()) {
            // The text is now only in the editor: leaving must ask.
            FEditor.SetModified(true);
            InformationDlg(&FWindow, FWindow.windowTitle(),
                           QString("%1 has been deleted or moved by another program.\n"
                                   "The text is still in the editor; save it to keep it.")
                               .arg(FileName));
        } else if (AskDlg(&FWindow, QString(FEditor.Modified()
                                                ? "%1 has been changed by another program.\n"
                                                  "Do you want to reload it and lose your changes?"
                                                : "%1 has been changed by another program.\n"
                                                  "Do you want to reload it?")
                                        .arg(FileName))) {
            // Reloading is left to FOnReload; with none set, a yes does nothing.
            if (FOnReload)
                FOnReload();
        }
    });
    FAskingAboutChange = false;
}
