/*
 * Builds the settings dialog's widgets on three tabs, fills them from the settings file and writes
 * them back. The constructor makes every widget before ReadSettings runs at its end, and
 * SetSpellingLanguages may refill the spelling list later, choosing the stored language again.
 * Combo boxes keep the stored spelling of each value as item data, so WriteSettings writes
 * currentData rather than captions. The Choose helpers map a stored value onto a row, and the
 * encoding and spelling ones add a row for a value they cannot match, so that OK writes it back
 * unchanged. Number boxes take one step below their range to mean blank.
 */
#include "editor/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/Encoding.h"
#include "editor/ViewSettings.h"
#include "platform/Settings.h"

namespace {

// The section most keys live under; the encoding, the line breaks and the two paths are written
// under sections of their own.
const char* const Group = "Markwright";

// A choice shown by its caption and stored by its value.
void AddChoices(QComboBox& Box, std::initializer_list<std::pair<const char*, const char*>> Choices)
{
    // The caption is what the box shows; the value, kept as item data, is what WriteSettings
    // stores through currentData.
    for (const auto& [Caption, Value] : Choices)
        Box.addItem(Caption, QString(Value));
}

// The choice stored as Value, matched without regard to case; else the first.
void Choose(QComboBox& Box, const QString& Value)
{
    // Only item data is compared, never captions, and Value is trimmed first: " Classic " selects
    // the row stored as "classic", while an unknown value such as "bright" falls back to row 0.
    for (int At = 0; At < Box.count(); ++At)
        if (Box.itemData(At).toString().compare(Value.trimmed(), Qt::CaseInsensitive) == 0) {
            Box.setCurrentIndex(At);
            return;
        }
    Box.setCurrentIndex(0);
}

// IsOn and IsOff differ only in the second argument they hand SettingIsOn: false for IsOn, true
// for IsOff.
bool IsOn(const QString& Value)
{
    return SettingIsOn(Value, false);
}

bool IsOff(const QString& Value)
{
    return !SettingIsOn(Value, true);
}

// The name a settings file gives Encoding, as pages name it; empty for one
// that no name gives (a byte order mark is the file's, not the name's).
QString NameOf(const TEncoding& Encoding)
{
    // A byte order mark cannot be written as a name, so AddEncodings leaves such an encoding out
    // of the list.
    if (Encoding.Bom)
        return {};
    QString Name;
    switch (Encoding.Kind) {
    case TEncodingKind::Utf8:
        Name = "UTF-8";
        break;
    case TEncodingKind::Cp1252:
        Name = "windows-1252";
        break;
    case TEncodingKind::Utf16LE:
        Name = "UTF-16LE";
        break;
    case TEncodingKind::Utf16BE:
        Name = "UTF-16BE";
        break;
    case TEncodingKind::Legacy:
        Name = QString::fromStdString(Encoding.Name);
        break;
    }
    // The name is kept only if EncodingOfName reads it back and gives an equal encoding, so a
    // legacy encoding whose name does not read back as itself is left out of the list.
    TEncoding Read;
    return EncodingOfName(Name.toStdString(), Read) && Read == Encoding ? Name : QString();
}

// UTF-8 first, stored as no key at all (it is the default), then every
// encoding offered elsewhere that a name gives.
void AddEncodings(QComboBox& Box)
{
    // Row 0 is UTF-8 with empty data, which ChooseEncoding uses for an empty setting; UTF-8
    // entries from OfferedEncodings are skipped so that it appears once.
    Box.addItem("UTF-8", QString());
    for (const TEncoding& Encoding : OfferedEncodings())
        if (const QString Name = NameOf(Encoding); !Name.isEmpty() && Encoding.Kind != TEncodingKind::Utf8)
            Box.addItem(QString::fromStdString(Encoding.DisplayName()), Name);
}

// The encoding that Value names, in whatever spelling; a name that is not
// among them is shown as written, so that OK keeps it.
void ChooseEncoding(QComboBox& Box, const QString& Value)
{
    const QString Name = Value.trimmed();
    TEncoding Wanted;
    // An empty value selects row 0, UTF-8; a name EncodingOfName cannot read gets a row of its
    // own, added once and holding the name as written, so that WriteSettings stores it unchanged.
    if (Name.isEmpty() || !EncodingOfName(Name.toStdString(), Wanted)) {
        if (Name.isEmpty())
            Box.setCurrentIndex(0);
        else {
            if (Box.findData(Name) < 0)
                Box.addItem(Name, Name);
            Box.setCurrentIndex(Box.findData(Name));
        }
        return;
    }
    // A readable name is matched by encoding, not by spelling: each row's data is read back, empty
    // data standing for Utf8Encoding(), so any spelling that reads as the same encoding as a row
    // selects that row, and OK then writes that row's name.
    for (int At = 0; At < Box.count(); ++At) {
        TEncoding Offered = Utf8Encoding();
        const QString Data = Box.itemData(At).toString();
        if ((Data.isEmpty() || EncodingOfName(Data.toStdString(), Offered)) && Offered == Wanted) {
            Box.setCurrentIndex(At);
            return;
        }
    }
    // A readable name that no row offers is added as written and selected.
    Box.addItem(Name, Name);
    Box.setCurrentIndex(Box.count() - 1);
}

// The choice stored as Value, without regard to case; a value that is not
// among them is shown as written, so that OK keeps it.
void ChooseKept(QComboBox& Box, const QString& Value)
{
    // Like Choose, but a value with no matching row gets a row of its own instead of falling back
    // to the first, so an unknown language survives OK.
    const QString Name = Value.trimmed();
    for (int At = 0; At < Box.count(); ++At)
        if (Box.itemData(At).toString().compare(Name, Qt::CaseInsensitive) == 0) {
            Box.setCurrentIndex(At);
            return;
        }
    Box.addItem(Name, Name);
    Box.setCurrentIndex(Box.count() - 1);
}

// A number from the box's range, its lowest standing for none (blank).
QSpinBox* NumberBox(QWidget* Parent, int Low, int High, const QString& None, const QString& Suffix)
{
    // The range starts one below Low, and that extra value shows None instead of a number: for the
    // font size, 4 to 96 becomes 3 to 96, and 3 shows the page's own size.
    auto* Box = new QSpinBox(Parent);
    Box->setRange(Low - 1, High);
    Box->setSpecialValueText(None);
    Box->setSuffix(Suffix);
    return Box;
}

QString NumberText(const QSpinBox& Box)
{
    // The minimum, the blank value, is written as an empty string; any other value as its number.
    return Box.value() == Box.minimum() ? QString() : QString::number(Box.value());
}

} // namespace

