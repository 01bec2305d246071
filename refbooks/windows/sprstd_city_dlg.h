// The edit dialog of one city.
#pragma once

#include <forms/base/form_base_db.h>

class QLabel;
class TbrxDBButtonEdit;
class TbrxDBEdit;
class TbrxDBLookupEdit;
class TbrxDBMaskEdit;

class TFormCityDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdCity")
public:
    Q_INVOKABLE explicit TFormCityDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The inherited loading; a new city takes the country given as the opening value.
    void LoadDetails() override;
    // The inherited apply, then the city stored.
    bool ApplyChanges() override;

    TbrxDBEdit *edName;
    TbrxDBEdit *edCodeSim;
    TbrxDBEdit *edNameLat;
    TbrxDBLookupEdit *edCountry;
    QLabel *lbID;
    TbrxDBEdit *edID;
    QLabel *lbLinkID;
    TbrxDBButtonEdit *edLinkID;

protected:
    void FormShow() override;
};
