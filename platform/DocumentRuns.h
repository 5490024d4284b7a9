// The document as styled runs, and runs into the document: what a load, a
// save as RTF, copy and paste exchange with the edit control.
#pragma once

#include <QString>
#include <QTextCharFormat>
#include <map>
#include <vector>

#include "base/Rtf.h"

class QTextCursor;
class QTextDocument;

// The look of text that has no format of its own: the control's font.
struct TRunDefaults {
    QString FontName;
    int Size = 0;  // in points
};

// The runs of the document's [Start, End), each with its format: the text as
// the file holds it (a carriage return that ends no line as CR, each line
// break as "\n", a long line whole) in the document's formats, the font
// always the control's.
std::vector<TRtfRun> RunsOf(const QTextDocument& Document, int Start, int End, const TRunDefaults& Defaults);

// Puts runs in at a cursor, in place of its selection. A page of a few
// megabytes is hundreds of thousands of runs in a handful of formats: each
// format is built once for as long as the writer lives.
class TRunWriter {
public:
    // Plain runs go in without a format of their own, as typed text would.
    // The lines they make too long are held in pieces.
    void Insert(QTextCursor& Cursor, const std::vector<TRtfRun>& Runs, bool Plain = false);
    void Forget() { FFormats.clear(); }

private:
    struct TOrder {
        bool operator()(const TRtfFormat& A, const TRtfFormat& B) const;
    };
    std::map<TRtfFormat, QTextCharFormat, TOrder> FFormats;
};
