// Recovery of generated pages: for every page and every run of edits, an
// editor killed with SIGKILL once its recovery copy is written gives the
// next start back the document it held: the same file text (each line's own
// break, lone CRs, characters its encoding lacks) and the same encoding.
//
// The pages are built from pieces: short and 4 KB lines, CR LF and LF mixed,
// lone CRs, no final line break, tabs and NBSP, characters beyond code page
// 1252, in code page 1252, UTF-8 with and without a byte order mark, UTF-16
// LE and BE, UTF-16 without a byte order mark, and KOI8-R. MARKWRIGHT_RECOVERY_CASES sets how many run (40 by default),
// MARKWRIGHT_RECOVERY_SEED the first seed.
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <random>

#include "Loading.h"
#include "editor/DocumentGuard.h"
#include "editor/Markwright.h"
#include "platform/Dialogs.h"

namespace {

using TRandom = std::mt19937;

int Below(TRandom& Random, int Limit)
{
    return std::uniform_int_distribution<int>(0, Limit - 1)(Random);
}

template <size_t N>
const char* OneOf(TRandom& Random, const char* const (&Pieces)[N])
{
    return Pieces[Below(Random, static_cast<int>(N))];
}

const char* const AsciiPieces[] = {"<p>", "</p>", "text ", "a b", "\t", "&amp;", "<!-- note -->", "<a href=\"x\">",
                                   "</a>", " ", "word", "<br>"};
const char* const Cp1252Pieces[] = {"caf\u00e9", "\u20ac5", "\u00a0", "\u00fcber"};
const char* const CyrillicPieces[] = {"\u0416", "\u041f\u0440\u0438\u0432\u0435\u0442", "\u0420"};
const char* const BeyondPieces[] = {"\u2192", "\U0001F600", "\u4e2d"};

struct TPageKind {
    const char* Encoding;  // as EncodingOfName knows it
    bool Cp1252Pieces, CyrillicPieces, BeyondPieces;
    const char* Declaration;  // first line, so that the page opens in its encoding
    bool Bom = true;          // for UTF-16
};

const TPageKind PageKinds[] = {
    {"windows-1252", true, false, false, ""},
    {"utf-8", true, true, true, ""},
    {"utf-16le", true, true, true, ""},
    {"utf-16be", true, true, true, ""},
    {"utf-16le", false, false, false, "<html><head><title>UTF-16 without a byte order mark</title></head>", false},
    {"koi8-r", false, true, false, "<meta charset=\"koi8-r\">"},
};

// A page's text, as the file holds it.
QString PageText(TRandom& Random, const TPageKind& Kind)
{
    QString Text = Kind.Declaration;
    const int Lines = 1 + Below(Random, 12);
    const bool CrLfMostly = Below(Random, 2) == 0;
    for (int Line = 0; Line < Lines; ++Line) {
        if (!Text.isEmpty() || Line > 0)
            Text += Below(Random, 5) == 0 ? (CrLfMostly ? "\n" : "\r\n") : (CrLfMostly ? "\r\n" : "\n");
        const int Pieces = Below(Random, 8) == 0 ? 700 : Below(Random, 8);
        for (int Piece = 0; Piece < Pieces; ++Piece) {
            switch (Below(Random, 10)) {
            case 0:
                if (Kind.Cp1252Pieces)
                    Text += QString::fromUtf8(OneOf(Random, Cp1252Pieces));
                break;
            case 1:
                if (Kind.CyrillicPieces)
                    Text += QString::fromUtf8(OneOf(Random, CyrillicPieces));
                break;
            case 2:
                if (Kind.BeyondPieces)
                    Text += QString::fromUtf8(OneOf(Random, BeyondPieces));
                break;
            case 3:
                Text += "x\ry";  // a CR that ends no line
                break;
            default:
                Text += OneOf(Random, AsciiPieces);
            }
        }
    }
    if (Below(Random, 2) == 0)
        Text += CrLfMostly ? "\r\n" : "\n";
    return Text;
}

// Edits as the child makes them: where to put the caret (a share of the
// text), what to type, erase, undo.
QJsonArray Edits(TRandom& Random)
{
    QJsonArray Result;
    const char* const Typed[] = {"a", "<b>", " ", "\u0420", "\u00e9", "\U0001F600", "\u20ac", "\t", "\u2192"};
    const int Count = 1 + Below(Random, 8);
    for (int I = 0; I < Count; ++I) {
        QJsonObject Edit;
        switch (Below(Random, 6)) {
        case 0:
            Edit["move"] = Below(Random, 1001) / 1000.0;
            break;
        case 1:
            Edit["erase"] = 1 + Below(Random, 3);
            break;
        case 2:
            Edit["enter"] = true;
            break;
        case 3:
            Edit["undo"] = true;
            break;
        default:
            Edit["type"] = QString::fromUtf8(Typed[Below(Random, std::size(Typed))]);
        }
        Result.append(Edit);
    }
    // At least one change stays.
    Result.append(QJsonObject{{"type", QString::fromUtf8("\u0416")}});
    return Result;
}

void Press(QWidget& Widget, int Key, Qt::KeyboardModifiers Modifiers, const QString& Text)
{
    QKeyEvent Down(QEvent::KeyPress, Key, Modifiers, Text);
    QApplication::sendEvent(&Widget, &Down);
    QKeyEvent Up(QEvent::KeyRelease, Key, Modifiers, Text);
    QApplication::sendEvent(&Widget, &Up);
}

void Apply(TRichEdit& Editor, const QJsonArray& Edits)
{
    Editor.setFocus();
    for (const QJsonValue& Value : Edits) {
        const QJsonObject Edit = Value.toObject();
        if (Edit.contains("move")) {
            // Where a click could put the caret: never between the halves
            // of a character.
            int Position = static_cast<int>(Edit["move"].toDouble() * Editor.TextLength());
            if (Editor.document()->characterAt(Position).isLowSurrogate())
                ++Position;
            Editor.SetSelStart(Position);
        }
        else if (Edit.contains("erase"))
            for (int I = 0; I < Edit["erase"].toInt(); ++I)
                Press(Editor, Qt::Key_Backspace, Qt::NoModifier, "\b");
        else if (Edit.contains("enter"))
            Press(Editor, Qt::Key_Return, Qt::NoModifier, "\r");
        else if (Edit.contains("undo"))
            Press(Editor, Qt::Key_Z, Qt::ControlModifier, "");
        else
            Press(Editor, Qt::Key_unknown, Qt::NoModifier, Edit["type"].toString());
    }
}

// What the restart must give back.
QString StateOf(const TRichEdit& Editor)
{
    TEncoding Utf16;
    EncodingOfName("utf-16le", Utf16);
    return QString("%1%2 %3 %4")
        .arg(QString::fromStdString(Editor.Encoding().DisplayName()).replace(' ', '_'),
             Editor.Encoding().Bom ? "+BOM" : "",
             QString(Editor.LineBreak()) == "\n" ? "LF" : "CRLF",
             QString::fromLatin1(QByteArray::fromStdString(Editor.FileBytesIn(Utf16)).toHex()));
}

} // namespace

