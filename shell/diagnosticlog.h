#pragma once

#include <QtGlobal>

class QString;
class QMessageLogContext;

namespace diagnosticlog {

// Files grow up to this size; the first message after the file has grown beyond it starts a new one.
inline constexpr qint64 rotationThreshold = 2097152;

// Sets the process-wide log file the handler appends to; an empty path writes to standard error only.
void setLogFile(const QString &path);
QString logFile();

// A Qt message handler: every message becomes one line in the log file and on standard error.
// Safe to call from any thread; a fatal message aborts the process once its line is written.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

} // namespace diagnosticlog
