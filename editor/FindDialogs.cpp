/*
 * Builds the find and replace dialogs' widgets in code. The protected constructor lays out the
 * shared grid: the search text, six boxes and a column of buttons. The replace dialog then adds
 * its own text row and two buttons to that grid and column. Each button records itself through
 * Press before it emits its signal, so a slot that reads Options sees that button together with
 * the boxes. UpdateButtons is virtual and runs on every edit of the search text.
 */
#include "editor/FindDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both the search and the replacement box hold at most this many characters.
constexpr int MaxSearchText = 255;

QLineEdit* NewTextBox(QWidget* Parent, const char* Name)
{
    auto* Edit = new QLineEdit(Parent);
    Edit->setObjectName(Name);
    Edit->setMaxLength(MaxSearchText);
    return Edit;
}

QCheckBox* NewBox(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* Box = new QCheckBox(Caption, Parent);
    Box->setObjectName(Name);
    return Box;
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
    // The protected constructor does not call UpdateButtons, so it runs here once the widgets
    // exist; with the box empty, Find Next starts disabled.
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
    WholeWordBox = NewBox(this, "WholeWordBox", "Match &whole word only");
    MatchCaseBox = NewBox(this, "MatchCaseBox", "Match &case");
    BackwardsBox = NewBox(this, "BackwardsBox", "Search &backwards");
    WrapAroundBox = NewBox(this, "WrapAroundBox", "Wrap ar&ound");
    RegularExpressionBox = NewBox(this, "RegularExpressionBox", "Regular e&xpression");
    RegularExpressionBox->setToolTip("In the replacement, \\1 to \\9 stand for the groups matched, \\0 for the "
                                     "whole match and \\\\ for a backslash");
    HighlightAllBox = NewBox(this, "HighlightAllBox", "&Highlight all");
    FindNextBtn = NewButton(this, "FindNextBtn", "&Find Next");
    FindNextBtn->setDefault(true);
    CancelBtn = NewButton(this, "CancelBtn", "Cancel");

    FLayout = new QGridLayout(this);
    FLayout->addWidget(FindLabel, 0, 0);
    FLayout->addWidget(FindEdit, 0, 1);
    // Row 1 is left empty for the replace dialog's "Replace with" row.
    FLayout->addWidget(WholeWordBox, 2, 0, 1, 2);
    FLayout->addWidget(MatchCaseBox, 3, 0, 1, 2);
    FLayout->addWidget(BackwardsBox, 4, 0, 1, 2);
    FLayout->addWidget(WrapAroundBox, 5, 0, 1, 2);
    FLayout->addWidget(RegularExpressionBox, 6, 0, 1, 2);
    FLayout->addWidget(HighlightAllBox, 7, 0, 1, 2);
    FButtons = new QVBoxLayout;
    FButtons->addWidget(FindNextBtn);
    FButtons->addWidget(CancelBtn);
    FButtons->addStretch();
    // The button column spans all nine grid rows and stands to the right of the labels and boxes.
    FLayout->addLayout(FButtons, 0, 2, 9, 1);

    connect(FindEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(FindNextBtn, &QPushButton::clicked, this, [this] {
        // Press comes before the signal, so that a slot reading Options sees frFindNext.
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
    // FPressed holds no button flag until a button is pressed; the box flags are set from the
    // boxes on each call.
    TFindOptions Result = FPressed;
    Result.setFlag(frMatchCase, MatchCaseBox->isChecked());
    Result.setFlag(frWholeWord, WholeWordBox->isChecked());
    Result.setFlag(frBackwards, BackwardsBox->isChecked());
    Result.setFlag(frWrapAround, WrapAroundBox->isChecked());
    Result.setFlag(frRegularExpression, RegularExpressionBox->isChecked());
    return Result;
}

void TFindDialog::Press(TFindOption Button)
{
    // The flag replaces the earlier one rather than adding to it, so Options reports only the last
    // button pressed.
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
    // Inserting at 1 and 2 puts Replace and Replace All between Find Next and Cancel.
    FButtons->insertWidget(1, ReplaceBtn);
    FButtons->insertWidget(2, ReplaceAllBtn);
    // The replace box is created after the check boxes, so without this Tab would jump from the
    // search text to the boxes.
    setTabOrder(FindEdit, ReplaceEdit);

    connect(ReplaceBtn, &QPushButton::clicked, this, [this] {
        Press(frReplace);
        emit Replace();
    });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] {
        Press(frReplaceAll);
        emit Replace();
    });
    // The override reaches ReplaceBtn and ReplaceAllBtn, so it is called only once both exist.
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
