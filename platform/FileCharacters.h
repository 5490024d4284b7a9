// Characters of the file that Qt's document cannot hold as themselves.
//
// The document takes a carriage return, U+2029 (the paragraph separator) and
// U+FDD0, U+FDD1 (its own frame marks) for structure: inserted as they are,
// each would end a block, and the file would get a line break in its place.
// Such a character is shown as a stand-in whose character format carries the
// character it stands for. Qt's undo brings a format back with its text, and
// what puts a look on the text (the live colouring, Replace All) does so
// through SetLook, which keeps the mark: only a character that came from the
// file, a paste or a drop as one of these goes back to the file as it.
#pragma once

#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <string>
#include <vector>

class QTextCursor;
class QTextDocument;
class QTextFragment;

// The character shown for C, or C itself when the document holds it as it is.
QChar ShownCharacterOf(QChar C);
// Whether Text holds a character that needs a stand-in.
bool NeedsStandIns(QStringView Text);

// Puts Text in place of Cursor's selection in Format, as the file's text:
// each character that needs a stand-in goes in as its stand-in, marked.
void InsertFileText(QTextCursor& Cursor, QStringView Text, const QTextCharFormat& Format);
// The file's text of [From, To) of Fragment: its stand-ins back to the
// characters they stand for.
std::u16string FragmentFileText(const QTextFragment& Fragment, int From, int To);
// Format without a stand-in's mark: for a character typed in the format of
// the one before it.
QTextCharFormat WithoutFileMark(QTextCharFormat Format);

// Look for a character whose format is Own: the stand-in's mark stays.
QTextCharFormat LookKeepingFileMark(const QTextCharFormat& Own, QTextCharFormat Look);
// A stretch of the document in one character format.
struct TFormatSpan {
    int From, To;
    QTextCharFormat Format;
};
// The document's formats in [Start, End), fragment by fragment, each cut to
// the range.
std::vector<TFormatSpan> FormatsBetween(const QTextDocument& Document, int Start, int End);

// Range.setCharFormat(Look), each stand-in in the range keeping its mark.
void SetLook(QTextCursor& Range, const QTextCharFormat& Look);
