/*
 * Carries out the tag help: the event filter records the character of each key press, the editor's
 * KeyEdited signal marks that the key edited the text, and the textChanged that follows lets
 * KeyTyped decide whether to write an end tag. Caret moves queue one MarkTags per round of events.
 * Positions of the edit control are turned into tokenizer points (line, column) and back through
 * the page's PositionOf and PlaceOf. Every search reads the colouring's lines and their saved
 * tokenizer states. GoToPartner and SelectElement search the whole page and return a status bar
 * note, which is empty when they succeed.
 */
#include "editor/PageTagHelp.h"

#include <QKeyEvent>
#include <QPalette>
#include <QTextCursor>
#include <QTimer>
#include <optional>
#include <string>

#include "editor/PageColouring.h"
#include "parse/PageTags.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"

namespace {

// The tokenizer's state behind the first Column characters of Line, read as
// the colouring reads the line.
TPageState StateAt(const TPageLines& Lines, size_t Line, int Column)
{
    // Starts from the state saved for the line's start, then scans only the line cut at Column, so
    // the result describes the text just before the point and not the rest of the line.
    TPageState State = Lines.StateBefore(Line);
    std::string Bytes;
    Lines.LineBytes(Line, Bytes);
    Bytes.resize(static_cast<size_t>(Column));
    ScanPageLine(Bytes, State);
    return State;
}

QString NameOf(const TPageTag& Tag)
{
    return QString::fromStdString(Tag.Name);
}

bool IsNameCharacter(QChar C)
{
    // Characters that may continue a tag name; CloseOnSlash uses them to see whether a name
    // already follows "</".
    return C.isLetterOrNumber() || C == u'-' || C == u'_' || C == u':' || C == u'.';
}

} // namespace

TPageTagHelp::TCloseTags TPageTagHelp::CloseTagsOf(const QString& Setting)
{
    // Case and surrounding blanks are ignored, so " OnGT " gives OnGreaterThan, while "onslash",
    // an empty value or any unknown word falls through to OnSlash.
    const QString Value = Setting.trimmed().toLower();
    if (Value == "off")
        return TCloseTags::Off;
    if (Value == "ongt")
        return TCloseTags::OnGreaterThan;
    return TCloseTags::OnSlash;
}

TPageTagHelp::TPageTagHelp(TRichEdit& Editor, TPageColouring& Colouring, TCloseTags CloseTags)
    : QObject(&Colouring), FEditor(Editor), FColouring(Colouring), FCloseTags(CloseTags)
{
    // A key's edit is reported inside its edit block, where the page's lines
    // are not counted anew yet; the end tag goes in once the block has ended,
    // into the same undo step.
    Editor.installEventFilter(this);
    // Only sets a flag; the page's lines may still be stale here, so the work waits for
    // textChanged.
    connect(&Editor, &TRichEdit::KeyEdited, this, [this] { FKeyEdited = true; });
    // Connected after KeyEdited, so KeyTyped runs once the edit block has ended and sees the flag
    // set for this key.
    connect(&Editor, &QPlainTextEdit::textChanged, this, &TPageTagHelp::KeyTyped);
    // The marks follow the caret once the events that moved it are handled:
    // a key that moves it and edits marks once.
    connect(&Editor, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Several caret moves in one round of events queue a single MarkTags; the zero timer runs
        // it after the pending events are handled.
        if (!FMarkDue) {
            FMarkDue = true;
            QTimer::singleShot(0, this, &TPageTagHelp::MarkTags);
        }
    });
}

bool TPageTagHelp::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const QString Text = static_cast<QKeyEvent*>(Event)->text();
        // A key whose text is empty or longer than one character leaves FTyping null, so it can
        // never write an end tag. The event is always passed on and never consumed.
        FTyping = Text.size() == 1 ? Text.front() : QChar();
        FKeyEdited = false;
    }
    return QObject::eventFilter(Watched, Event);
}

