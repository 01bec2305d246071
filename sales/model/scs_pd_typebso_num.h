// Blank-number prefixes: which blank type a ticket or blank number belongs to, by its
// leading characters, and whether such numbers are ticket numbers, blank numbers or both.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TpdBSOType;
Q_MOC_INCLUDE(<blanks/bso_type.h>)

class TpdScsTypebsoNum : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Тип БСО")
    Q_PROPERTY(TObjectID BsoTypeId READ BsoTypeId WRITE SetBsoTypeId)
    Q_PROPERTY(TpdBSOType *BsoType READ BsoType)
    Q_PROPERTY(QString Num READ Num WRITE SetNum)
    Q_PROPERTY(int Pcount READ Pcount WRITE SetPcount)
    Q_PROPERTY(int Alien READ Alien WRITE SetAlien)
    Q_PROPERTY(int NumTicket READ NumTicket WRITE SetNumTicket)
    Q_PROPERTY(int NumBlank READ NumBlank WRITE SetNumBlank)
    Q_PROPERTY(int ETicket READ ETicket WRITE SetETicket)
public:
    Q_INVOKABLE explicit TpdScsTypebsoNum(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID BsoTypeId() const;
    void SetBsoTypeId(TObjectID v);
    TpdBSOType *BsoType();
    QString Num() const { return m_num; }
    void SetNum(const QString &v) { SetStringField(m_num, v); }
    // The length of the ticket numbers of the type.
    int Pcount() const { return m_pcount; }
    void SetPcount(int v) { SetIntegerField(m_pcount, v); }
    int Alien() const { return m_alien; }
    void SetAlien(int v) { SetIntegerField(m_alien, v); }
    int NumTicket() const { return m_numTicket; }
    void SetNumTicket(int v) { SetIntegerField(m_numTicket, v); }
    int NumBlank() const { return m_numBlank; }
    void SetNumBlank(int v) { SetIntegerField(m_numBlank, v); }
    int ETicket() const { return m_eTicket; }
    void SetETicket(int v) { SetIntegerField(m_eTicket, v); }

    // The number is at least as long as the prefix and begins with it (case-sensitive).
    bool Matches(const QString &number) const;

private:
    TObjectID m_bsoTypeId;
    TpdBSOType *m_bsoType = nullptr;
    QString m_num;
    int m_pcount = 0;
    int m_alien = 0;
    int m_numTicket = 0;
    int m_numBlank = 0;
    int m_eTicket = 0;
};

// Every prefix row in ascending id; each lookup takes the first row that qualifies, so a
// shorter prefix stored earlier wins over a longer one stored later.
class TpdScsTypebsoNumList : public TPDList
{
    Q_OBJECT
public:
    // Modes of the lookups.
    enum { ModeBlank = 0, ModeTicket = 1 };

    Q_INVOKABLE explicit TpdScsTypebsoNumList(TFWObject *owner = nullptr) : TPDList(owner) { }
    static TpdScsTypebsoNumList *CreateAll(TFWObject *owner);
    // The rows of the airline's blank types (named query "CreateByKodAvia", parameter
    // "KODAVIA"), every row when the code is empty.
    static TpdScsTypebsoNumList *CreateByKodAvia(TFWObject *owner, const QString &kodAvia);
    void LoadAll(TPDClass itemClass) override;
    TpdScsTypebsoNum *GetItem(int index) override { return static_cast<TpdScsTypebsoNum *>(TPDList::GetItem(index)); }

    // The flags of the first matching row that is for ticket numbers (mode 1) or blank numbers
    // (mode 0); both 0 when none.
    void GetNumberFlags(const QString &number, int &numTicket, int &numBlank, int mode);
    // Some matching row is for ticket and blank numbers both.
    bool IsTicketAndBlankNumber(const QString &number);
    // The blank type of the first matching row of the airline (any when the code is empty)
    // that is for ticket numbers of that e-ticket flag (mode 1) or for blank numbers (mode 0);
    // alien tells whether that row is another airline's blanks. 0 and false when none.
    TObjectID FindBsoTypeId(const QString &number, int mode, bool eTicket, const QString &airlineCode, bool &alien);
    // The same with only rows of the blank type qualifying: that id, or 0.
    TObjectID FindBsoTypeIdOf(const QString &number, int mode, bool eTicket, const QString &airlineCode,
                              TObjectID bsoTypeId, bool &alien);

    // The row FindBsoTypeId takes, or nil.
    TpdScsTypebsoNum *FindRow(const QString &number, int mode, bool eTicket, const QString &airlineCode)
    {
        return find(number, mode, eTicket, airlineCode, nullptr);
    }

private:
    TpdScsTypebsoNum *find(const QString &number, int mode, bool eTicket, const QString &airlineCode,
                           const TObjectID *bsoTypeId);
};
