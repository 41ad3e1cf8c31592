#pragma once

#include <QLoggingCategory>

// Warnings of the updater, "korlami.update" in logging rules; like all warnings they reach the
// diagnostic log. Debug messages stay off unless a rule turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
