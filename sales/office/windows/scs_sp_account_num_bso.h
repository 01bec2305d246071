// "Введите номер БСО": the number of the blank an executive account is printed on.
#pragma once

#include <forms/base/form_base_db.h>

class TbrxDBEditLabeled;

// One field, the account's NumBso; OK refuses an empty or an unchanged number.
class TFormSpAccountNumBSO : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdScsSpAccount")
public:
    Q_INVOKABLE explicit TFormSpAccountNumBSO(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool Validate() override;
    // OK always checks the number: an untouched one is refused, not taken as a cancel.
    bool IsModified() override { return true; }

    TbrxDBEditLabeled *edNumBso;
};
