/*
 * Defines the log category for PDF messages.
 */
#include "pdf/pdflog.h"

// Debug messages stay off unless logging rules enable them.
Q_LOGGING_CATEGORY(lcPdf, "korlami.pdf", QtInfoMsg)
