// TBulkProgress: a modal progress dialog for work that blocks the window,
// shown only once the work has taken longer than a second, so that quick
// work shows nothing.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

class TBulkProgress {
public:
    TBulkProgress(QWidget* Parent, const QString& Label);
    ~TBulkProgress();

    // The share done, 0 to 100. Lets the window paint, but takes no input:
    // the work goes on with the document half changed.
    void Set(int Percent);

private:
    QWidget* FParent;
    QString FLabel;
    QElapsedTimer FClock;
    std::unique_ptr<QProgressDialog> FDialog;
};
