// The download of one page into a file over HTTP.
#pragma once

#include <QString>

// Stores the body of an HTTP GET of the address in the file, byte for byte, and returns
// whether the address could be fetched. A connection failure, an HTTP error status, a broken
// transfer or a time-out (30 s to connect, 120 s in all) is a failed download; the file may
// then exist and hold what arrived. A file that cannot be created or written raises an
// ERateconvError with the file's error; so does a page past kMaxPageBytes, whether its length
// says so or its bytes pass it.
constexpr qint64 kMaxPageBytes = 10 * 1024 * 1024;
bool DownloadToFile(const QString &address, const QString &fileName);
