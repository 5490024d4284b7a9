// The edit control on Qt's offscreen platform: loading through the conversion
// formats, saving the raw text, the clipboard, find and the modified flag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <QScrollBar>
#include <QSignalSpy>

#include "Loading.h"
#include "base/Classes.h"
#include "base/Conversion.h"
#include "base/DocumentText.h"
#include "base/Encoding.h"
#include "colour/RtfConv.h"
#include "editor/LiveColouring.h"
#include "platform/Clipboard.h"
#include "platform/LongLines.h"
#include "platform/RichEdit.h"
#include "platform/RunStream.h"
#include "base/Rtf.h"
#include "colour/RtfConv.h"

using namespace std::string_literals;

namespace {

const char* const LineBreaks[] = {"\r\n", "\n"};
const char* const Extensions[] = {".htm", ".css", ".ff1", ".txt"};

void WriteFile(const QString& FileName, const std::string& Bytes)
{
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    ASSERT_EQ(File.write(Bytes.data(), static_cast<qint64>(Bytes.size())), static_cast<qint64>(Bytes.size()));
}

std::string ReadFile(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return "(missing)";
    return File.readAll().toStdString();
}

template <class TAction>
std::string MessageOf(TAction&& Action)
{
    try {
        Action();
    } catch (const Exception& E) {
        return E.Message();
    }
    return "(no exception)";
}

// Source with every "\n" written as LineBreak.
std::string WithBreaks(const std::string& Source, const std::string& LineBreak)
{
    std::string Result;
    for (const char C : Source)
        Result += C == '\n' ? LineBreak : std::string(1, C);
    return Result;
}

// The format of the character at Position.
QTextCharFormat FormatAt(const TRichEdit& Edit, int Position)
{
    QTextCursor Cursor(Edit.document());
    Cursor.setPosition(Position + 1);
    return Cursor.charFormat();
}

QColor ColourOf(const QTextCharFormat& Format)
{
    return Format.foreground().style() == Qt::NoBrush ? QColor() : Format.foreground().color();
}

void TypeText(QWidget* Widget, const QString& Text)
{
    for (const QChar C : Text) {
        if (C == u'\n')
            QTest::keyClick(Widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, Widget, Qt::Key_unknown, QString(C), Qt::NoModifier);
    }
}

void MoveToEnd(TRichEdit& Edit)
{
    Edit.SetSelStart(Edit.TextLength());
}

class RichEditTest : public ::testing::Test {
protected:
    // Loads Source from a file with Extension and saves it in plain-text mode
    // to another file: what the editor does on Open and Save.
    std::string RoundTrip(const std::string& Source, const QString& Extension)
    {
        const QString In = Dir.filePath("in" + Extension), Out = Dir.filePath("out" + Extension);
        WriteFile(In, Source);
        QFile::remove(Out);
        TRichEdit Control;
        Control.LoadFromFile(In);
        Control.SetPlainText(true);
        Control.SaveToFile(Out);
        return ReadFile(Out);
    }

    void Load(const std::string& Source, const QString& Name)
    {
        WriteFile(Dir.filePath(Name), Source);
        Edit.LoadFromFile(Dir.filePath(Name));
    }

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Edit.resize(600, 400);
        Edit.show();
    }

    QTemporaryDir Dir;
    TRichEdit Edit;
};

// --- Loss-free load and save ------------------------------------------------

class RoundTripTest : public RichEditTest, public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {
protected:
    QString Extension() const { return std::get<0>(GetParam()); }
    std::string LineBreak() const { return std::get<1>(GetParam()); }
};

TEST_P(RoundTripTest, SavesTheBytesItLoaded)
{
    std::string AllHighBytes;
    for (int Byte = 128; Byte < 256; ++Byte)
        AllHighBytes += static_cast<char>(Byte);
    std::string ControlBytes;
    for (int Byte = 1; Byte < 32; ++Byte)
        if (Byte != '\r' && Byte != '\n')
            ControlBytes += static_cast<char>(Byte);

    // Each source is written with the parameter's line breaks in place of "\n".
    const std::string Sources[] = {
        "",
        "\n",
        "\n\n\n",
        "<p>Hello, world</p>\n",
        "<p>no line break at the end</p>",
        "<td>\tindented\t</td>   \n\t\t\n   \n",
        AllHighBytes + "\n" + AllHighBytes.substr(0, 64) + "\n" + AllHighBytes.substr(64),
        "a\xA0" "b&nbsp;\xA0\n\xA0\n",
        ControlBytes + "\n<p " + ControlBytes + ">" + ControlBytes + "</p>\n",
        "x{\\rtf1\\ansi {\\b bold}\\par}\n\\'41 \\u8594? {{}} \\\n\\",
        "<a href=\"{x}\\y\">{\\}</a>\n/* {x} */ a { color: red; }\n(1 + [2]) * \"{\\\"}\"\n",
        "a\rb\rc\n\r\rx\n\r\r\r",
        // A carriage return right before a CR LF line break; in a file with LF
        // line breaks it would make a CR LF of its own.
        LineBreak() == "\r\n" ? "ends in CR\r\n<p>\r\n" : "ends in CR\r",
        "&amp;&#169;&#x2192;&lt&;&\n<!-- a -- b --><!---->",
        "<!DOCTYPE html>\n<html><head><title>T\xE9st</title></head>\n<body onload=\"f('x')\">\n",
        "<p class='open quote>never closed\n",
        "text then <a href=\"unclosed",
        "text then <!-- unclosed comment\n   still comment",
        "text then <unclosed tag",
        "a { color: red; /* unclosed comment",
        "a { color: red;\n  background: blue",
        "(1 + [2 * \"open quote",
        "x = \"unclosed\nquote",
        "\\",
        "<",
        "&",
        "\r",
    };
    for (const std::string& Source : Sources) {
        const std::string Bytes = WithBreaks(Source, LineBreak());
        EXPECT_EQ(RoundTrip(Bytes, Extension()), Bytes);
    }
}

// A generated source: short lines of markup, style sheet and formula pieces,
// mixed with arbitrary bytes. Lone carriage returns never stand right before
// a "\n" line break, where they would make a CR LF.
std::string GeneratedSource(std::mt19937& Random, const std::string& LineBreak)
{
    static const char* const Pieces[] = {
        "<",  "</", ">",    "/>",  "<!--", "-->", "<!",  "<?",   "&",     "&amp;", "&#169;", ";",   "\"",
        "'",  "=",  "{",    "}",   "\\",   "/*",  "*/",  "(",    ")",     "[",     "]",      "+",   "-",
        "*",  ":",  "1.5e3", "p",  "href", "word", " ",  "  ",   "\t",    "\r",    "\xA0",   "\x81", "\xFF",
        "<p>", "</p>", "<a href=\"x\">", "color: red;", "<!-- c -->", "/* c */", "sin(x)",
    };
    std::uniform_int_distribution<int> LineCount(0, 12), PieceCount(0, 24), PieceIndex(0, std::size(Pieces));
    std::uniform_int_distribution<int> AnyByte(1, 255);
    std::string Source;
    const int Lines = LineCount(Random);
    for (int Line = 0; Line < Lines; ++Line) {
        std::string Text;
        const int Count = PieceCount(Random);
        for (int I = 0; I < Count; ++I) {
            const int Index = PieceIndex(Random);
            if (Index < static_cast<int>(std::size(Pieces))) {
                Text += Pieces[Index];
                continue;
            }
            const int Byte = AnyByte(Random);
            if (Byte != '\n')
                Text += static_cast<char>(Byte);
        }
        if (LineBreak == "\n" && !Text.empty() && Text.back() == '\r')
            Text += 'x';
        Source += Text;
        if (Line + 1 < Lines || Random() % 2)
            Source += LineBreak;
    }
    return Source;
}

