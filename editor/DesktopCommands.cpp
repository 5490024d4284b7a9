// The main window's habits of a desktop editor: the line-number margin and
// the status panels, Redo, Go to Line, Find Next and Previous without the
// dialog, the View menu, pictures in the palette's colours, recent files, files
// dropped onto the window, and the window's size and place between runs.
#include <QComboBox>
#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTextBlock>
#include <QUrl>

#include "base/Rtf.h"
#include "colour/RtfConv.h"
#include "editor/DocumentStatus.h"
#include "editor/FindDialogs.h"
#include "editor/FindReplace.h"
#include "editor/LiveColouring.h"
#include "editor/Markwright.h"
#include "editor/PageColouring.h"
#include "editor/PageDocument.h"
#include "editor/PageTagEdits.h"
#include "editor/PageCompletion.h"
#include "editor/SettingsDialog.h"
#include "editor/ViewSettings.h"
#include "editor/StatusNote.h"
#include "editor/PageTagHelp.h"
#include "editor/PageSpelling.h"
#include "editor/Pictures.h"
#include "platform/Dialogs.h"
#include "platform/FileCharacters.h"
#include "platform/LineNumbers.h"
#include "platform/Speller.h"
#include "platform/PageText.h"
#include "platform/Settings.h"
#include "platform/State.h"
#include "platform/StyleFormats.h"

namespace {

const char* const GeometryKey = "Window/Geometry";
const char* const ClassicColouringKey = "View/ClassicColouring";

QStringList LocalFiles(const QList<QUrl>& Urls)
{
    QStringList Files;
    for (const QUrl& Url : Urls)
        if (Url.isLocalFile() && QFileInfo(Url.toLocalFile()).isFile())
            Files << Url.toLocalFile();
    return Files;
}

} // namespace

void THtmlForm::CreateDesktopParts()
{
    FNote = new TStatusNote(*statusBar());
    FStatus = new TDocumentStatus(*statusBar());
    setAcceptDrops(true);

    FRecentMenu = new QMenu("Open &Recent", this);
    FRecentMenu->setObjectName("RecentFiles1");
    FRecentMenu->menuAction()->setObjectName("FileRecent1");
    menuBar()->findChild<QMenu*>("File1")->insertMenu(Action("FileSaveAs1"), FRecentMenu);
    connect(FRecentMenu, &QMenu::aboutToShow, this, &THtmlForm::FillRecentFilesMenu);

    for (const char* Toggle : {"ViewLineNumbers1", "ViewWordWrap1", "ViewCurrentLine1", "ViewWhiteSpace1",
                               "ViewClassicColouring1", "ViewSpelling1"})
        Action(Toggle)->setCheckable(true);
    // The settings choose the colouring ("Colouring=classic" under
    // [Markwright]); the View menu's choice, once made, is remembered.
    const bool Classic = ReadSetting("Markwright", "Colouring").compare("classic", Qt::CaseInsensitive) == 0;
    Action("ViewClassicColouring1")->setChecked(TProgramState::Value(ClassicColouringKey, Classic).toBool());
    ReadViewSettings();
    Action("ViewSpelling1")->setChecked(TProgramState::Value("View/Spelling", true).toBool());

    FGoToLineDialog = [this](int Current, int Last) {
        bool Ok = false;
        const int Line = QInputDialog::getInt(this, "Go to Line", QString("Line number (1 - %1):").arg(Last), Current,
                                              1, Last, 1, &Ok);
        return Ok ? Line : 0;
    };
    FWrapTagDialog = [this](const QString& Last) {
        bool Ok = false;
        const QString Typed = QInputDialog::getText(this, "Wrap in Tag", "Start tag, such as a href=\"\" or div class=\"note\":",
                                                    QLineEdit::Normal, Last, &Ok);
        return Ok ? Typed : QString();
    };
    RestoreWindowState();
}

