// TSpecialTagDlg: builds a special tag "<#...>" from those the document uses.
#pragma once

#include <QDialog>

class TSpecialTagDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSpecialTagDlg(QWidget* Parent = nullptr);
};

extern TSpecialTagDlg* SpecialTagDlg;
