// Dated and numbered documents and the base of document lines.
#pragma once

#include "flow_doc.h"

class TpdCondition;
class TpdCurrency;
class TpdFlowLineDatNum;
class TpdFlowLineDatNumList;
Q_MOC_INCLUDE(<core/system/sys_pd_condition.h>)

class TpdFlowDocDatNum : public TpdFlowDoc
{
    Q_OBJECT
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(QString NumStr READ NumStr WRITE SetNumStr)
    Q_PROPERTY(TpdFlowLineDatNumList *Lines READ GetLines)
public:
    Q_INVOKABLE explicit TpdFlowDocDatNum(TFWObject *owner = nullptr);

    // The lines of the document, read on first use (none while the class names no line class).
    virtual TpdFlowLineDatNumList *GetLines();
    TpdFlowLineDatNumList *Lines() { return GetLines(); }
    virtual void AfterLinesLoaded() { }
    // Whether deleting the document deletes its lines.
    virtual bool OwnsLines() { return true; }
    virtual const QMetaObject *LineClass() const { return nullptr; }
    // While false the document dialogs number a new document and check the number before saving.
    virtual bool NoAutoNumber() const { return false; }
    // Drops the cached lines; the next access reads them again.
    void FreeLines();

    TDateTime Dat() const { return m_dat; }
    virtual void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    double Num() const { return m_num; }
    // A changed number while idle also gives NumStr its text.
    virtual void SetNum(double v);
    QString NumStr() const { return m_numStr; }
    virtual void SetNumStr(const QString &v) { SetStringField(m_numStr, v); }

    double GetNumValue() override { return m_num; }
    // "№ <number> от <date>" for a stored, idle document.
    QString GetDocInfo() override;
    void Load(TObjectID id) override;
    // The lines first (when the document owns them), then the document.
    void Delete() override;

private:
    TpdFlowLineDatNumList *m_lines = nullptr;
    TDateTime m_dat;
    double m_num = 0;
    QString m_numStr;
};

class TpdFlowLineDatNum : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID DocId READ GetDocId WRITE SetDocId)
    Q_PROPERTY(TpdFlowDocDatNum *Doc READ Doc)
    Q_PROPERTY(TObjectID ConditionID READ ConditionID WRITE SetConditionID)
    Q_PROPERTY(TpdCondition *Condition READ Condition)
    Q_PROPERTY(QString ConditionName READ ConditionName)
public:
    Q_INVOKABLE explicit TpdFlowLineDatNum(TFWObject *owner = nullptr);

    // The stored owner-document id, as loaded or set.
    TObjectID DocId() const { return m_docId; }
    void SetDocId(TObjectID v) { SetIDField(m_docId, v); }
    // The owning document's id when the line sits in its document's list, else the stored one.
    virtual TObjectID GetDocId();
    // The document of the list the line sits in, else the one loaded by DocId on first use.
    TpdFlowDocDatNum *Doc();
    // The document class the line belongs to; a line class without one takes any dated document
    // as its owner.
    virtual const QMetaObject *DocClass() const { return nullptr; }
    TObjectID ConditionID() const { return m_conditionId; }
    virtual void SetConditionID(TObjectID v) { SetIDField(m_conditionId, v); }
    TpdCondition *Condition();
    QString ConditionName();
    // Stores a sum by the float rule, rounded to the currency's digits while the line is idle;
    // true when the value changed.
    virtual bool SetSumInCurrency(double &field, TpdCurrency *currency, double value);

private:
    // The document of the list holding the line, when it is of the line's document class.
    TpdFlowDocDatNum *listOwner() const;

    TObjectID m_docId;
    TpdFlowDocDatNum *m_doc = nullptr;
    TObjectID m_conditionId;
    TpdCondition *m_condition = nullptr;
};

class TpdFlowDocDatNumList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowDocDatNumList(TFWObject *owner = nullptr);
    // The documents of the class dated inside the user's work period that satisfy Where.
    static TpdFlowDocDatNumList *CreateByPeriodWhere(TFWObject *owner, const QString &where, TPDClass docClass);
    TpdFlowDocDatNum *GetItem(int index) override;
    TpdFlowDocDatNum *CurrentItem() const { return static_cast<TpdFlowDocDatNum *>(GetCurrent()); }
    // Fills the list through the dated-document queries of the class's mapper.
    void fillByPeriodWhere(const QString &where, TPDClass docClass);
};

class TpdFlowLineDatNumList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowLineDatNumList(TFWObject *owner = nullptr);
    // The lines of the class whose owner-document column holds the id.
    static TpdFlowLineDatNumList *CreateByDocID(TFWObject *owner, TPDClass lineClass, TObjectID docId);
    TpdFlowLineDatNum *GetItem(int index) override;
    TpdFlowLineDatNum *CurrentItem() const { return static_cast<TpdFlowLineDatNum *>(GetCurrent()); }
    // Fills the list through the line query of the class's mapper (empty for no id).
    void fillByDocID(TPDClass lineClass, TObjectID docId);
};

// A new list of the list class filled with the documents of the work period or the lines of a
// document.
template<class List>
List *FlowDocsByPeriodWhere(TFWObject *owner, const QString &where, TPDClass docClass)
{
    auto *list = new List(owner);
    try {
        list->fillByPeriodWhere(where, docClass);
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}

template<class List>
List *FlowLinesByDocID(TFWObject *owner, TPDClass lineClass, TObjectID docId)
{
    auto *list = new List(owner);
    try {
        list->fillByDocID(lineClass, docId);
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}
