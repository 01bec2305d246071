// The mapper base of coded reference books: lookup by code, link following, the not-blocked
// condition.
#pragma once

#include <core/sql/sql_object.h>

// What a reference-book mapper adds to the mapper contract. Codes reach the database as bound
// parameters, never spliced into the SQL text.
class IDMBaseNsi
{
public:
    virtual ~IDMBaseNsi() = default;
    // Whether another row (id other than ownId) has the code, letters compared in upper case.
    virtual bool KodExists(const QString &kod, TObjectID ownId) = 0;
    // Opens the rows with the code, letters compared in upper case; read them with FetchNext.
    // A code that no row can hold (longer than the column, characters the connection cannot
    // carry) exists nowhere and opens no rows, without a statement.
    virtual void OpenByKod(const QString &kod) = 0;
};
Q_DECLARE_INTERFACE(IDMBaseNsi, "{8E002C4C-9432-428F-BBF5-59D9B2F43FD8}")

// The base of the mappers of TpdBaseNsi classes (not registered itself): each derived mapper
// names its table and id column; the base maps the code, the identifier, the state and the link.
class TdmBaseNsi : public TSQLObject3, public IDMBaseNsi
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi)
public:
    Q_INVOKABLE explicit TdmBaseNsi(TDMSession *session);

    bool KodExists(const QString &kod, TObjectID ownId) override;
    void OpenByKod(const QString &kod) override;
    // The where fragment that reference-book mappers append to hide rows in a blocking state.
    static QString NotBlockedCondition();

    // After a row is read by id, an object with FollowLink reads the row its LinkID names in
    // its place and is marked LinkFollowed.
    bool FetchByID(TPDObject *object) override;
    void CheckStructure() override;
    void CreateByFilterEx(const QString &where, const QStringList &joins) override;

private:
    // The link refers to the derived mapper's own table, known only once it is made.
    void bindOwnTable();
    TSQLParam *m_link = nullptr;
};
