#include "editor/StatusNote.h"

#include <QStatusBar>
#include <algorithm>

TStatusNote::TStatusNote(QStatusBar& Bar) : QLabel(&Bar)
{
    setObjectName("StatusNote");
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setContentsMargins(4, 0, 4, 0);
    // It takes what room the bar has, and no more than that.
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Bar.addWidget(this, 1);
    FClear.setSingleShot(true);
    connect(&FClear, &QTimer::timeout, this, &QLabel::clear);
}

void TStatusNote::Show(const QString& Note)
{
    setText(Note);
    setToolTip(Note);
    FClear.start(TimeFor(Note));
}

// Five seconds, and a fifth of a second more for each word past the tenth.
int TStatusNote::TimeFor(const QString& Note)
{
    const auto Words = Note.split(u' ', Qt::SkipEmptyParts).size();
    return 5000 + static_cast<int>(std::max<qsizetype>(Words - 10, 0)) * 200;
}
