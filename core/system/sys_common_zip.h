// Zip archives of the exchange, the ticket and tour exchange and the database backup.
#pragma once

#include <QString>
#include <QStringList>

// File names are full paths. While an archive is worked on, the main session's progress event
// (when there is a main session) is taken over: it hears each item with the text "Добавление  "
// when adding, or the action of the item's compression method when extracting ("Inflating",
// "UnStoring", ...), and the item's percent; setting its cancel flag stops the work with
// TIgnorExportException. Once at the end it hears the empty text, then it is given back.

// Creates the archive from the files of the folder whose names match the mask (sub-folders too,
// under their relative paths, with recurse), encrypted with the password unless it is empty.
// An existing archive file is replaced; it is written under a temporary name first, so a
// failure or a cancel leaves it as it was. A file that cannot be added fails with
// "Ошибка при обработке " and the item's name.
void ZipFiles(const QString &archive, const QString &folder, const QString &mask,
    const QString &password, bool recurse);
// Creates the archive (an existing file is replaced) from the listed files, each stored under
// its own file name.
void ZipFileList(const QString &archive, const QStringList &files, const QString &password);
// Extracts the items whose names match the mask into the folder, recreating their stored
// folders, and returns the names of all items of the archive joined by ",". An absent archive
// extracts nothing and gives the empty text. Archives arrive from other offices: one with an
// item whose path is absolute or climbs out of the folder ("../x") is refused before anything
// is written. Each item is written under a temporary name and takes its place only when its
// check sum is right, so a wrong password fails with a clear error and leaves no broken file.
// A positive limit caps the unpacked bytes of each item and of all of them together, and then no
// item may unpack to more than ZipMaxInflateRatio times its packed size: an archive whose items
// say they are larger is refused before anything is written, and one that unpacks past either
// fails and takes back the files it made.
QString UnzipFiles(const QString &archive, const QString &folder, const QString &mask,
    const QString &password, qint64 limit = 0);

// The caps of an archive from outside (received from another office, or picked by the user):
// the default of the unpacked size, and the largest ratio of an item's unpacked size to its
// packed size (ordinary files stay far below it; a crafted bomb is far above it).
constexpr qint64 ZipDefaultUnpackLimit = 64 * 1024 * 1024;
constexpr qint64 ZipMaxInflateRatio = 200;

// Whether a file name matches an archive mask: "*" and "?" wildcards, letters compared without
// regard to case, an empty mask, "*" and "*.*" match everything. A mask without a path matches
// the name part of a stored path.
bool ZipMaskMatches(const QString &name, const QString &mask);
