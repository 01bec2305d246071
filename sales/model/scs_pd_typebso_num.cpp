// Blank-number prefixes.
#include "scs_pd_typebso_num.h"

#include "scs_dm_sql_typebso_num.h"
#include "scs_mapper.h"

#include <blanks/bso_type.h>

#include <memory>

// Decides which blank type a ticket or blank number belongs to by comparing it with stored
// prefixes. A list is loaded for all rows or for one airline, and each lookup then scans it from
// the start and stops at the first row that qualifies, so the load order affects the result. Both
// blank type searches go through the private find and differ only in whether a given blank type is
// required.
TObjectID TpdScsTypebsoNum::BsoTypeId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_bsoTypeId), m_bsoType);
}

void TpdScsTypebsoNum::SetBsoTypeId(TObjectID v)
{
    SetReference(m_bsoTypeId, m_bsoType, v);
}

TpdBSOType *TpdScsTypebsoNum::BsoType()
{
    return GetReference(m_bsoType, m_bsoTypeId);
}

bool TpdScsTypebsoNum::Matches(const QString &number) const
{
    // An empty prefix matches every non-empty number, so such a row can win over longer prefixes
    // that come after it.
    return number.startsWith(m_num, Qt::CaseSensitive);
}

TpdScsTypebsoNumList *TpdScsTypebsoNumList::CreateAll(TFWObject *owner)
{
    auto *list = new TpdScsTypebsoNumList(owner);
    list->LoadAll(&TpdScsTypebsoNum::staticMetaObject);
    return list;
}

TpdScsTypebsoNumList *TpdScsTypebsoNumList::CreateByKodAvia(TFWObject *owner, const QString &kodAvia)
{
    if (kodAvia.isEmpty())
        return CreateAll(owner);
    std::unique_ptr<TPDList> rows(TPDList::CreateBySQLFile(&TpdScsTypebsoNumList::staticMetaObject, owner,
                                                            &TpdScsTypebsoNum::staticMetaObject, QVariantList {kodAvia},
                                                            QStringList {QStringLiteral("KODAVIA")},
                                                            QStringLiteral("CreateByKodAvia")));
    // The downcast relies on the list being built from the meta-object passed as the first
    // argument above.
    return static_cast<TpdScsTypebsoNumList *>(rows.release());
}

void TpdScsTypebsoNumList::LoadAll(TPDClass itemClass)
{
    // A null item class falls back to the prefix row class, so the mapper and Fill get the same
    // class either way.
    const TPDClass cls = itemClass ? itemClass : &TpdScsTypebsoNum::staticMetaObject;
    auto *mapper = ScsMapperOf<TdmScsTypebsoNum>(Session(), cls);
    mapper->OpenAllById();
    Fill(cls, mapper);
}

TpdScsTypebsoNum *TpdScsTypebsoNumList::find(const QString &number, int mode, bool eTicket,
                                             const QString &airlineCode, const TObjectID *bsoTypeId)
{
    for (int i = 0; i < Count(); ++i) {
        TpdScsTypebsoNum *row = GetItem(i);
        // A null bsoTypeId means that no blank type is required; otherwise a row of another type
        // is passed over even if its prefix fits.
        if (!row->Matches(number) || (bsoTypeId && row->BsoTypeId() != *bsoTypeId))
            continue;
        // The e-ticket flag counts only for ticket numbers. A row with NumTicket 1, NumBlank 1 and
        // ETicket 0 is refused in mode 1 for an e-ticket, yet accepted in mode 0 whatever eTicket
        // is.
        const bool kindFits = (row->NumTicket() == 1 && mode == ModeTicket && row->ETicket() == int(eTicket))
            || (row->NumBlank() == 1 && mode == ModeBlank);
        // The blank type object is needed only to compare airlines, so it is not requested when
        // the airline code is empty or an earlier test has failed.
        if (kindFits && (airlineCode.isEmpty() || row->BsoType()->KodAvia() == airlineCode))
            return row;
    }
    return nullptr;
}

void TpdScsTypebsoNumList::GetNumberFlags(const QString &number, int &numTicket, int &numBlank, int mode)
{
    // Cleared first, so the caller's old values do not survive when no row qualifies.
    numTicket = 0;
    numBlank = 0;
    for (int i = 0; i < Count(); ++i) {
        TpdScsTypebsoNum *row = GetItem(i);
        // Here any mode other than ModeTicket tests the blank flag, whereas find accepts no row
        // for an unknown mode.
        if (row->Matches(number) && (mode == ModeTicket ? row->NumTicket() : row->NumBlank()) == 1) {
            numTicket = row->NumTicket();
            numBlank = row->NumBlank();
            return;
        }
    }
}

bool TpdScsTypebsoNumList::IsTicketAndBlankNumber(const QString &number)
{
    for (int i = 0; i < Count(); ++i) {
        TpdScsTypebsoNum *row = GetItem(i);
        // A matching row with only one flag set does not end the scan; a later row may still carry
        // both.
        if (row->Matches(number) && row->NumTicket() == 1 && row->NumBlank() == 1)
            return true;
    }
    return false;
}

TObjectID TpdScsTypebsoNumList::FindBsoTypeId(const QString &number, int mode, bool eTicket,
                                              const QString &airlineCode, bool &alien)
{
    TpdScsTypebsoNum *row = find(number, mode, eTicket, airlineCode, nullptr);
    // Written on every call, so alien is false when no row is found.
    alien = row && row->Alien() == 1;
    return row ? row->BsoTypeId() : TObjectID();
}

TObjectID TpdScsTypebsoNumList::FindBsoTypeIdOf(const QString &number, int mode, bool eTicket,
                                                const QString &airlineCode, TObjectID bsoTypeId, bool &alien)
{
    // The address of the by-value parameter is enough, since find uses it only during the call.
    TpdScsTypebsoNum *row = find(number, mode, eTicket, airlineCode, &bsoTypeId);
    alien = row && row->Alien() == 1;
    return row ? row->BsoTypeId() : TObjectID();
}
