#pragma once

#include "inkwriter/inkrequest.h"
#include "pointer/ink.h"

#include <QHash>
#include <QList>
#include <QString>

#include <atomic>

// A copy of a PDF with the session's ink in it as ink annotations, which every PDF viewer shows and
// can edit or remove. The original file is only read. The PDF is parsed and the copy written by
// the ink writer, a confined process of its own, so that a malformed or hostile file cannot harm
// the program during a show.
namespace annotatedcopy {

// "NAME-annotated.pdf" beside source.
QString defaultPath(const QString &source);

// The ink writer program: beside the PDF engine as installed, or in the build tree.
QString writerPath();

// The program that writes the copy and how long it may take; tests put stand-ins in its place.
struct Writer {
    QString program = writerPath();
    int budgetMs = inkrequest::BudgetMs;
    // Set while the program closes: the writer is ended at once and leaves nothing.
    const std::atomic<bool> *stop = nullptr;
};

// Writes a copy of source to target with the strokes of each page (0-based) as ink annotations.
// The copy appears under target only once it is complete; a writer that fails, crashes or runs
// past its budget leaves nothing. Returns an empty text on success, else why it failed; target is
// never source. Blocks until the writer is done.
QString write(const QString &source, const QString &target, const QHash<int, QList<InkStroke>> &pages,
              const Writer &writer = Writer());

} // namespace annotatedcopy
