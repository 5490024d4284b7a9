// The session: the documents open at the last exit, opened again at a start
// without a file when the settings ask for it ("RestoreSession=true" under
// [Markwright]). Each comes back with its caret, its scroll position and the
// encoding it was read in; unsaved changes come back through the recovery
// copies, which are offered after it.
#include <QDateTime>
#include <QFileInfo>
#include <QScrollBar>
#include <QUrlQuery>

#include "base/Encoding.h"
#include "editor/DocumentGuard.h"
#include "editor/Markwright.h"
#include "editor/ViewSettings.h"
#include "editor/PageDocument.h"
#include "platform/Dialogs.h"
#include "platform/PageText.h"
#include "platform/Settings.h"
#include "platform/State.h"

namespace {

const char* const SessionKey = "Session/Documents";
const char* const CurrentKey = "Session/Current";

// The file as the document read it: its encoding is taken again only while
// the file is the same, so that a file changed since is read as it is now.
QString StampOf(const QFileInfo& File)
{
    return QString("%1 %2").arg(File.size()).arg(File.lastModified().toMSecsSinceEpoch());
}

// Each document as one line of the state file that a person can read:
// "file=/home/me/page.htm&encoding=utf-8&line=12&...", any name whole.
QString Entry(const QList<std::pair<QString, QString>>& Values)
{
    QUrlQuery Query;
    for (const auto& [Key, Value] : Values)
        Query.addQueryItem(Key, QString(QUrl::toPercentEncoding(Value)));
    return Query.toString(QUrl::FullyEncoded);
}

QString Value(const QUrlQuery& Entry, const char* Key)
{
    return QUrl::fromPercentEncoding(Entry.queryItemValue(Key, QUrl::FullyEncoded).toUtf8());
}

} // namespace

bool THtmlForm::RestoresSession()
{
    return SettingIsOn(ReadSetting("Markwright", "RestoreSession"), false);
}

// The documents with a file, in the tabs' order; a new document is left to
// its recovery copy. Without the setting, nothing is kept.
void THtmlForm::SaveSession() const
{
    QStringList Documents;
    int Current = 0;
    for (int Index = 0; RestoresSession() && Index < DocumentCount(); ++Index) {
        const TPageDocument& Doc = Document(Index);
        const QFileInfo File(Doc.FileName);
        if (Doc.FileName.compare("Untitled", Qt::CaseInsensitive) == 0 || !File.exists())
            continue;
        if (&Doc == FDoc)
            Current = static_cast<int>(Documents.size());
        const TTextPlace Caret = Doc.Editor.Page().PlaceOf(Doc.Editor.CaretPosition());
        const TEncoding Encoding = Doc.Editor.Encoding();
        Documents << Entry({{"file", Doc.FileName},
                            {"stamp", StampOf(File)},
                            {"encoding", QString::fromStdString(CharsetLabel(Encoding))},
                            {"bom", Encoding.Bom ? "1" : "0"},
                            {"line", QString::number(Caret.Line)},
                            {"column", QString::number(Caret.Column)},
                            {"scroll", QString::number(Doc.Editor.verticalScrollBar()->value())}});
    }
    TProgramState::SetValue(SessionKey, Documents);
    TProgramState::SetValue(CurrentKey, Current);
}

// A file gone since is left out; one that cannot be read is said, and the
// others still open.
void THtmlForm::RestoreSession()
{
    const QStringList Documents = TProgramState::Value(SessionKey).toStringList();
    const int Current = TProgramState::Value(CurrentKey, 0).toInt();
    TPageDocument* Shown = nullptr;
    for (int Index = 0; Index < Documents.size(); ++Index) {
        const QUrlQuery Saved(Documents[Index]);
        const QFileInfo File(Value(Saved, "file"));
        if (!File.isFile())
            continue;
        TEncoding Encoding;
        const bool Same = Value(Saved, "stamp") == StampOf(File) &&
                          EncodingOfName(Value(Saved, "encoding").toStdString(), Encoding);
        Encoding.Bom = Value(Saved, "bom") == "1";
        TPageDocument& Doc = DocumentForOpening();
        Guarded(this, [&] {
            LoadInto(Doc, [&] {
                LoadDocument(File.absoluteFilePath(), Same ? &Encoding : nullptr);
                FDoc->FileName = File.absoluteFilePath();
            });
            PlaceView(*FDoc, {Value(Saved, "line").toInt(), Value(Saved, "column").toInt()},
                      Value(Saved, "scroll").toInt());
            if (Index == Current || !Shown)
                Shown = FDoc;
        });
    }
    if (Shown)
        ShowDocument(*Shown);
}

// The caret and the scroll position once the page is all in.
void THtmlForm::PlaceView(TPageDocument& Doc, TTextPlace Caret, int Scroll)
{
    TRichEdit& Editor = Doc.Editor;
    const auto Place = [&Editor, Caret, Scroll] {
        const TPageText Page = Editor.Page();
        if (Caret.Line >= Page.LineCount())
            return;
        const TPageLine Line = Page.Line(Caret.Line);
        Editor.SetSelStart(Line.PositionOf(std::clamp(Caret.Column, 0, static_cast<int>(Line.Text.size()))));
        Editor.verticalScrollBar()->setValue(Scroll);
    };
    if (!Editor.Loading()) {
        Place();
        return;
    }
    auto* Once = new QObject(&Editor);
    connect(&Editor, &TRichEdit::LoadingChanged, Once, [Once, Place](bool Loading) {
        if (Loading)
            return;
        delete Once;
        Place();
    });
}
