// TSettingsDialog: the program's settings in one dialog (Tools > Settings).
// The settings file stays their store: OK writes the values shown into it,
// each under the key a person would edit by hand, and what the file held
// for the others stays as it was.
#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

class TSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSettingsDialog(QWidget* Parent);

    // Shows the values the settings file holds now.
    void ReadSettings();
    // Writes the values shown into the settings file.
    void WriteSettings() const;
    // The dictionaries to choose from, each a caption and its language as
    // SpellingLanguage= names it ("" for the desktop's), as View > Spelling
    // Language offers them; the setting's own is chosen.
    void SetSpellingLanguages(const QList<QPair<QString, QString>>& Choices);

    QTabWidget* Pages = nullptr;
    // [Markwright]
    QComboBox* FontBox = nullptr;         // Font: a family, or "monospace"
    QSpinBox* FontSizeBox = nullptr;      // FontSize: points; 0 (blank) for the text's own
    QSpinBox* TabWidthBox = nullptr;      // TabWidth: characters; 0 (blank) for the text's own
    QCheckBox* WordWrapBox = nullptr;     // WordWrap: on, off (View > Word Wrap)
    QCheckBox* LineNumbersBox = nullptr;  // LineNumbers: on, off (View > Line Numbers)
    QCheckBox* CurrentLineBox = nullptr;  // CurrentLine: on, off (View > Highlight Current Line)
    QCheckBox* WhiteSpaceBox = nullptr;   // WhiteSpace: on, off (View > Show White Space)
    QComboBox* ColouringBox = nullptr;    // Colouring: page, classic
    QComboBox* CloseTagsBox = nullptr;    // CloseTags: onslash, ongt, off
    QCheckBox* CompletionBox = nullptr;   // Completion: on, off
    QCheckBox* KeepIndentationBox = nullptr;  // KeepIndentation: on, off
    QComboBox* SpellingLanguageBox = nullptr;  // SpellingLanguage: en_GB...; blank for the desktop's
    QCheckBox* SaveWithoutDialogBox = nullptr;  // SaveWithoutDialog: true, false
    QCheckBox* CheckOnSaveBox = nullptr;  // CheckOnSave: on, off
    QCheckBox* OneDocumentPerWindowBox = nullptr;  // OneDocumentPerWindow: true, false
    QCheckBox* RestoreSessionBox = nullptr;  // RestoreSession: true, false
    // [Html Editor]
    QComboBox* EncodingBox = nullptr;     // Encoding: a name pages use; blank for UTF-8
    QComboBox* LineBreakBox = nullptr;    // LineBreak: CRLF, LF; blank for the template's own
    // [Html Templates] Path, [Html Wickett] Path
    QLineEdit* TemplatesEdit = nullptr;
    QLineEdit* CompanionEdit = nullptr;
};