// The editor in a process of its own: opens the page, makes the edits, waits
// for its recovery copy, says what it holds and waits to be killed. Run by
// the test below, never on its own.
TEST(RecoveryProperty, DISABLED_ChildEditsAndIsKilled)
{
    qputenv("XDG_STATE_HOME", qgetenv("MARKWRIGHT_TEST_STATE"));
    SetMessageHook([](const QString&, const QString&) { return QMessageBox::Cancel; });
    THtmlForm Form({qEnvironmentVariable("MARKWRIGHT_TEST_PAGE")});
    Form.show();
    QTest::qWait(50);
    WaitForTheLoad(Form.Editor());
    Form.Guard().RecoveryTimer().setInterval(10);
    Apply(Form.Editor(), QJsonDocument::fromJson(qgetenv("MARKWRIGHT_TEST_EDITS")).array());
    if (!Form.Editor().Modified())
        Press(Form.Editor(), Qt::Key_unknown, Qt::NoModifier, "!");
    QTest::qWait(100);
    std::printf("state %s\n", StateOf(Form.Editor()).toUtf8().constData());
    std::fflush(stdout);
    QTest::qWait(60000);
}

TEST(RecoveryProperty, AKilledEditorsDocumentComesBackAsItWas)
{
    QTemporaryDir Dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Dir.filePath("system"));
    const int Cases = qEnvironmentVariableIsSet("MARKWRIGHT_RECOVERY_CASES")
                          ? qEnvironmentVariableIntValue("MARKWRIGHT_RECOVERY_CASES")
                          : 40;
    const unsigned FirstSeed = qEnvironmentVariableIsSet("MARKWRIGHT_RECOVERY_SEED")
                                   ? static_cast<unsigned>(qEnvironmentVariableIntValue("MARKWRIGHT_RECOVERY_SEED"))
                                   : 2112u;
    QStringList Messages;
    SetMessageHook([&Messages](const QString& Caption, const QString& Message) {
        Messages << Caption + ": " + Message;
        return QMessageBox::Yes;
    });
    int Ran = 0;
    for (int Case = 0; Case < Cases; ++Case) {
        const unsigned Seed = FirstSeed + static_cast<unsigned>(Case);
        SCOPED_TRACE(Seed);
        TRandom Random(Seed);
        const TPageKind& Kind = PageKinds[Below(Random, std::size(PageKinds))];
        TEncoding Encoding;
        ASSERT_TRUE(EncodingOfName(Kind.Encoding, Encoding));
        Encoding.Bom = Encoding.IsUtf16() && Kind.Bom;
        const std::u16string Text = PageText(Random, Kind).toStdU16String();
        std::string Bytes;
        size_t Bad = 0;
        ASSERT_TRUE(EncodeText(Text, Encoding, Bytes, Bad)) << Kind.Encoding << " at " << Bad;
        if (Encoding.Kind == TEncodingKind::Utf8 && Below(Random, 2) == 0)
            Bytes = "\xef\xbb\xbf" + Bytes;
        const QString Page = Dir.filePath(QString("page%1.htm").arg(Seed));
        {
            QFile File(Page);
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            File.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
        }
        const QJsonArray Made = Edits(Random);

        QProcess Child;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("MARKWRIGHT_TEST_PAGE", Page);
        Environment.insert("MARKWRIGHT_TEST_STATE", qEnvironmentVariable("XDG_STATE_HOME"));
        Environment.insert("MARKWRIGHT_TEST_EDITS", QString::fromUtf8(QJsonDocument(Made).toJson(QJsonDocument::Compact)));
        Child.setProcessEnvironment(Environment);
        Child.start(QApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=RecoveryProperty.DISABLED_ChildEditsAndIsKilled"});
        QByteArray Out;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Out += Child.readAllStandardOutput();
                const qsizetype State = Out.indexOf("\nstate ");
                return (State >= 0 && Out.indexOf('\n', State + 1) > 0) || Child.state() == QProcess::NotRunning;
            },
            30000));
        const auto Case = [&] {
            return std::string(Kind.Encoding) + " page: " + QByteArray::fromStdString(Bytes).toHex().toStdString() +
                   "\nedits " + QJsonDocument(Made).toJson(QJsonDocument::Compact).toStdString();
        };
        ASSERT_EQ(Child.state(), QProcess::Running) << Out.toStdString() << Case();
        ::kill(static_cast<pid_t>(Child.processId()), SIGKILL);
        ASSERT_TRUE(Child.waitForFinished(10000));
        const qsizetype State = Out.indexOf("\nstate ") + 1;
        const QByteArray Line = Out.mid(State, Out.indexOf('\n', State) - State);
        ASSERT_TRUE(Line.startsWith("state ")) << Out.toStdString();
        const QString Held = QString::fromUtf8(Line.mid(6));

        Messages.clear();
        THtmlForm Form({Page});
        Form.show();
        QTest::qWait(50);
        WaitForTheLoad(Form.Editor());
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_EQ(StateOf(Form.Editor()).toStdString(), Held.toStdString()) << Case();
        EXPECT_TRUE(Form.Editor().Modified());
        Form.Editor().SetModified(false);
        ++Ran;
    }
    SetMessageHook(nullptr);
    std::printf("%d generated pages recovered after SIGKILL\n", Ran);
}
