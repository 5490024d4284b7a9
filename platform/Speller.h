// The spelling checker: Hunspell with a dictionary installed on the system
// (a .aff and a .dic file under /usr/share/hunspell and the like), the
// words this session ignores, and the user's own words, one a line in
// words.txt under the program's data folder, which every window shares and
// which lasts.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;

struct TDictionary {
    QString Language;  // as the files are named: "en_US"
    QString AffPath;
    QString DicPath;
};

// Where dictionaries are looked for: Hunspell's DICPATH, the user's data
// folder, then the system's.
QStringList DictionaryFolders();

// The dictionaries in Folders, by language, each language once (the first
// folder that has it wins).
QList<TDictionary> InstalledDictionaries(const QStringList& Folders = DictionaryFolders());

// The dictionary for Language ("en-US", "en_us", "en", "de-CH"): the one of
// that name, else the one of its first part ("en"), else of that part for
// its own country ("de_DE"; for "en" "en_US"), else the first of that part.
// Empty where none fits.
QString DictionaryLanguageFor(const QString& Language, const QList<TDictionary>& Dictionaries);

// The user's word list.
QString PersonalWordsFile();

class TSpeller {
public:
    // Opens the dictionary for Language from Folders; where none fits,
    // Ok() is false and Error() says why.
    explicit TSpeller(const QString& Language, const QStringList& Folders = DictionaryFolders(),
                      const QString& PersonalFile = PersonalWordsFile());
    ~TSpeller();
    TSpeller(const TSpeller&) = delete;
    TSpeller& operator=(const TSpeller&) = delete;

    bool Ok() const { return FHunspell != nullptr; }
    QString Error() const { return FError; }
    // The dictionary's language ("en_US").
    QString Language() const { return FLanguage; }

    // Whether Word is spelled right, ignored or one of the user's words;
    // always true without a dictionary.
    bool Check(const QString& Word);
    QStringList Suggest(const QString& Word);
    // Takes Word as right until the program ends.
    void Ignore(const QString& Word);
    // Adds Word to the user's list, for this checker and those opened after;
    // false where the list could not be written.
    bool AddToPersonal(const QString& Word);

private:
    std::string Encode(const QString& Word) const;
    QString Decode(const std::string& Bytes) const;

    std::unique_ptr<Hunspell> FHunspell;
    QString FError;
    QString FLanguage;
    QString FPersonalFile;
    bool FLatin1 = false;  // the dictionary is in ISO 8859-1, not UTF-8
    QHash<QString, bool> FKnown;  // words checked so far
};
