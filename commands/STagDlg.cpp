/*
 * Builds the special tag dialog and the list adapter that the extraction fills. The list box shows
 * the document's tags, kept in case-insensitive order by TListBoxTags. Typing a name shows
 * "<#name>" below the edit, and a double-click copies a listed tag's name into the edit. Ok adds
 * the shown tag to FTagList, which then replaces the list box's items, and Copy puts every listed
 * item on the clipboard.
 */
#include "commands/STagDlg.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/Clipboard.h"
#include "base/Codepage.h"
#include "base/DocumentText.h"
#include "base/Encoding.h"
#include "platform/RichEdit.h"

namespace {

// Tags come from the editor's text as UTF-8; bytes that are not UTF-8 are
// code page 1252.
QString ItemOf(const std::string& Tag)
{
    // UTF-8 is tried first; only when that decoding fails are the bytes read as code page 1252.
    std::u16string Text;
    size_t BadOffset = 0;
    if (!DecodeText(Tag, Utf8Encoding(), Text, BadOffset))
        Text = DecodeCp1252(Tag);
    return QString::fromStdU16String(ControlTextOf(Text));
}

int CompareText(const QString& A, const QString& B)
{
    return QString::compare(A, B, Qt::CaseInsensitive);
}

// The designed size stays the least a control gets: a wider font makes the
// control, and the dialog with it, grow instead of cutting its caption.
QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Caption, QSize Least)
{
    auto* Label = new QLabel(Caption, Parent);
    Label->setObjectName(Name);
    Label->setTextFormat(Qt::PlainText);  // "<#...>" is no markup
    Label->setMinimumSize(Least);
    return Label;
}

QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(Name);
    Button->setMinimumSize(75, 25);
    return Button;
}

} // namespace

int AddSorted(QListWidget& ListBox, const QString& Item)
{
    // Walks back from the end past every item that sorts after Item, so Item lands behind its
    // equals. With <#a>, <#C> and Item <#b>, <#C> is greater and <#a> is not, so the index is 1.
    int Index = ListBox.count();
    while (Index > 0 && CompareText(ListBox.item(Index - 1)->text(), Item) > 0)
        --Index;
    ListBox.insertItem(Index, Item);
    return Index;
}

int TListBoxTags::IndexOf(const std::string& Tag) const
{
    const QString Item = ItemOf(Tag);
    // A linear scan with the same case-insensitive compare that AddSorted sorts by, so <#ABC>
    // finds <#abc>.
    for (int I = 0; I < FListBox.count(); ++I)
        if (CompareText(FListBox.item(I)->text(), Item) == 0)
            return I;
    return -1;
}

void TListBoxTags::Add(const std::string& Tag)
{
    // Adds even when an equal item is present; ExtractSpecialTags calls IndexOf first.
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
    move(490, 117);
    QFont Font("MS Sans Serif");
    Font.setPixelSize(11);
    setFont(Font);

    Label1 = NewLabel(this, "Label1", "Special Tags", {62, 13});
    Label2 = NewLabel(this, "Label2", "<#>", {113, 13});
    // A long tag is cut off at the right rather than widening the dialog.
    Label2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Label3 = NewLabel(this, "Label3", "Tag Name", {50, 13});
    Label4 = NewLabel(this, "Label4", "Output", {32, 13});

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setMinimumSize(121, 104);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    // A double-click on an item fills the edit with that tag's name.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });

    BitBtn1 = NewButton(this, "BitBtn1", "&Ok");
    BitBtn1->setDefault(true);
    // The tag is recorded before accept closes the dialog, so TagList already holds it when
    // Execute returns.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        accept();
    });
    BitBtn2 = NewButton(this, "BitBtn2", "&Cancel");
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setMinimumSize(113, 21);
    // Every change of the text rebuilds the preview in Label2, and that preview is what Ok adds.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });

    // Alt+O is Ok's.
    BitBtn3 = NewButton(this, "BitBtn3", "Co&py");
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    // The layouts take the controls once they exist; the tab order is set after them.
    LayOut();

    setTabOrder(ListBox1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, Edit1);
    setTabOrder(Edit1, BitBtn3);
}

// The name and its output on the left, the document's tags on the right, the
// buttons below; the dialog takes the size its controls need and no other.
void TSpecialTagDlg::LayOut()
{
    auto* Name = new QVBoxLayout;
    Name->setSpacing(4);
    Name->addWidget(Label3);
    Name->addWidget(Edit1);
    Name->addSpacing(18);
    Name->addWidget(Label4);
    Name->addSpacing(8);
    Name->addWidget(Label2);
    Name->addStretch();

    auto* Tags = new QVBoxLayout;
    Tags->setSpacing(4);
    Tags->addWidget(Label1);
    // With stretch 1, the list box takes any room that its column gains.
    Tags->addWidget(ListBox1, 1);

    auto* Buttons = new QHBoxLayout;
    Buttons->setSpacing(5);
    Buttons->addWidget(BitBtn1);
    Buttons->addWidget(BitBtn2);
    Buttons->addWidget(BitBtn3);
    Buttons->addStretch();

    auto* Columns = new QHBoxLayout;
    Columns->setSpacing(15);
    Columns->addLayout(Name);
    Columns->addLayout(Tags, 1);

    auto* Form = new QVBoxLayout(this);
    Form->setContentsMargins(13, 8, 13, 11);
    Form->setSpacing(13);
    Form->addLayout(Columns, 1);
    Form->addLayout(Buttons);
    // Fixes the dialog's size to what the layouts ask for, so the user cannot resize it.
    Form->setSizeConstraint(QLayout::SetFixedSize);
}

int TSpecialTagDlg::Execute()
{
    if (!FModalRun)
        return exec();
    // Rejected is set first, so a run that closes the dialog without Ok still reports Rejected.
    setResult(Rejected);
    show();
    FModalRun(*this);
    // A dialog left open is cancelled, so it is never still shown after Execute returns.
    if (isVisible())
        reject();
    return result();
}

void TSpecialTagDlg::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Runs on each showing, so every Execute starts with an empty name.
    FormShow();
}

void TSpecialTagDlg::FormShow()
{
    // When the edit held text, clearing it fires textChanged, which resets Label2 to "<#>".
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
    // Takes what lies between "<#" and ">": for <#abc>, '#' is at 1 and the length is 6, so mid(2,
    // 3) gives abc.
    Edit1->setText(Item.mid(Item.indexOf(u'#') + 1, Item.length() - 3));
}

void TSpecialTagDlg::BitBtn1Click()
{
    // Adds the preview, "<#...>" around the typed name, and not the bare name.
    AddToTagList(Label2->text());
}

void TSpecialTagDlg::AddToTagList(const QString& Tag)
{
    auto At = FTagList.begin();
    // Stops at the first tag that does not sort before Tag. An equal one there, in any case, means
    // the tag is already held and nothing changes.
    while (At != FTagList.end() && CompareText(*At, Tag) < 0)
        ++At;
    if (At != FTagList.end() && CompareText(*At, Tag) == 0)
        return;
    // Inserting at that point keeps FTagList sorted without regard to case.
    FTagList.insert(At, Tag);
    TagListChange();
}

// Shown only for the moment before the dialog closes: the next command fills
// the list from the document again.
void TSpecialTagDlg::TagListChange()
{
    // The document's tags are dropped, and the list box now shows only FTagList.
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
