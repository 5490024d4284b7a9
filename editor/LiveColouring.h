// TLiveColouring: colours the tag, entity or word at the caret after every
// change of an edit control's text. It attaches itself to the control and
// needs nothing else: the main window only creates it.
#pragma once

#include <QObject>
#include <QString>

#include "editor/CaretRange.h"
#include "editor/ReplaceAll.h"

class TRichEdit;

class TLiveColouring : public QObject {
    Q_OBJECT

public:
    // Attached to Editor and owned by it.
    explicit TLiveColouring(TRichEdit& Editor);

    // While not enabled it colours nothing: another colouring has the page.
    void SetEnabled(bool Value) { FEnabled = Value; }

    // The change handler: colours the range at the caret unless the change
    // was an undo or a redo, which bring their formats back themselves.
    void EditorChange();
    // Colours a key's change, called inside the key's edit block. Moving
    // the caret colours nothing: no handler answers a selection change.
    void ColourKeyEdit();
    // The change now being made coloured itself (Replace All colours each
    // replacement as it makes it): it is not coloured again at the caret.
    void ChangeColoured() { FChangeColoured = true; }

    // Finds the range at the caret, sets TagStart and TagEnd, and returns its
    // text.
    QString GetTagAtCaret();
    static bool IsTagOrEntity(const QString& Text);
    // Formats the range of the last GetTagAtCaret as Text asks.
    void HighlightTag(const QString& Text);
    // How a range is formatted, from the ends of its text.
    TRangeLook LookOf(const TTagEnds& Ends) const;

    // The last range, counted from 1 with one character per line break: it
    // starts at TagStart and holds TagEnd - TagStart characters.
    int TagStart() const { return FRange.Start + 1; }
    int TagEnd() const { return FRange.End + 1; }

private:
    TRichEdit& FEditor;
    bool FEnabled = true;
    // The last range, cut at both ends of the text when it is formatted.
    TCaretRange FRange;
    // Set while HighlightTag formats: its own changes are not coloured again.
    bool FColouring = false;
    // Set when the change being reported added an undo step.
    bool FChangeRecorded = false;
    // Set when the change being reported was coloured already: a key's, or
    // one that says so.
    bool FChangeColoured = false;
};
