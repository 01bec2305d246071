// The mapper of the contracts and their enclosures (table fin_Contract).
#pragma once

#include <core/system/form_dm_parent.h>

// What the contract mapper adds after the hierarchy queries. Ids go into the statements as
// numbers; texts are bound.
class IdmContract
{
public:
    virtual ~IdmContract() = default;
    // Every contract and enclosure in which the organisation is either party.
    virtual void OpenByOrg(TObjectID orgId) = 0;
    // The enclosures of the organisation's contracts that bear the latest enclosure date.
    virtual void OpenLatestEnclosuresOfOrg(TObjectID orgId) = 0;
    // The contracts (type_zap above 0) of the counterparty.
    virtual void OpenContractsOfKontr(TObjectID kontrId) = 0;
    // Whether fin_contract_enclosure holds no row with an owner for the contract.
    virtual bool HasNoEnclosures(TObjectID contractId) = 0;
    // Whether another record (not ownId) of the kind (type_zap) has the number.
    virtual bool NumExists(int typeZap, double num, TObjectID ownId) = 0;
    // One more than the largest number of the contracts (type_zap above 0); 1 for none.
    virtual double NextContractNum() = 0;
    // One more than the largest number of the parent's enclosures; 1 for none.
    virtual double NextNumUnderParent(TObjectID parentId) = 0;
    // One more than the largest number of the records without parent; 1 for none.
    virtual double NextRootNum() = 0;
    // The enclosures whose registration number is the text, letters compared in upper case.
    virtual void OpenByNumContract(const QString &numText) = 0;
    // The enclosures under the parents of a parenthesised id list (or a sub-select); every
    // enclosure for no list, "0=0" or "(0=0)".
    virtual void OpenEnclosuresIn(const QString &parentList) = 0;
    virtual void OpenRoots() = 0;
    // The enclosures in the currency of the counterparty's contracts.
    virtual void OpenEnclosuresOfKontrCurrency(TObjectID kontrId, TObjectID currencyId) = 0;
};
Q_DECLARE_INTERFACE(IdmContract, "{26877DC7-A36D-49A4-9D15-74912F15FC2E}")

class TSQLContract : public TdmObjectParent, public IdmContract
{
    Q_OBJECT
    Q_INTERFACES(IDMObjectParent IdmContract)
public:
    Q_INVOKABLE explicit TSQLContract(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_Contract"); }
    QString IdFieldName() const override { return QStringLiteral("Contract_id"); }

    void OpenByOrg(TObjectID orgId) override;
    void OpenLatestEnclosuresOfOrg(TObjectID orgId) override;
    void OpenContractsOfKontr(TObjectID kontrId) override;
    bool HasNoEnclosures(TObjectID contractId) override;
    bool NumExists(int typeZap, double num, TObjectID ownId) override;
    double NextContractNum() override;
    double NextNumUnderParent(TObjectID parentId) override;
    double NextRootNum() override;
    void OpenByNumContract(const QString &numText) override;
    void OpenEnclosuresIn(const QString &parentList) override;
    void OpenRoots() override;
    void OpenEnclosuresOfKontrCurrency(TObjectID kontrId, TObjectID currencyId) override;
};