TSettingsDialog::TSettingsDialog(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("SettingsDialog");
    setWindowTitle("Settings");

    // Editable, so a family missing from the list can be typed; an empty text shows the
    // placeholder.
    FontBox = new QComboBox(this);
    FontBox->setEditable(true);
    FontBox->addItem("monospace");
    FontBox->addItems(QFontDatabase::families());
    FontBox->lineEdit()->setPlaceholderText("The page's own (MS Sans Serif)");
    FontSizeBox = NumberBox(this, 4, 96, QString("The page's own (%1 pt)").arg(DocumentPointSize), " pt");
    TabWidthBox = NumberBox(this, 1, 32, "The page's own (half an inch)", " characters");
    WordWrapBox = new QCheckBox("&Wrap long lines at the window's edge", this);
    LineNumbersBox = new QCheckBox("Show line &numbers", this);
    CurrentLineBox = new QCheckBox("&Highlight the current line", this);
    WhiteSpaceBox = new QCheckBox("Show white s&pace", this);
    ColouringBox = new QComboBox(this);
    AddChoices(*ColouringBox, {{"As browsers read it (page)", "page"}, {"Markup alone (classic)", "classic"}});
    CloseTagsBox = new QComboBox(this);
    AddChoices(*CloseTagsBox, {{"When \"</\" is typed", "onslash"},
                               {"When a start tag's \">\" is typed, and on \"</\"", "ongt"},
                               {"Never", "off"}});
    CompletionBox = new QCheckBox("Offer &names as I type", this);
    KeepIndentationBox = new QCheckBox("New lines &keep the indentation", this);
    SpellingLanguageBox = new QComboBox(this);
    // Fills the spelling list with its single desktop row before any dictionaries are known; a
    // later call replaces the rows.
    SetSpellingLanguages({});
    SaveWithoutDialogBox = new QCheckBox("&Save a named file without asking for its name", this);
    CheckOnSaveBox = new QCheckBox("C&heck the page after each save (Tools > Check Page)", this);
    OneDocumentPerWindowBox = new QCheckBox("One &document per window: New and Open replace it, after asking", this);
    RestoreSessionBox = new QCheckBox("Reopen the documents of the last e&xit when started without a file", this);
    EncodingBox = new QComboBox(this);
    AddEncodings(*EncodingBox);
    LineBreakBox = new QComboBox(this);
    AddChoices(*LineBreakBox, {{"As the template has them", ""}, {"CR LF (Windows)", "CRLF"}, {"LF (Linux, macOS)", "LF"}});
    TemplatesEdit = new QLineEdit(this);
    TemplatesEdit->setPlaceholderText("The templates installed with the program");
    CompanionEdit = new QLineEdit(this);
    CompanionEdit->setPlaceholderText("None");

    // Each call adds a tab holding a form layout and returns the layout; Pages is read when the
    // lambda runs, so it must be created before the first call.
    const auto Page = [this](const QString& Title) {
        auto* Widget = new QWidget;
        auto* Form = new QFormLayout(Widget);
        Pages->addTab(Widget, Title);
        return Form;
    };
    Pages = new QTabWidget(this);
    QFormLayout* Text = Page("&Text");
    Text->addRow("&Font:", FontBox);
    Text->addRow("Font si&ze:", FontSizeBox);
    Text->addRow("Ta&b width:", TabWidthBox);
    Text->addRow("Colo&uring of HTML pages:", ColouringBox);
    Text->addRow(WordWrapBox);
    Text->addRow(LineNumbersBox);
    Text->addRow(CurrentLineBox);
    Text->addRow(WhiteSpaceBox);
    QFormLayout* Editing = Page("&Editing");
    Editing->addRow("Write end ta&gs:", CloseTagsBox);
    Editing->addRow(CompletionBox);
    Editing->addRow(KeepIndentationBox);
    Editing->addRow("Spelling &language of pages that name none:", SpellingLanguageBox);
    QFormLayout* Files = Page("F&iles");
    Files->addRow("E&ncoding of new documents:", EncodingBox);
    Files->addRow("&Line breaks of new documents:", LineBreakBox);
    Files->addRow(SaveWithoutDialogBox);
    Files->addRow(CheckOnSaveBox);
    Files->addRow(OneDocumentPerWindowBox);
    Files->addRow(RestoreSessionBox);
    Files->addRow("Te&mplates folder:", TemplatesEdit);
    Files->addRow("Com&panion program:", CompanionEdit);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* Layout = new QVBoxLayout(this);
    setMinimumWidth(560);
    Layout->addWidget(Pages);
    Layout->addWidget(Buttons);
    // Last, so that every widget it fills exists.
    ReadSettings();
}

