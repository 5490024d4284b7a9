// Open, edit, save: for any file and any edits, the bytes saved are the
// file's own, plus exactly the edits that were not undone.
//
// Files are generated from pieces that users' pages hold and that the tests
// before this one never walked together: short lines and lines of several
// thousand characters, no final line break, carriage returns that end no
// line, CR LF and LF mixed, tabs, no-break spaces, characters that Qt's
// document takes for structure (U+2029, U+FDD0, U+FDD1), characters beyond
// code page 1252, in code page 1252, UTF-8, UTF-16 and KOI8-R. Each is
// opened in the edit control with the window's live colouring, edited by a
// random sequence of caret moves, keys, pastes, Replace All and undos, and
// checked against a model of its lines after every step.
//
// MARKWRIGHT_OPEN_EDIT_SAVE_CASES sets the number of files (300 by default),
// MARKWRIGHT_OPEN_EDIT_SAVE_SEED the first seed; a failure names its seed,
// and MARKWRIGHT_OPEN_EDIT_SAVE_VERBOSE=1 prints each step as it is made.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Loading.h"
#include "base/Encoding.h"
#include "colour/RtfConv.h"
#include "editor/LiveColouring.h"
#include "editor/ReplaceAll.h"
#include "platform/Clipboard.h"
#include "platform/LongLines.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"

namespace {

// A line of the file: its characters (a lone CR among them) and, when it
// ends otherwise than the page's common style, its own break.
struct TLine {
    std::u16string Text;
    std::optional<TLineBreak> Own;
    bool operator==(const TLine&) const = default;
};

// The file as the user expects it: its lines, its common break, its encoding.
struct TModel {
    std::vector<TLine> Lines;
    TLineBreak Common = TLineBreak::CrLf;
    TEncoding Encoding;

    std::u16string FileText() const
    {
        std::u16string Text;
        for (size_t L = 0; L < Lines.size(); ++L) {
            Text += Lines[L].Text;
            if (L + 1 < Lines.size())
                Text += LineBreakText(Lines[L].Own.value_or(Common));
        }
        return Text;
    }
    bool operator==(const TModel&) const = default;
};

class TGenerator {
public:
    explicit TGenerator(quint32 Seed) : FRandom(Seed) {}

    int Below(int N) { return static_cast<int>(FRandom.bounded(static_cast<quint32>(N))); }
    bool OneIn(int N) { return Below(N) == 0; }
    template <class T, size_t N>
    const T& Pick(const T (&Items)[N])
    {
        return Items[Below(static_cast<int>(N))];
    }

    // Characters that the encoding holds, markup most of all.
    std::u16string Piece(const TEncoding& Encoding)
    {
        static const char16_t* const Markup[] = {u"<p>", u"</p>", u"<td class=\"c\">", u"</td>", u"&amp;",
                                                 u"<!-- c -->", u"<#tag>", u" ", u"\t", u"text", u"i < n",
                                                 u"a>b", u"x", u"<b>", u"</b>"};
        static const char16_t* const Latin[] = {u"\u00a0", u"caf\u00e9", u"\u20ac", u"\u201cq\u201d", u"\u0081"};
        static const char16_t* const Cyrillic[] = {u"\u0420\u0443\u0441", u"\u0416"};
        static const char16_t* const Beyond[] = {u"\u2029", u"\ufdd0", u"\ufdd1", u"\U0001F600", u"\u4e2d",
                                                 u"\u2028"};
        switch (Below(12)) {
        case 0:
            return u"\r";
        case 1:
            if (Encoding.Kind == TEncodingKind::Cp1252 || Encoding.IsUnicode())
                return Pick(Latin);
            return Pick(Cyrillic);
        case 2:
            if (Encoding.IsUnicode())
                return OneIn(2) ? Pick(Beyond) : Pick(Cyrillic);
            if (Encoding.Kind == TEncodingKind::Legacy)
                return Pick(Cyrillic);
            return Pick(Markup);
        default:
            return Pick(Markup);
        }
    }

    std::u16string LineText(const TEncoding& Encoding)
    {
        const int Length = OneIn(5) ? 4200 + Below(6000) : Below(80);
        std::u16string Text;
        while (static_cast<int>(Text.size()) < Length)
            Text += Piece(Encoding);
        return Text;
    }

