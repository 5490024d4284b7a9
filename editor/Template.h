// TTemplateDialog: picks the template file a new document starts from.
#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

class TTemplateDialog : public QDialog {
    Q_OBJECT

public:
    explicit TTemplateDialog(QWidget* Parent = nullptr);

    // Points the list at the template folder, then runs the dialog modally.
    // A folder that does not exist raises an error and shows nothing.
    int Execute();
    // The full path of the selected template; empty with no row selected.
    QString SelectedPath() const;
    QString Folder() const { return FFolder; }

    // The template folder: the setting "Path" of "Html Templates", else the
    // folder installed with the program.
    static QString TemplateFolder();

    QListWidget* FileListBox1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void FormShow();
    void ReadFolder(const QString& Folder);

    QString FFolder;
};
