/*
 * Carries out the page's tag edits at the caret or on the selection: expanding an abbreviation by
 * Tab or by command, toggling a comment, wrapping in a typed start tag and taking an element's
 * tags away. Each edit reads the page colouring's lines and rescans a line up to a point with
 * StateAt to learn which language that point lies in. Where the edit does not fit, it gives a
 * status message; an empty string means it was done. Every change goes through one edit block, so
 * one undo takes it back, and the caret or selection is set afterwards from text indices read
 * before the edit.
 */
#include "editor/PageTagEdits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <algorithm>
#include <string>
#include <vector>

#include "editor/PageColouring.h"
#include "parse/PageLexer.h"
#include "parse/PageTags.h"
#include "parse/TagEdits.h"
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

// A view onto Text's own UTF-16 units: it stays valid only while Text lives unchanged.
std::u16string_view ViewOf(const QString& Text)
{
    return {reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<size_t>(Text.size())};
}

// The column where the line's leading spaces and tabs end: 3 for "\t  <p>", the whole length for a
// blank line.
int IndentEnd(const QString& Line)
{
    int At = 0;
    while (At < Line.size() && (Line[At] == u' ' || Line[At] == u'\t'))
        ++At;
    return At;
}

} // namespace

// Parented to the colouring, so it ends with it; as the control's event filter it sees each key
// before the control does.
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
        // Only a bare Tab (a keypad flag aside) on an editable, loaded page with no selection;
        // when Expand finds nothing the key goes on to the control as usual.
        if (Key->key() == Qt::Key_Tab && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            !FEditor.isReadOnly() && !FEditor.Loading() && !FEditor.textCursor().hasSelection() &&
            !QApplication::activePopupWidget() && !ListShown() && Expand(TLoneNames::Known))
            return true;
    }
    return QObject::eventFilter(Watched, Event);
}

// A list shown over the page (the names to complete) takes Tab for itself,
// whichever of us sees the key first.
bool TPageTagEdits::ListShown() const
{
    // Any visible item view among the viewport's children counts, whatever shows it.
    const QList<QAbstractItemView*> Lists = FEditor.viewport()->findChildren<QAbstractItemView*>();
    return std::any_of(Lists.begin(), Lists.end(), [](const QAbstractItemView* List) { return List->isVisible(); });
}

QString TPageTagEdits::ExpandAbbreviation()
{
    if (FEditor.textCursor().hasSelection())
        return tr("An abbreviation is expanded at the caret, with nothing selected");
    // The command passes TLoneNames::Any where the Tab key passes TLoneNames::Known.
    if (!Expand(TLoneNames::Any))
        return tr("No abbreviation before the caret");
    return {};
}

// A point in a line is read without what follows it: a "<" just before it
// may begin a tag, which the tag that holds the point tells.
bool TPageTagEdits::InPageText(int Line, int Column) const
{
    if (!StateAt(Line, Column).InMarkupText())
        return false;
    const TPagePoint At{static_cast<size_t>(Line), static_cast<size_t>(Column)};
    const std::optional<TPageTag> Tag = TagAt(FColouring.Lines(), At);
    // Outside any tag, or exactly at a tag's start or end, the point is text.
    return !Tag || Tag->Start == At || Tag->End == At;
}

