// Sale-process rules: the business process a sale gets by its blank form, operation type,
// reservation system and e-ticket flag.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TpdBSOForm;
class TpdProcessIn;
class TpdScsTypeOperation;
// The code moc generates for the pointer properties needs the complete types, while this header
// only declares them. Q_MOC_INCLUDE adds the headers to the moc output alone, so files including
// this one do not pull them in.
Q_MOC_INCLUDE(<blanks/bso_nsi.h>)
Q_MOC_INCLUDE(<flow/flow_pd_process_in.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_type_operation.h>)

class TpdScsService : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Настройка бизнес-процессов продажи")
    Q_PROPERTY(TObjectID FlowProcessInId READ FlowProcessInId WRITE SetFlowProcessInId)
    Q_PROPERTY(TpdProcessIn *FlowProcessIn READ FlowProcessIn)
    Q_PROPERTY(TObjectID ScsTypeOperationId READ ScsTypeOperationId WRITE SetScsTypeOperationId)
    Q_PROPERTY(TpdScsTypeOperation *ScsTypeOperation READ ScsTypeOperation)
    Q_PROPERTY(TObjectID BsoFormId READ BsoFormId WRITE SetBsoFormId)
    Q_PROPERTY(TpdBSOForm *BsoForm READ BsoForm)
    Q_PROPERTY(int IsNotFound READ IsNotFound WRITE SetIsNotFound)
    Q_PROPERTY(int IsForSabre READ IsForSabre WRITE SetIsForSabre)
    Q_PROPERTY(int IsForAmadeus READ IsForAmadeus WRITE SetIsForAmadeus)
    Q_PROPERTY(int IsForSirena READ IsForSirena WRITE SetIsForSirena)
    Q_PROPERTY(int IsForGalileo READ IsForGalileo WRITE SetIsForGalileo)
    Q_PROPERTY(int IsForGabriel READ IsForGabriel WRITE SetIsForGabriel)
    Q_PROPERTY(int IsETicket READ IsETicket WRITE SetIsETicket)
public:
    // Q_INVOKABLE lets the meta-object system construct the class; without it, creation through
    // staticMetaObject would find no constructor.
    Q_INVOKABLE explicit TpdScsService(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // A new rule owned by owner, read from the first row of the process and blank form whose
    // Sabre and e-ticket flags are as given; id 0 when none matches.
    static TpdScsService *CreateByProcessForm(TFWObject *owner, bool isForSabre, TObjectID flowProcessInId,
                                              TObjectID bsoFormId, bool isETicket);
    // The same for a blank form and operation type: each reservation-system flag and
    // isNotFound that is true asks for the row's flag; a false one asks nothing.
    static TpdScsService *CreateByFormOperation(TFWObject *owner, bool isForSabre, TObjectID bsoFormId,
                                                TObjectID scsTypeOperationId, bool isETicket, bool isForAmadeus,
                                                bool isForSirena, bool isForGalileo, bool isForGabriel,
                                                bool isNotFound);

    TObjectID FlowProcessInId() const;
    // Change the reference through this setter and not through the members, since it passes the id
    // and the object pointer to SetReference together.
    void SetFlowProcessInId(TObjectID v);
    // Resolved from the stored id through GetReference, so callers need not load the process
    // themselves. The operation type and blank form accessors work the same way.
    TpdProcessIn *FlowProcessIn();
    TObjectID ScsTypeOperationId() const;
    void SetScsTypeOperationId(TObjectID v);
    TpdScsTypeOperation *ScsTypeOperation();
    TObjectID BsoFormId() const;
    void SetBsoFormId(TObjectID v);
    TpdBSOForm *BsoForm();
    // The flags are int properties here but bool arguments in the two factories, so test them
    // against 0 when moving between the two.
    int IsNotFound() const { return m_isNotFound; }
    void SetIsNotFound(int v) { SetIntegerField(m_isNotFound, v); }
    int IsForSabre() const { return m_isForSabre; }
    void SetIsForSabre(int v) { SetIntegerField(m_isForSabre, v); }
    int IsForAmadeus() const { return m_isForAmadeus; }
    void SetIsForAmadeus(int v) { SetIntegerField(m_isForAmadeus, v); }
    int IsForSirena() const { return m_isForSirena; }
    void SetIsForSirena(int v) { SetIntegerField(m_isForSirena, v); }
    int IsForGalileo() const { return m_isForGalileo; }
    void SetIsForGalileo(int v) { SetIntegerField(m_isForGalileo, v); }
    int IsForGabriel() const { return m_isForGabriel; }
    void SetIsForGabriel(int v) { SetIntegerField(m_isForGabriel, v); }
    int IsETicket() const { return m_isETicket; }
    void SetIsETicket(int v) { SetIntegerField(m_isETicket, v); }

private:
    // Each reference is a pair of an id and an object pointer. The accessors hand both to the
    // framework helpers; assigning one alone would let the two disagree.
    TObjectID m_processId;
    TpdProcessIn *m_process = nullptr;
    TObjectID m_typeOperationId;
    TpdScsTypeOperation *m_typeOperation = nullptr;
    TObjectID m_formId;
    TpdBSOForm *m_form = nullptr;
    // Zero defaults mean that a rule for which no row was found has all its flags off.
    int m_isNotFound = 0;
    int m_isForSabre = 0;
    int m_isForAmadeus = 0;
    int m_isForSirena = 0;
    int m_isForGalileo = 0;
    int m_isForGabriel = 0;
    int m_isETicket = 0;
};

class TpdScsServiceList : public TPDList
{
    Q_OBJECT
public:
    // No item class is set here, so whoever fills the list has to name it.
    Q_INVOKABLE explicit TpdScsServiceList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The cast is unchecked: the list must hold only TpdScsService objects. A null current item
    // stays null.
    TpdScsService *Current() const { return static_cast<TpdScsService *>(GetCurrent()); }
};
