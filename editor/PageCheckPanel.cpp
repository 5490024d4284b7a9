// The Check Page panel and the Tools menu's Check Page command.
#include "editor/PageCheckPanel.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "editor/Markwright.h"
#include "editor/PageDocument.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"

namespace {

// Runs the page check on a worker thread and lists its messages in a dock panel, each row tied to
// a text cursor so that its line and column follow later edits. Run copies the editor's text into
// a thread. When the thread finishes, the result is dropped and the check runs again if the text
// changed or another run was asked for meanwhile; otherwise Fill builds the rows, the margin marks
// and the status note. PageChanged tracks the document's character count, flags changes made
// during a run, clears everything when the whole text is replaced, and otherwise restarts a 100 ms
// timer that redraws the line and column cells. The window's Check Page command makes one panel
// per document on first use and wires its note and mark callbacks.
enum TColumn { LineColumn, ColumnColumn, SeverityColumn, MessageColumn };

// Errors get the critical icon, Warning and Access the warning icon; Info falls through to the
// information icon.
QIcon SeverityIcon(TPageSeverity Severity)
{
    QStyle* Style = QApplication::style();
    switch (Severity) {
    case TPageSeverity::Error: return Style->standardIcon(QStyle::SP_MessageBoxCritical);
    case TPageSeverity::Warning:
    case TPageSeverity::Access: return Style->standardIcon(QStyle::SP_MessageBoxWarning);
    case TPageSeverity::Info: break;
    }
    return Style->standardIcon(QStyle::SP_MessageBoxInformation);
}

} // namespace

TPageCheckPanel::TPageCheckPanel(TRichEdit& Editor, QWidget* Parent)
    : QDockWidget(tr("Check Page"), Parent), FEditor(Editor)
{
    setObjectName("PageCheckPanel");
    FList = new QTreeWidget(this);
    FList->setObjectName("PageCheckList");
    FList->setColumnCount(4);
    FList->setHeaderLabels({tr("Line"), tr("Column"), tr("Severity"), tr("Message")});
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    FList->setAllColumnsShowFocus(true);
    FList->header()->setStretchLastSection(true);
    setWidget(FList);
    // Double-click and Enter.
    connect(FList, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* Item) { GoToRow(FList->indexOfTopLevelItem(Item)); });

    FShowPlaces = new QTimer(this);
    FShowPlaces->setSingleShot(true);
    FShowPlaces->setInterval(100);
    connect(FShowPlaces, &QTimer::timeout, this, &TPageCheckPanel::ShowPlaces);
    // The count before any change, kept so that PageChanged can tell when a change removed the
    // whole text.
    FCharacters = FEditor.document()->characterCount();
    connect(FEditor.document(), &QTextDocument::contentsChange, this, &TPageCheckPanel::PageChanged);
}

TPageCheckPanel::~TPageCheckPanel()
{
    // Its result has nowhere to go; the thread only reads its own copy.
    if (FWorker)
        FWorker->wait();
}

void TPageCheckPanel::Run()
{
    // Only one thread at a time: a request during a run sets a flag that the finished handler acts
    // on.
    if (FWorker) {
        FRunAgain = true;
        return;
    }
    FChangedMeanwhile = false;
    FRunAgain = false;
    const QString Text = FEditor.Text();
    auto Result = std::make_shared<std::vector<TPageMessage>>();
    // The thread works on its own copy of Text and writes Result, which the finished handler reads
    // only after the thread has ended.
    FWorker = QThread::create([Text, Result] { *Result = CheckPage(Text.toStdString()); });
    FWorker->setParent(this);
    // The context object lives in the panel's thread, so this handler runs there, not on the
    // worker.
    connect(FWorker, &QThread::finished, this, [this, Result] {
        FWorker->deleteLater();
        FWorker = nullptr;
        // Its places are in a text that is no longer there.
        if (FChangedMeanwhile || FRunAgain) {
            Run();
            return;
        }
        Fill(*Result);
    });
    FWorker->start(QThread::LowPriority);
}

