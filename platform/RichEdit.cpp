#include "platform/RichEdit.h"

#include <QDropEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "base/Classes.h"
#include "base/Conversion.h"
#include "base/DocumentText.h"
#include "colour/RtfConv.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/DocumentRuns.h"
#include "platform/FileCharacters.h"
#include "platform/FileNames.h"
#include "platform/LoadSession.h"
#include "platform/LongLines.h"
#include "platform/PageText.h"
#include "platform/SafeSave.h"
#include "platform/ScreenColours.h"
#include "platform/TypingRuns.h"
#include "platform/ViewZoom.h"

namespace {

const char* LineBreakString(TLineBreak Break)
{
    return Break == TLineBreak::Lf ? "\n" : "\r\n";
}

TLineBreak LineBreakOfString(std::string_view Text)
{
    return Text == "\n" ? TLineBreak::Lf : TLineBreak::CrLf;
}

std::string LocalPath(const QString& FileName)
{
    return QFile::encodeName(FileName).toStdString();
}

// Pulls the document out of the conversion until it returns 0.
std::string ConvertedDocument(TConversion& Conversion, TStream& Stream)
{
    std::string Document;
    std::vector<char> Buffer(1 << 16);
    for (int N; (N = Conversion.ConvertReadStream(Stream, Buffer.data(), static_cast<int>(Buffer.size()))) > 0;)
        Document.append(Buffer.data(), static_cast<size_t>(N));
    return Document;
}

// The character at Index, a surrogate pair as the one character it is, and
// its column counted in characters.
QString UnsavableCharacterMessage(const QString& Text, size_t Index, const TEncoding& Encoding)
{
    const auto At = static_cast<qsizetype>(Index);
    const qsizetype LineStart = Text.lastIndexOf(u'\n', At - 1) + 1;
    const auto Line = Text.left(At).count(u'\n') + 1;
    const bool Pair = At + 1 < Text.size() && Text.at(At).isHighSurrogate() && Text.at(At + 1).isLowSurrogate();
    const QString Character = Text.mid(At, Pair ? 2 : 1);
    const char32_t Code = Character.toUcs4().constFirst();
    const auto Column = QStringView(Text).mid(LineStart, At - LineStart).toUcs4().size() + 1;
    const QString Where = Encoding.Kind == TEncodingKind::Cp1252 ? QString("code page 1252")
                                                                 : QString::fromStdString(Encoding.DisplayName());
    return QString("Cannot save: the character \"%1\" (U+%2) on line %3, column %4 has no code in %5.")
        .arg(Character)
        .arg(QString::number(Code, 16).toUpper().rightJustified(4, u'0'))
        .arg(Line)
        .arg(Column)
        .arg(Where);
}

} // namespace

TRichEdit::TRichEdit(QWidget* Parent) : QPlainTextEdit(Parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    // Before anything else that answers a change, so that its answers count
    // lines as they are now.
    FLines = &TLineIndex::Of(*document());
    FTyping = std::make_unique<TTypingRuns>(*this, [this] { emit KeyEdited(); });
    FLoad = std::make_unique<TLoadSession>(*this, [this](int Caret) { FStepCaret = Caret; });
    connect(FLoad.get(), &TLoadSession::LoadingChanged, this, &TRichEdit::LoadingChanged);
    connect(FLoad.get(), &TLoadSession::Progress, this, &TRichEdit::LoadProgress);
    FScreenColours = new TScreenColours(*this);
    FZoom = new TViewZoom(*this);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TRichEdit::MarkCurrentLine);
}

// A dark palette, or any palette the desktop changes to while the program
// runs, gets the text's colours that keep their contrast on it.
void TRichEdit::changeEvent(QEvent* Event)
{
    QPlainTextEdit::changeEvent(Event);
    if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::ApplicationPaletteChange) {
        FScreenColours->FollowPalette();
        MarkCurrentLine();
    }
}

// The load's stream stops before the control it hands batches to goes.
TRichEdit::~TRichEdit()
{
    FLoad.reset();
}

bool TRichEdit::Loading() const
{
    return FLoad->Loading();
}

double TRichEdit::LoadDone() const
{
    return FLoad->Done();
}

int TRichEdit::PageLineCount() const
{
    return FLoad->PageLineCount();
}

void TRichEdit::StopColouring()
{
    FLoad->StopColouring();
}

