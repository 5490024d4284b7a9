// TLineNumberArea: the margin left of the edit control that numbers its
// lines, painted for the visible lines only so that a long page costs no
// more than a short one. Beside the numbers it may mark lines where a check
// of the page found something; each mark holds its place as a text cursor,
// so that it stays with its line through the edits made since.
#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QTextCursor>
#include <QWidget>

class TRichEdit;

struct TMarginMark {
    enum TKind { Warning, Error };
    QTextCursor Place;
    TKind Kind = Warning;
    QString Text;  // shown as the mark's tool tip
};

class TLineNumberArea : public QWidget {
    Q_OBJECT

public:
    explicit TLineNumberArea(TRichEdit& Editor);

    // Shows or hides the margin; the text takes the room back when hidden.
    void SetShown(bool Shown);
    bool Shown() const { return FShown; }
    // The margin's width: room for the digits of the last line's number.
    int AreaWidth() const;

    QSize sizeHint() const override;

    // Replaces the marks; none takes their room away again.
    void SetMarks(QList<TMarginMark> Marks);
    // The lines (from 0) that have marks, each with its strongest kind.
    QMap<int, TMarginMark::TKind> MarkedLines() const;
    // The texts of Line's marks.
    QStringList MarkTexts(int Line) const;
    static QColor MarkColour(TMarginMark::TKind Kind);

protected:
    void paintEvent(QPaintEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void UpdateWidth();
    void UpdateArea(const QRect& Rect, int Dy);
    void FitToEditor();

    int MarkRoom() const;
    int LineAtY(int Y) const;

    TRichEdit& FEditor;
    bool FShown = true;
    QList<TMarginMark> FMarks;
};