TPageState TPageTagEdits::StateAt(int Line, int Column) const
{
    const TPageLines& Lines = FColouring.Lines();
    TPageState State = Lines.StateBefore(static_cast<size_t>(Line));
    std::string Bytes;
    Lines.LineBytes(static_cast<size_t>(Line), Bytes);
    // Cutting the line's bytes at Column and scanning them from the state before the line gives
    // the state at Column; with one byte per UTF-16 unit, Column is a UTF-16 column.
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
    // AbbreviationStart gives the end of Bytes when nothing before the caret can be an
    // abbreviation; for the one character after the caret, 0 means it could go on one, which stops
    // the expansion above.
    const size_t Start = AbbreviationStart(Bytes);
    if (Start == Bytes.size() || !StateAt(At.Line, At.Column).InMarkupText())
        return false;
    // "<p>ul>li": the abbreviation begins behind a tag's ">", where the
    // page's text does.
    std::vector<size_t> Starts{Start};
    // Each '>' between Start and the caret adds a candidate just behind it, so candidates run from
    // the longest to the shortest and the first that expands wins.
    for (size_t I = Start; I < Bytes.size(); ++I)
        if (Bytes[I] == '>')
            Starts.push_back(I + 1);
    TAbbreviationLayout Layout;
    // The indent is the line's leading blanks, never past the caret; its step is a tab unless the
    // indent is spaces only, e.g. "    " steps by two spaces, an empty indent by a tab.
    const QString Indent = Text.left(std::min(IndentEnd(Text), At.Column));
    Layout.Indent = Indent.toStdString();
    Layout.Step = Indent.isEmpty() || Indent.contains(u'\t') ? "\t" : "  ";
    for (const size_t From : Starts) {
        // "&amp" is a character reference on its way, no element.
        if (From == Bytes.size() || (From > 0 && Bytes[From - 1] == '&') ||
            !InPageText(At.Line, static_cast<int>(From)))
            continue;
        // The candidate goes over as UTF-8; Expansion->Caret is a byte offset into the UTF-8
        // markup, so decoding the markup up to it gives UTF-16 units, e.g. the 2 bytes of "é"
        // count as 1.
        const QString Abbreviation = Text.mid(static_cast<qsizetype>(From), At.Column - static_cast<qsizetype>(From));
        const std::optional<TExpansion> Expansion =
            ::ExpandAbbreviation(Abbreviation.toUtf8().toStdString(), Layout, LoneNames);
        if (!Expansion)
            continue;
        const QString Markup = QString::fromStdString(Expansion->Markup);
        const int CaretInMarkup = static_cast<int>(
            QString::fromUtf8(Expansion->Markup.data(), static_cast<qsizetype>(Expansion->Caret)).size());
        // The candidate, from its start to the caret, becomes the markup with the caret inside it.
        Replace(Page.PositionOf({At.Line, static_cast<int>(From)}), Caret, Markup, false, CaretInMarkup);
        return true;
    }
    return false;
}

// Turns the tokenizer's line and column into the control's position.
int TPageTagEdits::PositionOf(const TPagePoint& Point) const
{
    return FEditor.Page().PositionOf({static_cast<int>(Point.Line), static_cast<int>(Point.Column)});
}

void TPageTagEdits::Replace(int Start, int End, const QString& Text, bool Select, int Caret)
{
    // Text indices carry the place over the edit: StartIndex, taken before it, is untouched by an
    // edit that begins there, and the page is read again afterwards to turn it back into
    // positions.
    const int StartIndex = FEditor.Page().TextIndexOf(Start);
    QTextCursor Edit = FEditor.textCursor();
    Edit.beginEditBlock();
    Edit.setPosition(Start);
    Edit.setPosition(End, QTextCursor::KeepAnchor);
    Edit.insertText(Text);
    Edit.endEditBlock();
    const TPageText Page = FEditor.Page();
    // Select picks the inserted text; otherwise the caret lands Caret units into it, e.g. 0 at its
    // start and Text.size() at its end.
    if (Select) {
        Edit.setPosition(Page.PositionOfTextIndex(StartIndex));
        Edit.setPosition(Page.PositionOfTextIndex(StartIndex + static_cast<int>(Text.size())), QTextCursor::KeepAnchor);
    } else {
        Edit.setPosition(Page.PositionOfTextIndex(StartIndex + Caret));
    }
    FEditor.setTextCursor(Edit);
}