TEST_P(RoundTripTest, SavesTheBytesOfGeneratedSources)
{
    for (unsigned Seed = 1; Seed <= 150; ++Seed) {
        std::mt19937 Random(Seed);
        const std::string Source = GeneratedSource(Random, LineBreak());
        const std::string Saved = RoundTrip(Source, Extension());
        ASSERT_EQ(Saved, Source) << "seed " << Seed;
    }
}

INSTANTIATE_TEST_SUITE_P(ByExtensionAndLineBreak, RoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(Extensions), ::testing::ValuesIn(LineBreaks)),
                         [](const auto& Info) {
                             const std::string Extension = std::get<0>(Info.param) + 1;
                             return Extension + (std::get<1>(Info.param) == "\n"s ? "_LF" : "_CRLF");
                         });

// --- Loading ------------------------------------------------------------------

TEST_F(RichEditTest, LoadShowsTheFormatsTheHtmlFilterChose)
{
    const std::string Source = "<p>x &amp; y<!-- note --></p>";
    Load(Source, "page.htm");
    ASSERT_EQ(Edit.Text().toStdString(), Source);

    const QColor Navy(0, 0, 128), Green(0, 128, 0);
    struct {
        const char* Piece;
        bool Bold, Italic;
        double Points;  // 0: not checked
        QColor Colour;  // invalid: the automatic text colour
    } const Cases[] = {
        {"<p>", true, false, 9, QColor()},
        {"</p>", true, false, 9, QColor()},
        {"<!-- note -->", false, true, 0, Navy},
        {"&amp;", false, false, 0, Green},
        {"x ", false, false, 0, QColor()},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Piece);
        const int From = static_cast<int>(Source.find(Case.Piece));
        for (int At = From; At < From + static_cast<int>(strlen(Case.Piece)); ++At) {
            const QTextCharFormat Format = FormatAt(Edit, At);
            EXPECT_EQ(Format.fontWeight() >= QFont::Bold, Case.Bold) << At;
            EXPECT_EQ(Format.fontItalic(), Case.Italic) << At;
            if (Case.Points > 0) {
                EXPECT_EQ(Format.fontPointSize(), Case.Points) << At;
            }
            EXPECT_EQ(ColourOf(Format), Case.Colour) << At;
        }
    }
}

// Lines of any length, wherever they stand (a minified page, a style sheet's
// line outside a rule block and inside one, a formula), load coloured and
// save byte for byte.
TEST_F(RichEditTest, LinesOfAnyLengthLoadColouredAndSaveByteForByte)
{
    std::string Page, Outside, Inside, Formula;
    for (int I = 0; I < 3000; ++I) {
        Page += "<p>x&amp;</p>";
        Outside += "p{}";
        Inside += "b:c;";
        Formula += "a+1*";
    }
    const struct {
        std::string Source;
        const char* Extension;
    } Cases[] = {
        {"<html>\r\n" + Page + "\r\n</html>\r\n", ".htm"},
        {Page, ".html"},
        {Outside + "\n", ".css"},
        {"a {\n" + Inside + "\n}\n", ".css"},
        {Formula + "1", ".ff1"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Source.substr(0, 20) + Case.Extension);
        EXPECT_TRUE(RoundTrip(Case.Source, Case.Extension) == Case.Source);
    }

    Load(Page, "long.htm");
    const int Last = static_cast<int>(Page.size()) - 4;
    EXPECT_EQ(FormatAt(Edit, Last).fontWeight(), QFont::Bold) << "the last </p> is a tag";
    EXPECT_EQ(ColourOf(FormatAt(Edit, Last - 5)), QColor(0, 128, 0)) << "the last &amp; is an entity";
}

TEST_F(RichEditTest, LoadShowsBytesAsCodePage1252Characters)
{
    for (const char* Extension : Extensions) {
        SCOPED_TRACE(Extension);
        Load("\x80\x81\x9F\xA0\xE9\r\x0D\x0A", QString("bytes") + Extension);
        EXPECT_EQ(Edit.Text(), QString::fromUtf16(u"\u20AC\u0081\u0178\u00A0\u00E9\u240D\n"));
        EXPECT_FALSE(Edit.Modified());
        EXPECT_FALSE(Edit.CanUndo());
        EXPECT_EQ(Edit.SelStart(), 0);
    }
}

// The sign the control shows for a carriage return inside a line is a
// character of its own when it comes in otherwise: typed or pasted, it is
// saved as itself, or refused where the encoding has no code for it, never
// turned into a CR.
TEST_F(RichEditTest, OnlyACarriageReturnFromTheFileIsSavedAsOne)
{
    for (const char* Extension : Extensions) {
        SCOPED_TRACE(Extension);
        Load("a\rb\r\n<p>x</p>", QString("page") + Extension);
        MoveToEnd(Edit);
        Edit.InsertRuns(ReadRtf(HtmlRtfDocument(u"\u240D")));
        EXPECT_EQ(Edit.Text(), QString::fromUtf16(u"a\u240Db\n<p>x</p>\u240D"));
        EXPECT_EQ(Edit.FileTextBetween(0, Edit.TextLength()), QString::fromUtf16(u"a\rb\n<p>x</p>\u240D"));
        Edit.selectAll();
        Edit.copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf16(u"a\rb\n<p>x</p>\u240D"));

        Edit.SetPlainText(true);
        Edit.SetEncoding(Utf8Encoding());
        EXPECT_TRUE(Edit.FileBytes() == "a\rb\r\n<p>x</p>\xE2\x90\x8D");
        Edit.SetEncoding(Cp1252Encoding());
        EXPECT_EQ(MessageOf([&] { Edit.FileBytes(); }),
                  "Cannot save: the character \"\xE2\x90\x8D\" (U+240D) on line 2, column 9 has no code in code page "
                  "1252.");
    }
}

// A key typed behind a carriage return from the file takes that character's
// format, but not its mark: the character shown for a CR typed there is
// itself in the file. Shift+Enter breaks the line as Enter does.
TEST_F(RichEditTest, KeysTypedBehindACarriageReturnFromTheFileAreThemselves)
{
    Load("a\rb", "page.htm");
    Edit.SetSelStart(2);
    QKeyEvent Typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(ShownCarriageReturn)));
    QApplication::sendEvent(&Edit, &Typed);
    QTest::keyClick(&Edit, Qt::Key_Return, Qt::ShiftModifier);
    Edit.SetPlainText(true);
    Edit.SetEncoding(Utf8Encoding());
    Edit.SetLineBreak("\n");
    EXPECT_EQ(Edit.FileBytes(), "a\r\xE2\x90\x8D\nb");
    EXPECT_EQ(Edit.document()->blockCount(), 2);
}