    TModel File()
    {
        TModel Model;
        switch (Below(5)) {
        case 0:
            Model.Encoding = Cp1252Encoding();
            break;
        case 1:
        case 2:
            Model.Encoding = Utf8Encoding(OneIn(3));
            break;
        case 3:
            EXPECT_TRUE(EncodingOfName("utf-16le", Model.Encoding));
            break;
        default:
            EXPECT_TRUE(EncodingOfName("koi8-r", Model.Encoding));
        }
        const TLineBreak Usual = OneIn(2) ? TLineBreak::Lf : TLineBreak::CrLf;
        const int Lines = 1 + Below(12);
        std::vector<TLineBreak> Breaks;
        for (int L = 0; L < Lines; ++L) {
            Model.Lines.push_back({LineText(Model.Encoding), {}});
            Breaks.push_back(OneIn(4) ? (Usual == TLineBreak::Lf ? TLineBreak::CrLf : TLineBreak::Lf) : Usual);
        }
        if (OneIn(2))
            Model.Lines.push_back({});  // a final line break
        // The common style is that of most breaks, CR LF on a tie.
        const auto Counted = static_cast<long>(Model.Lines.size()) - 1;
        const auto Lf = std::count(Breaks.begin(), Breaks.begin() + Counted, TLineBreak::Lf);
        Model.Common = Lf > Counted - Lf ? TLineBreak::Lf : TLineBreak::CrLf;
        for (size_t L = 0; L + 1 < Model.Lines.size(); ++L) {
            if (Breaks[L] != Model.Common)
                Model.Lines[L].Own = Breaks[L];
            // A lone CR before an LF would be a CR LF.
            if (!Model.Lines[L].Text.empty() && Model.Lines[L].Text.back() == u'\r')
                Model.Lines[L].Text += u'x';
        }
        return Model;
    }

