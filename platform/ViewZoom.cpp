#include "platform/ViewZoom.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The steps a browser takes; Reset goes back to the one of 1.
constexpr std::array<double, 15> Factors{0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};
constexpr int Unzoomed = 5;
static_assert(Factors[Unzoomed] == 1.0);

// One notch of an ordinary wheel.
constexpr int Notch = 120;

} // namespace

// The screen as the text's layout sees it when zoomed: the same in all but
// its resolution. Nothing paints on it; the layout only measures.
class TZoomDevice : public QPaintDevice {
public:
    TZoomDevice(const QPaintDevice& Screen, double Factor) : FScreen(Screen), FFactor(Factor) {}
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric Metric) const override
    {
        switch (Metric) {
        case PdmDpiX:
            return static_cast<int>(std::lround(FScreen.logicalDpiX() * FFactor));
        case PdmDpiY:
            return static_cast<int>(std::lround(FScreen.logicalDpiY() * FFactor));
        case PdmPhysicalDpiX:
            return static_cast<int>(std::lround(FScreen.physicalDpiX() * FFactor));
        case PdmPhysicalDpiY:
            return static_cast<int>(std::lround(FScreen.physicalDpiY() * FFactor));
        case PdmWidth:
            return FScreen.width();
        case PdmHeight:
            return FScreen.height();
        case PdmWidthMM:
            return FScreen.widthMM();
        case PdmHeightMM:
            return FScreen.heightMM();
        case PdmNumColors:
            return FScreen.colorCount();
        case PdmDepth:
            return FScreen.depth();
        case PdmDevicePixelRatio:
            return static_cast<int>(FScreen.devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(std::lround(FScreen.devicePixelRatioF() * devicePixelRatioFScale()));
        default:
            return 0;
        }
    }

private:
    const QPaintDevice& FScreen;
    const double FFactor;
};

TViewZoom::TViewZoom(QPlainTextEdit& Edit) : QObject(&Edit), FEdit(Edit), FStep(Unzoomed)
{
    setObjectName("ViewZoom");
    FEdit.viewport()->installEventFilter(this);
}

TViewZoom::~TViewZoom()
{
    // The layout must not keep a device that is gone.
    if (FDevice)
        if (QAbstractTextDocumentLayout* Layout = FEdit.document()->documentLayout();
            Layout && Layout->paintDevice() == FDevice.get())
            Layout->setPaintDevice(FEdit.viewport());
}

void TViewZoom::ZoomIn()
{
    SetStep(FStep + 1);
}

void TViewZoom::ZoomOut()
{
    SetStep(FStep - 1);
}

void TViewZoom::Reset()
{
    SetStep(Unzoomed);
}

double TViewZoom::Factor() const
{
    return FBase * Factors[static_cast<size_t>(FStep)];
}

void TViewZoom::SetBase(double Base)
{
    if (Base <= 0 || Base == FBase)
        return;
    FBase = Base;
    Apply();
}

void TViewZoom::SetTabStops(qreal Pixels)
{
    FTabStops = Pixels;
    FEdit.setTabStopDistance(FTabStops * Factor());
}

bool TViewZoom::CanZoomIn() const
{
    return FStep + 1 < static_cast<int>(Factors.size());
}

bool TViewZoom::CanZoomOut() const
{
    return FStep > 0;
}

QFont TViewZoom::Shown(QFont Font) const
{
    if (Factor() == 1.0)
        return Font;
    if (Font.pointSizeF() > 0)
        Font.setPointSizeF(Font.pointSizeF() * Factor());
    else
        Font.setPixelSize(static_cast<int>(std::lround(Font.pixelSize() * Factor())));
    return Font;
}

void TViewZoom::SetStep(int Step)
{
    Step = std::clamp(Step, 0, static_cast<int>(Factors.size()) - 1);
    if (Step == FStep)
        return;
    FStep = Step;
    Apply();
}

// Unzoomed, the layout measures on the viewport again, exactly as before
// any zoom. The document is told that its default font changed (to
// itself): the layout forgets every line's layout, and no change of the
// text is announced, so nothing that answers an edit runs.
void TViewZoom::Apply()
{
    if (FTabStops < 0)
        FTabStops = FEdit.tabStopDistance();
    QTextDocument& Document = *FEdit.document();
    std::unique_ptr<TZoomDevice> Old = std::move(FDevice);
    if (Factor() != 1.0)
        FDevice = std::make_unique<TZoomDevice>(*FEdit.viewport(), Factor());
    Document.documentLayout()->setPaintDevice(FDevice ? static_cast<QPaintDevice*>(FDevice.get()) : FEdit.viewport());
    FEdit.setTabStopDistance(FTabStops * Factor());
    Document.setDefaultFont(Document.defaultFont());
    FEdit.ensureCursorVisible();
    FEdit.viewport()->update();
    emit Changed();
}

// Ctrl and the wheel zoom, a notch a step (a touchpad's smaller turns add
// up to one), in place of the control's own zoom, which would change the
// widget's font.
bool TViewZoom::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FEdit.viewport() || Event->type() != QEvent::Wheel)
        return QObject::eventFilter(Watched, Event);
    const auto* Wheel = static_cast<QWheelEvent*>(Event);
    if (!(Wheel->modifiers() & Qt::ControlModifier))
        return false;
    FWheel += Wheel->angleDelta().y();
    for (; FWheel >= Notch; FWheel -= Notch)
        ZoomIn();
    for (; FWheel <= -Notch; FWheel += Notch)
        ZoomOut();
    return true;
}
