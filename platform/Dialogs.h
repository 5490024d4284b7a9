// Message boxes and the application's error report.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// "Confirm", Yes / No / Cancel, question icon. Returns the button pressed.
QMessageBox::StandardButton ConfirmDlg(QWidget* Parent, const QString& Message);
// "Confirm", Yes / Yes to All / No / No to All / Cancel, question icon: one
// of several questions alike. Returns the button pressed.
QMessageBox::StandardButton ConfirmEachDlg(QWidget* Parent, const QString& Message);
// "Confirm", Yes / No, question icon. True for Yes.
bool AskDlg(QWidget* Parent, const QString& Message);
// "Error", OK, error icon.
void ErrorDlg(QWidget* Parent, const QString& Message);
// Caption, OK, information icon.
void InformationDlg(QWidget* Parent, const QString& Caption, const QString& Message);
// The application's error report: a message box with the error's message.
void ShowException(QWidget* Parent, const QString& Message);

// Tests answer message boxes through this seam instead of a modal run: the
// hook gets the caption and the message and returns the button pressed.
using TMessageHook = std::function<QMessageBox::StandardButton(const QString& Caption, const QString& Message)>;
void SetMessageHook(TMessageHook Hook);

// Runs a command handler; an exception becomes the error report and the
// program goes on.
void Guarded(QWidget* Parent, const std::function<void()>& Handler);