// Qt's document takes a CR, U+2029, U+FDD0 and U+FDD1 for its own structure.
// Each of them that a file holds comes back as itself: on a save with no
// edit, after keys typed on its line and on the line before, and where the
// live colouring colours its line again.
TEST_F(RichEditTest, CharactersTheDocumentTakesForStructureComeBackAsThemselves)
{
    const std::string Page = "<p>a</p>\n<p>one\xE2\x80\xA9two \xEF\xB7\x90 th\rree\xEF\xB7\x91</p>\n";
    const std::string Edited = "<p>aZ</p>\n<p>oneY\xE2\x80\xA9two \xEF\xB7\x90 th\rree\xEF\xB7\x91</p>\n";
    for (const char* Extension : Extensions) {
        SCOPED_TRACE(Extension);
        Load(Page, QString("page") + Extension);
        WaitForTheLoad(Edit);
        Edit.SetPlainText(true);
        ASSERT_EQ(Edit.Encoding(), Utf8Encoding());
        EXPECT_EQ(Edit.Lines().LineCount(), 3);
        EXPECT_EQ(Edit.FileBytes(), Page);

        auto* Colouring = new TLiveColouring(Edit);
        Edit.SetSelStart(4);
        QTest::keyClicks(&Edit, "Z");
        Edit.SetSelStart(Edit.Lines().FirstBlockOf(1).position() + 6);
        QTest::keyClicks(&Edit, "Y");
        EXPECT_EQ(Edit.FileBytes(), Edited);
        Edit.undo();
        Edit.undo();
        EXPECT_EQ(Edit.FileBytes(), Page);
        delete Colouring;

        // A key at the end of the line before one with a lone CR colours
        // that line again.
        Load("a lf\nb\nc\rd\n", QString("cr") + Extension);
        WaitForTheLoad(Edit);
        Edit.SetPlainText(true);
        Colouring = new TLiveColouring(Edit);
        Edit.SetSelStart(6);
        QTest::keyClicks(&Edit, "Z");
        EXPECT_EQ(Edit.FileBytes(), "a lf\nbZ\nc\rd\n");
        delete Colouring;
    }
}

// A character beyond U+FFFF whose halves lie in two fragments (a colouring
// can cut there) goes whole with one Backspace: half of one no encoding saves.
TEST_F(RichEditTest, BackspaceTakesACharacterBeyondUffffWholeAcrossFragments)
{
    Load("<p>a</p>", "page.htm");
    WaitForTheLoad(Edit);
    QTextCursor Cursor(Edit.document());
    Cursor.setPosition(4);
    QTextCharFormat Bold;
    Bold.setFontWeight(QFont::Bold);
    Cursor.insertText(QString(QChar(0xD83D)), Bold);
    Cursor.insertText(QString(QChar(0xDE00)), QTextCharFormat());
    Edit.setTextCursor(Cursor);
    QTest::keyClick(&Edit, Qt::Key_Backspace);
    EXPECT_EQ(Edit.Text(), "<p>a</p>");
    QTest::keyClick(&Edit, Qt::Key_Backspace);
    EXPECT_EQ(Edit.Text(), "<p></p>");
}

TEST_F(RichEditTest, FailedLoadLeavesTheControlAsItWas)
{
    const QString Missing = Dir.filePath("missing.htm");
    const QString Fifo = Dir.filePath("fifo.htm");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    // A pipe or a device would block the read or never end it.
    struct {
        QString FileName;
        std::string Message;
    } const Cases[] = {
        {Missing, "Cannot open file " + Missing.toStdString()},
        {Fifo, "Cannot open file " + Fifo.toStdString() + "\nIt is a named pipe, not a file."},
        {"/dev/zero", "Cannot open file /dev/zero\nIt is a device, not a file."},
        {Dir.path(), "Cannot open file " + Dir.path().toStdString() + "\nIt is a folder, not a file."},
    };
    Load("a\nb", "before.htm");
    TypeText(&Edit, "typed");
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.FileName.toStdString());
        EXPECT_EQ(MessageOf([&] { Edit.LoadFromFile(Case.FileName); }), Case.Message);
        EXPECT_EQ(Edit.Text(), "typeda\nb");
        EXPECT_TRUE(Edit.Modified());
        EXPECT_STREQ(Edit.LineBreak(), "\n");
    }
}

// --- Loading in batches -------------------------------------------------------

// A page several batches long, ending in a word without a line break, so
// that the live colouring at the end of the text has something to colour.
std::string LargePage()
{
    std::string Page;
    for (int I = 0; Page.size() < 600 * 1024; ++I)
        Page += "<p class=\"c" + std::to_string(I % 7) + "\">Text &amp; more <!-- note\r\n -->\r\n<#tag x> plain " +
                std::to_string(I) + "</p>\r\n";
    return Page + "tail words";
}

// What a load in one piece made of Source: the conversion's document read
// whole, lines of any length, its runs inserted at once and answered as one
// change.
void LoadInOnePiece(TRichEdit& Edit, const std::string& Source)
{
    const auto Conversion = CreateConversionFor("page.htm");
    dynamic_cast<TSyntaxConversion&>(*Conversion).SetLineLimit(TLineLimit::llNone);
    TStringStream Stream(Source);
    std::string Document;
    char Buffer[1 << 16];
    for (int N; (N = Conversion->ConvertReadStream(Stream, Buffer, sizeof Buffer)) > 0;)
        Document.append(Buffer, static_cast<size_t>(N));
    Edit.document()->setUndoRedoEnabled(false);
    Edit.clear();
    Edit.InsertRuns(ReadRtf(Document));
    Edit.document()->setUndoRedoEnabled(true);
    Edit.SetSelStart(0);
    Edit.document()->setModified(false);
}

TEST_F(RichEditTest, ALargePageComesInBatchesAndEndsAsALoadInOnePiece)
{
    const std::string Page = LargePage();
    TRichEdit Reference;
    auto* ReferenceColouring = new TLiveColouring(Reference);
    LoadInOnePiece(Reference, Page);
    (void)ReferenceColouring;
    new TLiveColouring(Edit);
    QSignalSpy Loading(&Edit, &TRichEdit::LoadingChanged);

    Load(Page, "large.htm");
    ASSERT_TRUE(Edit.Loading());
    EXPECT_LT(Edit.TextLength(), Reference.TextLength());
    EXPECT_GT(Edit.TextLength(), 0);
    EXPECT_TRUE(Edit.isReadOnly());
    EXPECT_EQ(Edit.SelStart(), 0);
    TypeText(&Edit, "typed");
    EXPECT_FALSE(Edit.Modified());

    WaitForTheLoad(Edit);
    ASSERT_FALSE(Edit.Loading());
    EXPECT_EQ(Edit.Text(), Reference.Text());
    EXPECT_TRUE(Edit.Runs(0, Edit.TextLength()) == Reference.Runs(0, Reference.TextLength()));
    EXPECT_EQ(Edit.SelStart(), Reference.SelStart());
    EXPECT_FALSE(Edit.Modified());
    EXPECT_FALSE(Edit.CanUndo());
    EXPECT_FALSE(Edit.isReadOnly());
    ASSERT_EQ(Loading.size(), 2);
    EXPECT_EQ(Loading[0][0].toBool(), true);
    EXPECT_EQ(Loading[1][0].toBool(), false);

    // The load left the editor as editable as before it.
    MoveToEnd(Edit);
    TypeText(&Edit, "!");
    EXPECT_TRUE(Edit.Text().endsWith("tail words!"));
    EXPECT_TRUE(Edit.CanUndo());
}

