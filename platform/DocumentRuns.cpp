#include "platform/DocumentRuns.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <tuple>

#include "platform/FileCharacters.h"
#include "platform/LongLines.h"
#include "platform/StyleFormats.h"

namespace {

TRtfFormat RtfFormatOf(const QTextCharFormat& Char, const TRunDefaults& Defaults)
{
    TRtfFormat Format;
    Format.Bold = Char.fontWeight() >= QFont::Bold;
    Format.Italic = Char.fontItalic();
    Format.Underline = Char.fontUnderline();
    // Without a foreground brush the format keeps its default colour.
    if (Char.foreground().style() != Qt::NoBrush) {
        const QColor C = Char.foreground().color();
        Format.Color = {static_cast<uint8_t>(C.red()), static_cast<uint8_t>(C.green()), static_cast<uint8_t>(C.blue())};
    }
    // A point size of zero or less means none is set. For 10.25 points lround gives 21 half
    // points, as 20.5 rounds away from zero.
    const double Points = Char.fontPointSize() > 0 ? Char.fontPointSize() : Defaults.Size;
    Format.HalfPoints = static_cast<int>(std::lround(Points * 2));
    Format.FontName = Defaults.FontName.toStdString();
    return Format;
}

} // namespace

std::vector<TRtfRun> RunsOf(const QTextDocument& Document, int Start, int End, const TRunDefaults& Defaults)
{
    std::vector<TRtfRun> Result;
    const auto Append = [&](std::u16string Text, const TRtfFormat& Format) {
        if (!Result.empty() && Result.back().Format == Format)
            Result.back().Text += Text;
        else
            Result.push_back({std::move(Text), Format});
    };
    for (QTextBlock Block = Document.findBlock(Start); Block.isValid() && Block.position() < End;
         Block = Block.next()) {
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            const int From = std::max(Fragment.position(), Start);
            const int To = std::min(Fragment.position() + Fragment.length(), End);
            if (From < To)
                Append(FragmentFileText(Fragment, From, To), RtfFormatOf(Fragment.charFormat(), Defaults));
        }
        const int Separator = Block.position() + Block.length() - 1;
        // The block's last position is its separator: a block at 0 holding "abc" has length 4 and
        // its separator at 3. No "\n" is added after the last block or before one that
        // IsContinuation accepts, so a line held in pieces comes out whole.
        if (Separator >= Start && Separator < End && Block.next().isValid() && !IsContinuation(Block.next()))
            Append(u"\n", Result.empty() ? RtfFormatOf(QTextCharFormat(), Defaults) : Result.back().Format);
    }
    return Result;
}

bool TRunWriter::TOrder::operator()(const TRtfFormat& A, const TRtfFormat& B) const
{
    // Formats that agree on these eight fields share one cached QTextCharFormat.
    return std::tie(A.Bold, A.Italic, A.Underline, A.Color.Red, A.Color.Green, A.Color.Blue, A.HalfPoints, A.FontName) <
           std::tie(B.Bold, B.Italic, B.Underline, B.Color.Red, B.Color.Green, B.Color.Blue, B.HalfPoints, B.FontName);
}

// The runs' texts go in as views of one string, with no string of their own.
void TRunWriter::Insert(QTextCursor& Cursor, const std::vector<TRtfRun>& Runs, bool Plain)
{
    size_t Length = 0;
    for (const TRtfRun& Run : Runs)
        Length += Run.Text.size();
    QString All;
    All.reserve(static_cast<qsizetype>(Length));
    for (const TRtfRun& Run : Runs)
        All += QStringView(Run.Text);

    const QTextCharFormat NoFormat;
    Cursor.beginEditBlock();
    // The removal and every insert sit in one edit block, so a single undo reverses the whole
    // paste.
    RemoveSelection(Cursor);
    const int Start = Cursor.position();
    qsizetype From = 0;
    for (const TRtfRun& Run : Runs) {
        auto Known = FFormats.find(Run.Format);
        if (!Plain && Known == FFormats.end())
            Known = FFormats.emplace(Run.Format, CharFormatOf(Run.Format)).first;
        const QTextCharFormat& Format = Plain ? NoFormat : Known->second;
        const auto Size = static_cast<qsizetype>(Run.Text.size());
        const QStringView Text = QStringView(All).mid(From, Size);
        // fromRawData wraps All's units without copying them, and All lives until Insert returns.
        if (NeedsStandIns(Text))
            InsertFileText(Cursor, Text, Format);
        else
            Cursor.insertText(QString::fromRawData(Text.data(), Size), Format);
        From += Size;
    }
    QTextDocument& Document = *Cursor.document();
    EndInsertedLines(Document, Start, Cursor.position());
    SplitLongLines(Document, Start, Cursor.position());
    Cursor.endEditBlock();
}