void TPageTagHelp::KeyTyped()
{
    // Both flags are cleared before any test, so a later textChanged that no key caused (paste,
    // undo) finds Edited false and does nothing.
    const QChar Typed = FTyping;
    const bool Edited = FKeyEdited;
    FTyping = QChar();
    FKeyEdited = false;
    if (!Edited || FCloseTags == TCloseTags::Off || FEditor.Loading() || FEditor.textCursor().hasSelection())
        return;
    // The caret stands just behind the typed character, so Column - 1 is that character's column.
    const TPagePoint At = PointOf(FEditor.textCursor().position());
    const int Line = static_cast<int>(At.Line), Column = static_cast<int>(At.Column);
    if (Typed == u'/')
        CloseOnSlash(Line, Column);
    else if (Typed == u'>' && FCloseTags == TCloseTags::OnGreaterThan)
        CloseOnGreaterThan(Line, Column);
}

void TPageTagHelp::CloseOnSlash(int Line, int Column)
{
    const QString Text = FEditor.Page().Line(Line).Text;
    // For example, the line "<p>x</" with the caret at column 6 has '/' at 5 and '<' at 4.
    if (Column < 2 || Text[Column - 1] != u'/' || Text[Column - 2] != u'<')
        return;
    // "</" before a name already there is the start of that end tag.
    if (Column < Text.size() && IsNameCharacter(Text[Column]))
        return;
    const TPageLines& Lines = FColouring.Lines();
    const size_t L = static_cast<size_t>(Line);
    // The state before '<' must be markup text; inside a tag, script, style sheet or comment the
    // "</" is left alone.
    if (!StateAt(Lines, L, Column - 2).InMarkupText())
        return;
    // Writes "p>" for an open <p> and puts the caret behind it.
    if (const std::optional<TPageTag> Open = OpenElementAt(Lines, {L, static_cast<size_t>(Column - 2)}))
        Insert(NameOf(*Open) + ">", true);
}

void TPageTagHelp::CloseOnGreaterThan(int Line, int Column)
{
    const QString Text = FEditor.Page().Line(Line).Text;
    if (Column < 1 || Text[Column - 1] != u'>')
        return;
    const TPageLines& Lines = FColouring.Lines();
    const size_t L = static_cast<size_t>(Line);
    const TPageState Before = StateAt(Lines, L, Column - 1);
    // Inside a quoted value the '>' is part of the value and closes nothing.
    if (!Before.InTag() || Before.TagQuote())
        return;
    const TPagePoint At{L, static_cast<size_t>(Column)};
    const std::optional<TPageTag> Tag = TagAt(Lines, At);
    // The tag must end exactly at the caret (the typed '>' closed it) and must open an element.
    // The caret stays between "<p>" and the new "</p>".
    if (Tag && Tag->End == At && Tag->Opens())
        Insert("</" + NameOf(*Tag) + ">", false);
}

// Into the undo step of the key just typed.
void TPageTagHelp::Insert(const QString& Text, bool CaretBehind)
{
    QTextCursor Caret = FEditor.textCursor();
    const int At = Caret.position();
    // Joining the previous edit block places the insertion in the typed key's undo step, so one
    // undo removes both.
    Caret.joinPreviousEditBlock();
    Caret.insertText(Text);
    Caret.endEditBlock();
    // With CaretBehind the caret goes past the inserted text, e.g. At 6 plus "p>" gives 8.
    Caret.setPosition(CaretBehind ? At + static_cast<int>(Text.size()) : At);
    FEditor.setTextCursor(Caret);
}

void TPageTagHelp::MarkTags()
{
    // Cleared first so that a caret move made during marking queues a new pass.
    FMarkDue = false;
    QList<QTextEdit::ExtraSelection> Marks;
    // While the colouring still looks at lines, their states are not all
    // known, and a search might read far: the marks wait for it.
    if (!FEditor.Loading() && !FColouring.Busy()) {
        const TPageLines& Lines = FColouring.Lines();
        const int Caret = FEditor.textCursor().position();
        const TPagePoint At = PointOf(Caret);
        // On an overlong line no tag is looked for, and the marks are cleared.
        const bool Long = FEditor.Page().SpanOf(static_cast<int>(At.Line)) > LongestMarkedLine;
        if (const std::optional<TPageTag> Tag = Long ? std::nullopt : TagAt(Lines, At)) {
            // The search stops MarkReach lines away; an Implied or failed result leaves no marks.
            const TPartner Partner = PartnerOf(Lines, *Tag, MarkReach);
            if (Partner.Result == TPartner::Found) {
                QColor Colour = FEditor.palette().color(QPalette::Highlight);
                // A translucent highlight keeps the marked tags readable.
                Colour.setAlpha(70);
                for (const TPageTag* Marked : {&*Tag, &Partner.Tag}) {
                    QTextEdit::ExtraSelection Mark;
                    Mark.cursor = QTextCursor(FEditor.document());
                    Mark.cursor.setPosition(PositionOf(Marked->Start));
                    Mark.cursor.setPosition(PositionOf(Marked->End), QTextCursor::KeepAnchor);
                    Mark.format.setBackground(Colour);
                    Marks.push_back(Mark);
                }
            }
        }
    }
    // Always called, so an empty list removes the previous marks.
    FEditor.SetMarks(TRichEdit::TMarkLayer::Tags, std::move(Marks));
}

