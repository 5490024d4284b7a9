/*
 * Lets the user pick a template file from the template folder in a small, fixed-size modal dialog.
 * Execute first resolves the folder through TemplateFolder and fills the list with ReadFolder, and
 * only then runs the dialog. SelectedPath joins the chosen row with the folder recorded in
 * FFolder, which ReadFolder also compares against to keep the selection between shows.
 */
#include "editor/Template.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

#include "base/Classes.h"
#include "platform/Settings.h"

TTemplateDialog::TTemplateDialog(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("TemplateDialog");
    setWindowTitle("Choose a template");
    setFixedSize(308, 214);

    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName("FileListBox1");
    FileListBox1->setGeometry(8, 8, 289, 161);
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click accepts with the clicked row already current, as OK does.
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setGeometry(63, 180, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(175, 180, 75, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, FileListBox1);
    // FFolder holds the working folder until ReadFolder records the template folder.
    FFolder = QDir::currentPath();
}

QString TTemplateDialog::TemplateFolder()
{
    // An empty setting falls through to the folder installed beside the program's executable,
    // resolved to its canonical path, and when that is not a folder, to
    // MARKWRIGHT_SOURCE_TEMPLATES.
    const QString Setting = ReadSetting("Html Templates", "Path");
    if (!Setting.isEmpty())
        return Setting;
    const QString Installed = QCoreApplication::applicationDirPath() + "/" MARKWRIGHT_INSTALLED_TEMPLATES;
    if (QFileInfo(Installed).isDir())
        return QDir(Installed).canonicalPath();
    return MARKWRIGHT_SOURCE_TEMPLATES;
}

int TTemplateDialog::Execute()
{
    FormShow();
    return exec();
}

void TTemplateDialog::FormShow()
{
    const QString Folder = TemplateFolder();
    // With no folder, the list keeps whatever it showed before.
    if (Folder.isEmpty())
        return;
    if (!QFileInfo(Folder).isDir())
        throw Exception("The template folder " + Folder.toStdString() + " does not exist");
    ReadFolder(QDir(Folder).absolutePath());
}

// Template files only, sorted without regard to case; folders and hidden
// files left out. The selection survives a show with the folder unchanged;
// otherwise the first row is selected.
void TTemplateDialog::ReadFolder(const QString& Folder)
{
    // Taken before the list is cleared, and SameFolder is compared before FFolder is overwritten,
    // since afterwards both would be lost.
    const QString Selected = FileListBox1->currentItem() ? FileListBox1->currentItem()->text() : QString();
    QDir Dir(Folder);
    Dir.setNameFilters({"*.tpl"});
    Dir.setFilter(QDir::Files);
    Dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QStringList Names = Dir.entryList();
    const bool SameFolder = Folder == FFolder;
    FFolder = Folder;
    FileListBox1->clear();
    FileListBox1->addItems(Names);
    if (SameFolder && !Selected.isEmpty()) {
        const auto Found = FileListBox1->findItems(Selected, Qt::MatchExactly);
        if (!Found.isEmpty())
            FileListBox1->setCurrentItem(Found.constFirst());
    }
    // With a row selected from the start, Enter picks a template at once.
    if (!FileListBox1->currentItem() && FileListBox1->count() > 0)
        FileListBox1->setCurrentRow(0);
}

QString TTemplateDialog::SelectedPath() const
{
    const QListWidgetItem* Item = FileListBox1->currentItem();
    // A current row need not be selected, so both are checked.
    if (!Item || !Item->isSelected())
        return {};
    return QDir(FFolder).filePath(Item->text());
}
