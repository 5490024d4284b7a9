// The page's text as the editor reads it, through TPageText: every line
// whole, its own line break, places and positions both ways, the walk through
// the lines and the control's search, on pages loaded from files in every
// offered encoding and on pages edited at random, each compared with a plain
// reading of the same text.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "LongLinePages.h"
#include "Loading.h"
#include "base/Encoding.h"
#include "base/LineBreaks.h"
#include "platform/FileCharacters.h"
#include "platform/LongLines.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"

namespace {

// Where two texts part, and what each holds there.
std::string Difference(const QString& Got, const QString& Expected)
{
    qsizetype At = 0;
    while (At < Got.size() && At < Expected.size() && Got[At] == Expected[At])
        ++At;
    const auto Around = [At](const QString& Text) {
        return QString(Text.mid(std::max<qsizetype>(At - 8, 0), 24)).replace(u'\n', u'|').toStdString();
    };
    return "they part at " + std::to_string(At) + " of " + std::to_string(Got.size()) + "/" +
           std::to_string(Expected.size()) + ": read \"" + Around(Got) + "\", expected \"" + Around(Expected) + "\"";
}

// A line of the plain reading: its text as the control shows it (a carriage
// return that ends no line as its stand-in) and the break that ends it.
struct TPlainLine {
    QString Text;
    std::optional<TLineBreak> Break;  // none for the last line
};

std::vector<TPlainLine> PlainLines(const std::u16string& FileText)
{
    std::vector<TPlainLine> Lines(1);
    for (size_t I = 0; I < FileText.size(); ++I) {
        const char16_t C = FileText[I];
        if (C == u'\r' && I + 1 < FileText.size() && FileText[I + 1] == u'\n') {
            Lines.back().Break = TLineBreak::CrLf;
            Lines.emplace_back();
            ++I;
        } else if (C == u'\n') {
            Lines.back().Break = TLineBreak::Lf;
            Lines.emplace_back();
        } else {
            Lines.back().Text += C == u'\r' ? ShownCharacterOf(QChar(u'\r')) : QChar(C);
        }
    }
    return Lines;
}

// Everything the reader says of a page, against the plain reading of its
// lines (their texts joined by "\n" is the page's text).
void ExpectReads(const QTextDocument& Document, const QStringList& Lines, const std::string& Where)
{
    SCOPED_TRACE(Where);
    const TPageText Page(Document);
    ASSERT_EQ(Page.LineCount(), Lines.size());
    const QString Text = Lines.join(u'\n');
    ASSERT_TRUE(Page.Text() == Text) << Difference(Page.Text(), Text);
    ASSERT_EQ(Page.TextLength(), Text.size());
    // Every character of the text is where the control holds it.
    for (int I = 0; I < Text.size(); ++I) {
        const int Position = Page.PositionOfTextIndex(I);
        const QChar Held = Text[I] == u'\n' ? QChar(QChar::ParagraphSeparator) : Text[I];
        ASSERT_EQ(Document.characterAt(Position), Held) << "index " << I;
        ASSERT_EQ(Page.TextIndexOf(Position), I);
        ASSERT_EQ(Page.CharacterAt(I), Text[I]);
    }
    int Index = 0;  // of the line's first character in Text
    for (int N = 0; N < Lines.size(); ++N) {
        const QString& Expected = Lines[N];
        const TPageLine Line = Page.Line(N);
        ASSERT_EQ(Line.Number, N);
        ASSERT_TRUE(Line.Text == Expected) << "line " << N << ": " << Difference(Line.Text, Expected);
        const auto Size = static_cast<int>(Expected.size());
        ASSERT_EQ(Page.SpanOf(N), Line.PositionOf(Size) - Line.PositionOf(0)) << "line " << N;
        for (const int Column : {0, 1, Size / 3, Size / 2, Size - 1, Size}) {
            if (Column < 0 || Column > Size)
                continue;
            const int Position = Page.PositionOf({N, Column});
            ASSERT_EQ(Line.PositionOf(Column), Position) << N << ":" << Column;
            ASSERT_EQ((Page.PlaceOf(Position)), (TTextPlace{N, Column})) << N << ":" << Column;
            ASSERT_EQ(Line.ColumnOf(Position), Column);
            ASSERT_EQ(Page.TextIndexOf(Position), Index + Column);
            ASSERT_EQ(Page.PositionOfTextIndex(Index + Column), Position);
            ASSERT_EQ(Page.LineAt(Position).Number, N);
            if (Column < Size) {
                ASSERT_EQ(Page.CharacterAt(Index + Column), Expected[Column]) << N << ":" << Column;
            }
        }
        if (N + 1 < Lines.size()) {
            ASSERT_EQ(Page.CharacterAt(Index + Size), u'\n');
        }
        Index += Size + 1;
    }
}

// The walk through the lines, forward from the start and backwards from the
// end, meets every line once, whole.
void ExpectWalks(const QTextDocument& Document, const QStringList& Lines)
{
    QStringList Forward;
    for (TLineWalk Walk(Document, 0); Walk.AtLine(); Walk.Next())
        Forward << Walk.Text();
    EXPECT_TRUE(Forward == Lines) << Difference(Forward.join(u'\n'), Lines.join(u'\n'));
    QStringList Backwards;
    for (TLineWalk Walk(Document, Document.characterCount() - 1); Walk.AtLine(); Walk.Previous())
        Backwards.prepend(Walk.Text());
    EXPECT_TRUE(Backwards == Lines) << Difference(Backwards.join(u'\n'), Lines.join(u'\n'));
}

QStringList TextsOf(const std::vector<TPlainLine>& Lines)
{
    QStringList Texts;
    for (const TPlainLine& Line : Lines)
        Texts << Line.Text;
    return Texts;
}

struct TPageCase {
    const char* Name;
    std::u16string Text;
};

std::u16string Long(const std::u16string& Piece, size_t Length)
{
    std::u16string Text;
    while (Text.size() < Length)
        Text += Piece;
    return Text.substr(0, Length);
}

std::vector<TPageCase> PageCases()
{
    return {
        {"short lines", u"<p>a</p>\n\nbc\nd\n"},
        {"mixed breaks, no final break", u"one\r\ntwo\nthree\r\nfour\r\nfive"},
        {"lone carriage returns", u"a\rb\nc\r\n\rd\r"},
        {"a long line in pieces", u"<html>\r\n" + Long(u"<td class=\"c\">x &amp; y</td> ", 11000) + u"\r\n</html>\r\n"},
        {"a long last line, no final break", u"x\n" + Long(u"<b>y</b>", 9000)},
        {"long lines with mixed breaks and a lone CR",
         Long(u"<i>a</i> ", 5000) + u"\r\n" + Long(u"q", 4500) + u"\r" + Long(u"w ", 4000) + u"\n\nend"},
    };
}

// What the file holds of Text in Encoding: characters it cannot hold are
// left out of the page, so that every offered encoding reads a page.
std::u16string Holdable(const std::u16string& Text, const TEncoding& Encoding)
{
    std::u16string Kept;
    for (const std::u16string_view Extra : {u"\u00e9\u00fc", u"\u0420\u044f", u"\U0001F600"}) {
        std::string Bytes;
        size_t Bad = 0;
        if (EncodeText(Extra, Encoding, Bytes, Bad))
            Kept += Extra;
    }
    return Kept + Text;
}

} // namespace