void TPageCheckPanel::Fill(const std::vector<TPageMessage>& Messages)
{
    FList->clear();
    FPlaces.clear();
    const TPageText Page = FEditor.Page();
    QList<QTreeWidgetItem*> Items;
    QList<TMarginMark> Marks;
    int Problems = 0;
    for (const TPageMessage& M : Messages) {
        QTextCursor Place;
        if (M.Line > 0) {
            const TPageLine Line = Page.Line(M.Line - 1);
            Place = QTextCursor(FEditor.document());
            Place.setPosition(Line.PositionOf(std::min<int>(M.Offset16, Line.Text.size())));
            if (M.Severity != TPageSeverity::Info)
                Marks.push_back({Place, M.Severity == TPageSeverity::Error ? TMarginMark::Error : TMarginMark::Warning,
                                 QString::fromStdString(M.Text)});
        }
        // FPlaces is kept row for row with the list's items, which ShowPlaces and GoToRow index by
        // row.
        FPlaces.push_back(Place);
        auto* Item = new QTreeWidgetItem;
        Item->setIcon(SeverityColumn, SeverityIcon(M.Severity));
        Item->setText(SeverityColumn, tr(SeverityName(M.Severity)));
        Item->setText(MessageColumn, QString::fromStdString(M.Text));
        Items.append(Item);
        // Info messages are listed but not counted: 2 errors and 3 info notes give "2 problems
        // found".
        Problems += M.Severity != TPageSeverity::Info;
    }
    FList->addTopLevelItems(Items);
    // Line and column come from the cursors, not the message, so they are worked out the same way
    // as after later edits.
    ShowPlaces();
    if (FMark)
        FMark(std::move(Marks));
    for (int Column : {LineColumn, ColumnColumn, SeverityColumn})
        FList->resizeColumnToContents(Column);
    if (!Messages.empty())
        FList->setCurrentItem(FList->topLevelItem(0));
    show();
    raise();
    if (FNote)
        FNote(Problems == 0 ? tr("No problems found")
              : Problems == 1 ? tr("1 problem found")
                              : tr("%1 problems found").arg(Problems));
    emit Checked(int(Messages.size()));
}

// The line and column of each row where its place is now.
void TPageCheckPanel::ShowPlaces()
{
    const TPageText Page = FEditor.Page();
    for (int Row = 0; Row < int(FPlaces.size()); ++Row) {
        QTreeWidgetItem* Item = FList->topLevelItem(Row);
        if (FPlaces[Row].isNull())
            continue;
        const int Position = FPlaces[Row].position();
        Item->setText(LineColumn, QString::number(Page.LineAt(Position).Number + 1));
        Item->setText(ColumnColumn, QString::number(Page.CharacterColumnOf(Position) + 1));
    }
}

void TPageCheckPanel::PageChanged(int Position, int Removed, int)
{
    // characterCount includes the final paragraph separator, so an empty document counts 1.
    const int Before = FCharacters;
    FCharacters = FEditor.document()->characterCount();
    if (FWorker)
        FChangedMeanwhile = true;
    if (FPlaces.empty())
        return;
    // The whole text gone (another page, which comes in after the old one
    // is cleared away): the places mean nothing there.
    // The cursors go once the document has finished telling its own of the
    // change: it is going through them now.
    if (Position == 0 && Before > 1 && (Removed >= Before - 1 || FCharacters <= 1)) {
        QMetaObject::invokeMethod(this, [this] {
            FList->clear();
            FPlaces.clear();
            if (FMark)
                FMark({});
        }, Qt::QueuedConnection);
        return;
    }
    // Restarting the single-shot timer folds a burst of keystrokes into one update, 100 ms after
    // the last.
    FShowPlaces->start();
}

void TPageCheckPanel::GoToRow(int Row)
{
    if (Row < 0 || Row >= int(FPlaces.size()) || FPlaces[Row].isNull())
        return;
    QTextCursor Caret = FEditor.textCursor();
    Caret.setPosition(FPlaces[Row].position());
    FEditor.setTextCursor(Caret);
    FEditor.centerCursor();
    FEditor.setFocus();
}

// ---------------------------------------------------------------------------

void THtmlForm::ToolsCheckPage1Execute(QObject*)
{
    // Without a usable Tidy the note gives the reason and no panel is made.
    if (const std::string Problem = TidyProblem(); !Problem.empty()) {
        ShowNote(QString::fromStdString(Problem));
        return;
    }
    if (!FDoc->CheckPanel) {
        FDoc->CheckPanel = new TPageCheckPanel(*FEditor, this);
        FDoc->CheckPanel->FNote = [this](const QString& Note) { ShowNote(Note); };
        // The marks go to the margin of the page checked, shown or not.
        TLineNumberArea& Margin = *FDoc->LineNumbers;
        FDoc->CheckPanel->FMark = [&Margin](QList<TMarginMark> Marks) { Margin.SetMarks(std::move(Marks)); };
        addDockWidget(Qt::BottomDockWidgetArea, FDoc->CheckPanel);
    }
    FDoc->CheckPanel->show();
    ShowNote(tr("Checking the page..."));
    // On a panel already checking, this only asks for one more run.
    FDoc->CheckPanel->Run();
}
