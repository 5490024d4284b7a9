// TPageCompletion: completion of names as one types an HTML page under the
// page colouring. After "<" the element names; inside a start tag, from an
// attribute's first letter, the attributes of that element and the global
// ones; inside the value of an attribute that takes keywords (type, rel,
// target, method, ...), from its quote, its keywords; after "&" the names of
// character references. Never in a script, a style sheet or a comment: the
// page tokenizer says where the caret is.
//
// The list follows what is typed, filtering its names; Up and Down choose,
// Enter or Tab puts the chosen name in place of what was typed of it,
// Escape closes the list. While the list is hidden it takes no key.
// Accepting goes into the undo step of the keys just typed, so that one
// undo takes back the name and what was typed of it; shown by the command
// (Ctrl+Space) with no key typed before it, it is an undo step of its own.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "parse/CompletionPlace.h"

class QListView;
class QTimer;
class TNameList;
class TRichEdit;
class TPageColouring;

class TPageCompletion : public QObject {
    Q_OBJECT

public:
    // Whether the settings' value ("Completion=off" under [Markwright])
    // turns completion off; anything else leaves it on.
    static bool OffBy(const QString& Setting);

    // Attached to the page colouring and owned by it.
    TPageCompletion(TRichEdit& Editor, TPageColouring& Colouring);

    // Shows the names that fit at the caret; what stopped it, for the
    // status bar, when none does.
    QString Complete();
    bool Shown() const;
    // The names the list shows, in its order, and the chosen one.
    QStringList Offered() const;
    QString Chosen() const;

    // A tag that began more than this many lines before the caret's gets no
    // attributes offered: the place is read from where it began.
    static constexpr int TagReach = 50;

private:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool TakeKey(const class QKeyEvent& Key);
    void KeyTyped();
    // The list that a key would open, once the page colouring has read the
    // lines above the caret's.
    void Waited();
    void CaretMoved();
    // The place at the caret, read from the page.
    TCompletionPlace PlaceAtCaret() const;
    // Shows the list for Place, or hides it when nothing fits; false then.
    bool Show(const TCompletionPlace& Place);
    void PlaceList();
    void Hide();
    void Accept();
    void Step(int Rows);

    TRichEdit& FEditor;
    TPageColouring& FColouring;
    QListView* FList;
    TNameList* FNames;
    // What the list was shown for: its kind, and the control's position
    // where the word begins.
    TCompletionPlace FPlace;
    int FWordStart = -1;
    // The character of the key being typed, until its edit is reported.
    QChar FTyping;
    bool FKeyEdited = false;
    // Where the last typed key left the caret, and the undo steps then: an
    // accept there joins the key's step.
    int FKeyCaret = -1;
    int FKeySteps = -1;
    bool FAccepting = false;
    // Where the word that a key began starts, while its list waits for the
    // colouring; -1 when none waits.
    int FWaitingStart = -1;
    QTimer* FWaiting;
};
