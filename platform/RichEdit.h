// TRichEdit: the edit control. A QPlainTextEdit whose document holds the text
// with character formats: it lays out only what is shown, so a 10 MB page
// opens and types as fast as a small one, and needs none of QTextEdit's
// tables, frames or images.
//
// It is the front that the window talks to: the file (its bytes, encoding
// and line breaks), the text and the selection, the clipboard, drag and
// print. Behind it, each with its own state: the load in batches
// (LoadSession.h), the typing runs and their undo steps (TypingRuns.h), and
// the document's formats as runs (DocumentRuns.h); the text read by lines
// is the page's reader (PageText.h).
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "base/Classes.h"
#include "base/LineBreaks.h"
#include "base/Rtf.h"

class QPrinter;
class TScreenColours;
class TSyntaxConversion;
class TConversion;
class TLineIndex;
class TLoadSession;
class TPageText;
class TTypingRuns;

// The control's default font: heights in screen pixels, sizes in points,
// converted through the screen's pixels per inch.
struct TTextAttributes {
    QString Name;
    int Size = 0;
};

enum TSearchType : unsigned { stWholeWord = 1, stMatchCase = 2 };
Q_DECLARE_FLAGS(TSearchTypes, TSearchType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSearchTypes)

class TViewZoom;

class TRichEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TRichEdit(QWidget* Parent = nullptr);
    ~TRichEdit() override;

    // Loads FileName through the conversion registered for its extension,
    // read in Encoding, or in the encoding detected when Encoding is null.
    // Raises "Cannot open file %s" or "Failed to Load Stream", the reason on
    // the next line, and leaves the control as it was. Only a regular file
    // is read: a pipe or a device would never end.
    // A coloured page comes in batches: the first one before this returns,
    // the others while the window goes on answering (Loading). Until the
    // last is in, the control takes no typing and keeps no undo steps; the
    // load ends as a load in one piece would end.
    void LoadFromFile(const QString& FileName, const TEncoding* Encoding = nullptr);
    bool Loading() const;
    // The share of the page in, 0 to 1, while Loading.
    double LoadDone() const;
    // The number of lines the page has once whole: blockCount() but while
    // Loading, when the rest of its lines are still to come.
    int PageLineCount() const;
    // The document's lines: a long line is held as several blocks (see
    // LongLines.h), so a block's number is not its line's.
    const TLineIndex& Lines() const { return *FLines; }
    // The page's text, read by lines.
    TPageText Page() const;
    // The rest of the page goes in uncoloured, at once.
    void StopColouring();
    // Puts Text in at the caret, in place of the selection, coloured by
    // Conversion as the page of a file is coloured when it opens: on the
    // stream's thread, in batches that go in while the window answers, with
    // Loading, LoadDone and the signals of a load. It gives what InsertRuns
    // gives with the runs of Conversion's document: one undo step, the caret
    // behind the text. Raises, and changes nothing, when the text cannot be
    // coloured.
    // The text goes in as one undo step of the control's own (LinesStep.h),
    // not one of Qt's for each of its pieces.
    void InsertColouredInBatches(QString Text, std::unique_ptr<TSyntaxConversion> Conversion);
    // Puts the caret at the start of Line, counted from 0, with the line in
    // the middle of the view. A line still to come while Loading is gone to
    // when it comes in, the caret waiting at the end of the text meanwhile,
    // unless the user takes it elsewhere first.
    void GoToLine(int Line);
    // Writes the raw text in plain-text mode (RTF otherwise) in the
    // document's encoding, each line with its own line break, through
    // SaveFileSafely. Raises "Cannot create file %s" with the reason, or
    // EUnsavableCharacter naming the first character that the encoding
    // cannot hold.
    void SaveToFile(const QString& FileName);
    // The bytes that SaveToFile writes in plain-text mode; raises as it does.
    std::string FileBytes() const;
    // The same text in Encoding in place of the document's, each line with
    // its own break: what keeps a document whose encoding cannot hold it all.
    std::string FileBytesIn(const TEncoding& Encoding) const;
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool Value) { FPlainText = Value; }
    // "\r\n" or "\n": the break of most lines of the file loaded last,
    // "\r\n" for a new document. A line that ended otherwise keeps its own.
    const char* LineBreak() const { return FLineBreak; }
    void SetLineBreak(const char* Value);
    // Makes Value the style while every line keeps the break it has: for a
    // document read back from a copy of its text, right after the load,
    // whose style need not be the break of most of its lines.
    void SetLineBreakKeepingLines(const char* Value);
    // Whether some line breaks differ from LineBreak().
    bool MixedLineBreaks() const;
    // The encoding the document is saved in: that of the file loaded last,
    // as detected or chosen, unless set since.
    const TEncoding& Encoding() const { return FEncoding; }
    void SetEncoding(const TEncoding& Value);
    // Why the file loaded last is not read as it says it is, or empty.
    const std::string& LoadNote() const { return FLoadNote; }

    // The whole text, one "\n" per line break, each long line whole.
    QString Text() const;
    // The text of [Start, End), read the same way.
    QString TextBetween(int Start, int End) const;
    // Where the control's position Position falls in Text(): behind it by
    // the separators between the pieces of long lines before it.
    int TextIndexOf(int Position) const;
    // The text between Start and End as the file holds it: a carriage return
    // that ends no line as CR, every line break as "\n".
    QString FileTextBetween(int Start, int End) const;
    int TextLength() const;
    // Where the caret is: the selection's moving end.
    int CaretPosition() const { return textCursor().position(); }
    bool HasSelection() const { return textCursor().hasSelection(); }
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    QString SelText() const;
    // The selection as FileTextBetween gives it.
    QString SelFileText() const;
    void SetSelText(const QString& Value);
    bool Modified() const;
    void SetModified(bool Value);

    // The first match of SearchStr within [StartPos, StartPos + Length)
    // (cut at the end of the text), forward only; -1 when there is none.
    int FindText(const QString& SearchStr, int StartPos, int Length, TSearchTypes Options) const;

    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearSelection();
    bool CanUndo() const;
    bool CanRedo() const;
    // Qt's undo and redo, the caret then where a step of the control's own
    // leaves it. (They hide QPlainTextEdit's; the undo and redo keys come
    // here too.)
    void undo();
    void redo();

    void PrintTo(QPrinter& Printer, const QString& Title);

    TTextAttributes DefAttributes() const;
    // Heights in pixels through the screen's pixels per inch, rounded.
    int HeightOfSize(int Size) const;
    int SizeOfHeight(int Height) const;
    // Keeps the control from painting while a range is re-formatted.
    void HideSelection(bool Hide);

    // Marks drawn over the text (Qt's extra selections): never a format of
    // the document, never an undo step, never in a copy, a print or a file.
    // Each layer is set on its own; a later layer is drawn over an earlier.
    enum class TMarkLayer { CurrentLine, Found, Tags, Spelling, Count };
    void SetMarks(TMarkLayer Layer, QList<QTextEdit::ExtraSelection> Marks);
    const QList<QTextEdit::ExtraSelection>& Marks(TMarkLayer Layer) const;
    // The caret's line, all its pieces, on a background of its own.
    void SetCurrentLineShown(bool Shown);
    // Spaces and tabs drawn as dots and arrows, on the screen only.
    void SetWhiteSpaceShown(bool Shown);
    bool WhiteSpaceShown() const;
    // Enter begins the new line with the blanks that begin the line it
    // splits, up to the caret.
    void SetKeepIndentation(bool Keep);

    // The document as styled runs, and back: what load, copy and paste use.
    std::vector<TRtfRun> Runs(int Start, int End) const;
    void InsertRuns(const std::vector<TRtfRun>& Runs);

    // Text that arrives from outside other than by PasteFromClipboard (a drop
    // from another program, the middle-click paste of the selection) is
    // turned into an RTF document by this, when set, and inserted coloured.
    std::function<std::string(const QString&)> FOnForeignText;
    // Files dropped from a file manager go to this, when set, instead of
    // their names going into the text; it returns whether it took them.
    std::function<bool(const QList<QUrl>&)> FOnFilesDropped;
    // The colouring a file opens with, when set: else the one registered
    // for its extension. None (null) brings the file in through its
    // conversion format, uncoloured.
    std::function<std::unique_ptr<TSyntaxConversion>(const QString&)> FColouringFor;
    // Runs for each of the system's paste keys (Ctrl+V, Shift+Insert), when
    // set, in place of the control's own paste.
    std::function<void()> FOnPasteKey;

    // The view's zoom, the text's own sizes unchanged.
    TViewZoom& Zoom() const { return *FZoom; }

