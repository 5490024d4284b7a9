// THtmlForm: the main window. Its documents, each in a tab, the actions with
// their menu and toolbar, and the handlers of the editor's commands, which
// act on the document of the current tab.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/RichEdit.h"

class QAction;
class QMenu;
class QUrl;
class TDocumentStatus;
class TLineNumberArea;
class QProgressBar;
class QPushButton;
class QPrinter;
class QTabWidget;
class QToolBar;
struct TPageDocument;
struct TTextPlace;
class TDocumentGuard;
class TFindDialog;
class TFindReplace;
class TLiveColouring;
class TPageColouring;
class TPageTagHelp;
class TStatusNote;
class TSettingsDialog;
class TPageTagEdits;
class TPageCompletion;
class TPageSpelling;
class TSpeller;
class TPageCheckPanel;
class TReplaceDialog;
class TSpecialTagDlg;
class TTemplateDialog;

class THtmlForm : public QMainWindow {
    Q_OBJECT

public:
    explicit THtmlForm(const QStringList& Arguments, QWidget* Parent = nullptr);
    ~THtmlForm() override;

    QAction* Action(const QString& Name) const { return FActions.value(Name); }
    QToolBar* ToolBar() const { return ToolBar1; }
    // The current tab's edit control.
    TRichEdit& Editor() const { return *FEditor; }
    // The documents in the tabs' order; the current one.
    int DocumentCount() const;
    TPageDocument& Document(int Index) const;
    TPageDocument& CurrentDocument() const { return *FDoc; }
    QTabWidget& Tabs() const { return *FTabs; }
    // Whether New and Open replace the document (after asking) rather than
    // open a tab beside it: "OneDocumentPerWindow=true" under [Markwright].
    static bool OneDocumentPerWindow();
    // Whether a start without a file opens the documents of the last exit:
    // "RestoreSession=true" under [Markwright].
    static bool RestoresSession();
    // The dialogs the commands run, for the tests that play the user on them.
    TTemplateDialog& TemplateDialog() const { return *FTemplateDialog; }
    TSettingsDialog& SettingsDialog() const { return *FSettingsDialog; }
    TSpecialTagDlg& SpecialTagDlg() const { return *FSpecialTagDlg; }
    TFindDialog& FindDialog1() const { return *FFindDialog1; }
    TReplaceDialog& ReplaceDialog1() const { return *FReplaceDialog1; }

    // The document's name: "Untitled" or an absolute path.
    const QString& FileName() const;
    void SetFileName(const QString& Value);
    // The caption rule: "%s - %s" with the program's name and the file name.
    void ApplyCaption();
    // The unsaved-changes question: false when the user cancelled it, or
    // the save it asked for.
    bool QuerySaveChanges();
    // The end of the desktop session: asks as Exit does when MayAsk, and
    // keeps a recovery copy of unsaved changes either way.
    bool MayEndSession(bool MayAsk);
    TDocumentGuard& Guard() const;
    // Asks about each document with unsaved changes, the current first, as
    // closing the window does: false when the user cancelled.
    bool QuerySaveAll();

