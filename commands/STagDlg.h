// TSpecialTagDlg: builds a special tag "<#...>" from those the document uses.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "commands/Extract.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TSpecialTagDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSpecialTagDlg(QWidget* Parent = nullptr);

    // Shows the dialog modally and returns its result: Accepted for Ok,
    // Rejected for Cancel, Escape or the close box.
    int Execute();
    // When set, Execute shows the dialog without a modal loop and calls this
    // instead; a dialog that it leaves open is cancelled. Tests play the user
    // on the real controls through it.
    std::function<void(TSpecialTagDlg&)> FModalRun;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn3 = nullptr;

    // Every tag confirmed with Ok since start-up, sorted, without two that
    // differ only in case.
    const QStringList& TagList() const { return FTagList; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormCreate();
    void LayOut();
    void FormShow();
    void Edit1Change();
    void ListBox1DblClick();
    void BitBtn1Click();
    void BitBtn3Click();
    void TagListChange();
    void AddToTagList(const QString& Tag);

    QStringList FTagList;
};

// The items of a list box as the extraction adds to them: kept in
// alphabetical order and searched, both without regard to case. Tags cross
// as code page 1252 bytes with CR LF line breaks.
class TListBoxTags : public TTagList {
public:
    explicit TListBoxTags(QListWidget& ListBox) : FListBox(ListBox) {}
    int IndexOf(const std::string& Tag) const override;
    void Add(const std::string& Tag) override;

private:
    QListWidget& FListBox;
};

// Adds Item to a list kept in alphabetical order without regard to case,
// behind the items equal to it; returns its index.
int AddSorted(QListWidget& ListBox, const QString& Item);