void TSettingsDialog::ReadSettings()
{
    const QString Font = ReadSetting(Group, "Font").trimmed();
    FontBox->setCurrentText(Font.isEmpty() ? QString() : Font);
    Choose(*ColouringBox, ReadSetting(Group, "Colouring", "page"));
    Choose(*CloseTagsBox, ReadSetting(Group, "CloseTags", "onslash"));
    // Completion and KeepIndentation are checked unless IsOff says otherwise; the four switches
    // below use IsOn.
    CompletionBox->setChecked(!IsOff(ReadSetting(Group, "Completion")));
    KeepIndentationBox->setChecked(!IsOff(ReadSetting(Group, "KeepIndentation")));
    SaveWithoutDialogBox->setChecked(IsOn(ReadSetting(Group, "SaveWithoutDialog")));
    OneDocumentPerWindowBox->setChecked(IsOn(ReadSetting(Group, "OneDocumentPerWindow")));
    RestoreSessionBox->setChecked(IsOn(ReadSetting(Group, "RestoreSession")));
    CheckOnSaveBox->setChecked(IsOn(ReadSetting(Group, "CheckOnSave")));
    // A size or width of zero or less shows the blank minimum.
    FontSizeBox->setValue(FontSizeSetting() > 0 ? FontSizeSetting() : FontSizeBox->minimum());
    TabWidthBox->setValue(TabWidthSetting() > 0 ? TabWidthSetting() : TabWidthBox->minimum());
    WordWrapBox->setChecked(ViewSetting("WordWrap", true));
    LineNumbersBox->setChecked(ViewSetting("LineNumbers", true));
    CurrentLineBox->setChecked(ViewSetting("CurrentLine", true));
    WhiteSpaceBox->setChecked(ViewSetting("WhiteSpace", false));
    // The encoding and the two paths are read from sections other than Group, the same ones
    // WriteSettings writes them to.
    ChooseEncoding(*EncodingBox, ReadSetting("Html Editor", "Encoding"));
    TLineBreak Break;
    // The index follows the row order set in the constructor: 0 as the template has them, 1 CR LF,
    // 2 LF; a false return from NewDocumentLineBreak selects row 0.
    LineBreakBox->setCurrentIndex(!NewDocumentLineBreak(Break) ? 0 : Break == TLineBreak::CrLf ? 1 : 2);
    TemplatesEdit->setText(ReadSetting("Html Templates", "Path"));
    CompanionEdit->setText(ReadSetting("Html Wickett", "Path"));
    // Chosen with ChooseKept, so that an unknown language gets its own row.
    ChooseKept(*SpellingLanguageBox, ReadSetting(Group, "SpellingLanguage"));
}