// Ctrl+End during the load takes the caret to the end of the text so far; it
// then comes in with the text, in view, and ends at the end of the page. A
// caret anywhere else stays where it is.
TEST_F(RichEditTest, ACaretAtTheEndOfALoadingPageStaysAtItsEnd)
{
    const std::string Page = LargePage();
    const auto InView = [&] { return Edit.viewport()->rect().contains(Edit.cursorRect()); };
    for (const bool AtTheEnd : {true, false}) {
        SCOPED_TRACE(AtTheEnd ? "at the end" : "at the start");
        Load(Page, "large.htm");
        ASSERT_TRUE(Edit.Loading());
        if (AtTheEnd)
            QTest::keyClick(&Edit, Qt::Key_End, Qt::ControlModifier);
        else
            Edit.SetSelStart(10);
        const int Before = Edit.TextLength();
        for (int Round = 0; Edit.Loading() && Edit.TextLength() < 2 * Before && Round < 10000; ++Round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(Edit.Loading());
        QCoreApplication::processEvents();
        EXPECT_EQ(Edit.SelStart(), AtTheEnd ? Edit.TextLength() : 10);
        EXPECT_TRUE(InView());
        WaitForTheLoad(Edit);
        ASSERT_FALSE(Edit.Loading());
        EXPECT_EQ(Edit.SelStart(), AtTheEnd ? Edit.TextLength() : 10);
        QCoreApplication::processEvents();
        EXPECT_TRUE(InView());
    }
}

// The end of the load leaves the view where the user scrolled it, whatever
// the caret.
TEST_F(RichEditTest, TheEndOfALoadLeavesTheViewWhereTheUserScrolledIt)
{
    Load(LargePage(), "large.htm");
    ASSERT_TRUE(Edit.Loading());
    Edit.verticalScrollBar()->setValue(200);
    WaitForTheLoad(Edit);
    ASSERT_FALSE(Edit.Loading());
    QCoreApplication::processEvents();
    EXPECT_EQ(Edit.verticalScrollBar()->value(), 200);
    EXPECT_EQ(Edit.SelStart(), 0);
}

// Go to Line during the load goes to a line still to come once it comes in,
// whether in a batch of the middle, in the middle of the view, or in the
// last, the caret waiting at the end of the text meanwhile; a caret that the
// user takes elsewhere first stays there. A line that is in is gone to at
// once.
TEST_F(RichEditTest, GoingToALineStillToComeGoesThereWhenItComesIn)
{
    const std::string Page = LargePage();
    const auto CaretLine = [&] { return Edit.Lines().LineOf(Edit.textCursor().block()); };
    const auto InView = [&] { return Edit.viewport()->rect().contains(Edit.cursorRect()); };
    enum { Middle, NearTheEnd, MovedAway };
    for (const int Case : {Middle, NearTheEnd, MovedAway}) {
        SCOPED_TRACE(Case);
        Load(Page, "large.htm");
        ASSERT_TRUE(Edit.Loading());
        const int In = Edit.Lines().LineCount(), All = Edit.PageLineCount();
        const int Line = Case == Middle ? (In + All) / 2 : All - 3;
        ASSERT_GT(Line, In);
        Edit.GoToLine(Line);
        EXPECT_EQ(Edit.SelStart(), Edit.TextLength());
        if (Case == MovedAway)
            Edit.SetSelStart(10);
        if (Case == Middle) {
            while (Edit.Loading() && Edit.Lines().LineCount() <= Line + 100)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ASSERT_TRUE(Edit.Loading());
            EXPECT_EQ(CaretLine(), Line);
            QCoreApplication::processEvents();
            const int Height = Edit.viewport()->height(), Y = Edit.cursorRect().center().y();
            EXPECT_TRUE(Y > Height / 3 && Y < 2 * Height / 3) << Y << " of " << Height;
        }
        WaitForTheLoad(Edit);
        ASSERT_FALSE(Edit.Loading());
        QCoreApplication::processEvents();
        if (Case == MovedAway) {
            EXPECT_EQ(Edit.SelStart(), 10);
            continue;
        }
        EXPECT_EQ(CaretLine(), Line);
        EXPECT_EQ(Edit.textCursor().positionInBlock(), 0);
        EXPECT_TRUE(InView());
    }
    Edit.GoToLine(5);
    EXPECT_EQ(CaretLine(), 5);
    EXPECT_TRUE(InView());
}

// The stream asks to be taken from only when a batch finds its queue empty:
// asking for every batch flooded the window's event queue with takers, each
// running its slice, and kept it from answering for seconds.
TEST(RunStream, AsksToBeTakenFromOnlyWhenItsQueueWasEmpty)
{
    const std::string Page = LargePage();
    auto Conversion = CreateConversionFor("page.htm");
    std::unique_ptr<TSyntaxConversion> Syntax(dynamic_cast<TSyntaxConversion*>(Conversion.release()));
    ASSERT_TRUE(Syntax);
    std::atomic<int> Asked{0};
    TRunStream Stream(Page, ReadFileText(Page, nullptr, TTextDecoding::Later), std::move(Syntax), [&] { ++Asked; });
    for (int Round = 0; Asked == 0 && Round < 10000; ++Round)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Meanwhile the stream fills its queue, nobody taking.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Asked, 1);

    std::u16string Text;
    TRunBatch Batch;
    int Batches = 0;
    while (Stream.Take(Batch, true)) {
        ++Batches;
        for (const TRtfRun& Run : Batch.Runs)
            Text += Run.Text;
        if (Batch.Last || Batch.Failed)
            break;
    }
    EXPECT_TRUE(Batch.Last);
    EXPECT_GT(Batches, 2);
    EXPECT_EQ(Text.size(), Page.size() - static_cast<size_t>(std::count(Page.begin(), Page.end(), '\r')));
}

TEST_F(RichEditTest, StoppingTheColouringBringsTheRestOfThePageUncoloured)
{
    const std::string Page = LargePage();
    TRichEdit Reference;
    LoadInOnePiece(Reference, Page);
    Load(Page, "large.htm");
    ASSERT_TRUE(Edit.Loading());
    Edit.StopColouring();
    WaitForTheLoad(Edit);
    ASSERT_FALSE(Edit.Loading());
    EXPECT_EQ(Edit.Text(), Reference.Text());
    EXPECT_TRUE(FormatAt(Edit, 1).fontWeight() >= QFont::Bold);  // the first lines came coloured
    const int Tail = Edit.TextLength() - 2;
    EXPECT_FALSE(FormatAt(Edit, Tail).hasProperty(QTextFormat::FontPointSize));
    EXPECT_FALSE(Edit.Modified());
}

