#include "platform/TypingRuns.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/FileCharacters.h"
#include "platform/LongLines.h"

namespace {

// Backspace takes the selection, else the character before the caret: a
// line break as RemoveSelection takes one, and a character beyond U+FFFF
// whole. (Qt's own takes it whole only when both its halves lie in one
// fragment of the document, and a colouring may give them two: half a
// character would be left, which no encoding can save.)
void ErasePreviousCharacter(QTextCursor& Cursor)
{
    const QTextDocument& Document = *Cursor.document();
    const int At = Cursor.position();
    if (!Cursor.hasSelection() && At >= 2 && Document.characterAt(At - 1).isLowSurrogate() &&
        Document.characterAt(At - 2).isHighSurrogate())
        Cursor.setPosition(At - 2, QTextCursor::KeepAnchor);
    else if (!Cursor.hasSelection() && At > 0 && Cursor.atBlockStart())
        Cursor.setPosition(At - 1, QTextCursor::KeepAnchor);
    if (Cursor.hasSelection())
        RemoveSelection(Cursor);
    else
        Cursor.deletePreviousChar();
}

// Delete: the selection, else the character behind the caret, a line break
// as RemoveSelection takes one.
void EraseNextCharacter(QTextCursor& Cursor)
{
    if (!Cursor.hasSelection() && Cursor.atBlockEnd() && !Cursor.atEnd())
        Cursor.setPosition(Cursor.position() + 1, QTextCursor::KeepAnchor);
    if (Cursor.hasSelection())
        RemoveSelection(Cursor);
    else
        Cursor.deleteChar();
}

// The spaces and tabs that begin the caret's line (its first piece), as far
// as the selection's start.
QString IndentationBefore(const QTextCursor& Caret)
{
    const QTextBlock First = FirstBlockOfLine(Caret.document()->findBlock(Caret.selectionStart()));
    const QString Text = First.text().left(Caret.selectionStart() - First.position());
    qsizetype Length = 0;
    while (Length < Text.size() && (Text[Length] == u' ' || Text[Length] == u'\t'))
        ++Length;
    return Text.left(Length);
}

bool IsBlank(QChar C)
{
    return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n';
}

// Text that Qt's control types in for a key: not a shortcut (Ctrl with or
// without Shift), and a character to show, a tab or a formatting character.
bool IsTypedText(const QKeyEvent* Event)
{
    const QString Text = Event->text();
    if (Text.isEmpty())
        return false;
    const QChar C = Text.front();
    if (C.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers Modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    if (Modifiers == Qt::ControlModifier || Modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return C.isPrint() || C.category() == QChar::Other_PrivateUse || C == u'\t' ||
           (C.isHighSurrogate() && Text.size() > 1 && Text[1].isLowSurrogate());
}

} // namespace

TTypingRuns::TTypingRuns(QPlainTextEdit& Edit, std::function<void()> Edited) : FEdit(Edit), FEdited(std::move(Edited))
{
    FWatches = {
        QObject::connect(&Edit, &QPlainTextEdit::cursorPositionChanged, &Edit,
                         [this] {
                             if (!FInKey)
                                 End();
                         }),
        QObject::connect(Edit.document(), &QTextDocument::contentsChange, &Edit,
                         [this] {
                             if (FInKey)
                                 FKeyChanged = true;
                             else
                                 End();
                         }),
        QObject::connect(&Edit, &QPlainTextEdit::modificationChanged, &Edit, [this] { End(); }),
    };
}

TTypingRuns::~TTypingRuns()
{
    for (const QMetaObject::Connection& Watch : FWatches)
        QObject::disconnect(Watch);
}

// The edit is made here rather than by Qt's own handling of the key, which
// measures the caret against the line's layout as soon as it has changed
// the text: inside an open edit block that layout is not yet redone, and a
// measure of a long wrapped line read past its end.
bool TTypingRuns::Make(const QKeyEvent* Event)
{
    const TEdit Edit = EditOf(Event);
    if (Edit.Kind == TKind::None)
        return false;
    Run(Edit);
    return true;
}

// The keys whose edit is made here, as Qt's control makes it; None for the
// others.
TTypingRuns::TEdit TTypingRuns::EditOf(const QKeyEvent* Event) const
{
    const Qt::KeyboardModifiers Modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    switch (Event->key()) {
    case Qt::Key_Backspace:
        if (Modifiers == Qt::NoModifier || Modifiers == Qt::ShiftModifier)
            return {TKind::ErasingBack, {}, ErasePreviousCharacter};
        return {};
    case Qt::Key_Delete:
        if (Modifiers == Qt::NoModifier)
            return {TKind::ErasingForward, {}, EraseNextCharacter};
        return {};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter too: Qt's control would put in a line separator, which
        // the file would get as a line break that the control does not count.
        if (Modifiers == Qt::NoModifier || Modifiers == Qt::ShiftModifier)
            return {TKind::Typing, Event->text(), [Keep = FKeepIndentation](QTextCursor& C) {
                        const QString Indentation = Keep ? IndentationBefore(C) : QString();
                        RemoveSelection(C);
                        C.insertBlock();
                        if (!Indentation.isEmpty())
                            C.insertText(Indentation, WithoutFileMark(C.charFormat()));
                    }};
        return {};
    default:
        if (FEdit.overwriteMode() || !IsTypedText(Event))
            return {};
        // A typed character takes the format of the one before it, but not
        // the mark of a stand-in for a character of the file.
        return {TKind::Typing, Event->text(), [Text = Event->text()](QTextCursor& C) {
                    QTextCharFormat Typed = WithoutFileMark(C.charFormat());
                    Typed.clearProperty(QTextFormat::ObjectType);
                    RemoveSelection(C);
                    C.insertText(Text, Typed);
                }};
    }
}

// The caret stands on either side of the separator between two pieces of a
// long line, where the line wraps: a key that goes back from the start of a
// piece, or on from the end of one, acts on the character beyond it, and a
// key that types at the start of a piece types at the end of the one before,
// in the format of the character before it: each as in the line held whole.
void TTypingRuns::StepOverJoin(const QKeyEvent* Event)
{
    QTextCursor Caret = FEdit.textCursor();
    const QTextDocument& Document = *FEdit.document();
    const int Key = Event->key();
    const bool Erasing = Key == Qt::Key_Backspace || Key == Qt::Key_Delete;
    const bool Typing = Key == Qt::Key_Return || Key == Qt::Key_Enter || IsTypedText(Event);
    const bool Extending = !Erasing && !Typing && Event->modifiers().testFlag(Qt::ShiftModifier);
    if (Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier) || ((Erasing || Typing) && Caret.hasSelection()))
        return;
    const int At = Caret.position();
    int Over = At;
    if ((Key == Qt::Key_Backspace || Key == Qt::Key_Left || Typing) && IsJoiningSeparator(Document, At - 1))
        Over = At - 1;
    if ((Key == Qt::Key_Delete || Key == Qt::Key_Right) && IsJoiningSeparator(Document, At))
        Over = At + 1;
    if (Over == At)
        return;
    Caret.setPosition(Over, Extending ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    FEdit.setTextCursor(Caret);
}

// The live colouring answers the change of a key that Qt edits for as it
// answers any other. A key that only moved the caret, into a piece or not,
// typed nothing.
void TTypingRuns::Answer(const std::function<void()>& Key)
{
    QTextDocument& Document = *FEdit.document();
    const int From = FEdit.textCursor().selectionStart();
    const int Revision = Document.revision();
    Key();
    const QTextBlock Typed = FEdit.textCursor().block();
    if (Document.revision() == Revision || Typed.position() <= From || !IsContinuation(Typed))
        return;
    QTextCursor Step = FEdit.textCursor();
    Step.joinPreviousEditBlock();
    EndInsertedLines(Document, From, Step.position());
    Step.endEditBlock();
}

// A run ends at a pause, and a typed one where a word begins: a character
// other than a blank typed after a blank.
bool TTypingRuns::Continues(TKind Kind, const QString& Text) const
{
    const QTextCursor Caret = FEdit.textCursor();
    if (Kind != FKind || Caret.hasSelection() || Caret.position() != FCaret || FClock.elapsed() >= TypingPause)
        return false;
    return Kind != TKind::Typing || !IsBlank(FLastTyped) || Text.isEmpty() || IsBlank(Text.front());
}

void TTypingRuns::Run(const TEdit& Edit)
{
    QTextDocument& Document = *FEdit.document();
    QTextCursor Caret = FEdit.textCursor();
    if (Continues(Edit.Kind, Edit.Text))
        Caret.joinPreviousEditBlock();
    else
        Caret.beginEditBlock();
    FKeyChanged = false;
    {
        // The document reports the key's changes when the block ends. A key
        // that changed the text added a step, or in a run changed the length
        // of the text within the step it joined. The control's own caret
        // moves with the edit made through its copy.
        const QScopedValueRollback<bool> InKey(FInKey, true);
        const int Steps = Document.availableUndoSteps(), Length = Document.characterCount();
        const int From = Caret.selectionStart();
        Edit.Make(Caret);
        if (Document.availableUndoSteps() > Steps || Document.characterCount() != Length) {
            EndInsertedLines(Document, From, FEdit.textCursor().position());
            FEdited();
        }
        Caret.endEditBlock();
    }
    FEdit.ensureCursorVisible();
    // A key that changed nothing added no step that a next key could join.
    if (!FKeyChanged) {
        End();
        return;
    }
    FKind = Edit.Kind;
    FCaret = FEdit.textCursor().position();
    if (!Edit.Text.isEmpty())
        FLastTyped = Edit.Text.back();
    FClock.start();
}
