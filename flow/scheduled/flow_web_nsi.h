// The routines that fetch web messages and reference-book rows from the central exchange web
// service under the logged-in user's service login.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

class TPDList;

// Turns the service's messages for this installation into user messages, keeps the received
// document in Path and confirms the messages; false without a service login or address.
int GetWebMessages(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
// Inserts or updates the rows of the reference book of class Params that the service sends.
int GetSprStdNsi(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);

// Puts the small-list value text of the element into the current record of the list: the row of
// the small lists with that code (and the record's table for the element), made when missing,
// whose id goes into the record's property element + "Id". Nothing happens for an empty name
// or text.
void StoreBaseNsiValue(TPDList *list, TPDList *baseNsiList, const QString &elementName, const QString &text);