void TRichEdit::GoToLine(int Line)
{
    FLoad->GoToLine(Line);
}

void TRichEdit::InsertColouredInBatches(QString Text, std::unique_ptr<TSyntaxConversion> Conversion)
{
    FLoad->Paste(std::move(Text), std::move(Conversion));
}

void TRichEdit::LoadFromFile(const QString& FileName, const TEncoding* Encoding)
{
    if (const QString Reason = NotADocumentReason(FileName); !Reason.isEmpty())
        throw EFOpenError("Cannot open file " + LocalPath(FileName) + "\n" + Reason.toStdString());
    std::string Bytes;
    {
        TFileStream File(LocalPath(FileName), TFileMode::fmOpenRead);
        Bytes = File.ReadAll();
    }
    std::unique_ptr<TSyntaxConversion> Colouring;
    if (FColouringFor)
        Colouring = FColouringFor(FileName);
    else if (const TColouringClass Class = FindColouringFormat(ConversionExtension(LocalPath(FileName))))
        Colouring = Class();
    // A coloured page is decoded and its lines' breaks found on the thread
    // that colours it: the window waits only for scans of its bytes.
    TFileText File;
    try {
        File = ReadFileText(Bytes, Encoding, Colouring ? TTextDecoding::Later : TTextDecoding::Now);
    } catch (const Exception& E) {
        throw Exception("Failed to Load Stream\n" + E.Message());
    }
    const TEncoding Read = File.Encoding;
    const std::string Note = File.Note;
    if (Colouring) {
        const TLineTally Lines = TallyLines(Bytes, File);
        FLoad->Load(std::move(Bytes), std::move(File), std::move(Colouring), Lines);
        FLineBreak = LineBreakString(Lines.Common);
    } else {
        const TLineBreaks Breaks = LineBreaksOf(File.Text);
        InsertConverted(*CreateConversionFor(LocalPath(FileName)), Bytes, File);
        FLineBreak = LineBreakString(Breaks.Common);
        FLoad->End(0, Breaks);
    }
    FEncoding = Read;
    FLoadNote = Note;
    emit DocumentFormatChanged();
}

// A code page 1252 file goes to the conversion as its bytes; any other as
// stand-ins, its characters named in the document the conversion gives.
void TRichEdit::InsertConverted(TConversion& Conversion, const std::string& Bytes, const TFileText& File)
{
    const bool Cp1252 = File.Encoding.Kind == TEncodingKind::Cp1252;
    TStandIns StandIns(Cp1252 ? std::u16string_view() : File.Text, TNamedCharacters::BeyondAscii);
    TStringStream Stream(Cp1252 ? Bytes : StandIns.Bytes());
    std::string Document;
    try {
        Document = ConvertedDocument(Conversion, Stream);
    } catch (const Exception& E) {
        throw Exception(std::string("Failed to Load Stream\n") + E.what());
    }
    const bool IsRtf = Document.rfind("{\\rtf", 0) == 0;
    if (IsRtf && StandIns.Count())
        Document = StandIns.PutBack(Document);
    const std::vector<TRtfRun> Loaded = IsRtf ? ReadRtf(Document) : std::vector<TRtfRun>{};

    FLoad->Clear();
    if (IsRtf)
        InsertRuns(Loaded);
    else
        InsertPlainFileText(File.Text);
}

void TRichEdit::SetLineBreak(const char* Value)
{
    FLineBreak = Value;
    emit DocumentFormatChanged();
}

bool TRichEdit::MixedLineBreaks() const
{
    const TLineBreak Common = LineBreakOfString(FLineBreak);
    for (QTextBlock Block = document()->begin(); Block.next().isValid(); Block = Block.next()) {
        if (IsContinuation(Block.next()))
            continue;
        const QVariant Own = Block.blockFormat().property(LineBreakProperty);
        if (Own.isValid() && Own.toInt() != static_cast<int>(Common))
            return true;
    }
    return false;
}

