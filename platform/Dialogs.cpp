/*
 * Every message box goes through Show, which either hands caption and message to the installed
 * hook or runs a modal QMessageBox, so a test's hook answers all the dialog functions alike. The
 * hook lives in a function-local static made on first use. Guarded turns a std::exception from a
 * handler into ShowException's box under the application's name.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <exception>


namespace {

TMessageHook& Hook()
{
    static TMessageHook Installed;
    return Installed;
}

QMessageBox::StandardButton Show(QWidget* Parent, QMessageBox::Icon Icon, const QString& Caption,
                                 const QString& Message, QMessageBox::StandardButtons Buttons)
{
    // The hook gets only caption and message; icon, buttons and parent do not reach it, and its
    // answer is returned as it is.
    if (Hook())
        return Hook()(Caption, Message);
    QMessageBox Box(Icon, Caption, Message, Buttons, Parent);
    return static_cast<QMessageBox::StandardButton>(Box.exec());
}

} // namespace

QMessageBox::StandardButton ConfirmDlg(QWidget* Parent, const QString& Message)
{
    return Show(Parent, QMessageBox::Question, "Confirm", Message,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

QMessageBox::StandardButton ConfirmEachDlg(QWidget* Parent, const QString& Message)
{
    return Show(Parent, QMessageBox::Question, "Confirm", Message,
                QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll |
                    QMessageBox::Cancel);
}

bool AskDlg(QWidget* Parent, const QString& Message)
{
    return Show(Parent, QMessageBox::Question, "Confirm", Message, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void ErrorDlg(QWidget* Parent, const QString& Message)
{
    Show(Parent, QMessageBox::Critical, "Error", Message, QMessageBox::Ok);
}

void InformationDlg(QWidget* Parent, const QString& Caption, const QString& Message)
{
    Show(Parent, QMessageBox::Information, Caption, Message, QMessageBox::Ok);
}

void ShowException(QWidget* Parent, const QString& Message)
{
    Show(Parent, QMessageBox::Critical, QApplication::applicationName(), Message, QMessageBox::Ok);
}

void SetMessageHook(TMessageHook Installed)
{
    // An empty function removes the hook, since Show tests whether one is set.
    Hook() = std::move(Installed);
}

void Guarded(QWidget* Parent, const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const std::exception& E) {
        ShowException(Parent, QString::fromLocal8Bit(E.what()));
    }
}
