#pragma once

#include "inkwriter/inkstroke.h"

#include <QHash>
#include <QList>

#include <cstdio>
#include <string>

// The ink as annotations, which every PDF viewer shows and can edit or remove, in a copy of a PDF.
namespace inkpdf {

// Reads the PDF from source and writes the copy to output, with the strokes of each page (0-based)
// as ink annotations; name stands for the source in the messages. Returns an empty text on
// success, else why it failed. Neither file is closed.
std::string write(std::FILE *source, const std::string &name, std::FILE *output,
                  const QHash<int, QList<InkStroke>> &pages);

} // namespace inkpdf
