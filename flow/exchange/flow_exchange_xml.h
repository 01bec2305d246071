// The exchange file between installations: its writer from SQL templates and its reader into
// the own database through the register of received records.
#pragma once

#include <core/base/fw_types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct _xmlDoc;

// The parameter arrays of the writer from a caption text: "[Org]=5;[Type]=A" gives the pairs
// Org = 5 and Type = A. Both arrays get n + 3 slots (n = the number of "[" in the text); slots
// 0 and 1 are the caller's, the pairs fill the slots from n + 1 downwards in order of
// appearance, the top slot stays empty.
void ParseInfoParams(const QString &text, QStringList &names, QVariantList &values);

// Writes one exchange file from the template on the main session. The template's statements
// (split at ";") see the caption's parameters, "DocID" and "Dat" as bound parameters. Fails
// with the configuration errors "Ошибка настройки в файле <template>. Пустое поле ID для
// таблицы <T>" and "... Пустое поле KODVALUE для таблицы <T>", template or database errors,
// before anything is written; the decimal separator is restored on every way out.
void BuildExchangeXml(const QString &fileName, const QString &templatePath, const QString &recipient,
    const QString &caption, const QString &numText, TDateTime dat, const QString &docId);

// The exchange file's text: the declaration in the form every installation has always written,
// "<?xml version = '1.0' encoding='utf-8'?>", then the document in UTF-8. Readers take it as
// well as the standard declaration.
QByteArray ExchangeXmlText(_xmlDoc *doc);
// Writes that text under a temporary name and puts it in the file's place when complete.
void SaveExchangeXml(_xmlDoc *doc, const QString &fileName);

struct TExchangeImportCount
{
    int nsi = 0;
    int docs = 0;
};

// Imports one loaded exchange file on the second session and annotates each record with its
// "IMP_STATUS". Nothing is committed: a failure raises and the caller rolls back.
TExchangeImportCount ImportExchangeFile(_xmlDoc *doc);

// Reads the file, imports it, writes the annotated document back and commits the second
// session. A file that cannot be read, parsed or imported is renamed with the extension
// ".bad", the second session rolls back (the database stays as it was) and the error is
// raised again.
TExchangeImportCount ImportExchangeFileAt(const QString &path);
