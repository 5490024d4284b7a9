// TPageTagHelp: help with tags on a page under the page colouring.
//
// Typing "</" writes the end tag of the element still open at the caret;
// with the setting CloseTags=ongt, typing the ">" of a start tag also writes
// its end tag behind the caret. Either goes into the undo step of the key
// that caused it. Never in a script, a style sheet, a comment or a quoted
// value: the page tokenizer says where the caret is.
//
// With the caret in a start or end tag, the tag and its partner are marked
// (the edit control's extra selections: no format of the document, no undo
// step). The search for the partner reads only so many lines, so that a
// caret move costs little on any page; the commands search the whole page.
#pragma once

#include <QObject>
#include <QString>

class TRichEdit;
class TPageColouring;
struct TPagePoint;

class TPageTagHelp : public QObject {
    Q_OBJECT

public:
    // How end tags are written as one types.
    enum class TCloseTags { Off, OnSlash, OnGreaterThan };
    // The setting's value, as the settings file spells it ("off", "onslash",
    // "ongt"); anything else is the default, OnSlash.
    static TCloseTags CloseTagsOf(const QString& Setting);

    // Attached to the page colouring and owned by it.
    TPageTagHelp(TRichEdit& Editor, TPageColouring& Colouring, TCloseTags CloseTags);

    // The partner of the tag at the caret is looked for this many lines away
    // at most as the caret moves.
    static constexpr size_t MarkReach = 2000;
    // Nor on a line longer than this (a page written as one line): reading
    // it whole at every caret move would cost more than a move may.
    static constexpr int LongestMarkedLine = 100000;

    // Marks the tag at the caret and its partner now (as a caret move
    // does, once the events are handled).
    void MarkTags();
    // Moves the caret to the partner of the tag at the caret; what stopped
    // it, for the status bar, when it could not.
    QString GoToPartner();
    // Selects the element around the selection: the one at the caret, then
    // the one around it. What stopped it, when nothing was selected.
    QString SelectElement();

private:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void KeyTyped();
    void CloseOnSlash(int Line, int Column);
    void CloseOnGreaterThan(int Line, int Column);
    void Insert(const QString& Text, bool CaretBehind);
    int PositionOf(const TPagePoint& Point) const;
    TPagePoint PointOf(int Position) const;

    TRichEdit& FEditor;
    TPageColouring& FColouring;
    TCloseTags FCloseTags;
    // The character of the key being typed, until its edit is reported.
    QChar FTyping;
    bool FKeyEdited = false;
    bool FMarkDue = false;
};
