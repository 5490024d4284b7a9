#include "platform/LinesStep.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/LongLines.h"

TLinesSnapshot TLinesSnapshot::Take(const QTextDocument& Document, int Start, int End)
{
    TLinesSnapshot Lines;
    Lines.FText.reserve(End - Start);
    for (QTextBlock Block = Document.findBlock(Start); Block.isValid() && Block.position() <= End;
         Block = Block.next()) {
        Lines.FBlocks.push_back({Block.blockFormat(), Block.charFormat(), Lines.FFragments.size()});
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            Lines.FText += Fragment.text();
            Lines.FFragments.push_back({Fragment.length(), Fragment.charFormat()});
        }
    }
    return Lines;
}

// The text goes in as it is held: it holds no character that Qt would take
// for a line break, and no stand-in is made again.
void TLinesSnapshot::PutInto(QTextDocument& Document, int Start, int End) const
{
    QTextCursor Cursor(&Document);
    Cursor.beginEditBlock();
    Cursor.setPosition(Start);
    Cursor.setPosition(End, QTextCursor::KeepAnchor);
    Cursor.removeSelectedText();
    qsizetype From = 0;
    for (size_t B = 0; B < FBlocks.size(); ++B) {
        if (B == 0)
            Cursor.setBlockFormat(FBlocks[B].Format);
        else
            Cursor.insertBlock(FBlocks[B].Format, FBlocks[B].SeparatorFormat);
        const size_t Last = B + 1 < FBlocks.size() ? FBlocks[B + 1].FirstFragment : FFragments.size();
        for (size_t F = FBlocks[B].FirstFragment; F < Last; ++F) {
            Cursor.insertText(QString::fromRawData(FText.constData() + From, FFragments[F].Length),
                              FFragments[F].Format);
            From += FFragments[F].Length;
        }
    }
    Cursor.endEditBlock();
}

TLinesStep::TLinesStep(QTextDocument& Document, int Start, int End, std::function<void(int)> PlaceCaret)
    : FDocument(Document), FPlaceCaret(std::move(PlaceCaret))
{
    FStart = FirstBlockOfLine(Document.findBlock(Start)).position();
    const QTextBlock Last = LastBlockOfLine(Document.findBlock(End));
    const int LinesEnd = Last.position() + Last.length() - 1;
    FTail = Document.characterCount() - LinesEnd;
    FOther = TLinesSnapshot::Take(Document, FStart, LinesEnd);
}

TLinesStep::~TLinesStep()
{
    if (FHolder && *FHolder == this)
        *FHolder = nullptr;
}

// Appended inside an edit block of a cursor at the start, the step is a part
// that a later change (the colouring of the caret's tag) can join, and Qt
// adds no command of its own for a caret elsewhere.
void TLinesStep::Append(int Caret, TLinesStep** Holder)
{
    FUndoCaret = Caret;
    FHolder = Holder;
    *Holder = this;
    QTextCursor Start(&FDocument);
    Start.beginEditBlock();
    FDocument.appendUndoItem(this);  // deletes the step when the document keeps no undo history
    Start.endEditBlock();
}

// Should anything else be on top of the history, the undo takes that back
// instead: it is redone, and Change made as any change is, recorded by Qt.
void TLinesStep::Make(const std::function<void()>& Change)
{
    if (!FDocument.isUndoAvailable()) {
        Change();
        return;
    }
    bool Ours = false;
    {
        const QScopedValueRollback<const std::function<void()>*> Making(FChange, &Change);
        const QScopedValueRollback<bool*> Undone(FUndoneInMake, &Ours);
        {
            const QSignalBlocker Quiet(&FDocument);
            FDocument.undo();
        }
        if (Ours) {
            FDocument.redo();
            return;
        }
    }
    FDocument.redo();
    Change();
}

void TLinesStep::undo()
{
    if (FChange) {
        *FUndoneInMake = true;
        return;
    }
    Swap();
    FPlaceCaret(FUndoCaret);
}

void TLinesStep::redo()
{
    if (FChange) {
        (*FChange)();
        return;
    }
    Swap();
    FPlaceCaret(FRedoCaret);
}

// Only the other side is kept: a large change is held once, by the document
// or by the step.
void TLinesStep::Swap()
{
    const int End = FDocument.characterCount() - FTail;
    TLinesSnapshot Now = TLinesSnapshot::Take(FDocument, FStart, End);
    FOther.PutInto(FDocument, FStart, End);
    FOther = std::move(Now);
}
