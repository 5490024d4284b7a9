// TPageTagEdits: the commands that edit a page's tags under the page
// colouring: expanding the abbreviation behind the caret (also by Tab, where
// the caret stands behind one in the page's text), commenting out and in,
// wrapping a stretch in an element and taking an element's tags away.
//
// Each is one undo step, and each says in a note for the status bar why it
// did nothing when it does nothing; the page tokenizer says where the caret
// is, so that nothing is expanded or wrapped inside a tag, a script, a style
// sheet or a comment.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "parse/Abbreviations.h"
#include "parse/TagEdits.h"
#include "platform/PageText.h"

class TRichEdit;
class TPageColouring;
class TPageState;
struct TPagePoint;

class TPageTagEdits : public QObject {
    Q_OBJECT

public:
    // Attached to the page colouring and owned by it.
    TPageTagEdits(TRichEdit& Editor, TPageColouring& Colouring);

    // Replaces the abbreviation behind the caret by its markup; what stopped
    // it when it could not.
    QString ExpandAbbreviation();
    // Comments the selection, or the caret's line, out as the language at
    // its start writes a comment; where it is a comment, comments it in.
    QString ToggleComment();
    // Puts the selection, or else the word at the caret, into an element
    // whose start tag is Typed ("a href=\"\""); the caret goes into the
    // first empty attribute value, else behind the content.
    QString Wrap(const QString& Typed);
    // Takes away the start and end tags of the element at the caret (the
    // one whose tag the caret is in, else the innermost one open there),
    // keeping what it holds.
    QString Unwrap();

private:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool ListShown() const;
    // The abbreviation behind the caret expanded in place; false when the
    // caret stands behind none.
    bool Expand(TLoneNames LoneNames);
    TPageState StateAt(int Line, int Column) const;
    // The markup or style sheet comment that Place is in, from its start to
    // behind its end, over as many lines as it takes, as indexes of the text.
    struct TCommentSpan {
        int Start;
        int End;
        TCommentKind Kind;
    };
    std::optional<TCommentSpan> CommentAround(TTextPlace Place) const;
    // Whether a tag may begin at the point: in the page's text, in no tag.
    bool InPageText(int Line, int Column) const;
    int PositionOf(const TPagePoint& Point) const;
    // Replaces the text between the control's positions Start and End by
    // Text in one undo step; the replacement is selected when Select, else
    // the caret goes Caret units into it.
    void Replace(int Start, int End, const QString& Text, bool Select, int Caret);

    TRichEdit& FEditor;
    TPageColouring& FColouring;
};