// A document shows as the View menu and the settings say, as every other.
void THtmlForm::ApplyViewTo(TPageDocument& Doc)
{
    TRichEdit& Editor = Doc.Editor;
    QFont DocumentFont = Editor.document()->defaultFont();
    DocumentFont.setFamily(DocumentFontFamily());
    Editor.document()->setDefaultFont(DocumentFont);
    ApplyTextSize(Editor);
    Doc.LineNumbers->SetShown(Action("ViewLineNumbers1")->isChecked());
    Editor.setLineWrapMode(Action("ViewWordWrap1")->isChecked() ? QPlainTextEdit::WidgetWidth
                                                                 : QPlainTextEdit::NoWrap);
    Editor.SetCurrentLineShown(Action("ViewCurrentLine1")->isChecked());
    Editor.SetWhiteSpaceShown(Action("ViewWhiteSpace1")->isChecked());
    // "KeepIndentation=off" under [Markwright] starts each new line at its
    // beginning.
    Editor.SetKeepIndentation(ReadSetting("Markwright", "KeepIndentation").trimmed().compare("off", Qt::CaseInsensitive) != 0);
}

void THtmlForm::ForEachDocument(const std::function<void(TPageDocument&)>& Do) const
{
    for (const std::unique_ptr<TPageDocument>& Doc : FDocuments)
        Do(*Doc);
}

// The settings name a font for the document's text, "monospace" for the
// desktop's fixed-width one; without it the document keeps its own.
QString THtmlForm::DocumentFontFamily()
{
    const QString Chosen = ReadSetting("Markwright", "Font").trimmed();
    if (Chosen.isEmpty())
        return "MS Sans Serif";
    if (Chosen.compare("monospace", Qt::CaseInsensitive) == 0)
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return Chosen;
}

bool THtmlForm::SavesWithoutDialog(QObject* Sender) const
{
    return Sender && Sender->objectName() == "FileSave1" &&
           FDoc->FileName.compare("Untitled", Qt::CaseInsensitive) != 0 &&
           SettingIsOn(ReadSetting("Markwright", "SaveWithoutDialog"), false);
}

void THtmlForm::EditRedo1Execute(QObject*)
{
    FEditor->redo();
}

void THtmlForm::SearchGoToLine1Execute(QObject*)
{
    const int Current = FEditor->Page().PlaceOf(FEditor->CaretPosition()).Line + 1;
    const int Line = FGoToLineDialog(Current, FEditor->PageLineCount());
    if (Line < 1)
        return;
    FEditor->GoToLine(Line - 1);
    FEditor->setFocus();
}

void THtmlForm::SearchFindNext1Execute(QObject*)
{
    FindAgain(false);
}

void THtmlForm::SearchFindPrevious1Execute(QObject*)
{
    FindAgain(true);
}

void THtmlForm::FindAgain(bool Backwards)
{
    if (FLastFindDialog->FindText().isEmpty()) {
        ShowFindDialog(*FFindDialog1);
        return;
    }
    FDoc->FindReplace->FindAgain(*FLastFindDialog, Backwards);
}

void THtmlForm::ViewLineNumbers1Execute(QObject* Sender)
{
    const bool Shown = Action("ViewLineNumbers1")->isChecked();
    ForEachDocument([&](TPageDocument& Doc) { Doc.LineNumbers->SetShown(Shown); });
    if (Sender)
        SetViewSetting("LineNumbers", Shown);
}

void THtmlForm::ShowNote(const QString& Note)
{
    FNote->Show(Note);
}

QString THtmlForm::Note() const
{
    return FNote->text();
}

void THtmlForm::ViewCurrentLine1Execute(QObject* Sender)
{
    const bool Shown = Action("ViewCurrentLine1")->isChecked();
    ForEachDocument([&](TPageDocument& Doc) { Doc.Editor.SetCurrentLineShown(Shown); });
    if (Sender)
        SetViewSetting("CurrentLine", Shown);
}

void THtmlForm::ViewWhiteSpace1Execute(QObject* Sender)
{
    const bool Shown = Action("ViewWhiteSpace1")->isChecked();
    ForEachDocument([&](TPageDocument& Doc) { Doc.Editor.SetWhiteSpaceShown(Shown); });
    if (Sender)
        SetViewSetting("WhiteSpace", Shown);
}

void THtmlForm::ViewWordWrap1Execute(QObject* Sender)
{
    const bool Wrap = Action("ViewWordWrap1")->isChecked();
    const auto Mode = Wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
    ForEachDocument([&](TPageDocument& Doc) { Doc.Editor.setLineWrapMode(Mode); });
    if (Sender)
        SetViewSetting("WordWrap", Wrap);
}