    std::u16string PastedText(const TEncoding& Encoding)
    {
        std::u16string Text;
        for (int N = 1 + Below(4); N > 0; --N)
            Text += OneIn(4) ? std::u16string(OneIn(2) ? u"\n" : u"\r\n") : Piece(Encoding);
        return Text;
    }

private:
    QRandomGenerator FRandom;
};

std::string Encoded(const std::u16string& Text, const TEncoding& Encoding)
{
    std::string Bytes;
    size_t Bad = 0;
    EXPECT_TRUE(EncodeText(Text, Encoding, Bytes, Bad)) << "the model holds a character the encoding lacks";
    return Bytes;
}

// Where two pages of bytes part, with some bytes around it.
std::string Difference(const std::string& Saved, const std::string& Expected)
{
    const auto Part = std::mismatch(Saved.begin(), Saved.end(), Expected.begin(), Expected.end());
    const size_t At = static_cast<size_t>(Part.first - Saved.begin());
    const size_t From = At > 40 ? At - 40 : 0;
    const auto Show = [&](const std::string& Bytes) {
        return QByteArray::fromStdString(Bytes.substr(From, 80)).toPercentEncoding(" <>/=\"\t").toStdString();
    };
    std::ostringstream Out;
    Out << "saved " << Saved.size() << " bytes, expected " << Expected.size() << "; they part at byte " << At
        << "\n saved:    " << Show(Saved) << "\n expected: " << Show(Expected);
    return Out.str();
}

// The caret as a line of the model and a column in it.
std::pair<size_t, size_t> CaretOf(const TRichEdit& Edit)
{
    const TTextPlace Caret = Edit.Page().PlaceOf(Edit.textCursor().position());
    return {static_cast<size_t>(Caret.Line), static_cast<size_t>(Caret.Column)};
}

// Text put in at Line, Column as typing or a paste puts it: each line break
// ends the line, the new line taking the break of the line it was split from.
void Insert(TModel& Model, size_t Line, size_t Column, std::u16string Text)
{
    for (size_t CrLf = 0; (CrLf = Text.find(u"\r\n", CrLf)) != std::u16string::npos;)
        Text.erase(CrLf, 1);
    TLine& At = Model.Lines[Line];
    const std::u16string After = At.Text.substr(Column);
    At.Text.erase(Column);
    std::vector<TLine> Added;
    size_t From = 0;
    for (size_t Break; (Break = Text.find(u'\n', From)) != std::u16string::npos; From = Break + 1) {
        Added.push_back({Text.substr(From, Break - From), At.Own});
    }
    if (Added.empty()) {
        At.Text += Text + After;
        return;
    }
    At.Text += Added.front().Text;
    Added.erase(Added.begin());
    Added.push_back({Text.substr(From) + After, At.Own});
    Model.Lines.insert(Model.Lines.begin() + static_cast<long>(Line) + 1, Added.begin(), Added.end());
}

bool IsPair(const std::u16string& Text, size_t At)
{
    return At + 1 < Text.size() && QChar::isHighSurrogate(Text[At]) && QChar::isLowSurrogate(Text[At + 1]);
}

// Backspace and Delete take a character, a character beyond U+FFFF whole; at
// a line's end, the line break, the joined line ending as the second did.
void Erase(TModel& Model, size_t Line, size_t Column, bool Back)
{
    std::vector<TLine>& Lines = Model.Lines;
    if (Back && Column == 0) {
        if (Line == 0)
            return;
        Lines[Line - 1].Text += Lines[Line].Text;
        Lines[Line - 1].Own = Lines[Line].Own;
        Lines.erase(Lines.begin() + static_cast<long>(Line));
        return;
    }
    std::u16string& Text = Lines[Line].Text;
    if (!Back && Column == Text.size()) {
        if (Line + 1 == Lines.size())
            return;
        Text += Lines[Line + 1].Text;
        Lines[Line].Own = Lines[Line + 1].Own;
        Lines.erase(Lines.begin() + static_cast<long>(Line) + 1);
        return;
    }
    if (Back)
        Text.erase(IsPair(Text, Column - 2) ? Column - 2 : Column - 1, IsPair(Text, Column - 2) ? 2 : 1);
    else
        Text.erase(Column, IsPair(Text, Column) ? 2 : 1);
}

// Replace All from the start, matching case: each line's matches, left to
// right, none overlapping; as Qt's find does, a space matches a no-break
// space too.
int ReplaceInModel(TModel& Model, const std::u16string& Search, const std::u16string& Replacement)
{
    int Count = 0;
    for (TLine& Line : Model.Lines) {
        std::u16string Seen = Line.Text;
        std::replace(Seen.begin(), Seen.end(), u'\u00a0', u' ');
        for (size_t At = 0; (At = Seen.find(Search, At)) != std::u16string::npos; At += Replacement.size()) {
            Line.Text.replace(At, Search.size(), Replacement);
            Seen.replace(At, Search.size(), Replacement);
            ++Count;
        }
    }
    return Count;
}

class TSession {
public:
    TSession(TGenerator& Random, const QString& FileName, TModel Model)
        : FRandom(Random), FModel(std::move(Model)), FOriginal(FModel)
    {
        FBytes = Encoded(FModel.FileText(), FModel.Encoding);
        QFile File(FileName);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(FBytes.data(), static_cast<qint64>(FBytes.size()));
        File.close();
        FEdit.resize(500, 300);
        FEdit.show();
        FEdit.LoadFromFile(FileName, &FModel.Encoding);
        WaitForTheLoad(FEdit);
        FEdit.SetPlainText(true);
        FColouring = new TLiveColouring(FEdit);
        FSnapshots[0] = FModel;
    }

    // The file as a failure names it: its encoding, common break, lines'
    // lengths and own breaks, and whether it ends in a line break.
    std::string Describe() const
    {
        std::ostringstream Out;
        Out << FModel.Encoding.DisplayName() << ", " << (FModel.Common == TLineBreak::Lf ? "LF" : "CR LF") << ", lines";
        for (const TLine& Line : FModel.Lines)
            Out << ' ' << Line.Text.size() << (Line.Own ? (*Line.Own == TLineBreak::Lf ? "/LF" : "/CRLF") : "");
        return Out.str();
    }

