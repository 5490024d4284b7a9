#include "editor/PageCompletion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QAbstractListModel>
#include <QListView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <string>
#include <utility>

#include "editor/PageColouring.h"
#include "parse/HtmlNames.h"
#include "parse/PageTags.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"

namespace {

using TKind = TCompletionPlace::TKind;

constexpr int VisibleRows = 10;

bool IsBlank(QChar C)
{
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\f';
}

bool IsWordCharacter(QChar C)
{
    return C.unicode() < 128 && (C.isLetterOrNumber() || C == u'-' || C == u'_' || C == u':' || C == u'.');
}

// What a key typed with the list hidden may open it for.
bool MayOpen(QChar Typed)
{
    return Typed == u'<' || Typed == u'&' || Typed == u'"' || Typed == u'\'' || Typed == u'=' ||
           IsWordCharacter(Typed);
}

} // namespace

// The names the list shows: a model of its own, so that the 2,125 names of
// the references go in at once rather than as as many items.
class TNameList final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Each row: the name, and what the list shows for it.
    void Set(std::vector<std::pair<QString, QString>> Rows)
    {
        beginResetModel();
        FRows = std::move(Rows);
        endResetModel();
    }
    const QString& Shown(int Row) const { return FRows[static_cast<size_t>(Row)].second; }

    int rowCount(const QModelIndex& Parent = {}) const override
    {
        return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || Index.row() >= rowCount())
            return {};
        const auto& [Name, Shown] = FRows[static_cast<size_t>(Index.row())];
        if (Role == Qt::DisplayRole)
            return Shown;
        if (Role == Qt::UserRole)
            return Name;
        return {};
    }

private:
    std::vector<std::pair<QString, QString>> FRows;
};

bool TPageCompletion::OffBy(const QString& Setting)
{
    return Setting.trimmed().compare("off", Qt::CaseInsensitive) == 0;
}

TPageCompletion::TPageCompletion(TRichEdit& Editor, TPageColouring& Colouring)
    : QObject(&Colouring), FEditor(Editor), FColouring(Colouring), FList(new QListView(Editor.viewport())),
      FNames(new TNameList(FList)), FWaiting(new QTimer(this))
{
    FWaiting->setSingleShot(true);
    FWaiting->setInterval(50);
    connect(FWaiting, &QTimer::timeout, this, &TPageCompletion::Waited);
    // A child of the control's view, not a window: it never takes the focus
    // from the text, and goes with the control.
    FList->setObjectName("CompletionList");
    FList->setFocusPolicy(Qt::NoFocus);
    FList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setUniformItemSizes(true);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setModel(FNames);
    FList->hide();
    connect(FList, &QListView::clicked, this, [this] { Accept(); });
    connect(&Colouring, &QObject::destroyed, FList, &QObject::deleteLater);

    Editor.installEventFilter(this);
    connect(&Editor, &TRichEdit::KeyEdited, this, [this] { FKeyEdited = true; });
    connect(&Editor, &QPlainTextEdit::textChanged, this, &TPageCompletion::KeyTyped);
    connect(&Editor, &QPlainTextEdit::cursorPositionChanged, this, &TPageCompletion::CaretMoved);
    // A child of the view, the list scrolls with the text as the view does.
}

bool TPageCompletion::Shown() const
{
    return FList->isVisible();
}

QStringList TPageCompletion::Offered() const
{
    QStringList Names;
    for (int Row = 0; Row < FNames->rowCount(); ++Row)
        Names << FNames->index(Row).data(Qt::UserRole).toString();
    return Names;
}

QString TPageCompletion::Chosen() const
{
    return FList->currentIndex().data(Qt::UserRole).toString();
}

bool TPageCompletion::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::KeyPress || Type == QEvent::ShortcutOverride) {
        const auto& Key = *static_cast<QKeyEvent*>(Event);
        // Shown, the list's keys are its own: no shortcut of the window's
        // takes them first.
        if (Shown() && TakeKey(Key)) {
            if (Type == QEvent::ShortcutOverride) {
                Event->accept();
                return true;
            }
            switch (Key.key()) {
            case Qt::Key_Up:
                Step(-1);
                break;
            case Qt::Key_Down:
                Step(1);
                break;
            case Qt::Key_PageUp:
                Step(-VisibleRows);
                break;
            case Qt::Key_PageDown:
                Step(VisibleRows);
                break;
            case Qt::Key_Escape:
                Hide();
                break;
            default:
                Accept();
            }
            return true;
        }
        if (Type == QEvent::KeyPress) {
            const QString Text = Key.text();
            FTyping = Text.size() == 1 ? Text.front() : QChar();
            FKeyEdited = false;
        }
    } else if (Type == QEvent::FocusOut || Type == QEvent::Hide) {
        Hide();
    }
    return QObject::eventFilter(Watched, Event);
}

