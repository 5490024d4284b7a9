// An undo step of our own for a change of whole lines that is too large for
// Qt to record.
//
// Qt records every insertion as a command of its own, one for each piece of
// text in a format of its own and one for each line break: a paste of 20 MB
// of coloured HTML is millions of them, more memory than the text itself,
// and an undo that takes them back one by one. Such a change is made inside
// a TLinesStep instead, which Qt keeps as one item: undo puts back the lines
// as they were, exactly (their text, their characters' and their blocks'
// formats: the marks of the file's characters, the lines' own breaks, the
// pieces of long lines), and redo the lines as the change left them.
#pragma once

#include <QAbstractUndoItem>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>
#include <functional>
#include <vector>

class QTextDocument;

// Whole lines of a document as they are held: each block's text, the format
// of each of its fragments, and the block's own format; of each block after
// the first, the format of the separator before it.
class TLinesSnapshot {
public:
    // [Start, End): Start the position of a block, End the end of a block's
    // text (its separator's position, or the end of the document).
    static TLinesSnapshot Take(const QTextDocument& Document, int Start, int End);
    // Puts the lines in place of [Start, End), which is as Take gives it.
    void PutInto(QTextDocument& Document, int Start, int End) const;
    bool Empty() const { return FBlocks.empty(); }

private:
    struct TFragment {
        int Length;
        QTextCharFormat Format;
    };
    struct TBlock {
        QTextBlockFormat Format;
        QTextCharFormat SeparatorFormat;
        size_t FirstFragment;
    };
    QString FText;
    std::vector<TFragment> FFragments;
    std::vector<TBlock> FBlocks;
};

// A step of whole lines: from the first block of a line to the end of the
// last block of a line, all that a change made through Make may touch.
// The document owns the step once it is appended (Append); it must stay on
// top of the undo history while changes are made through it.
class TLinesStep : public QAbstractUndoItem {
public:
    // The lines from the one that holds Start to the one that holds End, as
    // they are now, are what undo brings back. An undo or a redo of the step
    // asks PlaceCaret for the caret where the step leaves it: Qt puts it at
    // the end of what changed, which for whole lines is the end of a line.
    TLinesStep(QTextDocument& Document, int Start, int End, std::function<void(int)> PlaceCaret);
    ~TLinesStep() override;

    // Appends the step to the document's undo history as a step of its own;
    // an undo puts the caret back at Caret. Holder is set to the step, and
    // to null when the document lets the step go.
    void Append(int Caret, TLinesStep** Holder);
    // The holder no longer follows the step.
    void Detach() { FHolder = nullptr; }
    // Makes Change, which edits only within the step's lines, part of the
    // step, with no undo command of Qt's own: Qt makes none while it undoes
    // or redoes an item of ours, so the step is undone (doing nothing) and
    // redone (making Change). Whatever is told of the change is told as of
    // any other change of the text; only the undo being undone goes untold.
    void Make(const std::function<void()>& Change);
    // Where a redo puts the caret: behind the change, which Make cannot know.
    void SetRedoCaret(int Caret) { FRedoCaret = Caret; }

    void undo() override;
    void redo() override;

private:
    void Swap();

    QTextDocument& FDocument;
    int FStart;
    int FTail;  // characters from the end of the lines to the end of the document
    // The lines as the other side of the step has them.
    TLinesSnapshot FOther;
    const std::function<void()>* FChange = nullptr;  // inside Make
    bool* FUndoneInMake = nullptr;
    std::function<void(int)> FPlaceCaret;
    int FUndoCaret = -1, FRedoCaret = -1;
    TLinesStep** FHolder = nullptr;
};
