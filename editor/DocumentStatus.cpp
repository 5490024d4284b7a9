/*
 * Shows one editor's caret position, encoding, line break style and modified flag in four
 * permanent status bar labels. Follow attaches to an editor's cursor, modification and format
 * signals, replacing any earlier editor's, and refreshes every label at once.
 */
#include "editor/DocumentStatus.h"

#include <QLabel>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string_view>

#include "platform/PageText.h"
#include "platform/RichEdit.h"

namespace {

QLabel* NewPanel(QStatusBar& Bar, const char* Name)
{
    // Parented to the bar, so the bar deletes it.
    auto* Label = new QLabel(&Bar);
    Label->setObjectName(Name);
    Label->setTextFormat(Qt::PlainText);
    Label->setContentsMargins(6, 0, 6, 0);
    Bar.addPermanentWidget(Label);
    return Label;
}

} // namespace

TDocumentStatus::TDocumentStatus(QStatusBar& Bar) : QObject(&Bar)
{
    Position = NewPanel(Bar, "PositionPanel");
    Encoding = NewPanel(Bar, "EncodingPanel");
    LineBreak = NewPanel(Bar, "LineBreakPanel");
    Modified = NewPanel(Bar, "ModifiedPanel");
}

void TDocumentStatus::Follow(TRichEdit& Editor)
{
    // Drops the previous editor's connections, so only the followed editor updates the panels.
    for (const QMetaObject::Connection& Followed : FFollowed)
        disconnect(Followed);
    FEditor = &Editor;
    FFollowed = {
        connect(FEditor, &QPlainTextEdit::cursorPositionChanged, this, &TDocumentStatus::UpdatePosition),
        connect(FEditor, &QPlainTextEdit::modificationChanged, this, &TDocumentStatus::UpdateModified),
        connect(FEditor, &TRichEdit::DocumentFormatChanged, this, &TDocumentStatus::Update),
    };
    Update();
}

void TDocumentStatus::Update()
{
    // Before the first Follow there is no editor and the panels stay empty.
    if (!FEditor)
        return;
    UpdatePosition();
    Encoding->setText(QString::fromStdString(FEditor->Encoding().DisplayName()));
    LineBreak->setText(LineBreakText(*FEditor));
    UpdateModified(FEditor->Modified());
}

void TDocumentStatus::UpdatePosition()
{
    Position->setText(PositionText(*FEditor));
}

void TDocumentStatus::UpdateModified(bool Changed)
{
    Modified->setText(Changed ? "Modified" : "");
}

QString TDocumentStatus::PositionText(const TRichEdit& Editor)
{
    const TPageText Page = Editor.Page();
    const int Caret = Editor.CaretPosition();
    return QString("Line %1, Column %2").arg(Page.PlaceOf(Caret).Line + 1).arg(Page.CharacterColumnOf(Caret) + 1);
}

QString TDocumentStatus::LineBreakText(const TRichEdit& Editor)
{
    // Only "\n" reads as LF; any other break reads as CR LF, and "CR LF (mixed)" when the text
    // mixes styles.
    const QString Style = std::string_view(Editor.LineBreak()) == "\n" ? "LF" : "CR LF";
    return Editor.MixedLineBreaks() ? Style + " (mixed)" : Style;
}
