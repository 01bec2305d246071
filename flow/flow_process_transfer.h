// Text files of business-process definitions, moved between installations.
#pragma once

#include <core/base/fw_types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

class TDMSession;
class TPDList;

// The lines of a text of processes: the text split at CR LF (a lone LF is taken as well).
QStringList SplitProcessText(const QString &text);

// The processes of the list sorted by code, each written with SaveToText and an empty line,
// as windows-1251 bytes; a character that code page cannot hold fails with
// "Ошибка записи файла <name>: ..." and nothing is written.
QByteArray ProcessesFileBytes(TPDList *list, const QString &fileName);
void SaveProcessesToFile(TPDList *list, const QString &fileName);

// Reads a file of processes: UTF-8 when the bytes are valid UTF-8, else windows-1251. Each
// block (non-empty lines up to an empty line) is one process, read with LoadFromText into a
// new object of processClass (TpdProcessIn when none): processes whose code exists are
// updated, others inserted. The whole file is one transaction: a bad line, a missing node, an
// unknown value or a last block without its closing empty line rolls the session back and
// fails, so nothing of the file stays. The caller commits.
void LoadProcessesFromText(TDMSession *session, const QString &text, TPDClass processClass = nullptr);
void LoadProcessesFromFile(TDMSession *session, const QString &fileName, TPDClass processClass = nullptr);
