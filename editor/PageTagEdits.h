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

#include "parse/Abbreviations.h"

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

private:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // The abbreviation behind the caret expanded in place; false when the
    // caret stands behind none.
    bool Expand(TLoneNames LoneNames);
    TPageState StateAt(int Line, int Column) const;

    TRichEdit& FEditor;
    TPageColouring& FColouring;
};
