#include "editor/PageSpelling.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QRegularExpression>
#include <QTextBlock>
#include <functional>

#include "editor/PageColouring.h"
#include "parse/SpellingStretches.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"
#include "platform/Speller.h"

TPageSpelling::TPageSpelling(TRichEdit& Editor, TPageColouring& Colouring, std::shared_ptr<TSpeller> Speller)
    : QObject(&Colouring), FEditor(Editor), FColouring(Colouring), FSpeller(std::move(Speller))
{
    FLook.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    FLook.setUnderlineColor(Qt::red);
    FSlices.setSingleShot(true);
    FSlices.setInterval(0);
    connect(&FSlices, &QTimer::timeout, this, &TPageSpelling::Slice);
    connect(Editor.document(), &QTextDocument::contentsChange, this, &TPageSpelling::Changed);
    // A scroll, which the control makes without a word from its scroll bar
    // when it brings the caret into view.
    connect(&Editor, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int Dy) {
        if (Dy != 0)
            FSlices.start();
    });
    connect(&Editor, &TRichEdit::LoadingChanged, this, [this](bool Loading) {
        if (!Loading)
            RecheckAll();
    });
    RecheckAll();
}

// Its marks are taken away by whoever ends it: it may end with the control.
TPageSpelling::~TPageSpelling() = default;

