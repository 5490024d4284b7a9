#include "platform/LineNumbers.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>
#include <QToolTip>

#include "platform/LongLines.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"
#include "platform/ViewZoom.h"

namespace {

constexpr int Padding = 4;

int Digits(int Number)
{
    int Count = 1;
    for (; Number >= 10; Number /= 10)
        ++Count;
    return Count;
}

// The numbers are as large as the text is shown.
QFont ShownFont(const TRichEdit& Editor)
{
    return Editor.Zoom().Shown(Editor.font());
}

} // namespace

TLineNumberArea::TLineNumberArea(TRichEdit& Editor) : QWidget(&Editor), FEditor(Editor)
{
    setObjectName("LineNumbers");
    connect(&FEditor, &QPlainTextEdit::blockCountChanged, this, &TLineNumberArea::UpdateWidth);
    connect(&FEditor, &TRichEdit::LoadingChanged, this, &TLineNumberArea::UpdateWidth);
    connect(&FEditor, &QPlainTextEdit::updateRequest, this, &TLineNumberArea::UpdateArea);
    // The current line's number is drawn apart from the others.
    connect(&FEditor, &QPlainTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    connect(&FEditor.Zoom(), &TViewZoom::Changed, this, [this] {
        UpdateWidth();
        update();
    });
    FEditor.installEventFilter(this);
    UpdateWidth();
    FitToEditor();
    show();
}

void TLineNumberArea::SetShown(bool Shown)
{
    FShown = Shown;
    setVisible(Shown);
    UpdateWidth();
}

int TLineNumberArea::AreaWidth() const
{
    if (!FShown)
        return 0;
    // Room for the page's last line from the start of its load: a margin
    // that widened as the last lines came in would change the width of the
    // text, and so lay every line of the page out again.
    const int Lines = std::max(FEditor.PageLineCount(), 1);
    // At least three digits, so that the text does not shift while a short
    // page grows.
    return 2 * Padding + QFontMetrics(ShownFont(FEditor)).horizontalAdvance(u'9') * std::max(Digits(Lines), 3) + MarkRoom();
}

// Room for the marks left of the numbers, while there are any.
int TLineNumberArea::MarkRoom() const
{
    return FMarks.isEmpty() ? 0 : QFontMetrics(ShownFont(FEditor)).height() * 2 / 3 + Padding;
}

QColor TLineNumberArea::MarkColour(TMarginMark::TKind Kind)
{
    return Kind == TMarginMark::Error ? QColor(215, 38, 38) : QColor(230, 150, 0);
}

void TLineNumberArea::SetMarks(QList<TMarginMark> Marks)
{
    const bool Room = FMarks.isEmpty() != Marks.isEmpty();
    FMarks = std::move(Marks);
    if (Room)
        UpdateWidth();
    update();
}

QMap<int, TMarginMark::TKind> TLineNumberArea::MarkedLines() const
{
    QMap<int, TMarginMark::TKind> Lines;
    const TPageText Page = FEditor.Page();
    for (const TMarginMark& Mark : FMarks) {
        const int Line = Page.LineAt(Mark.Place.position()).Number;
        Lines[Line] = std::max(Lines.value(Line, TMarginMark::Warning), Mark.Kind);
    }
    return Lines;
}

QStringList TLineNumberArea::MarkTexts(int Line) const
{
    QStringList Texts;
    const TPageText Page = FEditor.Page();
    for (const TMarginMark& Mark : FMarks)
        if (Page.LineAt(Mark.Place.position()).Number == Line)
            Texts << Mark.Text;
    return Texts;
}

// The line (from 0) whose row is at Y; -1 below the last.
int TLineNumberArea::LineAtY(int Y) const
{
    const QTextCursor At = FEditor.cursorForPosition(QPoint(0, Y));
    const QRectF Row = FEditor.blockBoundingGeometry(At.block()).translated(FEditor.contentOffset());
    if (Y > Row.bottom())
        return -1;
    return FEditor.Page().LineAt(At.position()).Number;
}

bool TLineNumberArea::event(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip) {
        const auto* Help = static_cast<QHelpEvent*>(Event);
        const QStringList Texts = FMarks.isEmpty() ? QStringList() : MarkTexts(LineAtY(Help->pos().y()));
        if (Texts.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(Help->globalPos(), Texts.join('\n'), this);
        return true;
    }
    return QWidget::event(Event);
}

QSize TLineNumberArea::sizeHint() const
{
    return {AreaWidth(), 0};
}

void TLineNumberArea::UpdateWidth()
{
    FEditor.setViewportMargins(AreaWidth(), 0, 0, 0);
    FitToEditor();
}

void TLineNumberArea::UpdateArea(const QRect& Rect, int Dy)
{
    if (Dy != 0)
        scroll(0, Dy);
    else
        update(0, Rect.y(), width(), Rect.height());
}

void TLineNumberArea::FitToEditor()
{
    const QRect Contents = FEditor.contentsRect();
    setGeometry(QRect(Contents.left(), Contents.top(), AreaWidth(), Contents.height()));
}

bool TLineNumberArea::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == &FEditor && (Event->type() == QEvent::Resize || Event->type() == QEvent::FontChange))
        UpdateWidth();
    return QWidget::eventFilter(Watched, Event);
}