// Each page, in each offered encoding, as a coloured page and as plain text.
TEST(PageText, ReadsEveryLoadedPageAsItsPlainReading)
{
    QTemporaryDir Dir;
    int Cases = 0;
    for (const TEncoding& Encoding : OfferedEncodings()) {
        for (const TPageCase& Case : PageCases()) {
            const std::u16string Text = Holdable(Case.Text, Encoding);
            std::string Bytes;
            size_t Bad = 0;
            ASSERT_TRUE(EncodeText(Text, Encoding, Bytes, Bad));
            for (const char* Extension : {".htm", ".txt"}) {
                const QString Name = Dir.filePath(QString("page%1%2").arg(Cases).arg(Extension));
                QFile File(Name);
                ASSERT_TRUE(File.open(QIODevice::WriteOnly));
                File.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
                File.close();
                TRichEdit Edit;
                Edit.LoadFromFile(Name, &Encoding);
                WaitForTheLoad(Edit);
                const std::string Where = std::string(Case.Name) + " in " + Encoding.DisplayName() + Extension;
                const std::vector<TPlainLine> Plain = PlainLines(Text);
                const TPageText Page = Edit.Page();
                ExpectReads(*Edit.document(), TextsOf(Plain), Where);
                ExpectWalks(*Edit.document(), TextsOf(Plain));
                const TLineBreaks Breaks = LineBreaksOf(std::u16string_view(Text));
                for (int N = 0; N < static_cast<int>(Plain.size()); ++N) {
                    const std::optional<TLineBreak> Own = Plain[N].Break == Breaks.Common ? std::nullopt : Plain[N].Break;
                    EXPECT_EQ(Page.OwnBreakOf(N), Own) << Where << ", line " << N;
                }
                ++Cases;
                if (HasFatalFailure())
                    return;
            }
        }
    }
    EXPECT_GE(Cases, 24);
}

