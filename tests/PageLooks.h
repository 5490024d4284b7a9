// The looks of a page in the edit control, and those of a fresh load of the
// bytes it would save: after any edit the two are equal.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Loading.h"
#include "base/Rtf.h"
#include "colour/RtfConv.h"
#include "platform/RichEdit.h"

inline std::unique_ptr<TSyntaxConversion> PageConversion(const QString&)
{
    return FindColouringFormat("page")();
}

// Bytes written to a file of Dir named Name, whose path it gives.
inline QString Written(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
    const QString Path = Dir.filePath(Name);
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
    File.write(Bytes);
    return Path;
}

// The runs of a control's whole text, without the font's name, which is the
// control's own and no part of a colouring.
inline std::vector<TRtfRun> LooksOf(const TRichEdit& Edit)
{
    std::vector<TRtfRun> Runs = Edit.Runs(0, Edit.TextLength());
    for (TRtfRun& Run : Runs)
        Run.Format.FontName.clear();
    return Runs;
}

// The looks of every character of a fresh load of the bytes that Edit saves.
inline std::vector<TRtfRun> FreshLooks(const QTemporaryDir& Dir, const TRichEdit& Edit)
{
    const std::string Bytes = Edit.FileBytes();
    const QString Name = Written(Dir, "fresh.htm", QByteArray::fromStdString(Bytes));
    TRichEdit Fresh;
    Fresh.FColouringFor = PageConversion;
    Fresh.LoadFromFile(Name, &Edit.Encoding());
    WaitForTheLoad(Fresh);
    return LooksOf(Fresh);
}


// Where the looks of two runs part, told in a line.
inline std::string Parting(const std::vector<TRtfRun>& Got, const std::vector<TRtfRun>& Fresh)
{
    size_t At = 0;
    for (size_t I = 0; I < std::min(Got.size(), Fresh.size()); ++I) {
        if (!(Got[I] == Fresh[I])) {
            const auto Show = [](const TRtfRun& Run) {
                return "\"" + QString::fromStdU16String(Run.Text).left(30).replace(u'\n', u'|').toStdString() +
                       "\" colour " + std::to_string(Run.Format.Color.Red) + "," +
                       std::to_string(Run.Format.Color.Green) + "," + std::to_string(Run.Format.Color.Blue) +
                       (Run.Format.Bold ? " bold" : "") + (Run.Format.Italic ? " italic" : "") + " size " +
                       std::to_string(Run.Format.HalfPoints) + " " + Run.Format.FontName +
                       (Run.Format.Underline ? " underlined" : "");
            };
            return "run " + std::to_string(I) + " at " + std::to_string(At) + ": shown " + Show(Got[I]) +
                   ", fresh " + Show(Fresh[I]);
        }
        At += Got[I].Text.size();
    }
    return "runs " + std::to_string(Got.size()) + " against " + std::to_string(Fresh.size());
}