// HTML pages and the templates they are made from; a new document is made
// from one.
bool THtmlForm::PageColouringFor(const QString& FileName) const
{
    if (Action("ViewClassicColouring1")->isChecked())
        return false;
    static const QStringList PageSuffixes = {"htm", "html", "xhtml", "shtml", "php", "tpl"};
    const QString Suffix = QFileInfo(FileName).suffix().toLower();
    return PageSuffixes.contains(Suffix) || FileName.compare("Untitled", Qt::CaseInsensitive) == 0;
}

void THtmlForm::FollowColouring(TPageDocument& Doc, const QString& FileName)
{
    const bool Page = PageColouringFor(FileName);
    Doc.Colouring->SetEnabled(!Page);
    // A new one for every page: it looks at the page's lines from the first.
    // The help with tags goes with it, and its marks of the last page.
    Doc.TagHelp = nullptr;
    Doc.TagEdits = nullptr;
    Doc.Completion = nullptr;
    Doc.Spelling = nullptr;
    Doc.Editor.SetMarks(TRichEdit::TMarkLayer::Tags, {});
    Doc.Editor.SetMarks(TRichEdit::TMarkLayer::Spelling, {});
    delete std::exchange(Doc.PageColouring, nullptr);
    if (Page) {
        Doc.PageColouring = new TPageColouring(Doc.Editor);
        Doc.TagEdits = new TPageTagEdits(Doc.Editor, *Doc.PageColouring);
        AttachTagHelp(Doc);
        // The language is read from the page: once its text is in, which
        // for a short page is after this returns, not before.
        QMetaObject::invokeMethod(Doc.PageColouring, [this, &Doc] { AttachSpelling(Doc); }, Qt::QueuedConnection);
    }
}

// The page's language (<html lang>) where a dictionary has it, else the
// setting "SpellingLanguage=" under [Markwright], else the desktop's.
void THtmlForm::AttachSpelling(TPageDocument& Doc)
{
    delete std::exchange(Doc.Spelling, nullptr);
    Doc.Editor.SetMarks(TRichEdit::TMarkLayer::Spelling, {});
    if (!Doc.PageColouring || !Action("ViewSpelling1")->isChecked())
        return;
    if (Doc.Editor.Loading()) {
        // The language is read from the page once it is in.
        auto* Once = new QObject(Doc.PageColouring);
        connect(&Doc.Editor, &TRichEdit::LoadingChanged, Once, [this, Once, &Doc](bool Loading) {
            if (Loading)
                return;
            delete Once;
            AttachSpelling(Doc);
        });
        return;
    }
    QString Why;
    const QString Language = SpellingLanguage(Doc, Why);
    if (Language.isEmpty()) {
        ShowNote(Why);
        return;
    }
    std::shared_ptr<TSpeller>& Speller = FSpellers[Language];
    if (!Speller)
        Speller = std::make_shared<TSpeller>(Language, FDictionaryFolders ? FDictionaryFolders() : DictionaryFolders());
    if (!Speller->Ok()) {
        ShowNote(Speller->Error());
        return;
    }
    Doc.Spelling = new TPageSpelling(Doc.Editor, *Doc.PageColouring, Speller);
}

void THtmlForm::ViewSpelling1Execute(QObject* Sender)
{
    if (Sender)
        TProgramState::SetValue("View/Spelling", Action("ViewSpelling1")->isChecked());
    ForEachDocument([this](TPageDocument& Doc) { AttachSpelling(Doc); });
}

void THtmlForm::EditNextMisspelling1Execute(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (!FDoc->Spelling) {
        QString Why = tr("Spelling is off (View > Check Spelling)");
        if (!FDoc->PageColouring)
            Why = tr("Spelling is checked in HTML pages");
        else if (Action("ViewSpelling1")->isChecked())
            SpellingLanguage(*FDoc, Why);
        ShowNote(Why);
        return;
    }
    const QString Note = FDoc->Spelling->GoToNext();
    if (!Note.isEmpty())
        ShowNote(Note);
}

void THtmlForm::AttachTagHelp(TPageDocument& Doc)
{
    delete std::exchange(Doc.TagHelp, nullptr);
    delete std::exchange(Doc.Completion, nullptr);
    Doc.Editor.SetMarks(TRichEdit::TMarkLayer::Tags, {});
    if (!Doc.PageColouring)
        return;
    // "CloseTags=ongt" under [Markwright] also closes a start tag as its ">"
    // is typed; "off" writes no end tags.
    Doc.TagHelp = new TPageTagHelp(Doc.Editor, *Doc.PageColouring,
                                TPageTagHelp::CloseTagsOf(ReadSetting("Markwright", "CloseTags")));
    // "Completion=off" under [Markwright] offers no names as one types.
    if (!TPageCompletion::OffBy(ReadSetting("Markwright", "Completion")))
        Doc.Completion = new TPageCompletion(Doc.Editor, *Doc.PageColouring);
}

