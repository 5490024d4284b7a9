// The windows of the editor as the program makes them at start-up, for the
// tests of the editing commands, with the helpers that set up a document and
// read its character formats back.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "commands/STagDlg.h"
#include "editor/Markwright.h"
#include "editor/Template.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"

inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

// Every message box is answered with Answer and recorded as "Caption: Message".
class TEditorWindow {
public:
    explicit TEditorWindow(const QStringList& Arguments = {})
    {
        SetMessageHook([this](const QString& Caption, const QString& Message) {
            Messages << Caption + ": " + Message;
            return Answer;
        });
        Form = std::make_unique<THtmlForm>(Arguments);
        Form->show();
        Form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    ~TEditorWindow()
    {
        SetMessageHook(nullptr);
    }

    TRichEdit& Editor() const { return Form->Editor(); }

    std::unique_ptr<THtmlForm> Form;
    QStringList Messages;
    QMessageBox::StandardButton Answer = QMessageBox::Ok;
};

// The settings files of a folder of the test's own, so that no test reads
// the user's or another test's.
inline void UseOwnSettings(const QTemporaryDir& Dir)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Dir.filePath("system"));
}

// Key ("Group/Name") in the user's settings file, as a person would write it.
inline void SetUserSetting(const QString& Key, const QVariant& Value)
{
    QSettings Settings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools");
    Settings.setValue(Key, Value);
    Settings.sync();
}

// New and Open replace the document after asking, as in a single-document
// editor, in the settings the test has chosen.
inline void ChooseOneDocumentPerWindow()
{
    SetUserSetting("Markwright/OneDocumentPerWindow", true);
}

// The caption as the desktop shows it: "[*]" stands for "*" while there are
// unsaved changes, and for nothing otherwise.
inline QString ShownCaption(const QWidget& Window)
{
    return Window.windowHandle() ? Window.windowHandle()->title() : QString();
}

// A format that none of the editor's own renderings gives: red, italic,
// 14 points. A character that keeps it was not re-formatted.
inline QTextCharFormat MarkerFormat()
{
    QTextCharFormat Format;
    Format.setForeground(QColor(255, 0, 0));
    Format.setFontItalic(true);
    Format.setFontPointSize(14);
    return Format;
}

// Replaces the document by Text in the marker format, without running the
// editor's change handling and without an undo step; the caret goes to Caret
// and the document counts as unmodified.
inline void SetDocument(TRichEdit& Editor, const QString& Text, int Caret)
{
    {
        const QSignalBlocker Quiet(Editor);
        Editor.document()->setUndoRedoEnabled(false);
        Editor.clear();
        QTextCursor Cursor(Editor.document());
        Cursor.insertText(Text, MarkerFormat());
        Editor.document()->setUndoRedoEnabled(true);
    }
    Editor.SetSelStart(Caret);
    Editor.SetModified(false);
}

inline void Select(TRichEdit& Editor, int Start, int Length)
{
    Editor.SetSelStart(Start);
    Editor.SetSelLength(Length);
}

// The format of the character at Position, as "bold 9 #800080": weight,
// italic, size in points (0: not set), colour ("auto": the text colour).
inline QString FormatAt(const TRichEdit& Editor, int Position)
{
    const QTextBlock Block = Editor.document()->findBlock(Position);
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (!Fragment.contains(Position))
            continue;
        const QTextCharFormat F = Fragment.charFormat();
        QStringList Parts;
        Parts << (F.fontWeight() >= QFont::Bold ? "bold" : "normal");
        if (F.fontItalic())
            Parts << "italic";
        Parts << QString::number(F.fontPointSize());
        Parts << (F.foreground().style() == Qt::NoBrush ? QString("auto") : F.foreground().color().name());
        return Parts.join(' ');
    }
    return "line break";
}

// The formats that the editor gives, one letter each.
struct TFormatCode {
    char Code;
    const char* Format;
};
inline constexpr TFormatCode FormatCodes[] = {
    {'M', "normal italic 14 #ff0000"},  // the marker: not re-formatted
    {'P', "normal 10 auto"},            // plain text
    {'t', "bold 9 auto"},               // a tag typed into plain text
    {'T', "bold 9 #ff0000"},            // a tag that kept the marker's colour
    {'S', "bold 9 #800080"},            // a special tag
    {'E', "normal 10 #008000"},         // an entity
    {'C', "normal italic 10 #000080"},  // a comment or declaration
    {'|', "line break"},
};

// The document's formats, one code per character; "?" for a format without
// a code, which Formats then spells out.
inline QString Codes(const TRichEdit& Editor)
{
    QString Result;
    for (int I = 0; I < Editor.TextLength(); ++I) {
        const QString Format = FormatAt(Editor, I);
        QChar Code = u'?';
        for (const TFormatCode& Known : FormatCodes)
            if (Format == Known.Format)
                Code = QChar(Known.Code);
        Result += Code;
    }
    return Result;
}

inline QString Formats(const TRichEdit& Editor)
{
    QStringList Lines;
    for (int I = 0; I < Editor.TextLength(); ++I)
        Lines << QString("%1: %2").arg(I).arg(FormatAt(Editor, I));
    return Lines.join('\n');
}

// Types Keys into the editor: "\b" is Backspace, "\x7f" Delete, "\x1c" and
// "\x1d" the left and right arrow keys, "\n" Enter; anything else its key.
inline void Type(TRichEdit& Editor, const QString& Keys)
{
    for (const QChar C : Keys) {
        switch (C.unicode()) {
        case u'\b':
            QTest::keyClick(&Editor, Qt::Key_Backspace);
            break;
        case 0x7f:
            QTest::keyClick(&Editor, Qt::Key_Delete);
            break;
        case 0x1c:
            QTest::keyClick(&Editor, Qt::Key_Left);
            break;
        case 0x1d:
            QTest::keyClick(&Editor, Qt::Key_Right);
            break;
        case u'\n':
            QTest::keyClick(&Editor, Qt::Key_Return);
            break;
        default:
            QTest::keyClicks(&Editor, QString(C));
        }
    }
}

inline bool ClipboardHasRtf()
{
    const QMimeData* Data = QApplication::clipboard()->mimeData();
    return Data && Data->hasFormat(RtfMimeType());
}
