// TLineNumberArea: the margin left of the edit control that numbers its
// lines, painted for the visible lines only so that a long page costs no
// more than a short one.
#pragma once

#include <QWidget>

class TRichEdit;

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

protected:
    void paintEvent(QPaintEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void UpdateWidth();
    void UpdateArea(const QRect& Rect, int Dy);
    void FitToEditor();

    TRichEdit& FEditor;
    bool FShown = true;
};