QString TPageTagEdits::ToggleComment()
{
    const TPageText Page = FEditor.Page();
    const QTextCursor Cursor = FEditor.textCursor();
    const bool Selected = Cursor.hasSelection();
    const TTextPlace From = Page.PlaceOf(Cursor.selectionStart()), To = Page.PlaceOf(Cursor.selectionEnd());
    // With no selection and the caret in a comment that IsCommentedOut accepts, the comment's
    // marks are taken away instead.
    if (!Selected)
        if (const std::optional<TCommentSpan> Comment = CommentAround(From)) {
            const int Start = Page.PositionOfTextIndex(Comment->Start), End = Page.PositionOfTextIndex(Comment->End);
            const QString Text = Page.TextBetween(Start, End);
            if (IsCommentedOut(ViewOf(Text), Comment->Kind)) {
                // Selected, so that the same key comments it out again.
                Replace(Start, End, QString::fromStdU16String(*::ToggleComment(ViewOf(Text), Comment->Kind)), true, 0);
                return {};
            }
        }
    const QString FirstLine = Page.Line(From.Line).Text;
    // The language where the selection begins, or where the line's text does.
    const TPageState State = StateAt(From.Line, Selected ? From.Column : IndentEnd(FirstLine));
    TCommentKind Kind;
    // A point the tokenizer calls markup text may still lie in a tag that holds it; such a point
    // is refused like one inside a tag.
    if (State.InMarkupText() && !InPageText(From.Line, Selected ? From.Column : IndentEnd(FirstLine)))
        return tr("Nothing is commented out inside a tag");
    if (State.InMarkupText())
        Kind = TCommentKind::Markup;
    else if (State.InStyleSheet())
        Kind = TCommentKind::StyleSheet;
    else if (State.InScript())
        Kind = TCommentKind::Script;
    else if (State.InComment())
        return tr("The selection begins inside a comment: with the caret in it, the comment is commented in");
    else if (State.InTag())
        return tr("Nothing is commented out inside a tag");
    else
        return tr("Nothing is commented out in the text of this element");
    int Start, End;
    if (Kind == TCommentKind::Script || !Selected) {
        // Whole lines; a selection that ends at a line's start leaves that line out.
        const int Last = Selected && To.Column == 0 && To.Line > From.Line ? To.Line - 1 : To.Line;
        // Nor the line that the script's start tag begins on: a "//" before
        // the tag would be markup's text.
        int First = From.Line;
        if (Kind == TCommentKind::Script && !StateAt(First, IndentEnd(FirstLine)).InScript())
            ++First;
        // A selection within the line of the script's start tag leaves First past Last.
        if (First > Last)
            return tr("Select the script's lines to comment them out");
        Start = Page.PositionOf({First, 0});
        // The range stops at the last line's end, before its break, so the break stays outside the
        // toggled text.
        End = Page.PositionOf({Last, static_cast<int>(Page.Line(Last).Text.size())});
    } else {
        Start = Cursor.selectionStart();
        End = Cursor.selectionEnd();
    }
    const QString Text = Page.TextBetween(Start, End);
    const std::optional<std::u16string> Toggled = ::ToggleComment(ViewOf(Text), Kind);
    // ToggleComment gives nothing when it cannot toggle the text; the message then depends on the
    // kind.
    if (!Toggled) {
        if (Kind == TCommentKind::Script)
            return tr("The lines hold nothing to comment out");
        return Kind == TCommentKind::Markup ? tr("The text holds a comment's end (-->): comment out its parts one by one")
                                            : tr("The text holds a comment's end (*/): comment out its parts one by one");
    }
    const QString Result = QString::fromStdU16String(*Toggled);
    // A selection stays selected over the result; without one the caret goes to the result's end.
    Replace(Start, End, Result, Selected, static_cast<int>(Result.size()));
    return {};
}

