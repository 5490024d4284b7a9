// TPageSpelling: the misspelled words of an HTML page under the page
// colouring, underlined in red waves.
//
// What is spelled is what a reader reads (see parse/SpellingStretches.h).
// The underlines are the edit control's extra selections: no format of the
// document, no undo step, nothing that a copy, a print or a save carries.
// The lines on screen are checked first, the rest of the page in slices of a
// few milliseconds while the window answers; an edit rechecks its lines, and
// the lines after it only as far as the page tokenizer reads them otherwise
// than before (typing "<script>" turns the text behind it into a script).
#pragma once

#include <QObject>
#include <QTextEdit>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "parse/PageLexer.h"

class QMenu;
class TRichEdit;
class TPageColouring;
class TSpeller;

class TPageSpelling : public QObject {
    Q_OBJECT

public:
    // Attached to the page colouring and owned by it.
    TPageSpelling(TRichEdit& Editor, TPageColouring& Colouring, std::shared_ptr<TSpeller> Speller);
    ~TPageSpelling() override;

    // The time a slice of the background check may take.
    static constexpr int SliceMs = 4;

    // The language of Page's <html lang="...">, empty where none is given.
    static QString PageLanguage(const QString& Page);

    // Whether lines still wait to be checked.
    bool Busy() const;
    // Checks every line still waiting, at once.
    void Finish();
    // Selects the next misspelled word behind the caret, from the page's
    // start when none is; what stopped it, for the status bar.
    QString GoToNext();
    // Puts the suggestions for the misspelled word at Position first in
    // Menu, with Ignore and Add to Dictionary; nothing where none is there.
    void AddToMenu(QMenu& Menu, int Position);
    TSpeller& Speller() { return *FSpeller; }
    // Every misspelled word found so far, in the page's order. Only those
    // about the screen are underlined: a page full of mistakes would have
    // the control go through all of their marks at every key.
    QList<QTextCursor> Misspelled() const;

private:
    struct TLine {
        bool Checked = false;
        size_t Hash = 0;           // of its text when checked
        TPageState StateBefore;    // the tokenizer's state where it began then
        QList<QTextEdit::ExtraSelection> Marks;
    };

    void Changed(int Position, int Removed, int Added);
    void Slice();
    // Checks Line when its text or the state it begins in changed; true
    // when it was checked.
    bool CheckLine(int Line);
    bool CheckVisible();
    // The first and last lines on the screen.
    std::pair<int, int> VisibleLines() const;
    void ShowMarks();
    // The misspelled word at the control's position Position.
    std::optional<QTextEdit::ExtraSelection> MarkAt(int Position);
    void RecheckAll();

    TRichEdit& FEditor;
    TPageColouring& FColouring;
    std::shared_ptr<TSpeller> FSpeller;
    std::vector<TLine> FLines;
    // The next line the background check looks at, -1 when it has reached
    // the page's end; and from FStopAfter on it stops at the first line that
    // needs no new check.
    int FNext = 0;
    int FStopAfter = -1;
    // Where the check of the page goes on once the lines of an edit made
    // on its way are checked; -1 when nothing waits there.
    int FResume = -1;
    // The next line to check once Line has been, -1 when the check is done.
    int NextAfter(int Line, bool Checked);
    QTimer FSlices;
    QTextCharFormat FLook;
};
