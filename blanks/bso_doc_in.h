// Incoming documents of the old blank model ("Поступление БСО") and their six kinds: they bring
// blanks in as root packs, edited as the document's lines.
#pragma once

#include "bso_doc.h"

#include <QList>
#include <QPair>
#include <QPointer>

class TpdBSOObj;

// The lines are VisibleObjects: copies of Objects whose changes are mirrored back (a line added
// or changed is added to or updated in Objects, a line removed is taken out of it). The lines
// are the ones written; the entries of Objects stay unmodified copies of them.
class TpdBSODocIn : public TpdBSODoc
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Поступление БСО")
    Q_PROPERTY(QString SrcName READ SrcName)
    Q_PROPERTY(QString TgtName READ TgtName)
public:
    Q_INVOKABLE explicit TpdBSODocIn(TFWObject *owner = nullptr) : TpdBSODoc(owner) {}

    TpdBSOObjList *GetVisibleObjects() override;
    void DropObjectLists() override;
    void Save() override;
    // Binds each line in order to the document (its creating and arrival document and date, the
    // target sub-division and person, the document's organisation for kinds 4 and 6, else the own
    // organisation given) and saves it, under the lock of its airline code. Stops with false at
    // a line without a blank type, airline code, first or last number; the lines before it stay
    // bound and saved.
    bool BindVisiblePacks(TObjectID ownOrgId);
    // Builds the lines again from the database.
    void ReloadObjects();
    // The source and target texts of the kind.
    QString SrcName();
    QString TgtName();

private:
    void mirror(TPDObject *line, int code);
    void syncMirrors();
    // Each line with its entry in Objects.
    QList<QPair<QPointer<TpdBSOObj>, QPointer<TpdBSOObj>>> m_mirrors;
};

class TpdBsoDocInList : public TpdBSODocList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBsoDocInList(TFWObject *owner = nullptr) : TpdBSODocList(owner) {}
    // The incoming documents registered from dateFrom to dateTo (a date of 0 or less is no
    // bound) that meet the where text, each a TpdBSODocIn with its own kind.
    static TpdBsoDocInList *CreateByPeriod(TFWObject *owner, const QString &where, TDateTime dateFrom,
                                           TDateTime dateTo);
};

// The mapper of the incoming kinds.
class TSQLpdBSODocIn : public TSQLpdBSODoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TSQLpdBSODocIn(TDMSession *session) : TSQLpdBSODoc(session) {}

protected:
    QString KindCondition() const override { return QStringLiteral(" where doc_type_id > 0 "); }
};

// The kinds: each only fixes its kind number.
class TpdBSODocInOrg : public TpdBSODocIn
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Поступление на организацию")
public:
    Q_INVOKABLE explicit TpdBSODocInOrg(TFWObject *owner = nullptr) : TpdBSODocIn(owner) { InitDocKind(); }
    int GetDocKind() const override { return 1; }
};

class TpdBSODocInPdr : public TpdBSODocIn
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Поступление на подразделение")
public:
    Q_INVOKABLE explicit TpdBSODocInPdr(TFWObject *owner = nullptr) : TpdBSODocIn(owner) { InitDocKind(); }
    int GetDocKind() const override { return 2; }
};

class TpdBSODocInLievePdr : public TpdBSODocIn
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Начальные остатки БСО по подразделению")
public:
    Q_INVOKABLE explicit TpdBSODocInLievePdr(TFWObject *owner = nullptr) : TpdBSODocIn(owner) { InitDocKind(); }
    int GetDocKind() const override { return 3; }
};

class TpdBSODocInLieveOrg : public TpdBSODocIn
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Начальные остатки БСО по организации")
public:
    Q_INVOKABLE explicit TpdBSODocInLieveOrg(TFWObject *owner = nullptr) : TpdBSODocIn(owner) { InitDocKind(); }
    int GetDocKind() const override { return 4; }
};

class TpdBSODocInComPdr : public TpdBSODocIn
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Оприходование БСО на внутреннее подразделение")
public:
    Q_INVOKABLE explicit TpdBSODocInComPdr(TFWObject *owner = nullptr) : TpdBSODocIn(owner) { InitDocKind(); }
    int GetDocKind() const override { return 5; }
};

class TpdBSODocInComOrg : public TpdBSODocIn
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Оприходование на организацию")
public:
    Q_INVOKABLE explicit TpdBSODocInComOrg(TFWObject *owner = nullptr) : TpdBSODocIn(owner) { InitDocKind(); }
    int GetDocKind() const override { return 6; }
};
