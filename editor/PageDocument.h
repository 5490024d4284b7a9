// TPageDocument: one document of the window, shown in a tab of its own: the
// edit control with its line-number margin, the colouring and the help
// attached to it, find and replace on it, the guard on its file, the panel
// of its last check, and its name. The window makes and wires each part; the
// document holds them for as long as its tab lives.
#pragma once

#include <QString>
#include <memory>

class TDocumentGuard;
class TFindReplace;
class TLineNumberArea;
class TLiveColouring;
class TPageCheckPanel;
class TPageColouring;
class TPageCompletion;
class TPageSpelling;
class TPageTagEdits;
class TPageTagHelp;
class TRichEdit;

struct TPageDocument {
    // Takes Editor over: it goes with the document.
    explicit TPageDocument(TRichEdit& Editor);
    // The guard and the panel go before the edit control they watch.
    ~TPageDocument();
    TPageDocument(const TPageDocument&) = delete;
    TPageDocument& operator=(const TPageDocument&) = delete;

    // A new document nobody has changed: the next document opened takes its
    // place rather than a tab beside it.
    bool Untouched() const;

    TRichEdit& Editor;
    // "Untitled" or an absolute path.
    QString FileName = "Untitled";
    // The name the save dialog had last, which Save As proposes.
    QString LastSaveName;
    TLineNumberArea* LineNumbers = nullptr;
    // The classic live colouring, always attached, enabled unless the page
    // colouring colours the document.
    TLiveColouring* Colouring = nullptr;
    // The page colouring while the document is an HTML page under it, and
    // what it brings; each owned by the edit control.
    TPageColouring* PageColouring = nullptr;
    TPageTagHelp* TagHelp = nullptr;
    TPageTagEdits* TagEdits = nullptr;
    TPageCompletion* Completion = nullptr;  // none when the settings turn it off
    TPageSpelling* Spelling = nullptr;
    std::unique_ptr<TFindReplace> FindReplace;
    std::unique_ptr<TDocumentGuard> Guard;
    // The markup's mistakes found by Check Page; none before it first runs.
    TPageCheckPanel* CheckPanel = nullptr;
};