void THtmlForm::ToolsSettings1Execute(QObject*)
{
    FSettingsDialog->ReadSettings();
    OfferSpellingLanguages();
    FSettingsDialog->ColouringBox->setCurrentIndex(
        FSettingsDialog->ColouringBox->findData(Action("ViewClassicColouring1")->isChecked() ? "classic" : "page"));
    const QString Language = ReadSetting("Markwright", "SpellingLanguage");
    if (FSettingsDialog->exec() != QDialog::Accepted)
        return;
    FSettingsDialog->WriteSettings();
    ApplySettings();
    if (const QString Chosen = ReadSetting("Markwright", "SpellingLanguage"); Chosen != Language)
        ChooseSpellingLanguage(Chosen);
}

// The colouring's choice is the View menu's: the setting moves it.
void THtmlForm::ApplySettings()
{
    ReadViewSettings();
    ForEachDocument([this](TPageDocument& Doc) { ApplyViewTo(Doc); });
    UpdateTabBar();
    const bool Classic = ReadSetting("Markwright", "Colouring").compare("classic", Qt::CaseInsensitive) == 0;
    if (Action("ViewClassicColouring1")->isChecked() != Classic)
        Action("ViewClassicColouring1")->trigger();
    else
        ForEachDocument([this](TPageDocument& Doc) { AttachTagHelp(Doc); });
}

void THtmlForm::EditMatchingTag1Execute(QObject* Sender)
{
    Q_UNUSED(Sender);
    const QString Note = FDoc->TagHelp ? FDoc->TagHelp->GoToPartner() : NoTagHelpNote();
    if (!Note.isEmpty())
        ShowNote(Note);
}

void THtmlForm::EditSelectElement1Execute(QObject* Sender)
{
    Q_UNUSED(Sender);
    const QString Note = FDoc->TagHelp ? FDoc->TagHelp->SelectElement() : NoTagHelpNote();
    if (!Note.isEmpty())
        ShowNote(Note);
}

void THtmlForm::EditExpandAbbreviation1Execute(QObject*)
{
    ShowNote(FDoc->TagEdits ? FDoc->TagEdits->ExpandAbbreviation() : NoTagEditsNote());
}

void THtmlForm::EditToggleComment1Execute(QObject*)
{
    ShowNote(FDoc->TagEdits ? FDoc->TagEdits->ToggleComment() : NoTagEditsNote());
}

void THtmlForm::EditWrapTag1Execute(QObject*)
{
    if (!FDoc->TagEdits) {
        ShowNote(NoTagEditsNote());
        return;
    }
    const QString Typed = FWrapTagDialog(FLastWrapTag);
    if (Typed.trimmed().isEmpty())
        return;
    FLastWrapTag = Typed.trimmed();
    ShowNote(FDoc->TagEdits->Wrap(Typed));
    FEditor->setFocus();
}

void THtmlForm::EditRemoveTags1Execute(QObject*)
{
    ShowNote(FDoc->TagEdits ? FDoc->TagEdits->Unwrap() : NoTagEditsNote());
}

QString THtmlForm::NoTagEditsNote()
{
    return tr("Tags are edited in HTML pages under the page colouring (View > Classic Colouring off)");
}

void THtmlForm::EditComplete1Execute(QObject*)
{
    if (FDoc->Completion)
        ShowNote(FDoc->Completion->Complete());
    else if (FDoc->PageColouring)
        ShowNote(tr("Completion is turned off in the settings (Completion=off)"));
    else
        ShowNote(tr("Names are completed in HTML pages under the page colouring (View > Classic Colouring off)"));
}

QString THtmlForm::NoTagHelpNote()
{
    return tr("Tags are matched in HTML pages under the page colouring (View > Classic Colouring off)");
}

std::string THtmlForm::ColouredDocument(const QString& Text) const
{
    return FDoc->PageColouring ? PageRtfDocument(Text.toStdU16String()) : HtmlRtfDocument(Text.toStdU16String());
}