// Lines that took the old style are marked with it, as a load marks the
// lines that end otherwise than most. A mark is no edit: no undo step, no
// change of the text for the colouring to answer, which would recolour the
// caret's line and take the marks of its lone CRs with its formats.
void TRichEdit::SetLineBreakKeepingLines(const char* Value)
{
    const TLineBreak Old = LineBreakOfString(FLineBreak);
    if (Old != LineBreakOfString(Value)) {
        QTextDocument* Doc = document();
        const QSignalBlocker Quiet(Doc);
        const bool Undo = Doc->isUndoRedoEnabled();
        const bool Modified = Doc->isModified();
        Doc->setUndoRedoEnabled(false);
        QTextBlockFormat Own;
        Own.setProperty(LineBreakProperty, static_cast<int>(Old));
        for (QTextBlock Block = Doc->begin(); Block.next().isValid(); Block = Block.next())
            if (!IsContinuation(Block.next()) && !Block.blockFormat().hasProperty(LineBreakProperty))
                QTextCursor(Block).mergeBlockFormat(Own);
        Doc->setUndoRedoEnabled(Undo);
        Doc->setModified(Modified);
    }
    SetLineBreak(Value);
}

void TRichEdit::SetEncoding(const TEncoding& Value)
{
    FEncoding = Value;
    emit DocumentFormatChanged();
}

std::string TRichEdit::DocumentBytes(int Start, int End) const
{
    if (!FPlainText)
        return WriteRtf(Runs(Start, End));
    return PlainBytes(Start, End, FEncoding);
}

std::string TRichEdit::FileBytes() const
{
    return PlainBytes(0, TextLength(), FEncoding);
}

std::string TRichEdit::FileBytesIn(const TEncoding& Encoding) const
{
    return PlainBytes(0, TextLength(), Encoding);
}

std::string TRichEdit::PlainBytes(int Start, int End, const TEncoding& Encoding) const
{
    // The file's text, each line ended by its own break; where a CR LF went
    // in, the control had one character.
    std::u16string FileText;
    std::vector<size_t> CrLfEnds;
    const TLineBreak Common = LineBreakOfString(FLineBreak);
    for (QTextBlock Block = document()->findBlock(Start); Block.isValid() && Block.position() <= End;
         Block = Block.next()) {
        const int From = std::max(Block.position(), Start);
        const int To = std::min(Block.position() + Block.length() - 1, End);
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            const int FragmentFrom = std::max(Fragment.position(), From);
            const int FragmentTo = std::min(Fragment.position() + Fragment.length(), To);
            if (FragmentFrom < FragmentTo)
                FileText += FragmentFileText(Fragment, FragmentFrom, FragmentTo);
        }
        if (To == End || !Block.next().isValid())
            break;
        if (IsContinuation(Block.next()))
            continue;
        const QVariant Own = Block.blockFormat().property(LineBreakProperty);
        const TLineBreak Break = Own.isValid() ? static_cast<TLineBreak>(Own.toInt()) : Common;
        FileText += LineBreakText(Break);
        if (Break == TLineBreak::CrLf)
            CrLfEnds.push_back(FileText.size());
    }
    std::string Bytes;
    size_t BadIndex = 0;
    if (!EncodeText(FileText, Encoding, Bytes, BadIndex)) {
        const auto Before = std::lower_bound(CrLfEnds.begin(), CrLfEnds.end(), BadIndex + 1) - CrLfEnds.begin();
        throw EUnsavableCharacter(
            UnsavableCharacterMessage(Text(), TextIndexOf(Start) + BadIndex - static_cast<size_t>(Before), Encoding)
                .toStdString());
    }
    return Bytes;
}

void TRichEdit::SaveToFile(const QString& FileName)
{
    SaveFileSafely(LocalPath(FileName), DocumentBytes(0, TextLength()));
}

TPageText TRichEdit::Page() const
{
    return TPageText(*document());
}

QString TRichEdit::Text() const
{
    return TextBetween(0, TextLength());
}

int TRichEdit::TextIndexOf(int Position) const
{
    return Page().TextIndexOf(Position);
}

// Line breaks as "\n", and each carriage return that ends no line as CR.
QString TRichEdit::FileTextBetween(int Start, int End) const
{
    std::u16string Text;
    for (const TRtfRun& Run : Runs(Start, End))
        Text += Run.Text;
    return QString::fromStdU16String(Text);
}

QString TRichEdit::TextBetween(int Start, int End) const
{
    return Page().TextBetween(Start, End);
}

int TRichEdit::TextLength() const
{
    return document()->characterCount() - 1;
}

int TRichEdit::SelStart() const
{
    return textCursor().selectionStart();
}

void TRichEdit::SetSelStart(int Value)
{
    QTextCursor Cursor = textCursor();
    Cursor.setPosition(std::clamp(Value, 0, TextLength()));
    setTextCursor(Cursor);
}

