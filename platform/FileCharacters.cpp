#include "platform/FileCharacters.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>
#include <vector>

#include "base/DocumentText.h"

namespace {

// The character of the file that a stand-in is, in the stand-in's format.
constexpr int FileCharacterProperty = QTextFormat::UserProperty + 2;

struct TStandIn {
    char16_t File;
    char16_t Shown;
};

// Each stand-in is a character that code page 1252 has no byte for, so that
// one that lost its mark could not go to such a file unnoticed.
constexpr TStandIn StandIns[] = {
    {u'\r', ShownCarriageReturn},
    {0x2029, 0x204B},  // the paragraph separator as a reversed pilcrow
    {0xFDD0, 0xFFFD},
    {0xFDD1, 0xFFFD},
};

const TStandIn* StandInFor(QChar C)
{
    if (C.unicode() != u'\r' && C.unicode() < 0x2029)
        return nullptr;
    const auto It = std::find_if(std::begin(StandIns), std::end(StandIns),
                                 [C](const TStandIn& S) { return S.File == C.unicode(); });
    return It == std::end(StandIns) ? nullptr : It;
}

bool MayHaveFileMarks(const QTextDocument& Document)
{
    const QList<QTextFormat> Formats = Document.allFormats();
    return std::any_of(Formats.begin(), Formats.end(),
                       [](const QTextFormat& Format) { return Format.hasProperty(FileCharacterProperty); });
}

} // namespace

QChar ShownCharacterOf(QChar C)
{
    const TStandIn* S = StandInFor(C);
    return S ? QChar(S->Shown) : C;
}

bool NeedsStandIns(QStringView Text)
{
    return std::any_of(Text.begin(), Text.end(), [](QChar C) { return StandInFor(C) != nullptr; });
}

// The text between stand-ins goes in in Format as it is, each stand-in with
// its mark. A carriage return that a "\n" follows is one too: runs carry
// every line break as "\n" already.
void InsertFileText(QTextCursor& Cursor, QStringView Text, const QTextCharFormat& Format)
{
    Cursor.removeSelectedText();
    qsizetype Start = 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const TStandIn* S = StandInFor(Text[I]);
        if (!S)
            continue;
        if (I > Start)
            Cursor.insertText(Text.mid(Start, I - Start).toString(), Format);
        QTextCharFormat Marked = Format;
        Marked.setProperty(FileCharacterProperty, static_cast<int>(S->File));
        Cursor.insertText(QString(QChar(S->Shown)), Marked);
        Start = I + 1;
    }
    if (Start < Text.size())
        Cursor.insertText(Text.mid(Start).toString(), Format);
}

// A fragment is text in one format. Text that took a stand-in's format
// without being one (a replacement put where a stand-in ended a match, say)
// is what it shows.
std::u16string FragmentFileText(const QTextFragment& Fragment, int From, int To)
{
    std::u16string Text = Fragment.text().mid(From - Fragment.position(), To - From).toStdU16String();
    const QVariant File = Fragment.charFormat().property(FileCharacterProperty);
    if (File.isValid()) {
        const char16_t Character = static_cast<char16_t>(File.toInt());
        std::replace(Text.begin(), Text.end(), ShownCharacterOf(QChar(Character)).unicode(), Character);
    }
    return Text;
}

QTextCharFormat WithoutFileMark(QTextCharFormat Format)
{
    Format.clearProperty(FileCharacterProperty);
    return Format;
}

QTextCharFormat LookKeepingFileMark(const QTextCharFormat& Own, QTextCharFormat Look)
{
    const QVariant File = Own.property(FileCharacterProperty);
    if (File.isValid())
        Look.setProperty(FileCharacterProperty, File);
    else
        Look.clearProperty(FileCharacterProperty);
    return Look;
}

std::vector<TFormatSpan> FormatsBetween(const QTextDocument& Document, int Start, int End)
{
    std::vector<TFormatSpan> Spans;
    for (QTextBlock Block = Document.findBlock(Start); Block.isValid() && Block.position() < End;
         Block = Block.next())
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            const int From = std::max(Fragment.position(), Start);
            const int To = std::min(Fragment.position() + Fragment.length(), End);
            if (From < To)
                Spans.push_back({From, To, Fragment.charFormat()});
        }
    return Spans;
}

// The stand-ins in the range are found before the look goes on, and marked
// again after, in the same edit block.
void SetLook(QTextCursor& Range, const QTextCharFormat& Look)
{
    QTextDocument& Document = *Range.document();
    std::vector<TFormatSpan> Marked;
    if (MayHaveFileMarks(Document))
        for (TFormatSpan& Span : FormatsBetween(Document, Range.selectionStart(), Range.selectionEnd()))
            if (Span.Format.hasProperty(FileCharacterProperty))
                Marked.push_back({Span.From, Span.To, LookKeepingFileMark(Span.Format, Look)});
    Range.beginEditBlock();
    Range.setCharFormat(WithoutFileMark(Look));
    QTextCursor Piece(&Document);
    for (const TFormatSpan& Each : Marked) {
        Piece.setPosition(Each.From);
        Piece.setPosition(Each.To, QTextCursor::KeepAnchor);
        Piece.setCharFormat(Each.Format);
    }
    Range.endEditBlock();
}
