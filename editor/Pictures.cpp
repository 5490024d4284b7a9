/*
 * Supplies the pictures for actions by index. Index 23 is the HTML file icon; 19 to 22 are always
 * drawn here; the others are taken from the desktop icon theme by a standard name, and drawn here
 * only when the theme lacks them. Every drawing is a 16×16 pixmap painted by a function that takes
 * its ink from the pen, which Drawn sets to the palette's text colour. ApplicationIcon prefers the
 * theme's icon for the application ID and otherwise uses PNGs bundled as resources.
 */
#include "editor/Pictures.h"

#include <QFont>
#include <QMimeDatabase>
#include <QPainter>
#include <QPalette>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

using TDraw = std::function<void(QPainter&)>;

// Drawn in the palette's text colour, so that a dark palette shows the
// pictures as a light one does; each drawing takes its ink from the pen.
QIcon Drawn(const TDraw& Draw, const QPalette& Palette)
{
    // A transparent 16×16 pixmap with a 1.2 pixel pen leaves the background to the toolbar.
    QPixmap Pixmap(16, 16);
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(Palette.color(QPalette::WindowText), 1.2));
    Draw(Painter);
    return QIcon(Pixmap);
}

// The lambda captures by value, so the returned drawing owns its text and settings after the call
// returns.
TDraw Letters(const QString& Text, int PixelSize, bool Bold, bool Italic = false, bool Underline = false)
{
    return [=](QPainter& P) {
        QFont Font("DejaVu Sans");
        Font.setPixelSize(PixelSize);
        Font.setBold(Bold);
        Font.setItalic(Italic);
        Font.setUnderline(Underline);
        P.setFont(Font);
        P.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, Text);
    };
}

// A page 9 wide and 12 high with its top right corner cut by 3. It is filled white so a page drawn
// over another hides the lines behind it; Page(P, 1.5, 1.5) spans x 1.5 to 10.5 and y 1.5 to 13.5.
void Page(QPainter& P, qreal X, qreal Y)
{
    QPainterPath Path;
    Path.moveTo(X, Y);
    Path.lineTo(X + 6, Y);
    Path.lineTo(X + 9, Y + 3);
    Path.lineTo(X + 9, Y + 12);
    Path.lineTo(X, Y + 12);
    Path.closeSubpath();
    P.fillPath(Path, Qt::white);
    P.drawPath(Path);
}

void Lens(QPainter& P)
{
    P.drawEllipse(QPointF(6.5, 6.5), 4, 4);
    // The handle is drawn with a wider pen, and that pen stays on the painter for whatever is
    // drawn next.
    P.setPen(QPen(P.pen().color(), 2.2));
    P.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}