// A page several batches long in Line, some of its lines ending in LF among
// CR LF ones.
std::string PageOfLines(const std::string& Line)
{
    std::string Page;
    for (int I = 0; Page.size() < 600 * 1024; ++I)
        Page += "<p n=" + std::to_string(I) + ">" + Line + "</p>" + (I % 97 == 0 ? "\n" : "\r\n");
    return Page + "<!-- end -->";
}

// The UTF-8 page's text in UTF-16 with its byte order mark.
std::string Utf16Page(const std::string& Utf8Page, TEncodingKind Kind)
{
    std::string Bytes;
    size_t BadIndex = 0;
    EXPECT_TRUE(EncodeText(QString::fromStdString(Utf8Page).toStdU16String(), {Kind, true, {}}, Bytes, BadIndex));
    return Bytes;
}

// A page comes back byte for byte whether its batches come coloured to the
// end or the colouring is stopped midway: a UTF-8 page's characters are
// named again in every piece, a code page 1252 page is coloured from its own
// bytes, a UTF-16 page from its units where they lie, a KOI8-R page
// through its table and a Shift_JIS page from its text, decoded as it is
// coloured; a carriage return inside a line stays one, and each
// line keeps its own break once all are in.
TEST_F(RichEditTest, APageInBatchesSavesBackItsOwnBytes)
{
    const std::string Utf8Page = PageOfLines("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\xD0\x96");
    const std::u16string Utf8Shown = u"<p n=0>\u00E9t\u00E9 \u20AC \U0001F600\u240D\u0416</p>";
    struct {
        std::string Page;
        TEncodingKind Kind;
        std::u16string Shown;
    } const Cases[] = {
        {Utf8Page, TEncodingKind::Utf8, Utf8Shown},
        {Utf16Page(Utf8Page, TEncodingKind::Utf16LE), TEncodingKind::Utf16LE, Utf8Shown},
        {Utf16Page(Utf8Page, TEncodingKind::Utf16BE), TEncodingKind::Utf16BE, Utf8Shown},
        {PageOfLines("caf\xE9 \x80\r\x93quoted\x94"), TEncodingKind::Cp1252,
         u"<p n=0>caf\u00E9 \u20AC\u240D\u201Cquoted\u201D</p>"},
        {"<meta charset=koi8-r>" + PageOfLines("\xF0\xD2\xC9\xD7\xC5\xD4\r\xE1"), TEncodingKind::Legacy,
         u"<meta charset=koi8-r><p n=0>\u041F\u0440\u0438\u0432\u0435\u0442\u240D\u0410</p>"},
        {"<meta charset=shift_jis>" + PageOfLines("\x93\xFA\x96\x7B\r\x8C\xEA"), TEncodingKind::Legacy,
         u"<meta charset=shift_jis><p n=0>\u65E5\u672C\u240D\u8A9E</p>"},
    };
    for (const auto& Case : Cases)
        for (const bool Stop : {false, true}) {
            SCOPED_TRACE(std::string(Stop ? "colouring stopped, " : "coloured to the end, ") +
                         Case.Page.substr(0, 40));
            Load(Case.Page, "page.htm");
            ASSERT_TRUE(Edit.Loading());
            if (Stop)
                Edit.StopColouring();
            WaitForTheLoad(Edit);
            ASSERT_FALSE(Edit.Loading());
            EXPECT_EQ(Edit.Encoding().Kind, Case.Kind);
            EXPECT_STREQ(Edit.LineBreak(), "\r\n");
            EXPECT_TRUE(Edit.MixedLineBreaks());
            EXPECT_TRUE(Edit.Text().startsWith(QString::fromStdU16String(Case.Shown)));
            Edit.SetPlainText(true);
            EXPECT_TRUE(Edit.FileBytes() == Case.Page);
            EXPECT_FALSE(Edit.Modified());
        }
}

// Qt lays a line out whole whenever text is added to it, so a line several
// batches long goes in with the batch that begins it and then whole, not
// batch by batch: a page that is one line would be laid out once for every
// batch. The page ends as a load in one piece would end it, and saves back
// its bytes, coloured to the end or not.
TEST_F(RichEditTest, ALineSeveralBatchesLongGoesInWhole)
{
    std::string Line;
    while (Line.size() < 160 * 1024)
        Line += "<p>x&amp;</p> ";
    const std::string Pages[] = {Line, "<html>\r\n" + Line + "\r\n" + LargePage()};
    for (const std::string& Page : Pages)
        for (const bool Stop : {false, true}) {
            SCOPED_TRACE(std::string(Stop ? "colouring stopped, " : "coloured to the end, ") + Page.substr(0, 10));
            TRichEdit Reference;
            LoadInOnePiece(Reference, Page);
            const auto LineStart = static_cast<int>(Reference.Text().indexOf(QString::fromStdString(Line)));
            const int LineEnd = LineStart + static_cast<int>(Line.size());

            Load(Page, "long.htm");
            ASSERT_TRUE(Edit.Loading());
            EXPECT_GT(Edit.TextLength(), LineStart) << "the first batch shows at once";
            int LaterChangesOfTheLine = 0;
            const auto Counting = QObject::connect(Edit.document(), &QTextDocument::contentsChange,
                                                   [&](int From, int, int Added) {
                                                       if (From < LineEnd && From + Added > LineStart)
                                                           ++LaterChangesOfTheLine;
                                                   });
            if (Stop)
                Edit.StopColouring();
            WaitForTheLoad(Edit);
            QObject::disconnect(Counting);
            ASSERT_FALSE(Edit.Loading());
            EXPECT_EQ(LaterChangesOfTheLine, 1);
            EXPECT_EQ(Edit.Text(), Reference.Text());
            if (!Stop) {
                EXPECT_TRUE(Edit.Runs(0, Edit.TextLength()) == Reference.Runs(0, Reference.TextLength()));
            }
            Edit.SetPlainText(true);
            EXPECT_TRUE(Edit.FileBytes() == Page);
            Edit.SetPlainText(false);
        }
}

TEST_F(RichEditTest, AnotherLoadReplacesAnUnfinishedOne)
{
    Load(LargePage(), "large.htm");
    ASSERT_TRUE(Edit.Loading());
    Load("<p>small</p>", "small.htm");
    EXPECT_FALSE(Edit.Loading());
    EXPECT_EQ(Edit.Text(), "<p>small</p>");
    EXPECT_FALSE(Edit.isReadOnly());
    WaitForTheLoad(Edit);
    EXPECT_EQ(Edit.Text(), "<p>small</p>");
}

// --- Saving -------------------------------------------------------------------