bool TPageCompletion::TakeKey(const QKeyEvent& Key)
{
    if ((Key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (Key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return true;
    default:
        return false;
    }
}

// After a key's edit: the list follows what is typed, or opens for it.
void TPageCompletion::KeyTyped()
{
    const QChar Typed = FTyping;
    const bool Edited = FKeyEdited;
    FTyping = QChar();
    FKeyEdited = false;
    if (FAccepting || !Edited)
        return;
    const QTextCursor Caret = FEditor.textCursor();
    FKeyCaret = Caret.position();
    FKeySteps = FEditor.document()->availableUndoSteps();
    if (FEditor.Loading() || Caret.hasSelection()) {
        Hide();
        return;
    }
    // Shown, the list follows the word it was shown for, and closes when
    // the key ended that word; the key may begin another.
    TCompletionPlace Place;
    bool Read = false;
    if (Shown()) {
        Place = PlaceAtCaret();
        Read = true;
        if (Place.Kind == FPlace.Kind && FKeyCaret - static_cast<int>(Place.Word.size()) == FWordStart) {
            Show(Place);
            return;
        }
        Hide();
    }
    if (Typed.isNull() || !MayOpen(Typed))
        return;
    // A letter opens the list only where a name or a value begins: the page
    // is read for the place only then, not at every letter.
    if (IsWordCharacter(Typed)) {
        const QChar Before = FEditor.Page().CharacterAtPosition(FKeyCaret - 2);
        if (!IsBlank(Before) && Before != u'"' && Before != u'\'' && Before != u'=')
            return;
    }
    // In a page just opened, the colouring may not have read the lines
    // above the caret's yet: the place would be read from the last line
    // whose state it knows, half of a large page at one key. The list waits
    // for the colouring to get there.
    if (!Read && !FColouring.Reached(FEditor.Page().PlaceOf(FKeyCaret).Line)) {
        FWaitingStart = FKeyCaret - (IsWordCharacter(Typed) ? 1 : 0);
        FWaiting->start();
        return;
    }
    Show(Read ? Place : PlaceAtCaret());
}

// The list opens for the word the key began if the caret is still behind it,
// with what has been typed of it since.
void TPageCompletion::Waited()
{
    const QTextCursor Caret = FEditor.textCursor();
    if (FWaitingStart < 0 || Shown() || FEditor.Loading() || Caret.hasSelection() ||
        Caret.position() < FWaitingStart) {
        FWaitingStart = -1;
        return;
    }
    if (!FColouring.Reached(FEditor.Page().PlaceOf(Caret.position()).Line)) {
        FWaiting->start();
        return;
    }
    const int Start = std::exchange(FWaitingStart, -1);
    const TCompletionPlace Place = PlaceAtCaret();
    if (Caret.position() - static_cast<int>(Place.Word.size()) == Start)
        Show(Place);
}

// A caret that leaves the word the list was shown for closes it.
void TPageCompletion::CaretMoved()
{
    // A key's own edit is followed up in KeyTyped.
    if (!Shown() || FAccepting || !FTyping.isNull())
        return;
    const int Caret = FEditor.textCursor().position();
    if (Caret < FWordStart || FEditor.textCursor().hasSelection()) {
        Hide();
        return;
    }
    // Within the word: follow it once the events that moved the caret are
    // handled.
    QTimer::singleShot(0, this, [this] {
        if (!Shown())
            return;
        const TCompletionPlace Place = PlaceAtCaret();
        const int Start = FEditor.textCursor().position() - static_cast<int>(Place.Word.size());
        if (Place.Kind != FPlace.Kind || Start != FWordStart)
            Hide();
        else
            Show(Place);
    });
}

TCompletionPlace TPageCompletion::PlaceAtCaret() const
{
    const TPageText Page = FEditor.Page();
    const TTextPlace At = Page.PlaceOf(FEditor.textCursor().position());
    const TPageLines& Lines = FColouring.Lines();
    // From the line where a tag at the caret began, so that its element and
    // attribute are read; no farther back than TagReach lines.
    size_t First = static_cast<size_t>(At.Line);
    const TPageState AtLine = Lines.StateBefore(First);
    TPageState State = AtLine;
    while (State.InTag() && First > 0 && static_cast<int>(First) > At.Line - TagReach)
        State = Lines.StateBefore(--First);
    std::string Text, Bytes;
    for (size_t Line = First; Line < static_cast<size_t>(At.Line); ++Line) {
        Lines.LineBytes(Line, Bytes);
        Text += Bytes;
    }
    Lines.LineBytes(static_cast<size_t>(At.Line), Bytes);
    Bytes.resize(static_cast<size_t>(At.Column));
    Text += Bytes;
    return CompletionPlaceAt(Text, State);
}

bool TPageCompletion::Show(const TCompletionPlace& Place)
{
    const std::vector<std::string_view> Names = CompletionsFor(Place);
    const bool Complete = Names.size() == 1 && Names.front() == Place.Word;
    if (Names.empty() || Complete) {
        Hide();
        return false;
    }
    FPlace = Place;
    FWordStart = FEditor.textCursor().position() - static_cast<int>(Place.Word.size());
    std::vector<std::pair<QString, QString>> Rows;
    Rows.reserve(Names.size());
    for (const std::string_view Name : Names) {
        const QString Text = QString::fromLatin1(Name.data(), static_cast<qsizetype>(Name.size()));
        QString Shown = Text;
        // A reference shows what it stands for.
        if (Place.Kind == TKind::Reference) {
            const std::u16string_view Characters = HtmlReferenceCharacters(Name);
            Shown += "\t" + QString::fromUtf16(Characters.data(), static_cast<qsizetype>(Characters.size()));
        }
        Rows.emplace_back(Text, std::move(Shown));
    }
    FNames->Set(std::move(Rows));
    FList->setCurrentIndex(FNames->index(0));
    PlaceList();
    FList->show();
    FList->raise();
    return true;
}

// Below the word, or above it where the view has no room below.
void TPageCompletion::PlaceList()
{
    const QFontMetrics Metrics(FList->font());
    const int RowHeight = FList->sizeHintForRow(0) > 0 ? FList->sizeHintForRow(0) : Metrics.height();
    const int Count = FNames->rowCount();
    const int Rows = std::min(Count, VisibleRows);
    int Width = 0;
    for (int Row = 0; Row < std::min(Count, 200); ++Row)
        Width = std::max(Width, Metrics.horizontalAdvance(FNames->Shown(Row)));
    Width = std::min(Width + 2 * Metrics.averageCharWidth() + FList->verticalScrollBar()->sizeHint().width() + 8, 420);
    const int Height = Rows * RowHeight + 2 * FList->frameWidth();
    QTextCursor WordStart = FEditor.textCursor();
    WordStart.setPosition(FWordStart);
    const QRect Caret = FEditor.cursorRect(WordStart);
    const QSize View = FEditor.viewport()->size();
    int Y = Caret.bottom() + 1;
    if (Y + Height > View.height() && Caret.top() - Height >= 0)
        Y = Caret.top() - Height;
    const int X = std::max(0, std::min(Caret.left(), View.width() - Width));
    FList->setGeometry(X, Y, Width, Height);
}

void TPageCompletion::Hide()
{
    if (FList->isVisible())
        FList->hide();
    FWordStart = -1;
}

void TPageCompletion::Step(int Rows)
{
    const int Row = std::clamp(FList->currentIndex().row() + Rows, 0, FNames->rowCount() - 1);
    FList->setCurrentIndex(FNames->index(Row));
}

QString TPageCompletion::Complete()
{
    if (FEditor.Loading())
        return tr("The page is still coming in");
    if (FEditor.textCursor().hasSelection())
        return tr("Names are completed at the caret, with nothing selected");
    if (Show(PlaceAtCaret()))
        return {};
    return tr("No name to complete at the caret");
}

// The chosen name in place of what was typed of it: into the undo step of
// the keys just typed when the caret is where the last one left it and no
// step has come since; else as a step of its own.
void TPageCompletion::Accept()
{
    const QString Name = Chosen();
    const TCompletionPlace Place = FPlace;
    Hide();
    if (Name.isEmpty())
        return;
    QTextCursor Caret = FEditor.textCursor();
    const int End = Caret.position();
    const int Start = End - static_cast<int>(Place.Word.size());
    const TPageText Page = FEditor.Page();
    QString Text = Name;
    int CaretBack = 0;
    if (Place.Kind == TKind::Attribute && !IsBooleanAttribute(Name.toStdString()) &&
        Page.CharacterAtPosition(End) != u'=') {
        Text += "=\"\"";
        CaretBack = 1;
    } else if (Place.Kind == TKind::Reference && Page.CharacterAtPosition(End) != u';') {
        Text += ';';
    }
    const bool JoinKey = End == FKeyCaret && FEditor.document()->availableUndoSteps() == FKeySteps;
    {
        const QScopedValueRollback<bool> Accepting(FAccepting, true);
        if (JoinKey)
            Caret.joinPreviousEditBlock();
        else
            Caret.beginEditBlock();
        Caret.setPosition(Start);
        Caret.setPosition(End, QTextCursor::KeepAnchor);
        Caret.insertText(Text);
        Caret.endEditBlock();
        Caret.setPosition(Caret.position() - CaretBack);
        FEditor.setTextCursor(Caret);
    }
    // What a later accept may join: this step, from where it left the caret.
    FKeyCaret = Caret.position();
    FKeySteps = FEditor.document()->availableUndoSteps();
    // An attribute that takes keywords offers them at once.
    if (Place.Kind == TKind::Attribute && CaretBack)
        Show(PlaceAtCaret());
}
