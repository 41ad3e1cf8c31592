#pragma once

#include <Qt>

// Item data roles of a playlist row, shared by the playlist model that fills the rows and the
// delegate that paints them.
enum PlaylistItemRole : int {
    PlaylistPathRole = Qt::UserRole,      // QString: the file's absolute path
    PlaylistBadgeRole = Qt::UserRole + 1, // QString: the countdown badge text, absent or empty for none
};