    // One random step, described in Log.
    void Step(std::ostringstream& Log)
    {
        const int Kind = FRandom.Below(20);
        if (Kind < 6)
            Move(Log);
        else if (Kind < 11)
            Type(Log);
        else if (Kind < 13)
            Key(Log, Qt::Key_Return);
        else if (Kind < 15)
            Key(Log, FRandom.OneIn(2) ? Qt::Key_Backspace : Qt::Key_Delete);
        else if (Kind < 16)
            Paste(Log);
        else if (Kind < 17)
            ReplaceAll(Log);
        else
            Undo(Log);
        const int Commands = FEdit.document()->availableUndoSteps();
        FSnapshots.erase(FSnapshots.upper_bound(Commands), FSnapshots.end());
        FSnapshots[Commands] = FModel;
    }

    // The bytes saved are the file's own while nothing is changed, else the
    // model's, and its lines are the model's; a page that only had its caret
    // moved is not modified.
    void Check(const std::string& Log)
    {
        SCOPED_TRACE(Log);
        const std::string Expected = FModel == FOriginal ? FBytes : Encoded(FModel.FileText(), FModel.Encoding);
        std::string Saved;
        try {
            Saved = FEdit.FileBytes();
        } catch (const Exception& E) {
            ADD_FAILURE() << "save refused: " << E.Message();
            return;
        }
        ASSERT_TRUE(Saved == Expected) << Difference(Saved, Expected);
        ASSERT_EQ(FEdit.Lines().LineCount(), static_cast<int>(FModel.Lines.size()));
        if (FModel == FOriginal && !FEverChanged) {
            ASSERT_FALSE(FEdit.Modified()) << "modified with nothing typed";
        }
    }

private:
    void Move(std::ostringstream& Log)
    {
        static const std::pair<Qt::Key, Qt::KeyboardModifiers> Keys[] = {
            {Qt::Key_Left, Qt::NoModifier},       {Qt::Key_Right, Qt::NoModifier},
            {Qt::Key_Up, Qt::NoModifier},         {Qt::Key_Down, Qt::NoModifier},
            {Qt::Key_Home, Qt::NoModifier},       {Qt::Key_End, Qt::NoModifier},
            {Qt::Key_Home, Qt::ControlModifier},  {Qt::Key_End, Qt::ControlModifier},
            {Qt::Key_PageUp, Qt::NoModifier},     {Qt::Key_PageDown, Qt::NoModifier},
            {Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Left, Qt::ControlModifier},
        };
        if (FRandom.OneIn(3)) {
            // Where a click can put it: never between the halves of a
            // character beyond U+FFFF.
            int To = FRandom.Below(FEdit.TextLength() + 1);
            if (FEdit.document()->characterAt(To).isLowSurrogate())
                ++To;
            Log << " click " << To;
            FEdit.SetSelStart(To);
            return;
        }
        const auto& [Key, Modifiers] = FRandom.Pick(Keys);
        Log << " key " << Key << '/' << Modifiers;
        QTest::keyClick(&FEdit, Key, Modifiers);
    }

    void Type(std::ostringstream& Log)
    {
        static const char16_t* const Typed[] = {u"a", u"<", u">", u"&", u";", u" ", u"\t", u"\u00a0", u"\u00e9",
                                                u"\u0416", u"\U0001F600", u"\u20ac"};
        std::u16string Text = FRandom.Pick(Typed);
        std::string Bytes;
        size_t Bad = 0;
        if (!EncodeText(Text, FModel.Encoding, Bytes, Bad))
            Text = u"z";
        const auto [Line, Column] = CaretOf(FEdit);
        Log << " type U+" << std::hex << static_cast<int>(Text[0]) << std::dec << " at " << Line << ':' << Column;
        QTest::sendKeyEvent(QTest::Click, &FEdit, Qt::Key_unknown, QString::fromStdU16String(Text), Qt::NoModifier);
        Insert(FModel, Line, Column, Text);
        FEverChanged = true;
    }

    void Key(std::ostringstream& Log, Qt::Key Key)
    {
        const auto [Line, Column] = CaretOf(FEdit);
        Log << " key " << Key << " at " << Line << ':' << Column;
        QTest::keyClick(&FEdit, Key);
        if (Key == Qt::Key_Return)
            Insert(FModel, Line, Column, u"\n");
        else
            Erase(FModel, Line, Column, Key == Qt::Key_Backspace);
        FEverChanged = true;
    }