TEST_F(RichEditTest, SaveWritesTheRawTextInTheDocumentsLineBreakStyle)
{
    struct {
        const char* Loaded;  // nullptr: a new document
        std::string Expected;
    } const Cases[] = {
        {"<p>a</p>\nb&nbsp;\xA0{\\}\n", "<p>a</p>\nb&nbsp;\xA0{\\}\nc\n<i>d</i>"},
        {"<p>a</p>\r\nb&nbsp;\xA0{\\}\r\n", "<p>a</p>\r\nb&nbsp;\xA0{\\}\r\nc\r\n<i>d</i>"},
        {nullptr, "c\r\n<i>d</i>"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Expected);
        TRichEdit Fresh;
        Fresh.show();
        if (Case.Loaded) {
            WriteFile(Dir.filePath("styled.htm"), Case.Loaded);
            Fresh.LoadFromFile(Dir.filePath("styled.htm"));
        }
        MoveToEnd(Fresh);
        TypeText(&Fresh, "c\n<i>d</i>");
        Fresh.SetPlainText(true);
        Fresh.SaveToFile(Dir.filePath("saved.htm"));
        EXPECT_EQ(ReadFile(Dir.filePath("saved.htm")), Case.Expected);
    }
}

TEST_F(RichEditTest, SaveRefusesACharacterCodePage1252CannotHold)
{
    const QString Existing = Dir.filePath("existing.htm"), New = Dir.filePath("new.htm");
    Load("<p>one</p>\ntwo\n", "existing.htm");
    Edit.SetSelStart(static_cast<int>(std::string("<p>one</p>\ntw").size()));
    TypeText(&Edit, QString::fromUtf16(u"\u2192"));
    Edit.SetPlainText(true);
    for (const QString& Target : {Existing, New}) {
        SCOPED_TRACE(Target.toStdString());
        const std::string Message = MessageOf([&] { Edit.SaveToFile(Target); });
        EXPECT_NE(Message.find("\u2192"), std::string::npos) << Message;
        EXPECT_NE(Message.find("2192"), std::string::npos) << Message;
        EXPECT_NE(Message.find("line 2"), std::string::npos) << Message;
        EXPECT_NE(Message.find("column 3"), std::string::npos) << Message;
    }
    EXPECT_EQ(ReadFile(Existing), "<p>one</p>\ntwo\n");
    EXPECT_FALSE(QFile::exists(New));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"existing.htm"});
}

TEST_F(RichEditTest, SaveKeepsTheTargetsPermissions)
{
    const QString Target = Dir.filePath("shared.htm");
    Load("<p>a</p>\n", "shared.htm");
    ASSERT_EQ(::chmod(QFile::encodeName(Target).constData(), 0640), 0);
    MoveToEnd(Edit);
    TypeText(&Edit, "b");
    Edit.SetPlainText(true);
    Edit.SaveToFile(Target);
    EXPECT_EQ(ReadFile(Target), "<p>a</p>\nb");
    struct stat Status {};
    ASSERT_EQ(::stat(QFile::encodeName(Target).constData(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, 0640u);
}

TEST_F(RichEditTest, FailedSaveRaisesCannotCreateFile)
{
    const QString Target = Dir.filePath("no such folder/page.htm");
    TypeText(&Edit, "text");
    Edit.SetPlainText(true);
    EXPECT_EQ(MessageOf([&] { Edit.SaveToFile(Target); }),
              "Cannot create file " + Target.toStdString() + "\nNo such file or directory");
    EXPECT_FALSE(QFile::exists(Target));
}

// --- The clipboard ------------------------------------------------------------

const TRtfRun* RunWith(const std::vector<TRtfRun>& Runs, std::u16string_view Text)
{
    for (const TRtfRun& Run : Runs)
        if (Run.Text.find(Text) != std::u16string::npos)
            return &Run;
    return nullptr;
}

TEST_F(RichEditTest, CopyOffersRtfAndPlainTextOfTheSelection)
{
    const std::string Source = "<p>one &amp; two</p>\n<!-- c -->{\\}\xE9\n";
    Load(Source, "copy.htm");
    const int From = 1, To = static_cast<int>(Source.size()) - 1;
    Edit.SetSelStart(From);
    Edit.SetSelLength(To - From);
    Edit.CopyToClipboard();

    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(Data, nullptr);
    QStringList Formats = Data->formats();
    Formats.sort();
    EXPECT_EQ(Formats, (QStringList{"text/plain", "text/rtf"}));
    const QString Selected = QString::fromLatin1(Source.substr(From, To - From));
    EXPECT_EQ(Data->text(), Selected);

    const QByteArray Rtf = Data->data("text/rtf");
    const std::vector<TRtfRun> Runs = ReadRtf(std::string_view(Rtf.constData(), static_cast<size_t>(Rtf.size())));
    std::u16string Text;
    for (const TRtfRun& Run : Runs)
        Text += Run.Text;
    EXPECT_EQ(QString::fromStdU16String(Text), Selected);

    const TRtfRun* Entity = RunWith(Runs, u"&amp;");
    const TRtfRun* Comment = RunWith(Runs, u"<!-- c -->");
    const TRtfRun* Tag = RunWith(Runs, u"</p>");
    ASSERT_TRUE(Entity && Comment && Tag);
    EXPECT_EQ(Entity->Format.Color, (TRtfColor{0, 128, 0}));
    EXPECT_EQ(Comment->Format.Color, (TRtfColor{0, 0, 128}));
    EXPECT_TRUE(Comment->Format.Italic);
    EXPECT_TRUE(Tag->Format.Bold);
    EXPECT_EQ(Tag->Format.HalfPoints, 18);
    EXPECT_EQ(Edit.Text().toLatin1().toStdString(), Source) << "copy changed the text";
}

TEST_F(RichEditTest, CutRemovesTheSelectionAndOffersIt)
{
    Load("<p>one</p>", "cut.htm");
    Edit.SetSelStart(3);
    Edit.SetSelLength(3);
    Edit.CutToClipboard();
    EXPECT_EQ(Edit.Text(), "<p></p>");
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(Data, nullptr);
    EXPECT_EQ(Data->text(), "one");
    EXPECT_TRUE(Data->hasFormat("text/rtf"));
}

TEST_F(RichEditTest, PasteOfRtfKeepsTheColours)
{
    SetClipboardRtfAndText("{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                           "{\\cf1 red}{\\cf2\\b blue}\\par plain}",
                           "not this");
    TypeText(&Edit, "[]");
    Edit.SetSelStart(1);
    Edit.PasteFromClipboard();
    EXPECT_EQ(Edit.Text(), "[redblue\nplain]");
    EXPECT_EQ(ColourOf(FormatAt(Edit, 1)), QColor(255, 0, 0));
    EXPECT_EQ(ColourOf(FormatAt(Edit, 4)), QColor(0, 0, 255));
    EXPECT_EQ(FormatAt(Edit, 4).fontWeight(), QFont::Bold);
    EXPECT_EQ(ColourOf(FormatAt(Edit, 10)), QColor());
    EXPECT_EQ(Edit.SelStart(), 14);
}

TEST_F(RichEditTest, PasteOfOwnCopyKeepsTheColoursAndText)
{
    Load("a &amp; <!-- c -->\r\r\nb\r", "own.htm");
    Edit.selectAll();
    Edit.CopyToClipboard();
    TRichEdit Other;
    Other.PasteFromClipboard();
    EXPECT_EQ(Other.Text(), QString::fromUtf16(u"a &amp; <!-- c -->\u240D\nb\u240D"));
    EXPECT_EQ(ColourOf(FormatAt(Other, 2)), QColor(0, 128, 0));
    EXPECT_EQ(ColourOf(FormatAt(Other, 8)), QColor(0, 0, 128));
    EXPECT_TRUE(FormatAt(Other, 8).fontItalic());
}

TEST_F(RichEditTest, PasteOfPlainTextInsertsIt)
{
    SetClipboardText(QString::fromUtf16(u"plain\ttext\r\nnext\rline \u00A0"));
    TypeText(&Edit, "ab");
    Edit.SetSelStart(1);
    Edit.PasteFromClipboard();
    EXPECT_EQ(Edit.Text(), QString::fromUtf16(u"aplain\ttext\nnext\u240Dline \u00A0b"));
}

// Rich text from another program (here RTF alone, as a word processor may
// offer it) comes in by a paste key or a drop as its plain text, coloured
// like any text typed, never in its own font and size.
TEST_F(RichEditTest, ForeignRichTextComesInColouredFromItsPlainText)
{
    Edit.FOnForeignText = [](const QString& Text) { return HtmlRtfDocument(Text.toStdU16String()); };
    const auto RtfOnly = [] {
        auto* Data = new QMimeData;
        Data->setData(RtfMimeType(), "{\\rtf1\\ansi\\fs48 BIG <b>}");
        return Data;
    };
    const auto ExpectColoured = [&] {
        EXPECT_EQ(Edit.Text(), "BIG <b>");
        EXPECT_EQ(FormatAt(Edit, 1).fontPointSize(), 10);
        EXPECT_EQ(FormatAt(Edit, 5).fontPointSize(), 9);
        EXPECT_EQ(FormatAt(Edit, 5).fontWeight(), QFont::Bold);
    };
    for (const QKeyCombination Key : {Qt::ControlModifier | Qt::Key_V, Qt::ShiftModifier | Qt::Key_Insert}) {
        SCOPED_TRACE(QKeySequence(Key).toString().toStdString());
        Edit.clear();
        QGuiApplication::clipboard()->setMimeData(RtfOnly());
        QTest::keyClick(&Edit, Key.key(), Key.keyboardModifiers());
        ExpectColoured();
    }

    Edit.clear();
    std::unique_ptr<QMimeData> Dropped(RtfOnly());
    QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction, Dropped.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit.viewport(), &Enter);
    QDropEvent Drop(QPointF(5, 5), Qt::CopyAction, Dropped.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit.viewport(), &Drop);
    ExpectColoured();
}

