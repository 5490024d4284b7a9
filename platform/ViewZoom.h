// TViewZoom: the text of an edit control shown larger or smaller, as the
// view's own choice.
//
// The text's characters carry their sizes in their formats (a page's
// colouring writes them), so a larger font for the widget would change
// nothing, and larger formats would be an edit: an undo step, a modified
// document, copies and prints in the larger size. The zoom changes the
// resolution that the text's layout measures its fonts at instead: every
// size is drawn larger by the same factor, and the document, its formats,
// its copies and its prints are as they were.
#pragma once

#include <QFont>
#include <QObject>
#include <memory>

class QPaintDevice;
class QPlainTextEdit;
class TZoomDevice;

class TViewZoom : public QObject {
    Q_OBJECT

public:
    // Attached to Edit, whose child it becomes; Ctrl and the wheel zoom too.
    explicit TViewZoom(QPlainTextEdit& Edit);
    ~TViewZoom() override;

    void ZoomIn();
    void ZoomOut();
    // Back to the base.
    void Reset();
    // The size the text is shown at unzoomed, against its own (a font size
    // chosen in the settings); 1 by default.
    void SetBase(double Base);
    // The tab stops' distance at the text's own size, in the view's pixels;
    // the zoom widens and narrows it with the text.
    void SetTabStops(qreal Pixels);
    // The text's size against its own: the base times the zoom's step.
    double Factor() const;
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    // Font as large as the text shows it.
    QFont Shown(QFont Font) const;

signals:
    void Changed();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SetStep(int Step);
    void Apply();

    QPlainTextEdit& FEdit;
    std::unique_ptr<TZoomDevice> FDevice;
    int FStep;
    double FBase = 1.0;
    qreal FTabStops = -1;  // unzoomed; -1 for the control's own, taken at the first change
    int FWheel = 0;  // the wheel's turn not yet a step, in eighths of a degree
};
