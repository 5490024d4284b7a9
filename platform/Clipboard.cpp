#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "base/ClipboardFormats.h"

QString RtfMimeType()
{
    static const QString MimeType =
        QString::fromStdString(ClipboardFormatMimeType(RegisterClipboardFormat("Rich Text Format")));
    return MimeType;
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