QString TPageTagEdits::Wrap(const QString& Typed)
{
    // WrapTagsOf reads the typed text into a name and the start and end tags to insert; nothing
    // back means it is no start tag.
    const std::optional<TWrapTags> Tags = WrapTagsOf(Typed.toUtf8().toStdString());
    if (!Tags)
        return tr("\"%1\" is no start tag").arg(Typed.trimmed());
    const QString Name = QString::fromStdString(Tags->Name);
    // Void elements are looked up by the lower-case name, so upper-case names are refused too.
    if (IsVoidElement(Name.toLower().toStdString()))
        return tr("<%1> holds nothing, so it wraps nothing").arg(Name);
    const QTextCursor Cursor = FEditor.textCursor();
    const TPageText Page = FEditor.Page();
    int Start = Cursor.selectionStart(), End = Cursor.selectionEnd();
    if (!Cursor.hasSelection()) {
        // The word the caret is in or at either end of: letters and digits.
        const TTextPlace Caret = Page.PlaceOf(Start);
        const QString Line = Page.Line(Caret.Line).Text;
        // Letters, digits, "_" and combining marks make a word; with none on either side Start
        // equals End and the tags wrap nothing.
        const auto InWord = [](QChar C) { return C.isLetterOrNumber() || C == u'_' || C.isMark(); };
        int First = Caret.Column, Last = Caret.Column;
        while (First > 0 && InWord(Line[First - 1]))
            --First;
        while (Last < Line.size() && InWord(Line[Last]))
            ++Last;
        Start = Page.PositionOf({Caret.Line, First});
        End = Page.PositionOf({Caret.Line, Last});
    }
    const TTextPlace From = Page.PlaceOf(Start), To = Page.PlaceOf(End);
    if (!InPageText(From.Line, From.Column) || !InPageText(To.Line, To.Column))
        return tr("Only the page's text and elements are wrapped in tags, not a part of a tag, script, style sheet "
                  "or comment");
    const QString StartTag = QString::fromStdString(Tags->Start), EndTag = QString::fromStdString(Tags->End);
    const QString Content = Page.TextBetween(Start, End);
    int Caret;
    // With an empty attribute value in the start tag (EmptyValue, a UTF-8 offset into it) the
    // caret goes into that value; otherwise just before the end tag, e.g. 3 + 4 = 7 for "<b>"
    // around "word".
    if (Tags->EmptyValue != std::string::npos)
        Caret = static_cast<int>(QString::fromUtf8(Tags->Start.data(), static_cast<qsizetype>(Tags->EmptyValue)).size());
    else
        Caret = static_cast<int>(StartTag.size() + Content.size());
    Replace(Start, End, StartTag + Content + EndTag, false, Caret);
    return {};
}

QString TPageTagEdits::Unwrap()
{
    const TPageLines& Lines = FColouring.Lines();
    const TTextPlace Place = FEditor.Page().PlaceOf(FEditor.textCursor().position());
    const TPagePoint At{static_cast<size_t>(Place.Line), static_cast<size_t>(Place.Column)};
    std::optional<TPageTag> Start, End;
    const std::optional<TPageTag> Tag = TagAt(Lines, At);
    // At an end tag the element is the one it closes; PartnerOf must find its start tag.
    if (Tag && Tag->EndTag) {
        const TPartner Partner = PartnerOf(Lines, *Tag);
        if (Partner.Result != TPartner::Found)
            return tr("</%1> closes no element").arg(QString::fromStdString(Tag->Name));
        Start = Partner.Tag;
        End = *Tag;
    } else {
        // In a void element's tag: the element around it.
        Start = Tag && Tag->Opens() ? Tag : OpenElementAt(Lines, At);
        if (!Start)
            return tr("No element holds the caret");
        // Where its end tag was left out, there is none to take.
        const TPartner Partner = PartnerOf(Lines, *Start);
        if (Partner.Result == TPartner::Found)
            End = Partner.Tag;
    }
    const TPageText Page = FEditor.Page();
    const int StartBegin = PositionOf(Start->Start), StartEnd = PositionOf(Start->End);
    const int StartIndex = Page.TextIndexOf(StartBegin);
    QTextCursor Edit = FEditor.textCursor();
    Edit.beginEditBlock();
    // The end tag goes first: it lies after the start tag, so removing it leaves the start tag's
    // positions as they were.
    if (End) {
        Edit.setPosition(PositionOf(End->Start));
        Edit.setPosition(PositionOf(End->End), QTextCursor::KeepAnchor);
        Edit.removeSelectedText();
    }
    Edit.setPosition(StartBegin);
    Edit.setPosition(StartEnd, QTextCursor::KeepAnchor);
    Edit.removeSelectedText();
    Edit.endEditBlock();
    // The caret goes where the start tag began, found by its text index since both removals lie at
    // or after it.
    Edit.setPosition(FEditor.Page().PositionOfTextIndex(StartIndex));
    FEditor.setTextCursor(Edit);
    return {};
}

