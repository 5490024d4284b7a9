#include "editor/DocumentGuard.h"

#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QStatusBar>

#include "base/Classes.h"
#include "platform/Dialogs.h"
#include "platform/Recovery.h"
#include "platform/RichEdit.h"

namespace {

bool SameFile(const QString& A, const QString& B)
{
    const QString CanonicalA = QFileInfo(A).canonicalFilePath();
    return !CanonicalA.isEmpty() && CanonicalA == QFileInfo(B).canonicalFilePath();
}

} // namespace

TDocumentGuard::TDocumentGuard(QWidget& Window, TRichEdit& Editor)
    : FWindow(Window), FEditor(Editor), FRecovery(std::make_unique<TRecoveryStore>())
{
    connect(&FWatch, &TFileWatch::Changed, this, &TDocumentGuard::FileChanged, Qt::QueuedConnection);
    // Restarting a timer is all that typing costs: the copy is written only
    // once the editing pauses.
    FRecoveryTimer.setSingleShot(true);
    FRecoveryTimer.setInterval(3000);
    connect(&FRecoveryTimer, &QTimer::timeout, this,
            [this] { WriteRecoveryCopy(FDocumentName ? FDocumentName() : QString("Untitled")); });
    connect(&FEditor, &QPlainTextEdit::textChanged, this, &TDocumentGuard::EditorChanged);
    connect(&FEditor, &QPlainTextEdit::modificationChanged, this, [this](bool Modified) {
        if (!Modified) {
            FRecoveryTimer.stop();
            FRecovery->Discard();
        }
    });
}

TDocumentGuard::~TDocumentGuard() = default;

void TDocumentGuard::EditorChanged()
{
    if (FEditor.Modified())
        FRecoveryTimer.start();
}

void TDocumentGuard::Opened(const QString& FileName)
{
    if (FileName.compare("Untitled", Qt::CaseInsensitive) == 0)
        FWatch.Stop();
    else
        FWatch.Watch(FileName);
}

bool TDocumentGuard::MaySaveTo(const QString& FileName, const QString& DocumentName)
{
    if (!QFileInfo::exists(FileName))
        return true;
    if (FileName == DocumentName || SameFile(FileName, DocumentName)) {
        if (!FWatch.ChangedOnDisk())
            return true;
        return AskDlg(&FWindow, QString("%1 has been changed by another program since it was opened or saved.\n"
                                        "Do you want to overwrite it?")
                                    .arg(FileName));
    }
    return AskDlg(&FWindow, QString("%1 already exists.\nDo you want to replace it?").arg(FileName));
}

void TDocumentGuard::ChangesDropped()
{
    FRecoveryTimer.stop();
    FRecovery->Discard();
}

void TDocumentGuard::WriteRecoveryCopy(const QString& DocumentName)
{
    FRecoveryTimer.stop();
    if (!FEditor.Modified())
        return;
    QString Error;
    try {
        if (FRecovery->Write(DocumentName, FEditor.FileBytes(), Error))
            return;
    } catch (const Exception& E) {
        Error = QString::fromLocal8Bit(E.what());
    }
    // Not worth a message box every few seconds; the status bar says it.
    if (auto* Window = qobject_cast<QMainWindow*>(&FWindow))
        Window->statusBar()->showMessage("No recovery copy: " + Error.section('\n', 0, 0), 10000);
}

bool TDocumentGuard::OfferRecovery(const QString& DocumentName, QString& RecoveredName)
{
    const bool Any = DocumentName.compare("Untitled", Qt::CaseInsensitive) == 0;
    bool Recovered = false;
    for (const TRecoveryCopy& Copy : FRecovery->Orphans(Any ? QString() : DocumentName)) {
        const QString Question =
            QString("A recovery copy of %1 from %2 was left by an editor that ended without saving it.\n"
                    "Do you want to recover it? No deletes the copy; Cancel keeps it for later.")
                .arg(Copy.DocumentName, QLocale().toString(Copy.Written, QLocale::ShortFormat));
        const QMessageBox::StandardButton Answer = ConfirmDlg(&FWindow, Question);
        if (Answer == QMessageBox::Yes) {
            FEditor.LoadFromFile(Copy.DataFile);
            FEditor.SetModified(true);
            RecoveredName = Copy.DocumentName;
            // The copy becomes this editor's before the old one goes.
            WriteRecoveryCopy(RecoveredName);
            FRecovery->Remove(Copy);
            Recovered = true;
            break;
        }
        if (Answer == QMessageBox::No)
            FRecovery->Remove(Copy);
    }
    FRecovery->ReleaseOrphans();
    return Recovered;
}

void TDocumentGuard::FileChanged()
{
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
            if (FOnReload)
                FOnReload();
        }
    });
    FAskingAboutChange = false;
}
