// The edit dialog of one airport.
#pragma once

#include <forms/base/form_base_db.h>

class QLabel;
class TbrxDBButtonEdit;
class TbrxDBEdit;

// "Аэропорта": the codes, names, city, region and link of an airport. Applying refuses an empty
// or Cyrillic IATA code and asks before storing an airport whose code or name another has.
class TFormAviaAirportDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdAirport")
    Q_CLASSINFO("ModuleName", "avia_.bpl")
public:
    Q_INVOKABLE explicit TFormAviaAirportDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // A new airport takes the extra value as both of its names.
    void LoadDetails() override;
    // The checks, the inherited apply, then the airport stored and committed.
    bool ApplyChanges() override;

    void ChooseCity();
    void ChooseRegion();
    void ChooseLink();

    TbrxDBEdit *edCodeSim;
    TbrxDBEdit *edCodeRus;
    TbrxDBButtonEdit *edCity;
    TbrxDBEdit *edCityName;
    TbrxDBEdit *edCountry;
    TbrxDBEdit *edName;
    TbrxDBEdit *edNameLat;
    TbrxDBButtonEdit *edRegion;
    TbrxDBButtonEdit *edLink;
    TbrxDBEdit *edRem;
    QLabel *lbID;
    TbrxDBEdit *edID;

protected:
    void FormShow() override;
};