// Random edits through the control (typing text with line breaks, long runs
// that make lines of pieces, deletions across lines and cuts, undo and redo):
// after each, the reader agrees with a plain string that took the same edits,
// and the control's search finds what the string holds, across the cuts.
TEST(PageText, FollowsRandomEditsAsAPlainStringDoes)
{
    const int Pages = qEnvironmentVariableIntValue("MARKWRIGHT_PAGE_TEXT_CASES") > 0
                          ? qEnvironmentVariableIntValue("MARKWRIGHT_PAGE_TEXT_CASES")
                          : 12;
    const int Edits = 30;
    const QStringList Pieces = {"a", "<b>", " ", "\n", "x\ny", "&amp;", "\u00e9", "\U0001F600", "</td>"};
    int Steps = 0;
    for (int Seed = 1; Seed <= Pages; ++Seed) {
        QRandomGenerator Random(static_cast<quint32>(Seed));
        const auto Pick = [&](int Below) { return static_cast<int>(Random.bounded(std::max(Below, 1))); };
        // A long text is one line, long enough to be held in pieces.
        const auto RandomText = [&](int Length) {
            QString Text;
            while (Text.size() < Length) {
                const QString& Piece = Pieces[Pick(static_cast<int>(Pieces.size()))];
                if (Length < 1000 || !Piece.contains(u'\n'))
                    Text += Piece;
            }
            return Text;
        };
        TRichEdit Edit;
        std::vector<QString> History{RandomText(200) + "\n" + RandomText(Pick(2) ? 200 : 9000) + "\n" + RandomText(20)};
        size_t Now = 0;
        Edit.SetSelText(History[0]);
        Edit.document()->clearUndoRedoStacks();
        for (int Step = 0; Step < Edits; ++Step, ++Steps) {
            const QString& Text = History[Now];
            const TPageText Page = Edit.Page();
            const int Kind = Pick(10);
            if (Kind < 6) {
                const int From = Pick(static_cast<int>(Text.size()) + 1);
                int To = std::min<int>(static_cast<int>(Text.size()), From + (Kind < 2 ? Pick(6000) : Pick(4)));
                if (To > From && Text[To - 1].isHighSurrogate())
                    ++To;
                // (Never nothing for nothing: that would be no undo step.)
                const QString Inserted = RandomText(Kind == 5 ? 5000 + Pick(4000) : 1 + Pick(12));
                Edit.SetSelStart(Page.PositionOfTextIndex(From));
                Edit.SetSelLength(Page.PositionOfTextIndex(To) - Page.PositionOfTextIndex(From));
                ASSERT_EQ(Edit.SelText(), Text.mid(From, To - From)) << "seed " << Seed << ", step " << Step;
                Edit.SetSelText(Inserted);
                History.resize(Now + 1);
                History.push_back(QString(Text).replace(From, To - From, Inserted));
                ++Now;
            } else if (Kind < 8 && Now > 0) {
                Edit.undo();
                --Now;
            } else if (Now + 1 < History.size()) {
                Edit.redo();
                ++Now;
            }
            const QStringList Lines = History[Now].split(u'\n');
            const std::string Where = "seed " + std::to_string(Seed) + ", step " + std::to_string(Step);
            ExpectReads(*Edit.document(), Lines, Where);
            ExpectWalks(*Edit.document(), Lines);

            // A stretch of the text, found where the string has it first.
            const QString& Now_ = History[Now];
            const int At = Pick(static_cast<int>(Now_.size()));
            const QString Needle = Now_.mid(At, 7);
            if (!Needle.contains(u'\n') && !Needle.isEmpty() && !Needle.back().isHighSurrogate()) {
                const int First = static_cast<int>(Now_.indexOf(Needle));
                EXPECT_EQ(Edit.FindText(Needle, 0, Edit.TextLength(), stMatchCase),
                          Edit.Page().PositionOfTextIndex(First))
                    << Where << ": " << Needle.toStdString();
            }
            if (HasFatalFailure())
                return;
        }
    }
    RecordProperty("EditsChecked", Steps);
    std::printf("%d random edits on %d pages, each read back whole\n", Steps, Pages);
}