void TSettingsDialog::SetSpellingLanguages(const QList<QPair<QString, QString>>& Choices)
{
    SpellingLanguageBox->clear();
    // The desktop row is offered only when no dictionaries are given.
    if (Choices.isEmpty())
        SpellingLanguageBox->addItem("The desktop's language", QString());
    for (const auto& [Caption, Language] : Choices)
        SpellingLanguageBox->addItem(Caption, Language);
    // Clearing lost the selection, so the stored language is chosen again, or added as its own
    // row.
    ChooseKept(*SpellingLanguageBox, ReadSetting(Group, "SpellingLanguage"));
}

void TSettingsDialog::WriteSettings() const
{
    WriteSetting(Group, "Font", FontBox->currentText().trimmed());
    WriteSetting(Group, "Colouring", ColouringBox->currentData().toString());
    WriteSetting(Group, "CloseTags", CloseTagsBox->currentData().toString());
    // Completion, KeepIndentation and CheckOnSave are written as on or off, the other three
    // switches as true or false, the spellings the header names for each key.
    WriteSetting(Group, "Completion", CompletionBox->isChecked() ? "on" : "off");
    WriteSetting(Group, "KeepIndentation", KeepIndentationBox->isChecked() ? "on" : "off");
    WriteSetting(Group, "SaveWithoutDialog", SaveWithoutDialogBox->isChecked() ? "true" : "false");
    WriteSetting(Group, "CheckOnSave", CheckOnSaveBox->isChecked() ? "on" : "off");
    WriteSetting(Group, "OneDocumentPerWindow", OneDocumentPerWindowBox->isChecked() ? "true" : "false");
    WriteSetting(Group, "RestoreSession", RestoreSessionBox->isChecked() ? "true" : "false");
    // A blank box writes an empty value, and any other value writes its digits.
    WriteSetting(Group, "FontSize", NumberText(*FontSizeBox));
    WriteSetting(Group, "TabWidth", NumberText(*TabWidthBox));
    SetViewSetting("WordWrap", WordWrapBox->isChecked());
    SetViewSetting("LineNumbers", LineNumbersBox->isChecked());
    SetViewSetting("CurrentLine", CurrentLineBox->isChecked());
    SetViewSetting("WhiteSpace", WhiteSpaceBox->isChecked());
    WriteSetting("Html Editor", "Encoding", EncodingBox->currentData().toString());
    WriteSetting("Html Editor", "LineBreak", LineBreakBox->currentData().toString());
    WriteSetting("Html Templates", "Path", TemplatesEdit->text().trimmed());
    WriteSetting("Html Wickett", "Path", CompanionEdit->text().trimmed());
    WriteSetting(Group, "SpellingLanguage", SpellingLanguageBox->currentData().toString());
}
