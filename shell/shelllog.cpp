/*
 * Defines the logging category lcShell, whose debug messages are off by default.
 */
#include "shell/shelllog.h"

Q_LOGGING_CATEGORY(lcShell, "korlami.shell", QtInfoMsg)