TEST_F(RichEditTest, EveryPasteKeyRunsTheGivenPasteInsteadOfTheControlsOwn)
{
    int Pastes = 0;
    Edit.FOnPasteKey = [&] { ++Pastes; };
    SetClipboardText("text");
    QTest::keyClick(&Edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&Edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Pastes, 2);
    EXPECT_EQ(Edit.Text(), "");
}

// --- Find ---------------------------------------------------------------------

TEST_F(RichEditTest, FindTextHonoursTheRangeAndOptions)
{
    // Positions: "concatenate" 0-10, "the" 12, "Cat" 16, ";" 19, "\n" 20, "a" 21, "cat" 23-25.
    Load("concatenate the Cat;\na cat", "find.txt");
    ASSERT_EQ(Edit.TextLength(), 26);
    struct {
        const char* Search;
        int Start, Length;
        TSearchTypes Options;
        int Expected;
    } const Cases[] = {
        {"cat", 0, 26, {}, 3},
        {"cat", 0, 26, stMatchCase, 3},
        {"cat", 0, 26, stWholeWord, 16},
        {"cat", 0, 26, stWholeWord | stMatchCase, 23},
        {"Cat", 0, 26, stMatchCase, 16},
        {"CAT", 0, 26, stMatchCase, -1},
        {"cat", 4, 22, {}, 16},
        {"cat", 16, 2, {}, -1},   // the match would end past the range
        {"cat", 16, 3, {}, 16},   // ends exactly at the end of the range
        {"cat", 17, 9, {}, 23},
        {"cat", 23, 3, {}, 23},   // ends exactly at the end of the text
        {"cat", 23, 100, {}, 23}, // the range is cut at the end of the text
        {"cat", 24, 2, {}, -1},
        {"Cat;", 0, 26, stWholeWord, 16},
        {"concatenate", 0, 26, stWholeWord, 0},
        {"dog", 0, 26, {}, -1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Search << " from " << Case.Start << " for " << Case.Length
                                        << " options " << Case.Options.toInt());
        EXPECT_EQ(Edit.FindText(Case.Search, Case.Start, Case.Length, Case.Options), Case.Expected);
    }
}

// --- The modified flag --------------------------------------------------------

TEST_F(RichEditTest, UndoBackToTheSavedStateClearsModified)
{
    Load("<p>a</p>", "undo.htm");
    MoveToEnd(Edit);
    TypeText(&Edit, "x");
    EXPECT_TRUE(Edit.Modified());
    Edit.undo();
    EXPECT_EQ(Edit.Text(), "<p>a</p>");
    EXPECT_FALSE(Edit.Modified());

    TypeText(&Edit, "x");
    Edit.SetModified(false);  // as after a save
    TypeText(&Edit, "y");
    EXPECT_TRUE(Edit.Modified());
    Edit.undo();
    EXPECT_EQ(Edit.Text(), "<p>a</p>x");
    EXPECT_FALSE(Edit.Modified());
    Edit.undo();
    EXPECT_EQ(Edit.Text(), "<p>a</p>");
    EXPECT_TRUE(Edit.Modified());
}

} // namespace

// --- Encodings and line breaks -------------------------------------------------

namespace {

class EncodingTest : public RichEditTest {
protected:
    std::string Save()
    {
        Edit.SetPlainText(true);
        Edit.SaveToFile(Dir.filePath("saved.htm"));
        Edit.SetPlainText(false);
        return ReadFile(Dir.filePath("saved.htm"));
    }
};

const std::string Utf8Page = "<p title=\"\xD0\x97\">\xE2\x80\x9C" "Hi\xE2\x80\x9D \xC2\xA7 \xD0\x97\xD0\xB4\xD1\x80 \xF0\x9F\x98\x80</p>\r\n";
const std::u16string Utf8PageText = u"<p title=\"З\">“Hi” § Здр 😀</p>\n";

} // namespace

