// Window tests of an HTML page under the page colouring: each test has its
// own settings and opens its page from a file, the caret where a "|" stands.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "EditorWindow.h"
#include "Loading.h"
#include "editor/PageColouring.h"
#include "platform/RichEdit.h"
#include "platform/State.h"

class TPageWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        UseOwnSettings(Dir);
        TProgramState::SetValue("View/ClassicColouring", false);
    }

    // Key under [Markwright] in the user's settings file.
    void SetSetting(const QString& Key, const QString& Value)
    {
        SetUserSetting("Markwright/" + Key, Value);
    }

    // Opens Page as an HTML file, its colouring finished, the caret where its
    // "|" stands.
    TRichEdit& Open(QString Page)
    {
        const int Caret = static_cast<int>(Page.indexOf('|'));
        if (Caret >= 0)
            Page.remove(Caret, 1);
        const QString Name = Dir.filePath("page.htm");
        QFile File(Name);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Page.toUtf8());
        File.close();
        W.reset();
        W = std::make_unique<TEditorWindow>(QStringList{Name});
        TRichEdit& Edit = W->Editor();
        WaitForTheLoad(Edit);
        auto* Colouring = Edit.findChild<TPageColouring*>();
        EXPECT_NE(Colouring, nullptr) << "an HTML page takes the page colouring";
        if (Colouring)
            Colouring->Finish();
        Edit.setFocus();
        Edit.SetSelStart(std::max(Caret, 0));
        QCoreApplication::processEvents();
        return Edit;
    }

    // The text with "|" at the caret.
    QString Shown() const
    {
        QString Text = W->Editor().Text();
        return Text.insert(W->Editor().textCursor().position(), '|');
    }

    QTemporaryDir Dir;
    std::unique_ptr<TEditorWindow> W;
};
