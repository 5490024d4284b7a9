// THtmlForm: the main window. One edit control, the actions with their menu
// and toolbar, and the handlers of the editor's commands.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/RichEdit.h"

class QAction;
class QLabel;
class QPrinter;
class QToolBar;
class TCaretText;
class TFindDialog;
class TReplaceDialog;

class THtmlForm : public QMainWindow {
    Q_OBJECT

public:
    explicit THtmlForm(const QStringList& Arguments, QWidget* Parent = nullptr);

    QAction* Action(const QString& Name) const { return FActions.value(Name); }
    QToolBar* ToolBar() const { return ToolBar1; }

    // Document state.
    QString FFileName;
    int FTagStart = 0;
    int FTagEnd = 0;
    TRichEdit* Editor = nullptr;

    // The caption rule: "%s - %s" with the program's name and FFileName.
    void ApplyCaption();
    bool QuerySaveChanges();

    // Command handlers; Sender is the action that ran them, or null.
    void FileNew1Execute(QObject* Sender);
    void FileOpen1Execute(QObject* Sender);
    void FileSave1Execute(QObject* Sender);
    void FileExit1Execute(QObject* Sender);
    void FilePrintCmdExecute(QObject* Sender);
    void LaunchBrowserExecute(QObject* Sender);
    void HelpAbout1Execute(QObject* Sender);
    void EditCut1Execute(QObject* Sender);
    void EditCopy1Execute(QObject* Sender);
    void EditPaste1Execute(QObject* Sender);
    void EditSelectAll1Execute(QObject* Sender);
    void EditDelete1Execute(QObject* Sender);
    void EditUndo1Execute(QObject* Sender);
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
    TFindDialog* FindDialog1 = nullptr;
    TReplaceDialog* ReplaceDialog1 = nullptr;

    // The live colouring of the tag, entity or word at the caret after every
    // change of the editor's text. Positions in FTagStart and FTagEnd count
    // from 1, with one character per line break.
    void EditorChange(QObject* Sender);
    void EditorSelectionChange(QObject* Sender);
    QString GetTagAtCaret();
    static bool IsTagOrEntity(const QString& Text);
    void HighlightTag(const QString& Text);

    // Seams for the dialogs the document commands run: each returns the
    // user's choice, an empty name for Cancel.
    std::function<QString(const QString& Proposed)> FSaveDialog;
    std::function<QString()> FOpenDialog;
    std::function<bool(QPrinter&)> FPrintDialog;

    static const char* const ProgramName;
    static const char* const DefaultTemplate;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormCreate(const QStringList& Arguments);
    void FormShow();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void UpdateEditActions();
    void InsertTag(const QString& Text, int CaretBack);
    void ShowEditorMenu(const QPoint& Position);
    void LoadDocument(const QString& FileName);
    QString RunSaveDialog(QObject* Sender);
    void CreateEditingCommands();
    static int WordStartBefore(const TCaretText& S, int P);
    static int WordEndAfter(const TCaretText& R, int P);

    QHash<QString, QAction*> FActions;
    QToolBar* ToolBar1 = nullptr;
    QString FLastSaveName;
    bool FShown = false;
    bool FColouring = false;
    bool FChangeRecorded = false;
};

extern THtmlForm* HtmlForm;
