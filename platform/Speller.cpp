/*
 * Finds the installed Hunspell dictionaries, picks one for a language, and wraps it with a
 * per-session cache and the user's word list. DictionaryFolders gives the search order,
 * InstalledDictionaries turns it into one entry per language, and DictionaryLanguageFor matches a
 * language tag against those entries. TSpeller's constructor runs all three, then loads the
 * personal file. Words go to Hunspell in the dictionary's own encoding (UTF-8 or ISO 8859-1)
 * through Encode and come back through Decode. FKnown remembers every answer Check gave and every
 * ignored word.
 */
#include "platform/Speller.h"

#include <hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

QStringList DictionaryFolders()
{
    QStringList Folders;
    // Each non-empty colon-separated entry of DICPATH comes first, in the variable's order.
    for (const QString& Folder : qEnvironmentVariable("DICPATH").split(':', Qt::SkipEmptyParts))
        Folders << Folder;
    Folders << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/hunspell";
    Folders << "/usr/share/hunspell" << "/usr/local/share/hunspell" << "/usr/share/myspell/dicts"
            << "/usr/share/myspell";
    return Folders;
}

QList<TDictionary> InstalledDictionaries(const QStringList& Folders)
{
    QList<TDictionary> Dictionaries;
    for (const QString& Folder : Folders) {
        const QDir Dir(Folder);
        // Sorted by name, so the order within a folder is fixed; an .aff without its .dic beside
        // it, or a hyphenation file named hyph_, is no spelling dictionary.
        for (const QFileInfo& Aff : Dir.entryInfoList({"*.aff"}, QDir::Files | QDir::Readable, QDir::Name)) {
            const QString Dic = Aff.absolutePath() + "/" + Aff.completeBaseName() + ".dic";
            if (!QFileInfo::exists(Dic) || Aff.completeBaseName().startsWith("hyph_"))
                continue;
            const QString Language = Aff.completeBaseName();
            bool Known = false;
            // A language already found in an earlier folder is skipped.
            for (const TDictionary& D : Dictionaries)
                Known = Known || D.Language == Language;
            if (!Known)
                Dictionaries.push_back({Language, Aff.absoluteFilePath(), Dic});
        }
    }
    return Dictionaries;
}

namespace {

// "en-US" and "EN_us" both become "en_us", so tags and file names compare alike.
QString Normal(QString Language)
{
    return Language.replace('-', '_').toLower();
}

}  // namespace

QString DictionaryLanguageFor(const QString& Language, const QList<TDictionary>& Dictionaries)
{
    const QString Wanted = Normal(Language.trimmed());
    if (Wanted.isEmpty())
        return {};
    const QString Part = Wanted.section('_', 0, 0);
    // For "de-CH" the tries are de_ch, then de, then de_de, then, below, any de_*; the name
    // returned is the file's own, not the normalised one.
    QStringList Tries = {Wanted, Part, Part + "_" + Part};
    if (Part == "en")
        Tries << "en_us";
    for (const QString& Try : Tries)
        for (const TDictionary& D : Dictionaries)
            if (Normal(D.Language) == Try)
                return D.Language;
    for (const TDictionary& D : Dictionaries)
        if (Normal(D.Language).section('_', 0, 0) == Part)
            return D.Language;
    return {};
}

QString PersonalWordsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/words.txt";
}

TSpeller::TSpeller(const QString& Language, const QStringList& Folders, const QString& PersonalFile)
    : FPersonalFile(PersonalFile)
{
    const QList<TDictionary> Dictionaries = InstalledDictionaries(Folders);
    FLanguage = DictionaryLanguageFor(Language, Dictionaries);
    if (FLanguage.isEmpty()) {
        FError = Dictionaries.isEmpty()
                     ? QStringLiteral("No spelling dictionary is installed (Debian: hunspell-en-us)")
                     : QStringLiteral("No spelling dictionary for \"%1\" is installed").arg(Language);
        return;
    }
    for (const TDictionary& D : Dictionaries)
        if (D.Language == FLanguage) {
            FHunspell = std::make_unique<Hunspell>(QFile::encodeName(D.AffPath).constData(),
                                                   QFile::encodeName(D.DicPath).constData());
            break;
        }
    // The dictionary reports its encoding; anything other than ISO 8859-1 is treated as UTF-8.
    const QString Encoding = QString::fromStdString(FHunspell->get_dict_encoding()).toUpper();
    FLatin1 = Encoding == "ISO8859-1" || Encoding == "ISO-8859-1";
    QFile Personal(FPersonalFile);
    if (Personal.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream In(&Personal);
        In.setEncoding(QStringConverter::Utf8);
        // The personal file is UTF-8 whatever the dictionary's encoding; each non-blank line,
        // trimmed, is added as a word.
        for (QString Line; In.readLineInto(&Line);)
            if (!Line.trimmed().isEmpty())
                FHunspell->add(Encode(Line.trimmed()));
    }
    // The names that the program's own template writes into every new page.
    for (const char* Name : {"Quorvane", "Quorvane's", "Markwright", "Pembrix"})
        FHunspell->add(Name);
}

TSpeller::~TSpeller() = default;

std::string TSpeller::Encode(const QString& Word) const
{
    return FLatin1 ? Word.toLatin1().toStdString() : Word.toStdString();
}

QString TSpeller::Decode(const std::string& Bytes) const
{
    return FLatin1 ? QString::fromLatin1(Bytes.data(), static_cast<qsizetype>(Bytes.size()))
                   : QString::fromStdString(Bytes);
}

bool TSpeller::Check(const QString& Word)
{
    if (!FHunspell)
        return true;
    // A cached answer, from an earlier check or from Ignore, wins over the dictionary.
    const auto Known = FKnown.constFind(Word);
    if (Known != FKnown.constEnd())
        return *Known;
    // A word the dictionary's encoding cannot hold is none of its words.
    const bool Right = (!FLatin1 || QString::fromLatin1(Word.toLatin1()) == Word) && FHunspell->spell(Encode(Word));
    FKnown.insert(Word, Right);
    return Right;
}

QStringList TSpeller::Suggest(const QString& Word)
{
    QStringList Suggestions;
    if (FHunspell)
        for (const std::string& S : FHunspell->suggest(Encode(Word)))
            Suggestions << Decode(S);
    return Suggestions;
}

void TSpeller::Ignore(const QString& Word)
{
    // Overwrites any cached false, so a word found wrong before becomes right.
    FKnown.insert(Word, true);
}

bool TSpeller::AddToPersonal(const QString& Word)
{
    Ignore(Word);
    if (FHunspell)
        FHunspell->add(Encode(Word));
    // The data folder may not exist yet when the first word is added.
    QDir().mkpath(QFileInfo(FPersonalFile).absolutePath());
    QFile Personal(FPersonalFile);
    if (!Personal.open(QIODevice::Append | QIODevice::Text))
        return false;
    const QByteArray Line = Word.toUtf8() + '\n';
    // Appended as UTF-8, as the constructor reads it; a short write counts as failure, though the
    // word stays accepted by this checker.
    return Personal.write(Line) == Line.size();
}
