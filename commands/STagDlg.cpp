#include "commands/STagDlg.h"

TSpecialTagDlg* SpecialTagDlg = nullptr;

TSpecialTagDlg::TSpecialTagDlg(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("SpecialTagDlg");
}