int TRichEdit::SelLength() const
{
    const QTextCursor Cursor = textCursor();
    return Cursor.selectionEnd() - Cursor.selectionStart();
}

void TRichEdit::SetSelLength(int Value)
{
    QTextCursor Cursor = textCursor();
    const int Start = Cursor.selectionStart();
    Cursor.setPosition(Start);
    Cursor.setPosition(std::clamp(Start + Value, 0, TextLength()), QTextCursor::KeepAnchor);
    setTextCursor(Cursor);
    ensureCursorVisible();
}

QString TRichEdit::SelText() const
{
    const QTextCursor Cursor = textCursor();
    return TextBetween(Cursor.selectionStart(), Cursor.selectionEnd());
}

QString TRichEdit::SelFileText() const
{
    const QTextCursor Cursor = textCursor();
    return FileTextBetween(Cursor.selectionStart(), Cursor.selectionEnd());
}

void TRichEdit::SetSelText(const QString& Value)
{
    QTextCursor Cursor = textCursor();
    Cursor.beginEditBlock();
    const int From = Cursor.selectionStart();
    const QTextCharFormat Format = WithoutFileMark(Cursor.charFormat());
    RemoveSelection(Cursor);
    InsertFileText(Cursor, Value, Format);
    FitInsertedLines(From, Cursor.position());
    Cursor.endEditBlock();
    setTextCursor(Cursor);
}

// Inserted text ends a line at each of its line breaks, and a line that it
// made too long is held in pieces.
void TRichEdit::FitInsertedLines(int From, int To)
{
    EndInsertedLines(*document(), From, To);
    SplitLongLines(*document(), From, To);
}

bool TRichEdit::Modified() const
{
    return document()->isModified();
}

void TRichEdit::SetModified(bool Value)
{
    document()->setModified(Value);
}

