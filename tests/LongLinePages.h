// Pages with long lines for the tests: text made of a repeated piece, and a
// document's text read as its file holds it, each long line whole.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextDocument>

#include "platform/LongLines.h"
#include "platform/PageText.h"

inline QString Repeated(const QString& Piece, int Length)
{
    QString Text;
    while (Text.size() < Length)
        Text += Piece;
    return Text.left(Length);
}

// The lines joined by "\n", each long line's pieces joined again.
inline QString FileText(const QTextDocument& Document)
{
    const TPageText Page(Document);
    QStringList Lines;
    for (int Line = 0; Line < Page.LineCount(); ++Line)
        Lines << Page.Line(Line).Text;
    return Lines.join('\n');
}
