#include "platform/LineNumbers.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>

#include "platform/LongLines.h"
#include "platform/RichEdit.h"

namespace {

constexpr int Padding = 4;

int Digits(int Number)
{
    int Count = 1;
    for (; Number >= 10; Number /= 10)
        ++Count;
    return Count;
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
    return 2 * Padding + FEditor.fontMetrics().horizontalAdvance(u'9') * std::max(Digits(Lines), 3);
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
    Painter.setFont(FEditor.font());
    const TLineIndex& Lines = FEditor.Lines();
    const int Current = Lines.LineOf(FEditor.textCursor().block());
    const int Right = width() - Padding;

    // A long line's pieces after the first wrap on as its rows do: no
    // number of their own.
    QTextBlock Block = FEditor.firstVisibleBlock();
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
                                       : FEditor.fontMetrics().height();
            Painter.setPen(Colours.color(Line == Current ? QPalette::Text : QPalette::PlaceholderText));
            Painter.drawText(0, Top, Right, LineHeight, Qt::AlignRight | Qt::AlignVCenter, QString::number(Line + 1));
        }
        Block = Block.next();
        Top = Bottom;
    }
}
