// TStatusNote: what a command says in the status bar. Shown whole, on a
// second line where the bar is too narrow for it, and gone after a time
// that grows with its length. A menu's hint hides it while the hint shows,
// as the bar's own messages do.
#pragma once

#include <QLabel>
#include <QString>
#include <QTimer>

class QStatusBar;

class TStatusNote : public QLabel {
    Q_OBJECT

public:
    explicit TStatusNote(QStatusBar& Bar);
    void Show(const QString& Note);
    // How long Note stays, in milliseconds: time to read it.
    static int TimeFor(const QString& Note);

private:
    QTimer FClear;
};
