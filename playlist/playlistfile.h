#pragma once

#include "playlist/playlistentry.h"

#include <QList>
#include <QString>

#include <functional>

// Playlist files (".kplaylist", JSON that points at the PDFs) and playlist packages (".kpack", the
// PDFs themselves behind a JSON header). The functions that read or write return their failure as a
// sentence translated in the context "PlaylistFile", empty on success, and reset their outputs
// (entries, missing) first, so a failure never leaves an earlier result behind.

// The most files a playlist holds. No real playlist comes near it, while a list far longer would
// hold the window for seconds at every change and swell the preferences it is stored in.
inline constexpr int maxPlaylistEntries = 10000;
// The most items a package may hold; a header announcing more is refused before anything is
// written.
inline constexpr int maxPackageItems = maxPlaylistEntries;

// Told the bytes done and the bytes in all during package work; answering false cancels it.
using PackageProgress = std::function<bool(qint64 done, qint64 total)>;

// The error text a cancelled package export or import returns.
QString packageCancelledText();

// Reads a playlist file. Entries whose PDF is gone are kept (shown as missing); a PDF that moved
// together with the playlist is found through its path relative to the playlist file. A file with
// more than maxPlaylistEntries entries is refused.
QString readPlaylistFile(const QString &path, QList<PlaylistEntry> *entries);

// Writes a playlist file; an existing file is replaced only once the new one is complete.
QString writeToPlaylistFile(const QString &path, const QList<PlaylistEntry> &entries);

// Writes a package of every entry whose PDF exists; missing receives the number left out. An
// existing package is replaced only once the new one is complete.
QString writeToPackage(const QString &path, const QList<PlaylistEntry> &entries, int *missing,
                       const PackageProgress &progress = {});

// Unpacks a package into folder (created when missing) as "01_<name>", "02_<name>", ... and
// returns the unpacked files as entries. The files are put in place only once the whole package is
// unpacked, so a failed import changes nothing. Files of the same name in folder are then replaced,
// except when one of them is in inUse (shown or listed elsewhere): the package then goes into the
// first "<folder>-2", "<folder>-3", ... where it replaces no such file. Nothing is written outside
// these folders.
QString unpackPackage(const QString &path, const QString &folder, QList<PlaylistEntry> *entries,
                      const PackageProgress &progress = {}, const QStringList &inUse = {});

// The folder a package is unpacked into by default: "imports/<base name>" in the application's
// data folder. A base name that could leave "imports" ("", ".", "..") becomes "package".
QString defaultImportFolder(const QString &packagePath);