TEST_F(EncodingTest, UnicodePagesShowTheirCharactersAndSaveTheirBytes)
{
    std::string Utf16LE = "\xFF\xFE", Utf16BE = "\xFE\xFF";
    for (const char16_t C : u"<p>Здравствуйте 😀</p>\r\n<i>x</i>"s) {
        Utf16LE += {static_cast<char>(C & 0xFF), static_cast<char>(C >> 8)};
        Utf16BE += {static_cast<char>(C >> 8), static_cast<char>(C & 0xFF)};
    }
    const struct {
        std::string Bytes;
        std::u16string Shown;
        const char* Encoding;
    } Cases[] = {
        {Utf8Page, Utf8PageText, "UTF-8"},
        {"\xEF\xBB\xBF" + Utf8Page, Utf8PageText, "UTF-8 with BOM"},
        {Utf16LE, u"<p>Здравствуйте 😀</p>\n<i>x</i>", "UTF-16 LE"},
        {Utf16BE, u"<p>Здравствуйте 😀</p>\n<i>x</i>", "UTF-16 BE"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Encoding);
        Load(C.Bytes, "page.htm");
        EXPECT_EQ(Edit.Text().toStdU16String(), C.Shown);
        EXPECT_EQ(Edit.Encoding().DisplayName(), C.Encoding);
        // Tags stay whole and coloured, whatever characters they hold.
        const QTextCharFormat Tag = FormatAt(Edit, 1);
        EXPECT_TRUE(Tag.fontWeight() >= QFont::Bold);
        EXPECT_EQ(Save(), C.Bytes);
    }
}

TEST_F(EncodingTest, TypedCharactersAreSavedInTheDocumentsEncoding)
{
    Load(Utf8Page, "page.htm");
    Edit.SetSelStart(3);
    TypeText(&Edit, QString::fromUtf16(u"café Ж"));
    std::string Expected = Utf8Page;
    Expected.insert(3, "caf\xC3\xA9 \xD0\x96");
    EXPECT_EQ(Save(), Expected);
}

TEST_F(EncodingTest, SaveInAnotherEncodingRefusesWhatItCannotHold)
{
    Load(Utf8Page, "page.htm");
    Edit.SetEncoding(Cp1252Encoding());
    Edit.SetPlainText(true);
    const std::string Message = MessageOf([&] { Edit.SaveToFile(Dir.filePath("saved.htm")); });
    EXPECT_NE(Message.find("U+0417"), std::string::npos) << Message;
    EXPECT_NE(Message.find("column 11"), std::string::npos) << Message;
    EXPECT_FALSE(QFile::exists(Dir.filePath("saved.htm")));

    Edit.SetEncoding({TEncodingKind::Utf16LE, true, {}});
    const std::string Saved = Save();
    EXPECT_EQ(Saved.substr(0, 6), "\xFF\xFE<\0p\0"s);
    EXPECT_EQ(Saved.size(), 2 + 2 * (Utf8PageText.size() + 1));
}

// A character beyond U+FFFF is named whole, and columns count characters.
TEST_F(EncodingTest, TheRefusalNamesTheCharacterAndItsColumn)
{
    struct {
        std::string Page;
        std::string Message;
    } const Cases[] = {
        {"<p>\xC3\xA9 \xF0\x9F\x98\x80</p>",
         "Cannot save: the character \"\xF0\x9F\x98\x80\" (U+1F600) on line 1, column 6 has no code in code page 1252."},
        {"<p>\r\n\t\xD0\x96 \xF0\x9F\x98\x80",
         "Cannot save: the character \"\xD0\x96\" (U+0416) on line 2, column 2 has no code in code page 1252."},
    };
    for (const auto& Case : Cases) {
        Load(Case.Page, "page.htm");
        Edit.SetEncoding(Cp1252Encoding());
        Edit.SetPlainText(true);
        EXPECT_EQ(MessageOf([&] { Edit.SaveToFile(Dir.filePath("saved.htm")); }), Case.Message);
    }
}

TEST_F(EncodingTest, ReopenInAnotherEncoding)
{
    Load("<p>\xF0\xD2\xC9</p>", "page.htm");
    EXPECT_EQ(Edit.Text(), QString::fromUtf16(u"<p>\u00F0\u00D2\u00C9</p>"));
    const TEncoding Koi8{TEncodingKind::Legacy, false, "KOI8-R"};
    Edit.LoadFromFile(Dir.filePath("page.htm"), &Koi8);
    EXPECT_EQ(Edit.Text(), QString::fromUtf16(u"<p>При</p>"));
    EXPECT_EQ(Save(), "<p>\xF0\xD2\xC9</p>");
    const TEncoding Utf8 = Utf8Encoding();
    EXPECT_EQ(MessageOf([&] { Edit.LoadFromFile(Dir.filePath("page.htm"), &Utf8); }),
              "Failed to Load Stream\nThe file is not valid UTF-8 text: byte 3 cannot be read in it.");
    EXPECT_EQ(Edit.Text(), QString::fromUtf16(u"<p>При</p>"));
}

TEST_F(EncodingTest, ZeroByteIsRefusedSayingWhere)
{
    Load("<p>kept</p>", "kept.htm");
    for (const std::string& Bytes : {"<html>\n<p>before\0after</p>\n"s, "\xFF\xFE<\0\0\0"s}) {
        WriteFile(Dir.filePath("nul.htm"), Bytes);
        const std::string Message = MessageOf([&] { Edit.LoadFromFile(Dir.filePath("nul.htm")); });
        EXPECT_EQ(Message.rfind("Failed to Load Stream\nThe file holds a zero byte at offset ", 0), 0u) << Message;
        EXPECT_EQ(Edit.Text(), "<p>kept</p>");
    }
}

// Joining two lines takes away the break between them: the joined line ends
// as the second did.
TEST_F(EncodingTest, JoinedLinesEndAsTheSecondDid)
{
    struct TCase {
        const char* Name;
        int Caret;
        Qt::Key Key;
        const char* Saved;
    } const Cases[] = {
        {"Delete behind the LF line", 8, Qt::Key_Delete, "<p>a</p><p>b</p>\r\n<p>c</p>\n<p>d</p>"},
        {"Backspace before the CR LF line", 9, Qt::Key_Backspace, "<p>a</p><p>b</p>\r\n<p>c</p>\n<p>d</p>"},
        {"Delete behind the CR LF line", 17, Qt::Key_Delete, "<p>a</p>\n<p>b</p><p>c</p>\n<p>d</p>"},
        {"Backspace before the last line", 27, Qt::Key_Backspace, "<p>a</p>\n<p>b</p>\r\n<p>c</p><p>d</p>"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Load("<p>a</p>\n<p>b</p>\r\n<p>c</p>\n<p>d</p>", "joined.htm");
        Edit.SetSelStart(Case.Caret);
        QTest::keyClick(&Edit, Case.Key);
        EXPECT_EQ(Save(), Case.Saved);
    }
}

TEST_F(EncodingTest, EachLineKeepsItsOwnBreakAndANewLineTakesItsLines)
{
    Load("<p>a</p>\n<p>b</p>\r\n<p>c</p>\r\n", "mixed.htm");
    EXPECT_STREQ(Edit.LineBreak(), "\r\n");
    EXPECT_TRUE(Edit.MixedLineBreaks());
    EXPECT_EQ(Save(), "<p>a</p>\n<p>b</p>\r\n<p>c</p>\r\n");

    // Split the LF line and the CR LF line: each half keeps its line's break.
    Edit.SetSelStart(3);
    TypeText(&Edit, "\n");
    Edit.SetSelStart(static_cast<int>(std::string("<p>\na</p>\n<p>").size()));
    TypeText(&Edit, "\n");
    EXPECT_EQ(Save(), "<p>\na</p>\n<p>\r\nb</p>\r\n<p>c</p>\r\n");
}
