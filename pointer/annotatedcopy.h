#pragma once

#include "pointer/ink.h"

#include <QHash>
#include <QList>
#include <QString>

// A copy of a PDF with the session's ink in it as ink annotations, which every PDF viewer shows and
// can edit or remove. The original file is only read.
namespace annotatedcopy {

// "NAME-annotated.pdf" beside source.
QString defaultPath(const QString &source);

// Writes a copy of source to target with the strokes of each page (0-based) as ink annotations.
// The copy appears under target only once it is complete. Returns an empty text on success, else
// why it failed; target is never source.
QString write(const QString &source, const QString &target, const QHash<int, QList<InkStroke>> &pages);

} // namespace annotatedcopy
