// Presets of the reference-book lookup edit: each fills in the book's class, list columns,
// captions and widths, the dialog its buttons open and the buttons shown, then sets the list up.
#pragma once

#include <QString>
#include <QVariant>

class TbrxDBLookupEdit;

void SetLookupOrg(TbrxDBLookupEdit *edit, const QVariant &dialogValue);
void SetLookupCurrency(TbrxDBLookupEdit *edit);
void SetLookupContract(TbrxDBLookupEdit *edit);
void SetLookupCountry(TbrxDBLookupEdit *edit);
void SetLookupMailExport(TbrxDBLookupEdit *edit);
void SetLookupFlightType(TbrxDBLookupEdit *edit);
void SetLookupTypePay(TbrxDBLookupEdit *edit);
// Callers restrict the list by setting SelectFilter first (" country_id=<id>") and pass the
// country id, which the city dialog takes as the country of a new city.
void SetLookupCity(TbrxDBLookupEdit *edit, const QVariant &dialogValue);
// Overwrites SelectFilter with the filter given.
void SetLookupTourist(TbrxDBLookupEdit *edit, const QVariant &dialogValue, const QString &filter);
