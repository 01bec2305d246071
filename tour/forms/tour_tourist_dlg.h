// "Карточка туриста" (dialog "Турист"): one tourist's names, title, birth, citizenship, address,
// passport, contacts, head of family and, opened from a voucher, the main-tourist box.
#pragma once

#include <forms/base/form_base_db.h>

class QCheckBox;
class QComboBox;
class QLabel;
class TbrxDBEdit;
class TbrxDBLookupEdit;
class TpdTourTourist;

class TFormTourTouristDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdTourTourist")
    Q_CLASSINFO("ModuleName", "tour_.bpl")
public:
    Q_INVOKABLE explicit TFormTourTouristDlg(
        QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The Latin check of the three fields; true when all pass. Each failing field gets a star
    // in its caption and red text; a passing one its normal colour again.
    bool CheckLatin(TpdTourTourist *tourist);
    // Whether the text holds one of the letters А to я (the code-page letters 192 to 255);
    // Ё and ё pass.
    static bool HasCyrillic(const QString &text);

    void LoadDetails() override;
    // The Latin check first: while a field fails, nothing is applied and the card stays open.
    bool ApplyChanges() override;
    // The messages of the last check, shown in the error panel.
    QString ErrorText() const;

    TbrxDBEdit *edNameLast;
    TbrxDBEdit *edNameFirst;
    TbrxDBEdit *edNameLastEng;
    TbrxDBEdit *edNameFirstEng;
    QComboBox *cbSex;
    TbrxDBEdit *edPasportNum;
    TbrxDBEdit *edPasportDeliveryBy;
    TbrxDBEdit *edPostIndex;
    TbrxDBEdit *edPostStreet;
    TbrxDBEdit *edPostBuild;
    TbrxDBEdit *edPostFlat;
    TbrxDBEdit *edPhone;
    TbrxDBEdit *edPhoneCell;
    TbrxDBEdit *edDopInfo;
    TbrxDBEdit *edComment;
    TbrxDBLookupEdit *edCountry;
    TbrxDBLookupEdit *edCity;
    TbrxDBLookupEdit *edParent;
    QCheckBox *chkMain;
    QLabel *lbNameLastEng;
    QLabel *lbNameFirstEng;
    QLabel *lbPasportNum;
    QLabel *lbErrors;
};
