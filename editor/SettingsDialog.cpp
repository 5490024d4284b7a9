#include "editor/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QVBoxLayout>

#include "platform/Settings.h"

namespace {

const char* const Group = "Markwright";

// A choice shown by its caption and stored by its value.
void AddChoices(QComboBox& Box, std::initializer_list<std::pair<const char*, const char*>> Choices)
{
    for (const auto& [Caption, Value] : Choices)
        Box.addItem(Caption, QString(Value));
}

// The choice stored as Value, matched without regard to case; else the first.
void Choose(QComboBox& Box, const QString& Value)
{
    for (int At = 0; At < Box.count(); ++At)
        if (Box.itemData(At).toString().compare(Value.trimmed(), Qt::CaseInsensitive) == 0) {
            Box.setCurrentIndex(At);
            return;
        }
    Box.setCurrentIndex(0);
}

bool IsOn(const QString& Value)
{
    const QString V = Value.trimmed().toLower();
    return V == "on" || V == "true" || V == "1" || V == "yes";
}

bool IsOff(const QString& Value)
{
    const QString V = Value.trimmed().toLower();
    return V == "off" || V == "false" || V == "0" || V == "no";
}

} // namespace

TSettingsDialog::TSettingsDialog(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("SettingsDialog");
    setWindowTitle("Settings");

    FontBox = new QComboBox(this);
    FontBox->setEditable(true);
    FontBox->addItem("monospace");
    FontBox->addItems(QFontDatabase::families());
    ColouringBox = new QComboBox(this);
    AddChoices(*ColouringBox, {{"As browsers read it (page)", "page"}, {"Markup alone (classic)", "classic"}});
    CloseTagsBox = new QComboBox(this);
    AddChoices(*CloseTagsBox, {{"When \"</\" is typed", "onslash"},
                               {"When a start tag's \">\" is typed, and on \"</\"", "ongt"},
                               {"Never", "off"}});
    CompletionBox = new QCheckBox("Offer &names as I type", this);
    KeepIndentationBox = new QCheckBox("New lines &keep the indentation", this);
    SaveWithoutDialogBox = new QCheckBox("&Save a named file without asking for its name", this);
    CheckOnSaveBox = new QCheckBox("C&heck the page after each save (Tools > Check Page)", this);

    auto* Form = new QFormLayout;
    Form->addRow("&Font:", FontBox);
    Form->addRow("&Colouring of HTML pages:", ColouringBox);
    Form->addRow("Write end &tags:", CloseTagsBox);
    Form->addRow(CompletionBox);
    Form->addRow(KeepIndentationBox);
    Form->addRow(SaveWithoutDialogBox);
    Form->addRow(CheckOnSaveBox);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(Buttons);
    ReadSettings();
}

void TSettingsDialog::ReadSettings()
{
    const QString Font = ReadSetting(Group, "Font").trimmed();
    FontBox->setCurrentText(Font.isEmpty() ? QString() : Font);
    Choose(*ColouringBox, ReadSetting(Group, "Colouring", "page"));
    Choose(*CloseTagsBox, ReadSetting(Group, "CloseTags", "onslash"));
    CompletionBox->setChecked(!IsOff(ReadSetting(Group, "Completion")));
    KeepIndentationBox->setChecked(!IsOff(ReadSetting(Group, "KeepIndentation")));
    SaveWithoutDialogBox->setChecked(QVariant(ReadSetting(Group, "SaveWithoutDialog")).toBool());
    CheckOnSaveBox->setChecked(IsOn(ReadSetting(Group, "CheckOnSave")));
}

void TSettingsDialog::WriteSettings() const
{
    WriteSetting(Group, "Font", FontBox->currentText().trimmed());
    WriteSetting(Group, "Colouring", ColouringBox->currentData().toString());
    WriteSetting(Group, "CloseTags", CloseTagsBox->currentData().toString());
    WriteSetting(Group, "Completion", CompletionBox->isChecked() ? "on" : "off");
    WriteSetting(Group, "KeepIndentation", KeepIndentationBox->isChecked() ? "on" : "off");
    WriteSetting(Group, "SaveWithoutDialog", SaveWithoutDialogBox->isChecked() ? "true" : "false");
    WriteSetting(Group, "CheckOnSave", CheckOnSaveBox->isChecked() ? "on" : "off");
}
