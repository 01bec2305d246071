// Outgoing documents of the old blank model ("Выбытие БСО") and their eight kinds: they take
// blanks out of packs by splitting them (TpdBSOObj::IssueRanges).
#pragma once

#include "bso_doc.h"

// Objects holds every child the document's issues made; the lines (VisibleObjects) are the issued
// children among them (created by their own arrival document), mirrored from Objects: an issued
// child added to or changed in Objects is added to or updated in the lines, one taken out of
// Objects leaves them. The remainders are not shown. Objects is the list written.
class TpdBSODocOut : public TpdBSODoc
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Выбытие БСО")
    Q_PROPERTY(QString SrcName READ SrcName)
    Q_PROPERTY(QString TgtName READ TgtName)
public:
    Q_INVOKABLE explicit TpdBSODocOut(TFWObject *owner = nullptr) : TpdBSODoc(owner) {}

    TpdBSOObjList *GetObjects() override;
    TpdBSOObjList *GetVisibleObjects() override;
    // Gives every line the own organisation and saves it, except for kinds -2, -3 and -4, whose
    // lines stay as they are.
    void BindVisiblePacks(TObjectID ownOrgId);
    // The source and target texts of the kind; the target of kinds -1 and -8 without a
    // sub-division and person is the second organisation.
    QString SrcName();
    QString TgtName();

protected:
    void ObjectsChanged(TpdBSOObj *pack, int code) override;
};

class TpdBsoDocOutList : public TpdBSODocList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBsoDocOutList(TFWObject *owner = nullptr) : TpdBSODocList(owner) {}
    // The outgoing documents registered from dateFrom to dateTo (a date of 0 or less is no
    // bound) that meet the where text, each a TpdBSODocOut with its own kind.
    static TpdBsoDocOutList *CreateByPeriod(TFWObject *owner, const QString &where, TDateTime dateFrom,
                                            TDateTime dateTo);
};

// The mapper of the outgoing kinds.
class TSQLpdBSODocOut : public TSQLpdBSODoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TSQLpdBSODocOut(TDMSession *session) : TSQLpdBSODoc(session) {}
    // Whether another outgoing document has the registration number.
    bool NumRegExists(int numReg, TObjectID docId);

protected:
    QString KindCondition() const override { return QStringLiteral(" where doc_type_id < 0 "); }
};

// The kinds: each only fixes its kind number.
class TpdBSODocOutPdr : public TpdBSODocOut
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Выбытие БСО с подразделения")
public:
    Q_INVOKABLE explicit TpdBSODocOutPdr(TFWObject *owner = nullptr) : TpdBSODocOut(owner) { InitDocKind(); }
    int GetDocKind() const override { return -1; }
};

class TpdBSODocOutOrg : public TpdBSODocOut
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Выбытие БСО с организации")
public:
    Q_INVOKABLE explicit TpdBSODocOutOrg(TFWObject *owner = nullptr) : TpdBSODocOut(owner) { InitDocKind(); }
    int GetDocKind() const override { return -2; }
};

class TpdBSODocOutWOffPdr : public TpdBSODocOut
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Списание БСО с подразделения")
public:
    Q_INVOKABLE explicit TpdBSODocOutWOffPdr(TFWObject *owner = nullptr) : TpdBSODocOut(owner) { InitDocKind(); }
    int GetDocKind() const override { return -3; }
};

class TpdBSODocOutWOffOrg : public TpdBSODocOut
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Списание БСО с организации")
public:
    Q_INVOKABLE explicit TpdBSODocOutWOffOrg(TFWObject *owner = nullptr) : TpdBSODocOut(owner) { InitDocKind(); }
    int GetDocKind() const override { return -4; }
};

class TpdBSODocOutWOffPdrAuto : public TpdBSODocOut
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Списание БСО с подразделения")
public:
    Q_INVOKABLE explicit TpdBSODocOutWOffPdrAuto(TFWObject *owner = nullptr) : TpdBSODocOut(owner) { InitDocKind(); }
    int GetDocKind() const override { return -5; }
};

class TpdBSODocOutWOffOrgAuto : public TpdBSODocOut
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Списание БСО с организации")
public:
    Q_INVOKABLE explicit TpdBSODocOutWOffOrgAuto(TFWObject *owner = nullptr) : TpdBSODocOut(owner) { InitDocKind(); }
    int GetDocKind() const override { return -6; }
};

class TpdBSODocOutWOffByNum : public TpdBSODocOut
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Списание БСО по номерам")
public:
    Q_INVOKABLE explicit TpdBSODocOutWOffByNum(TFWObject *owner = nullptr) : TpdBSODocOut(owner) { InitDocKind(); }
    int GetDocKind() const override { return -7; }
};

class TpdBSODocOutPdrOrg : public TpdBSODocOut
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Выбитие БСО на подразделение другой организации")
public:
    Q_INVOKABLE explicit TpdBSODocOutPdrOrg(TFWObject *owner = nullptr) : TpdBSODocOut(owner) { InitDocKind(); }
    int GetDocKind() const override { return -8; }
};
