/*
 * Defines the updater's logging category, with info as the lowest level enabled by default.
 */
#include "update/updatelog.h"

Q_LOGGING_CATEGORY(lcUpdate, "korlami.update", QtInfoMsg)
