// The Edit menu's commands that write the selected characters as character
// references ("é" as "&eacute;" or "&#xE9;") and the references in the
// selection as the characters they stand for. Each is one undo step, and
// where there is nothing to do the status bar says so.
#include <QStatusBar>
#include <QTextCursor>

#include "editor/Markwright.h"
#include "parse/CharacterReferences.h"
#include "platform/PageText.h"

namespace {

std::u16string_view View(const QString& Text)
{
    return {reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<size_t>(Text.size())};
}

} // namespace

void THtmlForm::EditToNamedReferences1Execute(QObject*)
{
    ConvertSelection([](const QString& Text) {
        return QString::fromStdU16String(ToReferences(View(Text), TReferenceStyle::Named));
    }, tr("The selection holds no character to write as a reference"));
}

void THtmlForm::EditToNumericReferences1Execute(QObject*)
{
    ConvertSelection([](const QString& Text) {
        return QString::fromStdU16String(ToReferences(View(Text), TReferenceStyle::Numeric));
    }, tr("The selection holds no character to write as a reference"));
}

void THtmlForm::EditFromReferences1Execute(QObject*)
{
    ConvertSelection([](const QString& Text) { return QString::fromStdU16String(FromReferences(View(Text))); },
                     tr("The selection holds no character reference to read"));
}

// Convert rewrites each line of the selection alone (no conversion here
// reads or writes a line break across lines); of a line, only the stretch
// from its first changed character to its last is replaced, so that the rest
// keeps its place and looks. The selection then holds the converted text.
void THtmlForm::ConvertSelection(const std::function<QString(const QString&)>& Convert, const QString& Unchanged)
{
    const QTextCursor Selection = FEditor->textCursor();
    if (!Selection.hasSelection()) {
        ShowNote(tr("Select the text to convert first"));
        return;
    }
    const TPageText Page = FEditor->Page();
    const int StartIndex = Page.TextIndexOf(Selection.selectionStart());
    const int EndIndex = Page.TextIndexOf(Selection.selectionEnd());
    const QStringList Lines = Page.TextBetween(Selection.selectionStart(), Selection.selectionEnd()).split(u'\n');
    struct TChange {
        int From, To;  // text indexes
        QString Text;
    };
    std::vector<TChange> Changes;
    int Delta = 0;
    for (int Index = StartIndex; const QString& Old : Lines) {
        const QString New = Convert(Old);
        if (New != Old) {
            qsizetype Prefix = 0, Suffix = 0;
            while (Prefix < Old.size() && Prefix < New.size() && Old[Prefix] == New[Prefix])
                ++Prefix;
            while (Suffix < Old.size() - Prefix && Suffix < New.size() - Prefix &&
                   Old[Old.size() - 1 - Suffix] == New[New.size() - 1 - Suffix])
                ++Suffix;
            Changes.push_back({Index + static_cast<int>(Prefix), Index + static_cast<int>(Old.size() - Suffix),
                               New.mid(Prefix, New.size() - Prefix - Suffix)});
            Delta += static_cast<int>(New.size() - Old.size());
        }
        Index += static_cast<int>(Old.size()) + 1;
    }
    if (Changes.empty()) {
        ShowNote(Unchanged);
        return;
    }
    QTextDocument& Document = *FEditor->document();
    QTextCursor Edit(&Document);
    Edit.beginEditBlock();
    {
        // Each long line one block, so that positions are text indexes; the
        // last change first, so that those before keep their places.
        const TWholeLines Whole(Document);
        for (auto Change = Changes.rbegin(); Change != Changes.rend(); ++Change) {
            Edit.setPosition(Change->From);
            Edit.setPosition(Change->To, QTextCursor::KeepAnchor);
            Edit.insertText(Change->Text);
        }
    }
    Edit.endEditBlock();
    const TPageText After = FEditor->Page();
    QTextCursor Converted = FEditor->textCursor();
    Converted.setPosition(After.PositionOfTextIndex(StartIndex));
    Converted.setPosition(After.PositionOfTextIndex(EndIndex + Delta), QTextCursor::KeepAnchor);
    FEditor->setTextCursor(Converted);
}
