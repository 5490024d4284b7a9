#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cassert>

#include "base/ClipboardFormats.h"
#include "colour/RtfConv.h"

// The format that the start-up registered with the conversion formats.
QString RtfMimeType()
{
    assert(RtfClipboardFormat != 0 && "RegisterConversionFormats runs at start-up");
    return QString::fromStdString(ClipboardFormatMimeType(RtfClipboardFormat));
}

QMimeData* NewRtfAndTextData(const std::string& Rtf, const QString& Text)
{
    auto* Data = new QMimeData;
    Data->setData(RtfMimeType(), QByteArray(Rtf.data(), static_cast<qsizetype>(Rtf.size())));
    Data->setText(Text);
    return Data;
}

void SetClipboardRtfAndText(const std::string& Rtf, const QString& Text)
{
    QGuiApplication::clipboard()->setMimeData(NewRtfAndTextData(Rtf, Text));
}

void SetClipboardText(const QString& Text)
{
    QGuiApplication::clipboard()->setText(Text);
}

QString ClipboardText()
{
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    return Data && Data->hasText() ? Data->text() : QString();
}

bool RtfOf(const QMimeData* Data, std::string& Rtf)
{
    if (!Data || !Data->hasFormat(RtfMimeType()))
        return false;
    const QByteArray Bytes = Data->data(RtfMimeType());
    Rtf.assign(Bytes.constData(), static_cast<size_t>(Bytes.size()));
    return true;
}
