#pragma once

#include <QString>

// Where the open document stands in the playlist, as the presenter page shows it.
struct PlaylistPlace {
    // The open document's place in the playlist (1-based) and the playlist's length, 0 when the
    // document is not in it; the number of the file after it, 0 when there is none.
    int position = 0;
    int count = 0;
    int nextFile = 0;
    QString nextFilePath;
    // A playlist switch is loading the next file: the document is closed only for a moment.
    bool switching = false;

    bool operator==(const PlaylistPlace &other) const {
        return position == other.position && count == other.count && nextFile == other.nextFile &&
               nextFilePath == other.nextFilePath && switching == other.switching;
    }
};
