// Pages with long lines for the tests: text made of a repeated piece, and a
// document's text read as its file holds it, each long line whole.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextDocument>

#include "platform/LongLines.h"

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
    QStringList Lines;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = LastBlockOfLine(Block).next())
        Lines << JoinedLineOf(Block).Text;
    return Lines.join('\n');
}
