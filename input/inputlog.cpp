/*
 * Defines the log category the input router warns through.
 */
#include "input/inputlog.h"

// Debug messages stay off unless a logging rule enables them.
Q_LOGGING_CATEGORY(lcInput, "korlami.input", QtInfoMsg)
