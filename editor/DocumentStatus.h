// TDocumentStatus: where the caret stands and what the document is, in the
// status bar's permanent panels: line and column, the encoding, the style of
// line break, and whether there are unsaved changes. The bar's own message
// area keeps showing the hints.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QLabel;
class QStatusBar;
class TRichEdit;

class TDocumentStatus : public QObject {
    Q_OBJECT

public:
    explicit TDocumentStatus(QStatusBar& Bar);

    // Shows Editor's document from now on.
    void Follow(TRichEdit& Editor);

    // Reads everything again; the window calls it after a load or a save,
    // which may change the encoding and the line breaks.
    void Update();

    QLabel* Position = nullptr;
    QLabel* Encoding = nullptr;
    QLabel* LineBreak = nullptr;
    QLabel* Modified = nullptr;

    // The caret's line and column, both from 1; the column counts characters,
    // so a character outside the Basic Multilingual Plane is one column.
    static QString PositionText(const TRichEdit& Editor);
    static QString LineBreakText(const TRichEdit& Editor);

private:
    void UpdatePosition();
    void UpdateModified(bool Changed);

    TRichEdit* FEditor = nullptr;
    std::vector<QMetaObject::Connection> FFollowed;
};
