/*
 * Recolours, on screen only, the text of a plain-text edit control whose colours lack contrast on
 * its palette. FollowPalette decides from the palette whether the highlighter is attached to the
 * editor's document at all. While it is attached, highlightBlock lays a foreground over each
 * fragment whose colour ScreenColourOf changes.
 */
#include "platform/ScreenColours.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include "platform/StyleFormats.h"

TScreenColours::TScreenColours(QPlainTextEdit& Editor) : QSyntaxHighlighter(&Editor), FEditor(Editor)
{
    FollowPalette();
}

void TScreenColours::FollowPalette()
{
    FPalette = FEditor.palette();
    // Detaching on a palette that changes no style colour means no block is highlighted at all.
    QTextDocument* Wanted = PaletteChangesStyleColours(FPalette) ? FEditor.document() : nullptr;
    if (document() != Wanted)
        setDocument(Wanted);
    // At once, not when the window next waits for events.
    if (Wanted)
        rehighlight();
}

void TScreenColours::highlightBlock(const QString&)
{
    const QTextBlock Line = currentBlock();
    for (auto It = Line.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        const QTextCharFormat Own = Fragment.charFormat();
        // NoBrush: the fragment has no colour of its own and already shows in the palette's text
        // colour.
        if (Own.foreground().style() == Qt::NoBrush)
            continue;
        const QColor Shown = ScreenColourOf(Own.foreground().color(), FPalette);
        if (Shown == Own.foreground().color())
            continue;
        QTextCharFormat Over;
        Over.setForeground(Shown);
        setFormat(Fragment.position() - Line.position(), Fragment.length(), Over);
    }
}
