// TScreenColours: shows the colours of an edit control's text in colours
// that keep their contrast on the control's palette (ScreenColourOf). The
// document keeps the colours of the style table, so that copy, print and
// save give them as they are; the screen's colours lie over them, as a
// syntax highlighter's do, and are no change of the document nor an undo
// step.
#pragma once

#include <QPalette>
#include <QSyntaxHighlighter>

class QPlainTextEdit;

class TScreenColours : public QSyntaxHighlighter {
public:
    // Owned by Editor.
    explicit TScreenColours(QPlainTextEdit& Editor);

    // Takes the control's palette: lies over the document while the palette
    // changes some colour of the style table, and leaves it alone otherwise
    // (a light palette), when it costs nothing.
    void FollowPalette();

protected:
    void highlightBlock(const QString& Text) override;

private:
    QPlainTextEdit& FEditor;
    QPalette FPalette;
};
