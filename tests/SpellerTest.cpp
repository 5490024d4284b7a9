// The spelling checker over Hunspell: the installed dictionary for a page's
// language, words it knows and does not, its suggestions, the user's own
// words that last, and no dictionary said, not a crash.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Speller.h"

namespace {

TEST(Speller, KnowsWordsOfTheInstalledDictionary)
{
    QTemporaryDir Dir;
    // The tag "en-US" is asked for, and Language() reports the dictionary's own name, "en_US". The
    // personal word list lives in the temporary folder, so the test never touches the user's own
    // words.
    TSpeller Speller("en-US", DictionaryFolders(), Dir.filePath("words.txt"));
    ASSERT_TRUE(Speller.Ok()) << Speller.Error().toStdString() << " (Debian: hunspell-en-us)";
    EXPECT_EQ(Speller.Language(), "en_US");
    for (const char* Right : {"hello", "world", "Hello", "don't", "cafe"})
        EXPECT_TRUE(Speller.Check(QString::fromUtf8(Right))) << Right;
    for (const char* Wrong : {"helo", "wrold", "recieve", "teh", "mispeled"})
        EXPECT_FALSE(Speller.Check(Wrong)) << Wrong;
    EXPECT_TRUE(Speller.Suggest("recieve").contains("receive"));
    EXPECT_TRUE(Speller.Suggest("wrold").contains("world"));
}

struct TLanguageCase {
    const char* Asked;
    const char* Chosen;  // "" where none fits
};

TEST(Speller, ChoosesTheDictionaryForALanguage)
{
    const QList<TDictionary> Installed = {
        {"de_AT", "", ""}, {"de_DE", "", ""}, {"en_GB", "", ""}, {"en_US", "", ""}, {"fr", "", ""}, {"pt_BR", "", ""}};
    // Case does not matter, "-" and "_" are the same, and spaces around the tag are trimmed. A
    // matching region wins, as de-AT gives de_AT. A bare language or an unlisted region takes
    // another dictionary of that language, as en and en-AU give en_US, de-CH gives de_DE, fr-CA
    // gives fr and pt gives pt_BR. A language with no dictionary, or an empty tag, gives "".
    const TLanguageCase Cases[] = {
        {"en-US", "en_US"}, {"en_us", "en_US"}, {"EN-GB", "en_GB"}, {"en", "en_US"}, {"en-AU", "en_US"},
        {"de", "de_DE"},    {"de-CH", "de_DE"}, {"de-AT", "de_AT"}, {"fr-CA", "fr"},  {"pt", "pt_BR"},
        {"nl", ""},         {"", ""},           {" en ", "en_US"},
    };
    for (const TLanguageCase& Case : Cases)
        EXPECT_EQ(DictionaryLanguageFor(Case.Asked, Installed), Case.Chosen) << Case.Asked;
}

TEST(Speller, KeepsTheUsersWordsAcrossCheckers)
{
    QTemporaryDir Dir;
    const QString Words = Dir.filePath("sub/words.txt");  // its folder made when needed
    {
        TSpeller Speller("en_US", DictionaryFolders(), Words);
        ASSERT_TRUE(Speller.Ok());
        EXPECT_FALSE(Speller.Check("Markwrite"));
        EXPECT_TRUE(Speller.AddToPersonal("Markwrite"));
        EXPECT_TRUE(Speller.Check("Markwrite"));
        const QString Greeting = QString::fromUtf8("Grüße");
        EXPECT_FALSE(Speller.Check(Greeting));
        EXPECT_TRUE(Speller.AddToPersonal(Greeting));
        Speller.Ignore("Quorvanic");
        EXPECT_TRUE(Speller.Check("Quorvanic"));
    }
    TSpeller Later("en_US", DictionaryFolders(), Words);
    EXPECT_TRUE(Later.Check("Markwrite"));
    EXPECT_TRUE(Later.Check(QString::fromUtf8("Grüße")));
    // Ignore adds nothing to the file, which holds the added words one per line in the order they
    // were added.
    EXPECT_FALSE(Later.Check("Quorvanic"));  // ignored for that session only
    QFile File(Words);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), "Markwrite\nGrüße\n");
}

TEST(Speller, SaysWhenNoDictionaryFits)
{
    QTemporaryDir Empty;
    TSpeller None("en_US", {Empty.path()}, Empty.filePath("words.txt"));
    EXPECT_FALSE(None.Ok());
    EXPECT_TRUE(None.Error().contains("No spelling dictionary")) << None.Error().toStdString();
    // With no dictionary, every word passes and nothing is suggested, so no word is marked. The
    // error names the language that was asked for.
    EXPECT_TRUE(None.Check("anyword"));
    EXPECT_TRUE(None.Suggest("anyword").isEmpty());

    TSpeller Other("xx-YY", DictionaryFolders(), Empty.filePath("words.txt"));
    EXPECT_FALSE(Other.Ok());
    EXPECT_TRUE(Other.Error().contains("xx-YY")) << Other.Error().toStdString();
}

TEST(Speller, FindsDictionariesByTheirFiles)
{
    QTemporaryDir Dir;
    // hyph_de has both files and is still not found, so hyphenation files are not taken as
    // dictionaries.
    for (const char* Name : {"en_US.aff", "en_US.dic", "fr.aff", "hyph_de.aff", "hyph_de.dic", "it.dic"}) {
        QFile F(Dir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    QStringList Found;
    for (const TDictionary& D : InstalledDictionaries({Dir.path()}))
        Found << D.Language;
    EXPECT_EQ(Found, QStringList{"en_US"});  // fr has no .dic, it no .aff
}

}  // namespace

// A new page starts from the program's template, whose comment names the
// program and its makers: no word of it is underlined.
TEST(Speller, KnowsTheNamesThatTheProgramsTemplateWrites)
{
    QTemporaryDir Dir;
    TSpeller Speller("en_US", DictionaryFolders(), Dir.filePath("words.txt"));
    ASSERT_TRUE(Speller.Ok()) << Speller.Error().toStdString();
    for (const char* Name : {"Quorvane", "Quorvane's", "Markwright", "Pembrix"})
        EXPECT_TRUE(Speller.Check(Name)) << Name;
    // The names are matched exactly: one extra letter is wrong again.
    EXPECT_FALSE(Speller.Check("Pembrixx"));
}