std::optional<TPageTagEdits::TCommentSpan> TPageTagEdits::CommentAround(TTextPlace Place) const
{
    const TPageText Page = FEditor.Page();
    if (StateAt(Place.Line, Place.Column).InStyleSheet()) {
        // A style sheet's comment may stand inside a rule's braces, which
        // the tokenizer reads as one: the comment's marks say where it is.
        const QString Text = Page.Text();
        const int At = Page.TextIndexOf(Page.PositionOf(Place));
        const int Open = At > 0 ? static_cast<int>(Text.lastIndexOf(u"/*", At - 1)) : -1;
        if (Open < 0 || (At > 1 && Text.lastIndexOf(u"*/", At - 2) >= Open + 2))
            return std::nullopt;
        const int Close = static_cast<int>(Text.indexOf(u"*/", std::max(At - 1, Open + 2)));
        if (Close < 0)
            return std::nullopt;
        return TCommentSpan{Open, Close + 2, TCommentKind::StyleSheet};
    }
    const TPageLines& Lines = FColouring.Lines();
    std::string Bytes;
    // RunsOf scans a whole line into Bytes, which GoesOn then reads: GoesOn is only right for the
    // line scanned last, hence each call right after its scan.
    const auto RunsOf = [&](size_t Line) {
        TPageState State = Lines.StateBefore(Line);
        Lines.LineBytes(Line, Bytes);
        return ScanPageLine(Bytes, State);
    };
    // A run that takes in its line's break goes on on the next line.
    const auto GoesOn = [&](const TPageRun& Run) {
        return Run.Start + Run.Length == Bytes.size() && !Bytes.empty() && Bytes.back() == '\n';
    };
    const size_t Line = static_cast<size_t>(Place.Line), Column = static_cast<size_t>(Place.Column);
    std::vector<TPageRun> Runs = RunsOf(Line);
    // Only a comment run that holds the caret's column counts; a caret just after the comment's
    // end finds none.
    const auto Around = std::find_if(Runs.begin(), Runs.end(), [&](const TPageRun& Run) {
        return Run.Kind == TPageToken::Comment && Run.Start <= Column && Column < Run.Start + Run.Length;
    });
    if (Around == Runs.end())
        return std::nullopt;
    TTextPlace Start{Place.Line, static_cast<int>(Around->Start)}, End{Place.Line, 0};
    TPageRun Last = *Around;
    bool Open = GoesOn(Last);
    // Forward, each next line must open with a comment run at column 0, and the span grows while
    // runs take in their line's break.
    for (size_t Next = Line + 1; Open && Next < Lines.LineCount(); ++Next) {
        Runs = RunsOf(Next);
        if (Runs.empty() || Runs.front().Kind != TPageToken::Comment || Runs.front().Start != 0)
            break;
        Last = Runs.front();
        End.Line = static_cast<int>(Next);
        Open = GoesOn(Last);
    }
    // Where the last run still goes on, its line break stays outside the span.
    End.Column = static_cast<int>(Last.Start + Last.Length - (Open ? 1 : 0));
    // Backward only when the comment begins at its line's start: each previous line whose last run
    // is a comment that takes in its break moves the start up.
    for (size_t Before = Line; Start.Column == 0 && Before-- > 0;) {
        Runs = RunsOf(Before);
        if (Runs.empty() || Runs.back().Kind != TPageToken::Comment || !GoesOn(Runs.back()))
            break;
        Start = {static_cast<int>(Before), static_cast<int>(Runs.back().Start)};
    }
    // The span is returned in text indices, which the caller turns back into positions.
    return TCommentSpan{Page.TextIndexOf(Page.PositionOf(Start)), Page.TextIndexOf(Page.PositionOf(End)),
                        TCommentKind::Markup};
}
