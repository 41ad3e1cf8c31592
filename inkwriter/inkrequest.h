#pragma once

#include "inkwriter/inkstroke.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What the program hands the ink writer, the process that parses a PDF and writes a copy of it
// with ink annotations: everything it may touch comes as a descriptor, opened by the program.
namespace inkrequest {

// The source PDF, opened for reading only.
constexpr int SourceFd = 3;
// The copy's temporary file, which the program publishes once the writer succeeded.
constexpr int OutputFd = 4;
// The request: the strokes, as encode() makes them.
constexpr int RequestFd = 5;
// Why it failed, one line of text on its standard error, read up to this many bytes.
constexpr int MaxMessageBytes = 1024;

// A writer running longer than this is ended: a large deck takes seconds to copy.
constexpr int BudgetMs = 60000;
// The writer's address space: its code, the document's objects and the copy's output buffer,
// with room to spare. A document that inflates beyond it ends the writer, not the machine's memory.
constexpr unsigned long long AddressSpaceBytes = 2ull << 30;

// Its exit status.
enum Status { Written = 0, Failed = 1, BadRequest = 2, Unconfined = 3 };

struct Request {
    // The source's name, for the messages.
    QString name;
    // Strokes by page (0-based).
    QHash<int, QList<InkStroke>> pages;
};

// The largest request: far more ink than a talk's slides carry.
constexpr qsizetype MaxRequestBytes = 64 << 20;

QByteArray encode(const Request &request);
// Empty when bytes are not a whole, well-formed request within the limits.
std::optional<Request> decode(const QByteArray &bytes);

} // namespace inkrequest