void TLineNumberArea::paintEvent(QPaintEvent* Event)
{
    QPainter Painter(this);
    const QPalette& Colours = FEditor.palette();
    Painter.fillRect(Event->rect(), Colours.color(QPalette::AlternateBase));
    Painter.setFont(ShownFont(FEditor));
    const TLineIndex& Lines = FEditor.Lines();
    const int Current = Lines.LineOf(FEditor.textCursor().block());
    const int Right = width() - Padding;

    // The marks on the lines in view, by line.
    QMap<int, TMarginMark::TKind> Marked;
    QTextBlock Block = FEditor.firstVisibleBlock();
    if (!FMarks.isEmpty()) {
        const int From = Block.position();
        const QTextBlock Last = FEditor.cursorForPosition(QPoint(0, FEditor.viewport()->height())).block();
        const int To = Last.position() + Last.length();
        const TPageText Page = FEditor.Page();
        for (const TMarginMark& Mark : FMarks) {
            const int Position = Mark.Place.position();
            if (Position < From || Position > To)
                continue;
            const int MarkLine = Page.LineAt(Position).Number;
            Marked[MarkLine] = std::max(Marked.value(MarkLine, TMarginMark::Warning), Mark.Kind);
        }
    }
    const int Room = MarkRoom();
    Painter.setRenderHint(QPainter::Antialiasing);

    // A long line's pieces after the first wrap on as its rows do: no
    // number of their own.
    int Line = Lines.LineOf(Block) - (IsContinuation(Block) ? 0 : 1);
    int Top = qRound(FEditor.blockBoundingGeometry(Block).translated(FEditor.contentOffset()).top());
    while (Block.isValid() && Top <= Event->rect().bottom()) {
        const int Bottom = Top + qRound(FEditor.blockBoundingRect(Block).height());
        const bool Numbered = !IsContinuation(Block);
        if (Numbered)
            ++Line;
        if (Numbered && Block.isVisible() && Bottom >= Event->rect().top()) {
            // The number stands on the block's first line, whatever its height.
            const int LineHeight = Block.layout() && Block.layout()->lineCount() > 0
                                       ? qRound(Block.layout()->lineAt(0).height())
                                       : QFontMetrics(ShownFont(FEditor)).height();
            if (const auto Kind = Marked.constFind(Line); Kind != Marked.constEnd()) {
                const int Size = Room - Padding;
                Painter.setPen(Qt::NoPen);
                Painter.setBrush(MarkColour(*Kind));
                Painter.drawEllipse(QRect(Padding, Top + (LineHeight - Size) / 2, Size, Size));
            }
            Painter.setPen(Colours.color(Line == Current ? QPalette::Text : QPalette::PlaceholderText));
            Painter.drawText(0, Top, Right, LineHeight, Qt::AlignRight | Qt::AlignVCenter, QString::number(Line + 1));
        }
        Block = Block.next();
        Top = Bottom;
    }
}