    // Command handlers; Sender is the action that ran them, or null.
    void FileNew1Execute(QObject* Sender);
    void FileOpen1Execute(QObject* Sender);
    // Ctrl+W: the current document closed, asking first when it has changes.
    void FileClose1Execute(QObject* Sender);
    void ViewNextTab1Execute(QObject* Sender);
    void ViewPreviousTab1Execute(QObject* Sender);
    void FileSave1Execute(QObject* Sender);
    void FileSaveEncoding1Execute(QObject* Sender);
    void FileReopenEncoding1Execute(QObject* Sender);
    // F5: the file read again, asking first when the document has changes.
    void FileReload1Execute(QObject* Sender);
    void FilePrintPreview1Execute(QObject* Sender);
    void FileExit1Execute(QObject* Sender);
    void FilePrintCmdExecute(QObject* Sender);
    void LaunchBrowserExecute(QObject* Sender);
    void HelpAbout1Execute(QObject* Sender);
    // The settings dialog; OK writes the settings file and applies it.
    void ToolsSettings1Execute(QObject* Sender);
    // Makes the window follow the settings file as it is now.
    void ApplySettings();
    // The View menu's toggles as the settings have them.
    void ReadViewSettings();
    // The font size (the zoom's base) and the tab width, to Editor.
    void ApplyTextSize(TRichEdit& Editor);
    // The encoding and line break of a new document.
    void SetNewDocumentFormat();
    // The settings dialog's dictionaries, as View > Spelling Language has them.
    void OfferSpellingLanguages();
    void EditCut1Execute(QObject* Sender);
    void EditCopy1Execute(QObject* Sender);
    void EditPaste1Execute(QObject* Sender);
    void EditSelectAll1Execute(QObject* Sender);
    void EditDelete1Execute(QObject* Sender);
    void EditUndo1Execute(QObject* Sender);
    void EditRedo1Execute(QObject* Sender);
    void SearchGoToLine1Execute(QObject* Sender);
    void ViewLineNumbers1Execute(QObject* Sender);
    void ViewWordWrap1Execute(QObject* Sender);
    void ViewCurrentLine1Execute(QObject* Sender);
    void ViewWhiteSpace1Execute(QObject* Sender);
    void ViewZoomIn1Execute(QObject* Sender);
    void ViewZoomOut1Execute(QObject* Sender);
    void ViewZoomReset1Execute(QObject* Sender);
    void ViewSpelling1Execute(QObject* Sender);
    void EditNextMisspelling1Execute(QObject* Sender);
    void ViewClassicColouring1Execute(QObject* Sender);
    // The partner of the tag at the caret; the element around the selection.
    void EditMatchingTag1Execute(QObject* Sender);
    void EditSelectElement1Execute(QObject* Sender);
    void EditExpandAbbreviation1Execute(QObject* Sender);
    void EditToggleComment1Execute(QObject* Sender);
    void EditWrapTag1Execute(QObject* Sender);
    void EditRemoveTags1Execute(QObject* Sender);
    // The names that fit at the caret (Ctrl+Space).
    void EditComplete1Execute(QObject* Sender);
    // The selected characters as character references, named where they
    // have a name or numeric; the references in the selection as characters.
    void EditToNamedReferences1Execute(QObject* Sender);
    void EditToNumericReferences1Execute(QObject* Sender);
    void EditFromReferences1Execute(QObject* Sender);
    // The markup's mistakes, as HTML Tidy finds them, listed in a panel.
    void ToolsCheckPage1Execute(QObject* Sender);
    void ToolButton14Click(QObject* Sender);
    void ToolButton15Click(QObject* Sender);
    void ToolButton12Click(QObject* Sender);
    void HRTagExecute(QObject* Sender);
    void ParaTagExecute(QObject* Sender);
    void BRTagExecute(QObject* Sender);
    void SpecialTagsExecute(QObject* Sender);

    // Find and replace: the two modeless dialogs and their handlers; Sender
    // is the dialog whose button was pressed.
    void EditFind1Execute(QObject* Sender);
    void EditReplace1Execute(QObject* Sender);
    void FindDialog1Find(QObject* Sender);
    void ReplaceDialog1Replace(QObject* Sender);
    // F3 and Shift+F3: the search of the dialog used last, with no dialog,
    // forward or backwards; the find dialog when there is nothing to search.
    void SearchFindNext1Execute(QObject* Sender);
    void SearchFindPrevious1Execute(QObject* Sender);

    // The editor's change handlers as the window's design names them. The
    // live colouring attached to the editor answers its changes itself, so
    // the program does not call these: EditorChange colours as a change
    // does, and EditorSelectionChange does nothing, so that moving the caret
    // colours nothing.
    void EditorChange(QObject* Sender);
    void EditorSelectionChange(QObject* Sender);

