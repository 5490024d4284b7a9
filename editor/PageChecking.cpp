// The window's side of checking a page: the spelling's language and its
// menu of dictionaries, and Check Page after a save.
#include <QAction>
#include <QActionGroup>
#include <QLocale>
#include <QMenu>

#include "editor/Markwright.h"
#include "editor/PageDocument.h"
#include "editor/PageSpelling.h"
#include "platform/PageText.h"
#include "platform/Settings.h"
#include "platform/Speller.h"

namespace {

// Every setting in this file is read and written under this one section: SpellingLanguage and
// CheckOnSave.
const char* const Group = "Markwright";

// "English (United States) [en_US]"; the name alone where Qt does not know
// the language.
QString DictionaryCaption(const QString& Language)
{
    const QLocale Locale(Language);
    // The name alone is returned when Qt maps it to no language, or to a language whose code it
    // does not begin with.
    if (Locale.language() == QLocale::C || !Language.startsWith(QLocale::languageToCode(Locale.language())))
        return Language;
    QString Caption = QLocale::languageToString(Locale.language());
    // A territory is added only when the name has a region part, so "de" gives "German [de]" and
    // "de_AT" adds the country.
    if (Language.contains('_') || Language.contains('-'))
        Caption += " (" + QLocale::territoryToString(Locale.territory()) + ")";
    return Caption + " [" + Language + "]";
}

// The C locale's language is English.
QString DesktopLanguage()
{
    return QLocale::system().language() == QLocale::C ? QString("en_US") : QLocale::system().name();
}

bool IsOn(const QString& Value)
{
    // Matched trimmed and in any case; an unset or empty value, or any other word, counts as off.
    const QString V = Value.trimmed().toLower();
    return V == "on" || V == "true" || V == "1" || V == "yes";
}

} // namespace

QString THtmlForm::SpellingLanguage(const TPageDocument& Doc, QString& Why) const
{
    // FDictionaryFolders, when set, replaces the usual dictionary folders.
    const QList<TDictionary> Installed = InstalledDictionaries(FDictionaryFolders ? FDictionaryFolders() : DictionaryFolders());
    if (Installed.isEmpty()) {
        Why = tr("Spelling is off: no Hunspell dictionary is installed (Debian: hunspell-en-us or another hunspell-* package)");
        return {};
    }
    // The page's language is read from its first 20,000 characters at most.
    const QString Page = TPageSpelling::PageLanguage(Doc.Editor.Page().TextBetween(0, std::min(Doc.Editor.TextLength(), 20000)));
    const QString Chosen = ReadSetting(Group, "SpellingLanguage").trimmed();
    const QString Desktop = DesktopLanguage();
    // A page that says "en" is in any English: in the one chosen, if it is.
    const QString ForPage = DictionaryLanguageFor(Page, Installed);
    const QString ForChoice = DictionaryLanguageFor(Chosen, Installed);
    // E.g. the page says "en", the choice is "en_GB" and both have dictionaries: the page's "en"
    // maps to an English dictionary, the choice's prefix "en" matches it, so "en_GB" is used. A
    // page saying "en-US" skips this and keeps its own.
    if (!ForPage.isEmpty() && !ForChoice.isEmpty() && !Page.contains('-') && !Page.contains('_')
        && ForPage.section('_', 0, 0).compare(ForChoice.section('_', 0, 0), Qt::CaseInsensitive) == 0)
        return ForChoice;
    // The first of the page's language, the chosen one and the desktop's that has a dictionary
    // wins.
    for (const QString& Asked : {Page, Chosen, Desktop})
        if (const QString Language = DictionaryLanguageFor(Asked, Installed); !Language.isEmpty())
            return Language;
    Why = tr("Spelling is off: no dictionary for \"%1\" is installed; choose one in View > Spelling Language")
              .arg(Chosen.isEmpty() ? Desktop : Chosen);
    return {};
}

void THtmlForm::CreateSpellingLanguageMenu()
{
    QAction* Item = Action("ViewSpellingLanguage1");
    auto* Menu = new QMenu(Item->text(), this);
    Menu->setObjectName("ViewSpellingLanguageMenu1");
    Item->setMenu(Menu);
    connect(Menu, &QMenu::aboutToShow, this, &THtmlForm::FillSpellingLanguageMenu);
    // Filled once now, and again each time the menu is about to show.
    FillSpellingLanguageMenu();
}

// Filled anew as it opens: a dictionary may have been installed meanwhile.
void THtmlForm::FillSpellingLanguageMenu()
{
    QMenu* Menu = Action("ViewSpellingLanguage1")->menu();
    Menu->clear();
    // clear() removes the actions but not their old group, which is a child of the menu; it is
    // deleted so groups do not pile up.
    for (QActionGroup* Old : Menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        delete Old;
    QList<TDictionary> Installed = InstalledDictionaries(FDictionaryFolders ? FDictionaryFolders() : DictionaryFolders());
    if (Installed.isEmpty()) {
        Menu->addAction(tr("No dictionaries are installed"))->setEnabled(false);
        return;
    }
    std::sort(Installed.begin(), Installed.end(),
              [](const TDictionary& A, const TDictionary& B) { return A.Language < B.Language; });
    // The setting as mapped to an installed dictionary, so the row checked is the dictionary that
    // is actually used.
    const QString Chosen = DictionaryLanguageFor(ReadSetting(Group, "SpellingLanguage"), Installed);
    auto* Choices = new QActionGroup(Menu);
    const auto Add = [&](const QString& Caption, const QString& Language) {
        QAction* Choice = Menu->addAction(Caption);
        Choice->setCheckable(true);
        Choice->setChecked(Language == Chosen);
        Choice->setData(Language);
        Choices->addAction(Choice);
        connect(Choice, &QAction::triggered, this, [this, Language] { ChooseSpellingLanguage(Language); });
    };
    // The desktop's entry stores an empty language, which the lookup then passes over for the
    // desktop's own.
    Add(tr("The &Desktop's Language (%1)").arg(DesktopLanguage()), QString());
    Menu->addSeparator();
    for (const TDictionary& D : Installed)
        Add(DictionaryCaption(D.Language), D.Language);
}

// The choice is for pages that do not name their language: one whose
// <html lang> has a dictionary keeps it.
void THtmlForm::ChooseSpellingLanguage(const QString& Language)
{
    WriteSetting(Group, "SpellingLanguage", Language);
    // Turning spelling on through its action attaches it; when it is already on, each document is
    // attached again so the new choice takes effect.
    if (!Action("ViewSpelling1")->isChecked())
        Action("ViewSpelling1")->trigger();
    else
        ForEachDocument([this](TPageDocument& Doc) { AttachSpelling(Doc); });
    // With no spelling on the current document there is nothing to report.
    if (!FDoc->Spelling)
        return;
    const QString Used = FDoc->Spelling->Speller().Language();
    // A chosen language that differs from the one used means the page's lang attribute won.
    if (!Language.isEmpty() && Used != Language)
        ShowNote(tr("This page names its language: it is spelled in %1").arg(Used));
    else
        ShowNote(tr("Spelling in %1").arg(DictionaryCaption(Used)));
}

void THtmlForm::CheckAfterSave(QObject* Sender)
{
    // "CheckOnSave=on" under [Markwright].
    if (Sender != this && IsOn(ReadSetting(Group, "CheckOnSave")))
        ToolsCheckPage1Execute(nullptr);
}
