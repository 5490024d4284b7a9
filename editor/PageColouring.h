// TPageColouring: keeps an HTML page looking as a fresh load of its text
// would, after any edit, undo, redo, paste, drop or Replace All.
//
// Each line keeps the page tokenizer's state at its end (a number, see
// TPageStates). A change recolours from its first line on, from the state the
// line before ended in, and stops at the first line past the change that ends
// in the state it ended in before: typing in a paragraph recolours its line,
// typing "<script>" recolours up to the next "</script>". A format is changed
// only where a character looks otherwise, inside the undo step of the change
// that caused it, so that an undo step is always the user's edit; an undo or
// a redo brings its formats back with its text. Recolouring that reaches far
// goes on in slices while the window answers.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTextCharFormat>
#include <QTimer>
#include <array>
#include <memory>

#include "parse/PageLexer.h"

class TRichEdit;
class TPageText;
class TPageLines;

class TPageColouring : public QObject {
    Q_OBJECT

public:
    // Attached to Editor and owned by it; the page's lines are looked at
    // from the first on, in slices.
    explicit TPageColouring(TRichEdit& Editor);
    ~TPageColouring() override;

    // Whether lines are still waiting to be looked at.
    bool Busy() const { return FNext >= 0; }
    // Whether the state Line begins in is known without reading the lines
    // above it: the colouring has looked at them since they last changed.
    // Until then Lines() reads them, up to a whole page just opened.
    bool Reached(int Line) const { return FNext < 0 || FNext >= Line; }
    // Looks at every line still waiting, at once.
    void Finish();
    // The page's lines as the tag searches read them, each line from the
    // state the line before ended in, as kept here; a line whose state is
    // not known yet is read from the nearest one before it that is.
    const TPageLines& Lines() const { return *FLines; }

private:
    void ColourKey();
    void Changed(int Position, int Removed, int Added);
    void ReadWholePage();
    void Schedule(int First, int Last);
    // Colours lines from FNext on until none waits or Until has passed;
    // ChangeOnly, until the lines of the change are, the rest left to the
    // slices.
    void ColourLines(const QElapsedTimer& Clock, qint64 Until, bool ChangeOnly = false);
    // Colours Line from State, leaving State at its end, where Look its
    // formats are looked at; true when the line ended in the state it ended
    // in before.
    bool ColourLine(const TPageText& Page, int Line, TPageState& State, bool Look);
    bool Ended(const TPageText& Page, int Line, const TPageState& State);
    void Paint(int Start, int End, const QTextCharFormat& Look);

    class TLines;

    TRichEdit& FEditor;
    std::unique_ptr<TPageLines> FLines;
    std::array<QTextCharFormat, PageTokenCount> FLooks;
    // The next line to colour, -1 when none waits; the lines up to FMustReach
    // are coloured whatever state they end in (their text changed).
    int FNext = -1;
    int FMustReach = -1;
    // The colouring goes on to the page's last line, the formats of the lines
    // behind FMustReach trusted while no edit has come since it began.
    bool FWholePage = false;
    bool FTrusted = false;
    // Where that reading goes on once the lines of an edit made on its way
    // are coloured; -1 when nothing waits there.
    int FResume = -1;
    int FLineCount = 0;
    bool FPainting = false;
    // The key whose change is being reported coloured itself.
    bool FKeyColoured = false;
    int FBlockCount = 0;
    QTimer FSlices;
};