QString TPageTagHelp::GoToPartner()
{
    const TPageLines& Lines = FColouring.Lines();
    const std::optional<TPageTag> Tag = TagAt(Lines, PointOf(FEditor.textCursor().position()));
    if (!Tag)
        return tr("The caret is in no tag");
    // No reach is given here, unlike MarkTags.
    const TPartner Partner = PartnerOf(Lines, *Tag);
    QTextCursor Caret = FEditor.textCursor();
    switch (Partner.Result) {
    case TPartner::Found:
        Caret.setPosition(PositionOf(Partner.Tag.Start));
        FEditor.setTextCursor(Caret);
        return {};
    case TPartner::Implied:
        Caret.setPosition(PositionOf(Partner.At));
        FEditor.setTextCursor(Caret);
        return tr("<%1> ends here, where its end tag may be left out").arg(NameOf(*Tag));
    default:
        // Each note names the reason the partner was not found: a stray end tag, a tag that opens
        // nothing, or an unclosed element.
        if (Tag->EndTag)
            return tr("</%1> closes no element").arg(NameOf(*Tag));
        if (!Tag->Opens())
            return tr("<%1> has no end tag").arg(NameOf(*Tag));
        return tr("<%1> is never closed").arg(NameOf(*Tag));
    }
}

QString TPageTagHelp::SelectElement()
{
    const TPageLines& Lines = FColouring.Lines();
    QTextCursor Caret = FEditor.textCursor();
    // With no selection, From and To are both the caret.
    const TPagePoint From = PointOf(Caret.selectionStart()), To = PointOf(Caret.selectionEnd());
    const auto Select = [&](TPagePoint Start, TPagePoint End) {
        Caret.setPosition(PositionOf(Start));
        Caret.setPosition(PositionOf(End), QTextCursor::KeepAnchor);
        FEditor.setTextCursor(Caret);
    };
    // With the caret in a tag, its element.
    if (!Caret.hasSelection())
        if (const std::optional<TPageTag> Tag = TagAt(Lines, From)) {
            if (!Tag->EndTag) {
                Select(Tag->Start, ElementEnd(Lines, *Tag));
                return {};
            }
            // For an end tag whose partner is not found, control falls through to the search for
            // an enclosing element.
            const TPartner Partner = PartnerOf(Lines, *Tag);
            if (Partner.Result == TPartner::Found) {
                Select(Partner.Tag.Start, Tag->End);
                return {};
            }
        }
    // Else the innermost element that holds more than the selection.
    for (size_t Depth = 0;; ++Depth) {
        const std::optional<TPageTag> Open = OpenElementAt(Lines, From, Depth);
        if (!Open)
            return tr("No element holds the selection");
        const TPagePoint End = ElementEnd(Lines, *Open);
        // The element must reach past To and must differ from the current selection, so repeating
        // the command widens it to the parent each time.
        if (To <= End && !(Open->Start == From && End == To)) {
            Select(Open->Start, End);
            return {};
        }
    }
}

int TPageTagHelp::PositionOf(const TPagePoint& Point) const
{
    return FEditor.Page().PositionOf({static_cast<int>(Point.Line), static_cast<int>(Point.Column)});
}

TPagePoint TPageTagHelp::PointOf(int Position) const
{
    const TTextPlace Place = FEditor.Page().PlaceOf(Position);
    return {static_cast<size_t>(Place.Line), static_cast<size_t>(Place.Column)};
}