// A match that crosses the cut between two pieces of a long line is found
// and selected whole; one that reaches past the range is not.
TEST(PageText, TheControlsSearchFindsAcrossACut)
{
    TRichEdit Edit;
    const QString Line = Repeated("<td>cell</td> ", 3 * LongLineLength);
    Edit.SetSelText(Line);
    const TPageText Page = Edit.Page();
    ASSERT_GT(Edit.document()->blockCount(), 1) << "the line is not held in pieces";
    const int Cut = Edit.document()->begin().next().position() - 1;
    const int CutIndex = Page.TextIndexOf(Cut + 1);
    const QString Across = Line.mid(CutIndex - 3, 7);
    const int Found = Edit.FindText(Across, CutIndex - 5, 20, stMatchCase);
    EXPECT_EQ(Found, Page.PositionOfTextIndex(CutIndex - 3));
    EXPECT_EQ(Edit.FindText(Across, CutIndex - 5, 4, stMatchCase), -1);
    EXPECT_EQ(Edit.FindText("CELL</TD> <TD>", 0, Edit.TextLength(), {}), Page.PositionOfTextIndex(4));
    EXPECT_EQ(Edit.FindText("ell", 0, Edit.TextLength(), stWholeWord), -1);
}

// A selection that starts where a line starts and ends inside a later long
// line: Qt gives the line that is left the format of the block the selection
// ended in, and that block continued a line. The line break before the
// selection must stay, whether the selection is typed over or replaced.
TEST(PageText, ASelectionFromALineStartIntoALongLineKeepsTheBreakBeforeIt)
{
    const QString Long = Repeated("<td>cell</td> ", 3 * LongLineLength);
    for (const bool ByKey : {false, true}) {
        SCOPED_TRACE(ByKey ? "typed over" : "replaced");
        TRichEdit Edit;
        Edit.SetSelText("x\n" + Long + "\nend");
        const TPageText Page = Edit.Page();
        const int End = Page.PositionOfTextIndex(2 + LongLineLength + 100);
        ASSERT_GT(Edit.document()->blockCount(), 3) << "the line is not held in pieces";
        Edit.SetSelStart(2);
        Edit.SetSelLength(End - 2);
        if (ByKey)
            QTest::keyClicks(&Edit, "Z");
        else
            Edit.SetSelText("Z");
        const QString Expected = "x\nZ" + Long.mid(LongLineLength + 100) + "\nend";
        EXPECT_TRUE(Edit.Text() == Expected) << Difference(Edit.Text(), Expected);
        EXPECT_EQ(Edit.Page().LineCount(), 3);
    }
}