    // Seams for the dialogs the document commands run: each returns the
    // user's choice, an empty name for Cancel.
    std::function<QString(const QString& Proposed)> FSaveDialog;
    // Offers the encodings, Current chosen; false for Cancel.
    std::function<bool(const TEncoding& Current, TEncoding& Chosen)> FEncodingDialog;
    std::function<QString()> FOpenDialog;
    std::function<bool(QPrinter&)> FPrintDialog;
    // Go to Line's question: the line chosen, from 1 to Last; 0 for Cancel.
    std::function<int(int Current, int Last)> FGoToLineDialog;
    // Wrap in Tag's question: the start tag typed, Last offered; empty for
    // Cancel.
    std::function<QString(const QString& Last)> FWrapTagDialog;
    // Where the spelling dictionaries are looked for; null: the system's.
    std::function<QStringList()> FDictionaryFolders;

    // Opens FileName as Open does once its dialog is answered: in its tab
    // when it is open already, else in a tab of its own.
    void OpenFile(const QString& FileName);
    // Opens each of Files as OpenFile does, a name of no file yet as a new
    // page to be saved under it; the last is shown.
    void OpenFiles(const QStringList& Files);
    TDocumentStatus& DocumentStatus() const { return *FStatus; }
    // What a command says in the status bar, shown whole and gone after a
    // while; the note shown now.
    void ShowNote(const QString& Note);
    QString Note() const;
    TLineNumberArea& LineNumbers() const;
    // The panel of the current document's Check Page; none before the
    // command first runs on it.
    TPageCheckPanel* CheckPanel() const;
    QMenu& RecentFilesMenu() const { return *FRecentMenu; }

    static const char* const ProgramName;
    static const char* const DefaultTemplate;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void FormCreate(const QStringList& Arguments);
    void FormShow();
    // A new tab, its edit control wired to the window and shown as the
    // settings and the View menu say; the template's text until it is given
    // another. Not made current.
    TPageDocument& AddDocument();
    // Makes Doc the document that the window's commands act on and shows it.
    void ShowDocument(TPageDocument& Doc);
    // The document of the tab that holds Page; null for none.
    TPageDocument* DocumentOf(const QWidget* Page) const;
    // The document that holds the file FileName, or null.
    TPageDocument* DocumentOfFile(const QString& FileName) const;
    // Where the next document opened goes: the current one when it may be
    // replaced (after asking, when one document per window), else a new tab.
    TPageDocument& DocumentForOpening();
    // Closes Doc without asking; the last one makes way for a new document.
    void RemoveDocument(TPageDocument& Doc);
    // Runs Open on a new tab, which goes again when the load fails.
    void LoadInto(TPageDocument& Doc, const std::function<void()>& Load);
    void UpdateTab(TPageDocument& Doc);
    void UpdateTabBar();
    void ApplyViewTo(TPageDocument& Doc);
    void OpenArguments(const QStringList& Files);
    // The session: kept as the window closes, opened at a start without a
    // file (editor/Session.cpp).
    void SaveSession() const;
    void RestoreSession();
    void PlaceView(TPageDocument& Doc, TTextPlace Caret, int Scroll);
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateDialogs();
    void UpdateEditActions();
    void InsertColoured(const QString& Text);
    // Whether a document of FileName is coloured as browsers read pages:
    // an HTML page, a template or a new document, unless the classic
    // colouring is chosen.
    bool PageColouringFor(const QString& FileName) const;
    // The view's choices and the settings, on every document.
    void ForEachDocument(const std::function<void(TPageDocument&)>& Do) const;
    static QString NoTagHelpNote();
    static QString NoTagEditsNote();
    // Attaches the live colouring that the document of FileName takes.
    void FollowColouring(TPageDocument& Doc, const QString& FileName);
    // The help with tags on the page colouring, as the settings choose it.
    void AttachTagHelp(TPageDocument& Doc);
    // Text as an RTF document of the colouring the document shows.
    std::string ColouredDocument(const QString& Text) const;
    // Gives the page the looks of the colouring now chosen, its text as it is.
    void Recolour(TPageDocument& Doc);
    void StartNewDocument(const QString& Name);
    void ShowTemplate();
    void CreateLoadProgress();
    void ShowLoadProgress();
    void LoadingChanged(bool Loading);
    void InsertTag(const QString& Text, int CaretBack);
    void OfferRecovery();
    void ShowEditorMenu(const QPoint& Position);
    void LoadDocument(const QString& FileName, const TEncoding* Encoding = nullptr);
    static TEncoding NewDocumentEncoding();
    QString RunSaveDialog(QObject* Sender);
    // Runs the save dialog and saves; false when nothing was saved.
    bool SaveDocument(QObject* Sender);
    void WritePlainText(const QString& FileName);
    bool OfferDeclarationChange(const TEncoding& Encoding, bool& Changed);
    bool SavesWithoutDialog(QObject* Sender) const;
    void ShowFindDialog(TFindDialog& Dialog);
    static QString DocumentFontFamily();
    void CreateDesktopParts();
    void RestoreWindowState();
    void SaveWindowState() const;
    void FillRecentFilesMenu();
    bool OpenDroppedFiles(const QList<QUrl>& Urls);
    void FindAgain(bool Backwards);
    // Replaces the selection's text with what Convert makes of it, in one
    // undo step; Unchanged goes to the status bar when that is the same.
    void ConvertSelection(const std::function<QString(const QString&)>& Convert, const QString& Unchanged);

