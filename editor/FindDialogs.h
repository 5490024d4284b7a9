// The find and replace dialogs: modeless, searching forward unless told
// otherwise. Each keeps its own texts and boxes for the life of the main
// window; a press of one of its buttons is reported by a signal, with
// Options telling which.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

enum TFindOption : unsigned {
    frFindNext = 1,
    frMatchCase = 2,
    frWholeWord = 4,
    frReplace = 8,
    frReplaceAll = 16,
    frBackwards = 32,
    frWrapAround = 64,
    frRegularExpression = 128,
};
Q_DECLARE_FLAGS(TFindOptions, TFindOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFindOptions)

class TFindDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFindDialog(QWidget* Parent = nullptr);

    QString FindText() const;
    // The state of the boxes and the button pressed last.
    TFindOptions Options() const;

    QLineEdit* FindEdit = nullptr;
    QCheckBox* WholeWordBox = nullptr;
    QCheckBox* MatchCaseBox = nullptr;
    // Off unless ticked: the dialogs search forward, stop at the end and
    // take the text as it is.
    QCheckBox* BackwardsBox = nullptr;
    QCheckBox* WrapAroundBox = nullptr;
    QCheckBox* RegularExpressionBox = nullptr;
    // Every match in the page marked as Find Next finds one.
    QCheckBox* HighlightAllBox = nullptr;
    QPushButton* FindNextBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

signals:
    // Find Next was pressed.
    void Find();

protected:
    TFindDialog(QWidget* Parent, const QString& Caption);
    void Press(TFindOption Button);
    virtual void UpdateButtons();
    QGridLayout* FLayout = nullptr;
    QVBoxLayout* FButtons = nullptr;

private:
    TFindOptions FPressed;
};

class TReplaceDialog : public TFindDialog {
    Q_OBJECT

public:
    explicit TReplaceDialog(QWidget* Parent = nullptr);

    QString ReplaceText() const;

    QLineEdit* ReplaceEdit = nullptr;
    QPushButton* ReplaceBtn = nullptr;
    QPushButton* ReplaceAllBtn = nullptr;

signals:
    // Replace or Replace All was pressed.
    void Replace();

protected:
    void UpdateButtons() override;
};
