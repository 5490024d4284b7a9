#include "editor/PageTagEdits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <algorithm>
#include <string>
#include <vector>

#include "editor/PageColouring.h"
#include "parse/PageLexer.h"
#include "parse/PageTags.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"

namespace {

// The page tokenizer's bytes for Text: one per UTF-16 unit.
std::string BytesOf(const QString& Text)
{
    std::string Bytes;
    PageBytesOf(std::u16string_view(reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<size_t>(Text.size())),
                Bytes);
    return Bytes;
}

} // namespace

TPageTagEdits::TPageTagEdits(TRichEdit& Editor, TPageColouring& Colouring)
    : QObject(&Colouring), FEditor(Editor), FColouring(Colouring)
{
    Editor.installEventFilter(this);
}

// Tab expands the abbreviation behind the caret where nothing else takes the
// key: not with a selection, not while a list or menu pops up over the page.
bool TPageTagEdits::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() == Qt::Key_Tab && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            !FEditor.isReadOnly() && !FEditor.Loading() && !FEditor.textCursor().hasSelection() &&
            !QApplication::activePopupWidget() && Expand(TLoneNames::Known))
            return true;
    }
    return QObject::eventFilter(Watched, Event);
}

QString TPageTagEdits::ExpandAbbreviation()
{
    if (FEditor.textCursor().hasSelection())
        return tr("An abbreviation is expanded at the caret, with nothing selected");
    if (!Expand(TLoneNames::Any))
        return tr("No abbreviation stands in the page's text before the caret");
    return {};
}

TPageState TPageTagEdits::StateAt(int Line, int Column) const
{
    const TPageLines& Lines = FColouring.Lines();
    TPageState State = Lines.StateBefore(static_cast<size_t>(Line));
    std::string Bytes;
    Lines.LineBytes(static_cast<size_t>(Line), Bytes);
    Bytes.resize(static_cast<size_t>(Column));
    ScanPageLine(Bytes, State);
    return State;
}

bool TPageTagEdits::Expand(TLoneNames LoneNames)
{
    const TPageText Page = FEditor.Page();
    const int Caret = FEditor.textCursor().position();
    const TTextPlace At = Page.PlaceOf(Caret);
    const QString Text = Page.Line(At.Line).Text;
    const std::string Bytes = BytesOf(Text.left(At.Column));
    // Not in the middle of a word: "ab|cd" is no abbreviation "ab".
    if (At.Column < Text.size() && AbbreviationStart(BytesOf(Text.mid(At.Column, 1))) == 0)
        return false;
    const size_t Start = AbbreviationStart(Bytes);
    if (Start == Bytes.size() || !StateAt(At.Line, At.Column).InMarkupText())
        return false;
    // "<p>ul>li": the abbreviation begins behind a tag's ">", where the
    // page's text does.
    std::vector<size_t> Starts{Start};
    for (size_t I = Start; I < Bytes.size(); ++I)
        if (Bytes[I] == '>')
            Starts.push_back(I + 1);
    TAbbreviationLayout Layout;
    const qsizetype IndentEnd = std::find_if(Text.begin(), Text.end(), [](QChar C) { return C != u' ' && C != u'\t'; }) -
                                Text.begin();
    const QString Indent = Text.left(std::min<qsizetype>(IndentEnd, At.Column));
    Layout.Indent = Indent.toStdString();
    Layout.Step = Indent.isEmpty() || Indent.contains(u'\t') ? "\t" : "  ";
    // The state at a point inside a line is read without what follows it:
    // the runs of the whole line say whether a "<" began a tag.
    const TPageLines& Lines = FColouring.Lines();
    TPageState LineState = Lines.StateBefore(static_cast<size_t>(At.Line));
    std::string LineBytes;
    Lines.LineBytes(static_cast<size_t>(At.Line), LineBytes);
    const std::vector<TPageRun> Runs = ScanPageLine(LineBytes, LineState);
    const auto InText = [&](size_t Byte) {
        for (const TPageRun& Run : Runs)
            if (Byte >= Run.Start && Byte < Run.Start + Run.Length)
                return Run.Kind == TPageToken::Text;
        return false;
    };
    for (const size_t From : Starts) {
        if (From == Bytes.size() || !InText(From))
            continue;
        const QString Abbreviation = Text.mid(static_cast<qsizetype>(From), At.Column - static_cast<qsizetype>(From));
        const std::optional<TExpansion> Expansion =
            ::ExpandAbbreviation(Abbreviation.toUtf8().toStdString(), Layout, LoneNames);
        if (!Expansion)
            continue;
        const QString Markup = QString::fromStdString(Expansion->Markup);
        const int CaretInMarkup = static_cast<int>(
            QString::fromUtf8(Expansion->Markup.data(), static_cast<qsizetype>(Expansion->Caret)).size());
        QTextCursor Edit = FEditor.textCursor();
        const int Begin = Page.PositionOf({At.Line, static_cast<int>(From)});
        const int BeginIndex = Page.TextIndexOf(Begin);
        Edit.beginEditBlock();
        Edit.setPosition(Begin);
        Edit.setPosition(Caret, QTextCursor::KeepAnchor);
        Edit.insertText(Markup);
        Edit.endEditBlock();
        Edit.setPosition(FEditor.Page().PositionOfTextIndex(BeginIndex + CaretInMarkup));
        FEditor.setTextCursor(Edit);
        return true;
    }
    return false;
}
