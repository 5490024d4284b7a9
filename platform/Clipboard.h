// The one place that knows which formats the editor puts on the clipboard:
// the RTF document under "Rich Text Format" (MIME type "text/rtf") and the
// plain text beside it.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QMimeData;

QString RtfMimeType();

// New clipboard data holding exactly the RTF bytes (no trailing zero) and
// the plain text.
QMimeData* NewRtfAndTextData(const std::string& Rtf, const QString& Text);

// Replaces the clipboard's content by the RTF and the plain text.
void SetClipboardRtfAndText(const std::string& Rtf, const QString& Text);
// Replaces the clipboard's content by Text and the RTF that Render makes of
// it, made only when the RTF is asked for: a large text's RTF is several
// times its size.
void SetClipboardTextAndRtfOnDemand(const QString& Text, std::function<std::string(const QString&)> Render);
void SetClipboardText(const QString& Text);
// The plain text of Data: its text, else the text of its RTF ("" when it
// holds neither).
QString PlainTextOf(const QMimeData* Data);
// The clipboard's plain text, as PlainTextOf reads it.
QString ClipboardText();

// The RTF bytes in Data, if it holds "Rich Text Format".
bool RtfOf(const QMimeData* Data, std::string& Rtf);