    // As the window pastes: the clipboard's text coloured.
    void Paste(std::ostringstream& Log)
    {
        const std::u16string Text = FRandom.PastedText(FModel.Encoding);
        const auto [Line, Column] = CaretOf(FEdit);
        Log << " paste " << QString::fromStdU16String(Text).toUtf8().toPercentEncoding().toStdString() << " at "
            << Line << ':' << Column;
        const QString Shown = QString::fromStdU16String(Text);
        SetClipboardRtfAndText(HtmlRtfDocument(Text), Shown);
        FEdit.PasteFromClipboard();
        Insert(FModel, Line, Column, Text);
        FEverChanged = true;
    }

    void ReplaceAll(std::ostringstream& Log)
    {
        static const char16_t* const Searches[] = {u"x", u"<p>", u"td", u"a>", u"text", u" "};
        static const char16_t* const Replacements[] = {u"", u"y", u"<b>", u"TD", u"&amp;", u"  "};
        const std::u16string Search = FRandom.Pick(Searches), Replacement = FRandom.Pick(Replacements);
        Log << " replace all " << QString::fromStdU16String(Search).toStdString() << " by "
            << QString::fromStdU16String(Replacement).toStdString();
        // In one undo step, as the window makes it, painting nothing meanwhile.
        QTextCursor Step = FEdit.textCursor();
        Step.beginEditBlock();
        FEdit.HideSelection(true);
        const TReplaced Replaced = ReplaceAllIn(
            *FEdit.document(),
            {0, QString::fromStdU16String(Search), QString::fromStdU16String(Replacement),
             QTextDocument::FindCaseSensitively, {}, {}},
            [this](const TTagEnds& Ends) { return FColouring->LookOf(Ends); });
        FEdit.HideSelection(false);
        if (Replaced.Count > 0)
            FColouring->ChangeColoured();
        Step.endEditBlock();
        if (Replaced.Count > 0)
            FEdit.SetSelStart(Replaced.Caret);
        EXPECT_EQ(Replaced.Count, ReplaceInModel(FModel, Search, Replacement)) << Log.str();
        FEverChanged = true;
    }

    void Undo(std::ostringstream& Log)
    {
        Log << " undo";
        FEdit.undo();
        const auto Before = FSnapshots.find(FEdit.document()->availableUndoSteps());
        ASSERT_NE(Before, FSnapshots.end()) << "Undo stopped inside the step of one edit";
        FModel = Before->second;
    }

    TGenerator& FRandom;
    TModel FModel;
    const TModel FOriginal;
    std::string FBytes;
    TRichEdit FEdit;
    TLiveColouring* FColouring = nullptr;
    // The model as it was after each edit, by the count of Qt's undo
    // commands then: an undo goes back to one of them.
    std::map<int, TModel> FSnapshots;
    bool FEverChanged = false;
};

int Setting(const char* Name, int Default)
{
    const QByteArray Value = qgetenv(Name);
    return Value.isEmpty() ? Default : Value.toInt();
}

} // namespace

TEST(OpenEditSave, BytesAreTheFilesOwnPlusTheEditsNotUndone)
{
    const int Cases = Setting("MARKWRIGHT_OPEN_EDIT_SAVE_CASES", 300);
    const int FirstSeed = Setting("MARKWRIGHT_OPEN_EDIT_SAVE_SEED", 1);
    const bool Verbose = Setting("MARKWRIGHT_OPEN_EDIT_SAVE_VERBOSE", 0) != 0;
    QTemporaryDir Dir;
    int Files = 0, Steps = 0;
    for (int Seed = FirstSeed; Seed < FirstSeed + Cases; ++Seed, ++Files) {
        TGenerator Random(static_cast<quint32>(Seed));
        const QString FileName = Dir.filePath(Random.OneIn(5) ? "page.txt" : "page.htm");
        TSession Session(Random, FileName, Random.File());
        std::ostringstream Log;
        Log << "seed " << Seed << ", " << Session.Describe() << ":";
        Session.Check(Log.str());
        for (int N = 8 + Random.Below(30); N > 0 && !::testing::Test::HasFailure(); --N, ++Steps) {
            Session.Step(Log);
            if (Verbose)
                std::fprintf(stderr, "%s\n", Log.str().c_str());
            Session.Check(Log.str());
        }
        if (::testing::Test::HasFailure())
            break;
    }
    std::printf("open-edit-save: %d files, %d edits\n", Files, Steps);
}