// Pictures for when the desktop has no icon theme.
TDraw Fallback(int Index)
{
    // Each index ThemeName names has a case here, so the fallback is never empty when
    // ActionPicture asks for it.
    switch (Index) {
    case 0:  // scissors
        return [](QPainter& P) {
            P.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
            P.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
            P.drawLine(QPointF(6, 10), QPointF(12, 1));
            P.drawLine(QPointF(10, 10), QPointF(4, 1));
        };
    case 1:  // two overlapping pages
        return [](QPainter& P) { Page(P, 1.5, 1.5); Page(P, 5.5, 3.5); };
    case 2:  // clipboard with a page
        return [](QPainter& P) {
            P.fillRect(QRectF(1.5, 2.5, 10, 12.5), QColor(190, 140, 80));
            P.drawRect(QRectF(1.5, 2.5, 10, 12.5));
            P.fillRect(QRectF(4.5, 1, 4, 3), QColor(120, 120, 120));
            Page(P, 6.5, 4.5);
        };
    case 3:  // arrow curving back to the left
        return [](QPainter& P) {
            QPainterPath Arc;
            Arc.moveTo(4, 7);
            Arc.cubicTo(7, 3, 14, 4, 13, 11);
            // A fixed blue, not the palette colour, for the undo arrow.
            P.setPen(QPen(QColor(30, 80, 160), 2));
            P.drawPath(Arc);
            P.drawLine(QPointF(4, 7), QPointF(4, 2.5));
            P.drawLine(QPointF(4, 7), QPointF(8.5, 7.5));
        };
    case 6:  // blank page
        return [](QPainter& P) { Page(P, 3.5, 1.5); };
    case 7:  // opening folder
        return [](QPainter& P) {
            // Brushes fill the polygons while the pen still draws their outlines.
            P.setBrush(QColor(230, 190, 90));
            P.drawPolygon(QPolygonF({{1, 4}, {6, 4}, {7, 5.5}, {14, 5.5}, {14, 14}, {1, 14}}));
            P.setBrush(QColor(250, 215, 120));
            P.drawPolygon(QPolygonF({{3, 8}, {15.5, 8}, {13.5, 14}, {1, 14}}));
        };
    case 8:  // floppy disk
        return [](QPainter& P) {
            P.setBrush(QColor(60, 90, 150));
            P.drawRect(QRectF(1.5, 1.5, 13, 13));
            P.setBrush(Qt::white);
            P.drawRect(QRectF(4, 1.5, 8, 5));
            P.drawRect(QRectF(3.5, 9, 9, 5.5));
        };
    case 12:  // magnifying glass
        return Lens;
    case 13:  // magnifying glass with two red arrows
        return [](QPainter& P) {
            Lens(P);
            P.setPen(QPen(Qt::red, 1.5));
            P.drawLine(QPointF(10, 2), QPointF(15, 2));
            P.drawLine(QPointF(15, 2), QPointF(13, 0.5));
            P.drawLine(QPointF(15, 6), QPointF(10, 6));
            P.drawLine(QPointF(10, 6), QPointF(12, 7.5));
        };
    case 14:  // printer
        return [](QPainter& P) {
            Page(P, 4, 0.5);
            P.setBrush(QColor(150, 150, 150));
            P.drawRect(QRectF(1.5, 7.5, 13, 5));
            P.setBrush(Qt::white);
            P.drawRect(QRectF(4, 11, 8, 4));
        };
    case 15:  // black cross
        return [](QPainter& P) {
            P.setPen(QPen(P.pen().color(), 2.5));
            P.drawLine(QPointF(3, 3), QPointF(13, 13));
            P.drawLine(QPointF(13, 3), QPointF(3, 13));
        };
    case 16:
        return Letters("B", 14, true);
    case 17:
        return Letters("I", 14, false, true);
    case 18:
        return Letters("U", 13, false, false, true);
    default:
        return {};
    }
}

// Our own pictures: no icon theme has them.
TDraw OwnPicture(int Index)
{
    switch (Index) {
    case 19:  // horizontal bar
        // Filled with the pen colour, that is, the palette's text colour.
        return [](QPainter& P) { P.fillRect(QRectF(1, 6.5, 14, 3), P.pen().color()); };
    case 20:
        return Letters("<BR>", 6, true);
    case 21:
        // U+00B6 is the paragraph sign.
        return Letters(QString(QChar(0x00B6)), 14, true);
    case 22:
        return Letters("<#>", 8, true);
    default:
        return {};
    }
}

const char* ThemeName(int Index)
{
    switch (Index) {
    case 0: return "edit-cut";
    case 1: return "edit-copy";
    case 2: return "edit-paste";
    case 3: return "edit-undo";
    case 6: return "document-new";
    case 7: return "document-open";
    case 8: return "document-save";
    case 12: return "edit-find";
    case 13: return "edit-find-replace";
    case 14: return "document-print";
    case 15: return "edit-delete";
    case 16: return "format-text-bold";
    case 17: return "format-text-italic";
    case 18: return "format-text-underline";
    default: return nullptr;
    }
}

} // namespace

QIcon ActionPicture(int Index, const QPalette& Palette)
{
    if (Index == 23)
        return HtmlFilePicture();
    // Own pictures are checked first, so a theme can never replace them.
    if (const TDraw Own = OwnPicture(Index))
        return Drawn(Own, Palette);
    // An index with neither an own picture nor a theme name gets a null icon.
    const char* Name = ThemeName(Index);
    if (!Name)
        return {};
    const QIcon Themed = QIcon::fromTheme(Name);
    if (!Themed.isNull())
        return Themed;
    return Drawn(Fallback(Index), Palette);
}

QIcon HtmlFilePicture()
{
    const QMimeType Html = QMimeDatabase().mimeTypeForName("text/html");
    if (!Html.isValid())
        return {};
    // The specific icon name is tried first, then the generic one as the fallback.
    return QIcon::fromTheme(Html.iconName(), QIcon::fromTheme(Html.genericIconName()));
}

QIcon ApplicationIcon()
{
    // Registers the bundled resources before they are read. The icon holds the PNG at each listed
    // size, and the theme icon is used instead when the theme has one.
    Q_INIT_RESOURCE(icons);
    QIcon Bundled;
    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256})
        Bundled.addFile(QString(":/icons/application/%1.png").arg(Size), QSize(Size, Size));
    return QIcon::fromTheme(MARKWRIGHT_APP_ID, Bundled);
}