QString TPageSpelling::PageLanguage(const QString& Page)
{
    static const QRegularExpression Html(R"(<html\b[^>]*?\slang\s*=\s*["']?([A-Za-z]{2,3}(?:[-_][A-Za-z0-9]+)*))",
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch Match = Html.match(Page.left(20000));
    return Match.hasMatch() ? Match.captured(1) : QString();
}

void TPageSpelling::RecheckAll()
{
    FLines.assign(static_cast<size_t>(FEditor.Page().LineCount()), TLine());
    FNext = 0;
    FStopAfter = -1;
    FResume = -1;
    FSlices.start();
}

bool TPageSpelling::Busy() const
{
    return FNext >= 0 || FEditor.Loading();
}

void TPageSpelling::Finish()
{
    FColouring.Finish();
    while (FNext >= 0 && !FEditor.Loading())
        FNext = FNext >= static_cast<int>(FLines.size()) ? -1 : NextAfter(FNext, CheckLine(FNext));
    FStopAfter = -1;
    FResume = -1;
    CheckVisible();
    ShowMarks();
}

void TPageSpelling::Changed(int Position, int Removed, int Added)
{
    Q_UNUSED(Removed);
    if (FEditor.Loading())
        return;
    const TPageText Page = FEditor.Page();
    const int Length = FEditor.TextLength();
    const int First = Page.PlaceOf(std::min(Position, Length)).Line;
    // Lines behind the change moved with it.
    const int Moved = Page.LineCount() - static_cast<int>(FLines.size());
    const auto At = FLines.begin() + std::min<size_t>(static_cast<size_t>(First) + 1, FLines.size());
    if (Moved > 0)
        FLines.insert(At, static_cast<size_t>(Moved), TLine());
    else if (Moved < 0)
        FLines.erase(At, At + std::min<ptrdiff_t>(-Moved, FLines.end() - At));
    const int Last = std::min(Page.PlaceOf(std::min(Position + Added, Length)).Line, static_cast<int>(FLines.size()) - 1);
    // The marks of the changed lines go at once: the words they underlined
    // are there no longer.
    bool Dropped = false;
    for (int Line = First; Line <= Last; ++Line) {
        Dropped = Dropped || !FLines[static_cast<size_t>(Line)].Marks.isEmpty();
        FLines[static_cast<size_t>(Line)] = TLine();
    }
    if (Dropped)
        ShowMarks();
    // A check that had gone past the change goes on from where it was, its
    // lines moved with the change: sent back to each key's line, it would
    // check nothing beyond the lines typed in.
    const int Ahead = std::max(FNext, FResume);
    if (Ahead > First)
        FResume = std::max(Ahead + Moved, First);
    FNext = FNext < 0 ? First : std::min(FNext, First);
    FStopAfter = std::max(FStopAfter, Last);
    FSlices.start();
}

int TPageSpelling::NextAfter(int Line, bool Checked)
{
    const int Lines = static_cast<int>(FLines.size());
    if (FResume >= 0 && FResume <= Line + 1)
        FResume = -1;
    // Past the change, a line that needs no new check ends it: the lines
    // behind it begin as they began before.
    const bool Done = Line + 1 >= Lines || (!Checked && FStopAfter >= 0 && Line > FStopAfter);
    if (!Done)
        return Line + 1;
    FStopAfter = -1;
    const int Resume = std::exchange(FResume, -1);
    return Resume >= 0 && Resume < Lines ? Resume : -1;
}

bool TPageSpelling::CheckLine(int Line)
{
    if (Line < 0 || Line >= static_cast<int>(FLines.size()))
        return false;
    const TPageText Page = FEditor.Page();
    const TPageLine Text = Page.Line(Line);
    const size_t Hash = qHash(Text.Text);
    const TPageLines& Lines = FColouring.Lines();
    const TPageState Before = Lines.StateBefore(static_cast<size_t>(Line));
    TLine& Own = FLines[static_cast<size_t>(Line)];
    if (Own.Checked && Own.Hash == Hash && Own.StateBefore == Before)
        return false;
    Own.Checked = true;
    Own.Hash = Hash;
    Own.StateBefore = Before;
    Own.Marks.clear();
    const std::u16string_view Units(reinterpret_cast<const char16_t*>(Text.Text.utf16()),
                                    static_cast<size_t>(Text.Text.size()));
    for (const TSpellingStretch& Stretch : SpellingStretchesOf(Lines, static_cast<size_t>(Line), static_cast<size_t>(Line) + 1))
        for (const TSpellingWord& Word : SpellingWordsOf(Units, Stretch)) {
            const QString W = Text.Text.mid(static_cast<qsizetype>(Word.Start), static_cast<qsizetype>(Word.Length));
            if (FSpeller->Check(W))
                continue;
            QTextEdit::ExtraSelection Mark;
            Mark.cursor = QTextCursor(FEditor.document());
            Mark.cursor.setPosition(Text.PositionOf(static_cast<int>(Word.Start)));
            Mark.cursor.setPosition(Text.EndOf(static_cast<int>(Word.Start + Word.Length)), QTextCursor::KeepAnchor);
            Mark.format = FLook;
            Own.Marks.push_back(Mark);
        }
    return true;
}

std::pair<int, int> TPageSpelling::VisibleLines() const
{
    const TPageText Page = FEditor.Page();
    const int First = Page.LineAt(FEditor.cursorForPosition(QPoint(0, 0)).position()).Number;
    const QTextCursor Bottom = FEditor.cursorForPosition(QPoint(0, FEditor.viewport()->height()));
    return {First, Page.LineAt(Bottom.position()).Number};
}

bool TPageSpelling::CheckVisible()
{
    const auto [First, Last] = VisibleLines();
    bool Any = false;
    for (int Line = First; Line <= Last; ++Line)
        Any = CheckLine(Line) || Any;
    return Any;
}

void TPageSpelling::Slice()
{
    if (FEditor.Loading())
        return;
    // A line's state before it is known once the page colouring has read the
    // lines above it; asked sooner, each line would be read from the last
    // one known, over and over (a pasted page would hold the window for a
    // minute). The check waits for the colouring, as the tag marks do.
    if (FColouring.Busy()) {
        FSlices.start();
        return;
    }
    QElapsedTimer Clock;
    Clock.start();
    bool Any = CheckVisible();
    while (FNext >= 0 && Clock.elapsed() < SliceMs) {
        FNext = FNext >= static_cast<int>(FLines.size()) ? -1 : NextAfter(FNext, CheckLine(FNext));
        Any = true;
    }
    if (FNext < 0)
        FStopAfter = FResume = -1;
    ShowMarks();
    Q_UNUSED(Any);
    // The page colouring may still be reading the page: its states decide.
    if (FNext >= 0 || FColouring.Busy())
        FSlices.start();
}

// The marks of the lines on the screen and of a screen's worth above and
// below it, so that a scroll by a page shows its marks at once; the next
// slice, which a scroll starts, brings them up to date.
void TPageSpelling::ShowMarks()
{
    const auto [First, Last] = VisibleLines();
    const int Rows = Last - First + 1;
    const int Lines = static_cast<int>(FLines.size());
    QList<QTextEdit::ExtraSelection> Marks;
    for (int Line = std::max(First - Rows, 0); Line <= std::min(Last + Rows, Lines - 1); ++Line)
        Marks += FLines[static_cast<size_t>(Line)].Marks;
    const QList<QTextEdit::ExtraSelection>& Shown = FEditor.Marks(TRichEdit::TMarkLayer::Spelling);
    bool Same = Shown.size() == Marks.size();
    for (qsizetype I = 0; Same && I < Marks.size(); ++I)
        Same = Shown[I].cursor == Marks[I].cursor;
    if (!Same)
        FEditor.SetMarks(TRichEdit::TMarkLayer::Spelling, std::move(Marks));
}

QList<QTextCursor> TPageSpelling::Misspelled() const
{
    QList<QTextCursor> Words;
    for (const TLine& Line : FLines)
        for (const QTextEdit::ExtraSelection& Mark : Line.Marks)
            Words.push_back(Mark.cursor);
    return Words;
}

std::optional<QTextEdit::ExtraSelection> TPageSpelling::MarkAt(int Position)
{
    const int Line = FEditor.Page().LineAt(Position).Number;
    if (Line < 0 || Line >= static_cast<int>(FLines.size()))
        return std::nullopt;
    // A line just typed in may wait for its check.
    if (CheckLine(Line))
        ShowMarks();
    for (const QTextEdit::ExtraSelection& Mark : FLines[static_cast<size_t>(Line)].Marks)
        if (Mark.cursor.selectionStart() <= Position && Position <= Mark.cursor.selectionEnd())
            return Mark;
    return std::nullopt;
}

QString TPageSpelling::GoToNext()
{
    Finish();
    const int From = FEditor.textCursor().selectionEnd();
    const QTextEdit::ExtraSelection* Next = nullptr;
    const QTextEdit::ExtraSelection* First = nullptr;
    for (const TLine& Line : FLines)
        for (const QTextEdit::ExtraSelection& Mark : Line.Marks) {
            if (!First)
                First = &Mark;
            if (!Next && Mark.cursor.selectionStart() >= From)
                Next = &Mark;
        }
    if (!Next)
        Next = First;
    if (!Next)
        return tr("No misspelled words");
    QTextCursor Select = FEditor.textCursor();
    Select.setPosition(Next->cursor.selectionStart());
    Select.setPosition(Next->cursor.selectionEnd(), QTextCursor::KeepAnchor);
    FEditor.setTextCursor(Select);
    return Next == First && First->cursor.selectionStart() < From ? tr("Misspelled words from the start") : QString();
}

void TPageSpelling::AddToMenu(QMenu& Menu, int Position)
{
    const std::optional<QTextEdit::ExtraSelection> Mark = MarkAt(Position);
    if (!Mark)
        return;
    const QString Word = Mark->cursor.selectedText();
    QAction* Before = Menu.actions().isEmpty() ? nullptr : Menu.actions().first();
    auto Add = [&](const QString& Text, std::function<void()> Run) {
        QAction* Item = new QAction(Text, &Menu);
        connect(Item, &QAction::triggered, this, std::move(Run));
        Menu.insertAction(Before, Item);
        return Item;
    };
    const QTextCursor Place = Mark->cursor;
    const QStringList Suggestions = FSpeller->Suggest(Word);
    for (qsizetype I = 0; I < std::min<qsizetype>(Suggestions.size(), 8); ++I) {
        const QString Suggestion = Suggestions[I];
        QAction* Item = Add(Suggestion, [this, Place, Word, Suggestion] {
            // Only while the word is still there as it was.
            QTextCursor Replace = Place;
            if (Replace.selectedText() != Word)
                return;
            // One undo step, the word's recolouring in it.
            Replace.beginEditBlock();
            Replace.insertText(Suggestion);
            Replace.endEditBlock();
            FEditor.setTextCursor(Replace);
        });
        QFont Bold = Item->font();
        Bold.setBold(true);
        Item->setFont(Bold);
    }
    if (Suggestions.isEmpty())
        Add(tr("(no suggestions)"), [] {})->setEnabled(false);
    Menu.insertSeparator(Before);
    Add(tr("&Ignore \"%1\"").arg(Word), [this, Word] {
        FSpeller->Ignore(Word);
        RecheckAll();
    });
    // Its access key is none of the editor menu's own (Select &All).
    Add(tr("Add \"%1\" to Dictionar&y").arg(Word), [this, Word] {
        FSpeller->AddToPersonal(Word);
        RecheckAll();
    });
    Menu.insertSeparator(Before);
}
