/*
 * Puts the editor's RTF and plain text on the system clipboard and reads them back. Every RTF
 * access names its format through RtfMimeType, so the writers and RtfOf agree on one MIME type.
 * TRtfOnDemandData offers that type without holding the bytes and renders them when a reader asks.
 * Reading prefers the plain text and falls back to the text of the RTF's runs.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cassert>

#include "base/ClipboardFormats.h"
#include "base/Rtf.h"
#include "colour/RtfConv.h"

// The format that the start-up registered with the conversion formats.
QString RtfMimeType()
{
    assert(RtfClipboardFormat != 0 && "RegisterConversionFormats runs at start-up");
    return QString::fromStdString(ClipboardFormatMimeType(RtfClipboardFormat));
}

QMimeData* NewRtfAndTextData(const std::string& Rtf, const QString& Text)
{
    // The caller owns the new data until it hands it on; the clipboard's setMimeData takes it
    // over.
    auto* Data = new QMimeData;
    Data->setData(RtfMimeType(), QByteArray(Rtf.data(), static_cast<qsizetype>(Rtf.size())));
    Data->setText(Text);
    return Data;
}

void SetClipboardRtfAndText(const std::string& Rtf, const QString& Text)
{
    QGuiApplication::clipboard()->setMimeData(NewRtfAndTextData(Rtf, Text));
}

namespace {

// The RTF offered as NewRtfAndTextData offers it, in the same order.
class TRtfOnDemandData : public QMimeData {
public:
    TRtfOnDemandData(const QString& Text, std::function<std::string(const QString&)> Render)
        : FRender(std::move(Render))
    {
        setText(Text);
    }

    QStringList formats() const override { return QStringList{RtfMimeType()} + QMimeData::formats(); }
    bool hasFormat(const QString& Type) const override { return Type == RtfMimeType() || QMimeData::hasFormat(Type); }

protected:
    QVariant retrieveData(const QString& Type, QMetaType Kind) const override
    {
        if (Type != RtfMimeType())
            return QMimeData::retrieveData(Type, Kind);
        // Nothing is kept: each request for the RTF renders it again from the text.
        const std::string Rtf = FRender(text());
        return QByteArray(Rtf.data(), static_cast<qsizetype>(Rtf.size()));
    }

private:
    std::function<std::string(const QString&)> FRender;
};

} // namespace

void SetClipboardTextAndRtfOnDemand(const QString& Text, std::function<std::string(const QString&)> Render)
{
    QGuiApplication::clipboard()->setMimeData(new TRtfOnDemandData(Text, std::move(Render)));
}

void SetClipboardText(const QString& Text)
{
    QGuiApplication::clipboard()->setText(Text);
}

QString PlainTextOf(const QMimeData* Data)
{
    if (!Data)
        return {};
    // Where both are present, the text wins over the RTF.
    if (Data->hasText())
        return Data->text();
    std::string Rtf;
    QString Text;
    // The runs' texts are joined with nothing between them; without RTF the result stays empty.
    if (RtfOf(Data, Rtf))
        for (const TRtfRun& Run : ReadRtf(Rtf))
            Text += QString::fromStdU16String(Run.Text);
    return Text;
}

QString ClipboardText()
{
    return PlainTextOf(QGuiApplication::clipboard()->mimeData());
}

bool RtfOf(const QMimeData* Data, std::string& Rtf)
{
    if (!Data || !Data->hasFormat(RtfMimeType()))
        return false;
    const QByteArray Bytes = Data->data(RtfMimeType());
    Rtf.assign(Bytes.constData(), static_cast<size_t>(Bytes.size()));
    return true;
}
