#pragma once

#include "playlist/playlistentry.h"

#include <QList>
#include <QString>

// Playlist files (".kplaylist", JSON that points at the PDFs) and playlist packages (".kpack", the
// PDFs themselves behind a JSON header). Every function returns a translated error text that is
// empty on success, and clears its output list first.

// Reads a playlist file. Entries whose PDF is gone are kept (shown as missing); a PDF that moved
// together with the playlist is found through its path relative to the playlist file.
QString readPlaylistFile(const QString &path, QList<PlaylistEntry> *entries);

// Writes a playlist file; an existing file is replaced only once the new one is complete.
QString writeToPlaylistFile(const QString &path, const QList<PlaylistEntry> &entries);

// Writes a package of every entry whose PDF exists; missing receives the number left out. An
// existing package is replaced only once the new one is complete.
QString writeToPackage(const QString &path, const QList<PlaylistEntry> &entries, int *missing);

// Unpacks a package into folder (created when missing) as "01_<name>", "02_<name>", ... and
// returns the unpacked files as entries. Nothing is written outside folder.
QString unpackPackage(const QString &path, const QString &folder, QList<PlaylistEntry> *entries);
