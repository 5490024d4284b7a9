// TPageCheckPanel: the markup's mistakes in the page, as HTML Tidy reports
// them, in a panel docked to the window. Check Page runs Tidy on a copy of
// the text on a thread of its own; the window goes on answering meanwhile.
//
// Each message keeps its place in the page as a text cursor, so that the
// line and column it shows, and where double-click or Enter puts the caret,
// follow the edits made since. A page changed while it was being checked is
// checked again as it is now; a page replaced as a whole (another file
// opened) empties the list.
#pragma once

#include <QDockWidget>
#include <QTextCursor>
#include <functional>
#include <vector>

#include "parse/PageCheck.h"
#include "platform/LineNumbers.h"

class QThread;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TRichEdit;

class TPageCheckPanel : public QDockWidget {
    Q_OBJECT

public:
    TPageCheckPanel(TRichEdit& Editor, QWidget* Parent);
    ~TPageCheckPanel() override;

    // Checks the page as it is now; the list is replaced when the check ends.
    // While one is running, it is run again once it ends.
    void Run();
    bool Running() const { return FWorker != nullptr; }
    QTreeWidget& List() const { return *FList; }
    // Puts the caret at the place of the list's row Row.
    void GoToRow(int Row);

    // Told what the check found, for the status bar.
    std::function<void(const QString&)> FNote;
    // Given the errors and warnings of the list, for the line-number margin;
    // none once the list is emptied.
    std::function<void(QList<TMarginMark>)> FMark;

signals:
    // The list holds the messages of a check of the page as it is.
    void Checked(int Count);

private:
    void Fill(const std::vector<TPageMessage>& Messages);
    void ShowPlaces();
    void PageChanged(int Position, int Removed, int Added);

    TRichEdit& FEditor;
    QTreeWidget* FList = nullptr;
    QThread* FWorker = nullptr;
    bool FChangedMeanwhile = false;
    bool FRunAgain = false;
    // The place of each row; a null cursor for a message about the whole page.
    std::vector<QTextCursor> FPlaces;
    QTimer* FShowPlaces = nullptr;
    int FCharacters = 0;
};
