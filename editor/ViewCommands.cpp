// The View menu's zoom: the text shown larger or smaller in this window
// alone (TViewZoom), the document untouched; the status bar says how large.
// And the settings of how the text is shown and of new documents, applied
// at start and after the settings dialog's OK.
#include <QAction>
#include <QFont>
#include <QFontMetricsF>
#include <QMenu>

#include "colour/RtfConv.h"
#include "editor/Markwright.h"
#include "editor/SettingsDialog.h"
#include "editor/ViewSettings.h"
#include "platform/RichEdit.h"
#include "platform/Settings.h"
#include "platform/State.h"
#include "platform/ViewZoom.h"

namespace {

const char* const Group = "Markwright";

QString ZoomNote(const TViewZoom& Zoom)
{
    return THtmlForm::tr("Zoom %1%").arg(qRound(Zoom.Factor() * 100));
}

// A whole number from Low to High, else 0.
int NumberSetting(const QString& Group, const QString& Key, int Low, int High)
{
    bool Ok = false;
    const int Value = ReadSetting(Group, Key).trimmed().toInt(&Ok);
    return Ok && Value >= Low && Value <= High ? Value : 0;
}

} // namespace

bool SettingIsOn(const QString& Value, bool Default)
{
    const QString V = Value.trimmed().toLower();
    if (V == "on" || V == "true" || V == "yes" || V == "1")
        return true;
    if (V == "off" || V == "false" || V == "no" || V == "0")
        return false;
    return Default;
}

bool ViewSetting(const char* Key, bool Default)
{
    return SettingIsOn(ReadSetting(Group, Key),
                       TProgramState::Value(QString("View/") + Key, Default).toBool());
}

void SetViewSetting(const char* Key, bool On)
{
    WriteSetting(Group, Key, On ? "on" : "off");
}

int FontSizeSetting()
{
    return NumberSetting(Group, "FontSize", 4, 96);
}

int TabWidthSetting()
{
    return NumberSetting(Group, "TabWidth", 1, 32);
}

bool NewDocumentLineBreak(TLineBreak& Break)
{
    QString Value = ReadSetting("Html Editor", "LineBreak").trimmed().toLower();
    Value.remove(' ');
    if (Value == "lf" || Value == "unix") {
        Break = TLineBreak::Lf;
        return true;
    }
    if (Value == "crlf" || Value == "windows" || Value == "dos") {
        Break = TLineBreak::CrLf;
        return true;
    }
    return false;
}

void THtmlForm::ViewZoomIn1Execute(QObject*)
{
    FEditor->Zoom().ZoomIn();
    ShowNote(ZoomNote(FEditor->Zoom()));
}

void THtmlForm::ViewZoomOut1Execute(QObject*)
{
    FEditor->Zoom().ZoomOut();
    ShowNote(ZoomNote(FEditor->Zoom()));
}

void THtmlForm::ViewZoomReset1Execute(QObject*)
{
    FEditor->Zoom().Reset();
    ShowNote(ZoomNote(FEditor->Zoom()));
}

// The View menu takes the settings' toggles; each document is shown as
// the menu says (ApplyViewTo).
void THtmlForm::ReadViewSettings()
{
    const struct {
        const char* Action;
        const char* Key;
        bool Default;
    } Toggles[] = {
        {"ViewLineNumbers1", "LineNumbers", true},
        {"ViewWordWrap1", "WordWrap", true},
        {"ViewCurrentLine1", "CurrentLine", true},
        {"ViewWhiteSpace1", "WhiteSpace", false},
    };
    for (const auto& Toggle : Toggles)
        Action(Toggle.Action)->setChecked(ViewSetting(Toggle.Key, Toggle.Default));
}

// The font size is the zoom's base; the tab stops are as wide as the
// setting's characters of the text's font at its own size, or the
// document's own half inch (its RTF's \deftab).
void THtmlForm::ApplyTextSize(TRichEdit& Editor)
{
    const int Size = FontSizeSetting();
    Editor.Zoom().SetBase(Size > 0 ? static_cast<double>(Size) / DocumentPointSize : 1.0);
    const int Width = TabWidthSetting();
    if (Width > 0) {
        const QFont Text(DocumentFontFamily(), DocumentPointSize);
        Editor.Zoom().SetTabStops(QFontMetricsF(Text, Editor.viewport()).horizontalAdvance(u' ') * Width);
    } else {
        Editor.Zoom().SetTabStops(DocumentTabTwips * Editor.logicalDpiX() / 1440.0);
    }
}

// A new document: the encoding and the line break the settings name.
void THtmlForm::SetNewDocumentFormat()
{
    FEditor->SetEncoding(NewDocumentEncoding());
    TLineBreak Break;
    if (NewDocumentLineBreak(Break))
        FEditor->SetLineBreak(Break == TLineBreak::Lf ? "\n" : "\r\n");
}

// The dialog offers the dictionaries that View > Spelling Language offers,
// under the same captions.
void THtmlForm::OfferSpellingLanguages()
{
    FillSpellingLanguageMenu();
    QList<QPair<QString, QString>> Choices;
    for (const QAction* Choice : Action("ViewSpellingLanguage1")->menu()->actions())
        if (Choice->isCheckable())
            Choices.append({QString(Choice->text()).remove('&'), Choice->data().toString()});
    FSettingsDialog->SetSpellingLanguages(Choices);
}
