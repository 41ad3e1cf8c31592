#pragma once

#include <QString>

// The SHA-256 of a file's bytes in lower-case hexadecimal, empty when the file cannot be read. It
// names a document by what it holds rather than where it lies, so what is kept for it follows a
// copy, a move or a package's unpacked file. Reads the whole file: for a large one, call it off the
// GUI thread or through a cache.
QString contentHash(const QString &path);
