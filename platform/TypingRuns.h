// Keys that change the text, made as undo steps that read as a person types.
//
// Qt records a typed character, and a character taken away by Backspace or
// Delete, as a bare undo step, and each re-formatting by the live colouring
// as one more. Such a key is made here, inside an edit block, and announces
// itself (the Edited callback) before the block ends, so that whatever
// answers the change (the live colouring) joins it: undo never stops at a
// change of formats alone, and the line is laid out once for the key and its
// colour. A key that goes on a run of its kind joins the block of the key
// before, so that a word typed is undone at once, as in other editors.
#pragma once

#include <QChar>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <vector>

class QKeyEvent;
class QPlainTextEdit;
class QTextCursor;

class TTypingRuns {
public:
    // Keys typed within this many milliseconds of each other may make one
    // undo step.
    static constexpr int TypingPause = 1000;

    // Anything but a run's own keys ends the run: a caret moved, a change
    // made otherwise (a command, an undo), a save.
    TTypingRuns(QPlainTextEdit& Edit, std::function<void()> Edited);
    ~TTypingRuns();
    TTypingRuns(const TTypingRuns&) = delete;
    TTypingRuns& operator=(const TTypingRuns&) = delete;

    // Makes the key's edit when it is one of the keys made here (typing,
    // Enter, Backspace, Delete); false for a key left to Qt.
    bool Make(const QKeyEvent* Event);
    // A key or an input method's text that Qt's control edits for: a line
    // break it typed ends a line, as one typed here does.
    void Answer(const std::function<void()>& Key);
    // Puts the caret on the side of the separator between two pieces of a
    // long line that the key acts on.
    void StepOverJoin(const QKeyEvent* Event);
    // Enter begins the new line with the blanks that begin the line it
    // splits, up to the caret.
    void SetKeepIndentation(bool Keep) { FKeepIndentation = Keep; }

private:
    enum class TKind { None, Typing, ErasingBack, ErasingForward };
    struct TEdit {
        TKind Kind = TKind::None;
        QString Text;
        std::function<void(QTextCursor&)> Make;
    };
    TEdit EditOf(const QKeyEvent* Event) const;
    void Run(const TEdit& Edit);
    bool Continues(TKind Kind, const QString& Text) const;
    void End() { FKind = TKind::None; }

    QPlainTextEdit& FEdit;
    std::function<void()> FEdited;
    TKind FKind = TKind::None;
    int FCaret = -1;
    QChar FLastTyped;
    QElapsedTimer FClock;
    bool FInKey = false;
    bool FKeyChanged = false;
    bool FKeepIndentation = false;
    std::vector<QMetaObject::Connection> FWatches;
};