    QTabWidget* FTabs = nullptr;
    // The files named at start-up after the first, opened once it is.
    QStringList FArguments;
    bool FStartedWithoutFile = false;
    std::vector<std::unique_ptr<TPageDocument>> FDocuments;
    // The current tab's document, and its edit control.
    TPageDocument* FDoc = nullptr;
    TRichEdit* FEditor = nullptr;
    // The current edit control's signals that the window follows.
    std::vector<QMetaObject::Connection> FFollowed;
    QString FLastWrapTag = "a href=\"\"";
    // The spelling of an HTML page, and the checkers opened so far by
    // language: the words ignored stay ignored for the session.
    void AttachSpelling(TPageDocument& Doc);
    // The language the page is spelled in, empty with Why where none fits.
    QString SpellingLanguage(const TPageDocument& Doc, QString& Why) const;
    // View > Spelling Language: the installed dictionaries, filled as it opens.
    void CreateSpellingLanguageMenu();
    void FillSpellingLanguageMenu();
    void ChooseSpellingLanguage(const QString& Language);
    // Check Page after a save that a command asked for, where the settings
    // ask for it; not the unsaved-changes question's, the page goes next.
    void CheckAfterSave(QObject* Sender);
    std::map<QString, std::shared_ptr<TSpeller>> FSpellers;
    TTemplateDialog* FTemplateDialog = nullptr;
    TSettingsDialog* FSettingsDialog = nullptr;
    TSpecialTagDlg* FSpecialTagDlg = nullptr;
    TFindDialog* FFindDialog1 = nullptr;
    TReplaceDialog* FReplaceDialog1 = nullptr;
    TFindDialog* FLastFindDialog = nullptr;
    QHash<QString, QAction*> FActions;
    QToolBar* ToolBar1 = nullptr;
    bool FShown = false;
    TDocumentStatus* FStatus = nullptr;
    TStatusNote* FNote = nullptr;
    QMenu* FRecentMenu = nullptr;
    // A page that comes in batches: its progress in the status bar, once
    // the load has taken a second, with a button that stops the colouring.
    QProgressBar* FLoadBar = nullptr;
    QPushButton* FStopColouring = nullptr;
    QElapsedTimer FLoadClock;
};
