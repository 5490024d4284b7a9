// TSettingsDialog: the program's settings in one dialog (Edit > Settings).
// The settings file stays their store: OK writes the values shown into it,
// each under the key a person would edit by hand, and what the file held
// for the others stays as it was.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;

class TSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSettingsDialog(QWidget* Parent);

    // Shows the values the settings file holds now.
    void ReadSettings();
    // Writes the values shown into the settings file.
    void WriteSettings() const;

    QComboBox* FontBox = nullptr;         // Font: a family, or "monospace"
    QComboBox* ColouringBox = nullptr;    // Colouring: page, classic
    QComboBox* CloseTagsBox = nullptr;    // CloseTags: onslash, ongt, off
    QCheckBox* CompletionBox = nullptr;   // Completion: on, off
    QCheckBox* KeepIndentationBox = nullptr;  // KeepIndentation: on, off
    QCheckBox* SaveWithoutDialogBox = nullptr;  // SaveWithoutDialog: true, false
    QCheckBox* CheckOnSaveBox = nullptr;  // CheckOnSave: on, off
};