// The looks go on run by run, the text untouched: each line keeps its own
// break and each lone CR its mark. The undo history starts again, as after
// opening the page: no undo step brings back the looks of the other
// colouring.
void THtmlForm::Recolour(TPageDocument& Doc)
{
    QTextDocument& Document = *Doc.Editor.document();
    const bool Modified = Doc.Editor.Modified();
    const std::vector<TRtfRun> Runs = ReadRtf(ColouredDocument(Doc.Editor.FileTextBetween(0, Doc.Editor.TextLength())));
    const TPageText Page = Doc.Editor.Page();
    Document.setUndoRedoEnabled(false);
    QTextCursor Range(&Document);
    Range.beginEditBlock();
    int Index = 0;
    for (const TRtfRun& Run : Runs) {
        const int Length = static_cast<int>(Run.Text.size());
        if (Length == 0)
            continue;
        Range.setPosition(Page.PositionOfTextIndex(Index));
        Range.setPosition(Page.PositionOfTextIndex(Index + Length - 1) + 1, QTextCursor::KeepAnchor);
        SetLook(Range, CharFormatOf(Run.Format));
        Index += Length;
    }
    Range.endEditBlock();
    Document.setUndoRedoEnabled(true);
    Doc.Editor.SetModified(Modified);
}

void THtmlForm::ViewClassicColouring1Execute(QObject* Sender)
{
    if (!Sender)
        return;
    TProgramState::SetValue(ClassicColouringKey, Action("ViewClassicColouring1")->isChecked());
    ForEachDocument([this](TPageDocument& Doc) {
        FollowColouring(Doc, Doc.FileName);
        Recolour(Doc);
    });
}

// The pictures drawn in the palette's text colour follow a change of the
// palette while the program runs; the edit control follows it itself.
void THtmlForm::changeEvent(QEvent* Event)
{
    QMainWindow::changeEvent(Event);
    if (Event->type() != QEvent::PaletteChange && Event->type() != QEvent::ApplicationPaletteChange)
        return;
    for (QAction* A : std::as_const(FActions))
        if (const QVariant Image = A->property("imageIndex"); Image.isValid())
            A->setIcon(ActionPicture(Image.toInt(), palette()));
}

void THtmlForm::FillRecentFilesMenu()
{
    FRecentMenu->clear();
    const QStringList Files = TProgramState::RecentFiles();
    for (int I = 0; I < Files.size(); ++I) {
        const QString File = Files[I];
        QAction* Item = FRecentMenu->addAction(QString("&%1 %2").arg((I + 1) % 10).arg(File));
        Item->setStatusTip(File);
        connect(Item, &QAction::triggered, this, [this, File] {
            Guarded(this, [&] {
                if (!OneDocumentPerWindow() || QuerySaveChanges())
                    OpenFile(File);
            });
        });
    }
    if (Files.isEmpty())
        FRecentMenu->addAction("No recent files")->setEnabled(false);
}

// Each file dropped opens in a tab of its own; one document per window
// opens the first of them.
bool THtmlForm::OpenDroppedFiles(const QList<QUrl>& Urls)
{
    const QStringList Files = LocalFiles(Urls);
    if (Files.isEmpty())
        return false;
    if (OneDocumentPerWindow()) {
        Guarded(this, [&] {
            if (QuerySaveChanges())
                OpenFile(Files.constFirst());
        });
        return true;
    }
    for (const QString& File : Files)
        Guarded(this, [&] { OpenFile(File); });
    return true;
}

void THtmlForm::dragEnterEvent(QDragEnterEvent* Event)
{
    if (!LocalFiles(Event->mimeData()->urls()).isEmpty())
        Event->acceptProposedAction();
}

void THtmlForm::dropEvent(QDropEvent* Event)
{
    if (OpenDroppedFiles(Event->mimeData()->urls()))
        Event->acceptProposedAction();
}

// The first run keeps the window's designed size and place.
void THtmlForm::RestoreWindowState()
{
    const QByteArray Geometry = TProgramState::Value(GeometryKey).toByteArray();
    if (!Geometry.isEmpty())
        restoreGeometry(Geometry);
}

void THtmlForm::SaveWindowState() const
{
    TProgramState::SetValue(GeometryKey, saveGeometry());
}
