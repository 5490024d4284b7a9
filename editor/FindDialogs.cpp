#include "editor/FindDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MaxSearchText = 255;

QLineEdit* NewTextBox(QWidget* Parent, const char* Name)
{
    auto* Edit = new QLineEdit(Parent);
    Edit->setObjectName(Name);
    Edit->setMaxLength(MaxSearchText);
    return Edit;
}

QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(Name);
    return Button;
}

} // namespace

TFindDialog::TFindDialog(QWidget* Parent) : TFindDialog(Parent, "Find")
{
    setObjectName("FindDialog1");
    UpdateButtons();
}

TFindDialog::TFindDialog(QWidget* Parent, const QString& Caption) : QDialog(Parent)
{
    setWindowTitle(Caption);
    setModal(false);

    FindEdit = NewTextBox(this, "FindEdit");
    auto* FindLabel = new QLabel("Fi&nd what:", this);
    FindLabel->setBuddy(FindEdit);
    WholeWordBox = new QCheckBox("Match &whole word only", this);
    WholeWordBox->setObjectName("WholeWordBox");
    MatchCaseBox = new QCheckBox("Match &case", this);
    MatchCaseBox->setObjectName("MatchCaseBox");
    FindNextBtn = NewButton(this, "FindNextBtn", "&Find Next");
    FindNextBtn->setDefault(true);
    CancelBtn = NewButton(this, "CancelBtn", "Cancel");

    FLayout = new QGridLayout(this);
    FLayout->addWidget(FindLabel, 0, 0);
    FLayout->addWidget(FindEdit, 0, 1);
    FLayout->addWidget(WholeWordBox, 2, 0, 1, 2);
    FLayout->addWidget(MatchCaseBox, 3, 0, 1, 2);
    FButtons = new QVBoxLayout;
    FButtons->addWidget(FindNextBtn);
    FButtons->addWidget(CancelBtn);
    FButtons->addStretch();
    FLayout->addLayout(FButtons, 0, 2, 5, 1);

    connect(FindEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(FindNextBtn, &QPushButton::clicked, this, [this] {
        Press(frFindNext);
        emit Find();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFindDialog::FindText() const
{
    return FindEdit->text();
}

TFindOptions TFindDialog::Options() const
{
    TFindOptions Result = FPressed;
    Result.setFlag(frMatchCase, MatchCaseBox->isChecked());
    Result.setFlag(frWholeWord, WholeWordBox->isChecked());
    return Result;
}

void TFindDialog::Press(TFindOption Button)
{
    FPressed = Button;
}

// As in the system's own dialogs, nothing can be searched for while the
// search text is empty.
void TFindDialog::UpdateButtons()
{
    FindNextBtn->setEnabled(!FindText().isEmpty());
}

TReplaceDialog::TReplaceDialog(QWidget* Parent) : TFindDialog(Parent, "Replace")
{
    setObjectName("ReplaceDialog1");
    ReplaceEdit = NewTextBox(this, "ReplaceEdit");
    auto* ReplaceLabel = new QLabel("Re&place with:", this);
    ReplaceLabel->setBuddy(ReplaceEdit);
    FLayout->addWidget(ReplaceLabel, 1, 0);
    FLayout->addWidget(ReplaceEdit, 1, 1);

    ReplaceBtn = NewButton(this, "ReplaceBtn", "&Replace");
    ReplaceAllBtn = NewButton(this, "ReplaceAllBtn", "Replace &All");
    FButtons->insertWidget(1, ReplaceBtn);
    FButtons->insertWidget(2, ReplaceAllBtn);
    setTabOrder(FindEdit, ReplaceEdit);

    connect(ReplaceBtn, &QPushButton::clicked, this, [this] {
        Press(frReplace);
        emit Replace();
    });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] {
        Press(frReplaceAll);
        emit Replace();
    });
    UpdateButtons();
}

QString TReplaceDialog::ReplaceText() const
{
    return ReplaceEdit->text();
}

void TReplaceDialog::UpdateButtons()
{
    TFindDialog::UpdateButtons();
    ReplaceBtn->setEnabled(!FindText().isEmpty());
    ReplaceAllBtn->setEnabled(!FindText().isEmpty());
}