signals:
    // The encoding or the line-break style changed (a load, a choice).
    void DocumentFormatChanged();
    // A load in batches began or ended.
    void LoadingChanged(bool Loading);
    // A batch went in.
    void LoadProgress();
    // A key changed the text, with an undo step: emitted inside the key's
    // edit block, before the change is laid out or reported by textChanged.
    void KeyEdited();

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* Source) const override;
    void insertFromMimeData(const QMimeData* Source) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    // The margin paints beside the text from the layout's own geometry.
    friend class TLineNumberArea;

    // File text typed in, as it would be by keys.
    void InsertPlainFileText(std::u16string_view FileText);
    void FitInsertedLines(int From, int To);
    void InsertConverted(TConversion& Conversion, const std::string& Bytes, const TFileText& File);
    std::string DocumentBytes(int Start, int End) const;
    std::string PlainBytes(int Start, int End, const TEncoding& Encoding) const;

    TLineIndex* FLines = nullptr;  // the document's
    std::unique_ptr<TTypingRuns> FTyping;
    std::unique_ptr<TLoadSession> FLoad;
    TScreenColours* FScreenColours = nullptr;
    TViewZoom* FZoom = nullptr;
    QList<QTextEdit::ExtraSelection> FMarks[static_cast<int>(TMarkLayer::Count)];
    bool FCurrentLineShown = false;
    void MarkCurrentLine();
    bool FPlainText = false;
    bool FPastingClipboard = false;
    bool FDroppingOwnText = false;
    const char* FLineBreak = "\r\n";
    TEncoding FEncoding = Utf8Encoding();
    std::string FLoadNote;
    int FStepCaret = -1;  // where an undo or redo of a step of the control's own left the caret
};

// The refusal to save a character that the document's encoding cannot hold.
class EUnsavableCharacter : public Exception {
public:
    using Exception::Exception;
};
