#include "commands/STagDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/Clipboard.h"
#include "base/Codepage.h"
#include "platform/RichEdit.h"

namespace {

QString ItemOf(const std::string& Tag)
{
    return ControlTextOf(DecodeCp1252(Tag));
}

int CompareText(const QString& A, const QString& B)
{
    return QString::compare(A, B, Qt::CaseInsensitive);
}

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Caption, QRect Bounds)
{
    auto* Label = new QLabel(Caption, Parent);
    Label->setObjectName(Name);
    Label->setTextFormat(Qt::PlainText);  // "<#...>" is no markup
    Label->setGeometry(Bounds);
    return Label;
}

QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Caption, QRect Bounds)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(Name);
    Button->setGeometry(Bounds);
    return Button;
}

} // namespace

int AddSorted(QListWidget& ListBox, const QString& Item)
{
    int Index = ListBox.count();
    while (Index > 0 && CompareText(ListBox.item(Index - 1)->text(), Item) > 0)
        --Index;
    ListBox.insertItem(Index, Item);
    return Index;
}

int TListBoxTags::IndexOf(const std::string& Tag) const
{
    const QString Item = ItemOf(Tag);
    for (int I = 0; I < FListBox.count(); ++I)
        if (CompareText(FListBox.item(I)->text(), Item) == 0)
            return I;
    return -1;
}

void TListBoxTags::Add(const std::string& Tag)
{
    AddSorted(FListBox, ItemOf(Tag));
}

TSpecialTagDlg::TSpecialTagDlg(QWidget* Parent) : QDialog(Parent)
{
    FormCreate();
}

void TSpecialTagDlg::FormCreate()
{
    setObjectName("SpecialTagDlg");
    setWindowTitle("Special <#...> Tag Editor");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(275, 178);
    move(490, 117);
    QFont Font("MS Sans Serif");
    Font.setPixelSize(11);
    setFont(Font);

    Label1 = NewLabel(this, "Label1", "Special Tags", {141, 8, 62, 13});
    Label2 = NewLabel(this, "Label2", "<#>", {13, 88, 113, 13});
    Label3 = NewLabel(this, "Label3", "Tag Name", {13, 8, 50, 13});
    Label4 = NewLabel(this, "Label4", "Output", {16, 64, 32, 13});

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setGeometry(141, 25, 121, 104);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });

    BitBtn1 = NewButton(this, "BitBtn1", "&Ok", {20, 142, 75, 25});
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        accept();
    });
    BitBtn2 = NewButton(this, "BitBtn2", "&Cancel", {100, 142, 75, 25});
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(13, 25, 113, 21);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });

    BitBtn3 = NewButton(this, "BitBtn3", "C&opy", {180, 142, 75, 25});
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    setTabOrder(ListBox1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, Edit1);
    setTabOrder(Edit1, BitBtn3);
}

int TSpecialTagDlg::Execute()
{
    if (!FModalRun)
        return exec();
    setResult(Rejected);
    show();
    FModalRun(*this);
    if (isVisible())
        reject();
    return result();
}

void TSpecialTagDlg::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

void TSpecialTagDlg::FormShow()
{
    Edit1->clear();
    Edit1->setFocus();
}

void TSpecialTagDlg::Edit1Change()
{
    Label2->setText(QString("<#%1>").arg(Edit1->text()));
}

void TSpecialTagDlg::ListBox1DblClick()
{
    const QList<QListWidgetItem*> Selected = ListBox1->selectedItems();
    if (Selected.isEmpty())
        return;
    const QString Item = Selected.constFirst()->text();
    Edit1->setText(Item.mid(Item.indexOf(u'#') + 1, Item.length() - 3));
}

void TSpecialTagDlg::BitBtn1Click()
{
    AddToTagList(Label2->text());
}

void TSpecialTagDlg::AddToTagList(const QString& Tag)
{
    auto At = FTagList.begin();
    while (At != FTagList.end() && CompareText(*At, Tag) < 0)
        ++At;
    if (At != FTagList.end() && CompareText(*At, Tag) == 0)
        return;
    FTagList.insert(At, Tag);
    TagListChange();
}

// Shown only for the moment before the dialog closes: the next command fills
// the list from the document again.
void TSpecialTagDlg::TagListChange()
{
    ListBox1->clear();
    ListBox1->addItems(FTagList);
}

void TSpecialTagDlg::BitBtn3Click()
{
    QString Text;
    for (int I = 0; I < ListBox1->count(); ++I)
        Text += ListBox1->item(I)->text() + "\r\n";
    SetClipboardText(Text);
}