// As QTextDocument::find searches a block, line by line: a no-break space
// reads as a space, and in whole-word mode a candidate with a letter or digit
// beside it is passed over, the search going on one character behind its
// end. A long line is searched whole, across the cuts
// between its pieces.
int TRichEdit::FindText(const QString& SearchStr, int StartPos, int Length, TSearchTypes Options) const
{
    if (SearchStr.isEmpty())
        return -1;
    StartPos = std::clamp(StartPos, 0, TextLength());
    const int End = std::min(StartPos + std::max(Length, 0), TextLength());
    const Qt::CaseSensitivity Case = Options.testFlag(stMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    TLineWalk Lines(*document(), StartPos);
    for (int Column = Lines.Line().ColumnOf(StartPos); Lines.AtLine(); Lines.Next(), Column = 0) {
        QString Text = Lines.Text();
        Text.replace(QChar::Nbsp, u' ');
        for (qsizetype At = Text.indexOf(SearchStr, Column, Case); At >= 0;) {
            const qsizetype Behind = At + SearchStr.size();
            if (Options.testFlag(stWholeWord) && ((At > 0 && Text[At - 1].isLetterOrNumber()) ||
                                                  (Behind < Text.size() && Text[Behind].isLetterOrNumber()))) {
                At = Text.indexOf(SearchStr, Behind + 1, Case);
                continue;
            }
            const TPageLine& Line = Lines.Line();
            return Line.EndOf(static_cast<int>(Behind)) > End ? -1 : Line.PositionOf(static_cast<int>(At));
        }
        if (Lines.Line().PositionOf(static_cast<int>(Text.size())) >= End)
            return -1;
    }
    return -1;
}

void TRichEdit::CutToClipboard()
{
    if (!textCursor().hasSelection())
        return;
    copy();
    ClearSelection();
}

void TRichEdit::CopyToClipboard()
{
    copy();
}

void TRichEdit::PasteFromClipboard()
{
    const QScopedValueRollback<bool> Pasting(FPastingClipboard, true);
    paste();
}

void TRichEdit::ClearSelection()
{
    QTextCursor Cursor = textCursor();
    RemoveSelection(Cursor);
}

bool TRichEdit::CanUndo() const
{
    return document()->isUndoAvailable();
}

bool TRichEdit::CanRedo() const
{
    return document()->isRedoAvailable();
}

void TRichEdit::undo()
{
    FStepCaret = -1;
    QPlainTextEdit::undo();
    if (const int Caret = std::exchange(FStepCaret, -1); Caret >= 0)
        SetSelStart(Caret);
}

void TRichEdit::redo()
{
    FStepCaret = -1;
    QPlainTextEdit::redo();
    if (const int Caret = std::exchange(FStepCaret, -1); Caret >= 0)
        SetSelStart(Caret);
}

void TRichEdit::PrintTo(QPrinter& Printer, const QString& Title)
{
    Printer.setDocName(Title);
    // A copy of the document prints its own colours: the screen's, that a
    // dark palette gives, lie over the document's lines and would print too.
    // Nor the dots of the white space shown.
    const std::unique_ptr<QTextDocument> Own(document()->clone());
    QTextOption Option = Own->defaultTextOption();
    Option.setFlags(Option.flags().setFlag(QTextOption::ShowTabsAndSpaces, false));
    Own->setDefaultTextOption(Option);
    Own->print(&Printer);
}

int TRichEdit::HeightOfSize(int Size) const
{
    return static_cast<int>(std::lround(Size * logicalDpiY() / 72.0));
}

int TRichEdit::SizeOfHeight(int Height) const
{
    return static_cast<int>(std::lround(Height * 72.0 / logicalDpiY()));
}

TTextAttributes TRichEdit::DefAttributes() const
{
    const QFont Font = font();
    const int Size = Font.pointSize() > 0 ? Font.pointSize() : SizeOfHeight(Font.pixelSize());
    return {Font.family(), Size};
}

void TRichEdit::HideSelection(bool Hide)
{
    viewport()->setUpdatesEnabled(!Hide);
}

void TRichEdit::SetMarks(TMarkLayer Layer, QList<QTextEdit::ExtraSelection> Marks)
{
    QList<QTextEdit::ExtraSelection>& Own = FMarks[static_cast<int>(Layer)];
    if (Own.isEmpty() && Marks.isEmpty())
        return;
    Own = std::move(Marks);
    QList<QTextEdit::ExtraSelection> All;
    for (const QList<QTextEdit::ExtraSelection>& Each : FMarks)
        All += Each;
    setExtraSelections(All);
}

const QList<QTextEdit::ExtraSelection>& TRichEdit::Marks(TMarkLayer Layer) const
{
    return FMarks[static_cast<int>(Layer)];
}

void TRichEdit::SetCurrentLineShown(bool Shown)
{
    FCurrentLineShown = Shown;
    MarkCurrentLine();
}

namespace {

// A tint of the palette's selection colour on its base: plain on a light
// palette and on a dark one, and weaker than a selection.
QColor CurrentLineColour(const QPalette& Palette)
{
    constexpr double Tint = 0.12;
    const QColor Base = Palette.color(QPalette::Base), Highlight = Palette.color(QPalette::Highlight);
    const auto Mix = [&](double B, double H) { return B + (H - B) * Tint; };
    return QColor::fromRgbF(static_cast<float>(Mix(Base.redF(), Highlight.redF())),
                            static_cast<float>(Mix(Base.greenF(), Highlight.greenF())),
                            static_cast<float>(Mix(Base.blueF(), Highlight.blueF())));
}

} // namespace

// A piece of a long line is a block of its own: each piece gets a mark.
void TRichEdit::MarkCurrentLine()
{
    QList<QTextEdit::ExtraSelection> Marks;
    if (FCurrentLineShown) {
        const QTextBlock First = FirstBlockOfLine(textCursor().block());
        const QTextBlock End = LastBlockOfLine(First).next();
        QTextEdit::ExtraSelection Mark;
        Mark.format.setBackground(CurrentLineColour(palette()));
        Mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        for (QTextBlock Piece = First; Piece != End; Piece = Piece.next()) {
            Mark.cursor = QTextCursor(Piece);
            Marks.push_back(Mark);
        }
    }
    SetMarks(TMarkLayer::CurrentLine, std::move(Marks));
}

void TRichEdit::SetWhiteSpaceShown(bool Shown)
{
    QTextOption Option = document()->defaultTextOption();
    Option.setFlags(Option.flags().setFlag(QTextOption::ShowTabsAndSpaces, Shown));
    document()->setDefaultTextOption(Option);
}

bool TRichEdit::WhiteSpaceShown() const
{
    return document()->defaultTextOption().flags().testFlag(QTextOption::ShowTabsAndSpaces);
}

void TRichEdit::SetKeepIndentation(bool Keep)
{
    FTyping->SetKeepIndentation(Keep);
}

std::vector<TRtfRun> TRichEdit::Runs(int Start, int End) const
{
    return RunsOf(*document(), Start, End, {font().family(), DefAttributes().Size});
}

void TRichEdit::InsertRuns(const std::vector<TRtfRun>& Inserted)
{
    QTextCursor Cursor = textCursor();
    TRunWriter().Insert(Cursor, Inserted);
    setTextCursor(Cursor);
}

void TRichEdit::InsertPlainFileText(std::u16string_view FileText)
{
    QTextCursor Cursor = textCursor();
    TRunWriter().Insert(Cursor, {{RunTextOf(FileText), {}}}, true);
    setTextCursor(Cursor);
}

QMimeData* TRichEdit::createMimeDataFromSelection() const
{
    const QTextCursor Cursor = textCursor();
    const int Start = Cursor.selectionStart(), End = Cursor.selectionEnd();
    return NewRtfAndTextData(WriteRtf(Runs(Start, End)), FileTextBetween(Start, End));
}

bool TRichEdit::canInsertFromMimeData(const QMimeData* Source) const
{
    return Source->hasFormat(RtfMimeType()) || Source->hasText();
}

// The coloured paste's own document, and a move inside the control, keep
// their formats: the RTF, else the plain text. Whatever else comes in (a
// paste key, a drop from another program, the middle-click paste of the
// selection) is coloured through FOnForeignText from its plain text, that of
// its RTF when it holds no other, so that no foreign font or size gets in.
void TRichEdit::insertFromMimeData(const QMimeData* Source)
{
    std::string Rtf;
    if (!FPastingClipboard && !FDroppingOwnText && FOnForeignText) {
        const QString Text = PlainTextOf(Source);
        if (!Text.isEmpty())
            Guarded(this, [&] { InsertRuns(ReadRtf(FOnForeignText(Text))); });
    } else if (RtfOf(Source, Rtf))
        InsertRuns(ReadRtf(Rtf));
    else if (Source->hasText())
        InsertPlainFileText(Source->text().toStdU16String());
    ensureCursorVisible();
}

namespace {

bool HasLocalFiles(const QMimeData* Data)
{
    const QList<QUrl> Urls = Data->urls();
    return std::any_of(Urls.begin(), Urls.end(), [](const QUrl& Url) { return Url.isLocalFile(); });
}

} // namespace

void TRichEdit::dragEnterEvent(QDragEnterEvent* Event)
{
    if (FOnFilesDropped && HasLocalFiles(Event->mimeData()))
        Event->acceptProposedAction();
    else
        QPlainTextEdit::dragEnterEvent(Event);
}

void TRichEdit::dragMoveEvent(QDragMoveEvent* Event)
{
    if (FOnFilesDropped && HasLocalFiles(Event->mimeData()))
        Event->acceptProposedAction();
    else
        QPlainTextEdit::dragMoveEvent(Event);
}

void TRichEdit::dropEvent(QDropEvent* Event)
{
    if (FOnFilesDropped && HasLocalFiles(Event->mimeData()) && FOnFilesDropped(Event->mimeData()->urls())) {
        Event->acceptProposedAction();
        return;
    }
    const QScopedValueRollback<bool> Dropping(FDroppingOwnText, Event->source() == this);
    QPlainTextEdit::dropEvent(Event);
}


// Keys that type, Enter, Backspace and Delete are made by the typing runs;
// every other key that changes the text goes through Qt, with no block (an
// empty one still reports a change of the text). So do keys while the
// control takes no typing, and Undo and Redo, which add no step.
void TRichEdit::keyPressEvent(QKeyEvent* Event)
{
    if (FOnPasteKey && Event->matches(QKeySequence::Paste)) {
        FOnPasteKey();
        return;
    }
    FTyping->StepOverJoin(Event);
    if (!isReadOnly() && Event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (!isReadOnly() && Event->matches(QKeySequence::Redo)) {
        redo();
        return;
    }
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(Event);
        return;
    }
    if (!FTyping->Make(Event))
        FTyping->Answer([&] { QPlainTextEdit::keyPressEvent(Event); });
}

void TRichEdit::inputMethodEvent(QInputMethodEvent* Event)
{
    FTyping->Answer([&] { QPlainTextEdit::inputMethodEvent(Event); });
}
