// The ticket office's widgets that the sales reports' windows open. The ticket office's windows
// link this library, not the reverse, so they fill this table when they register; an entry that
// is still empty is missing (tests fill it with their own).
#pragma once

#include <sales/model/scs_ticket_lookups.h>

#include <functional>

class QString;
class QWidget;
class TFrameBaseFilter;
class TFrameGridCommon;
class TpdScsSpAccount;

struct TScsOfficeWidgets
{
    // The forced-choice dialog of the ticket readers (TFormSabreSprstdChoose) for a reference
    // value a book does not hold: the question and the book's number in, the user's choice out
    // (3: add the code to the book). It is the callback of the TChooseObject of an import.
    TScsChooseFunction SprstdChoose;
    // The type-operation filter frame (TFrameTypeOperationFilter) of the pattern reports' settings.
    std::function<TFrameBaseFilter *(QWidget *parent)> TypeOperationFilter;
    // The blank-number dialog of an executive account (TFormSpAccountNumBSO, "Введите номер
    // БСО") in edit mode: true when OK gave the account its new NumBso.
    std::function<bool(TpdScsSpAccount *account)> SpAccountNumBso;
    // The sale-list frame of the ticket office (TFrameScsSale) of the inspector's report dialog,
    // made on the owner under the name; its sales are shown through its dataset.
    std::function<TFrameGridCommon *(QWidget *owner, const QString &name)> SaleFrame;
};

TScsOfficeWidgets &ScsOfficeWidgets();

// The forced-choice dialog of the table; fails with "TScsOfficeWidgets.SprstdChoose: no
// dialog assigned!" while nobody filled it.
int ScsSprstdChoose(const QString &text, int book);
