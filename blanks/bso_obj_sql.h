// The mapper of the old-model packs (table bso_obj) with its stock queries. Every value a query
// compares with a column (airline codes, numbers, ids, dates) is a bound parameter; dates are
// whole days.
#pragma once

#include <core/sql/sql_object.h>

class TpdBSOObj;

class TSQLpdBSOObj : public TSQLObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdBSOObj(TDMSession *session) : TSQLObject(session) {}
    QString TableName() const override { return QStringLiteral("bso_obj"); }
    QString IdFieldName() const override { return QStringLiteral("obj_id"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
    void PrepareReferences() override;

    // The columns of the report rows, in the order their "order by" positions count on: the id
    // expression, the pack's columns (alias a), the holder columns of the holder alias (a, or the
    // parent c in the issue parts), the pack's parent and, when given, the label as
    // doc_type_for_rep.
    static QString ReportColumns(const QString &idExpression, const QString &holderAlias,
                                 const QString &label = QString());
    // The presence rule: the packs a (joined to their creating document b) that a holder had at the
    // start of the day bound as :<dateParam>: a has a holder, was created before that day, and
    // either b is not in work and a is in stock, or a was issued on that day or later. An issue by
    // a document still in work is no issue yet: its pack is in stock, and the children that
    // document created are in no presence. The condition, when given, is appended with " and ".
    // Presence at the end of a day is the presence at the day after.
    static QString PresenceSQL(const QString &columns, const QString &dateParam, const QString &condition = QString());

    // True when no pack in stock of the pack's airline code, other than the pack, overlaps it.
    bool IsRangeFreeQuery(TpdBSOObj *pack);
    // True when no child of the pack has an issuing document.
    bool HasNoIssuedChildrenQuery(TObjectID packId);

    // The queries below open rows read next by FetchNext.
    void OpenByDocCreate(TObjectID docId);
    void OpenChildren(TObjectID packId);
    void OpenByParentIssuedElsewhere(TObjectID parentId, TObjectID docId);
    // Packs in stock of the code created by a document not in work or by the given one, whose
    // range holds start..end.
    void OpenContaining(const QString &kodAvia, double startNum, double endNum, TObjectID docId);
    // The same whose range overlaps start..end.
    void OpenOverlapping(const QString &kodAvia, double startNum, double endNum, TObjectID docId);
    // The packs a document may issue from: those of the organisation (byOrg) or of the sub-division
    // and person, that are free (created by another document, no issued range) or parents of the
    // document's packs, whose creating document is not in work, arrived by the end of the date.
    void OpenForIssue(bool byOrg, TObjectID orgId, TObjectID pdrId, TObjectID molId, TObjectID docId, TDateTime date);
    // An empty airline code takes packs of any code.
    void OpenRootsByNumber(double number, const QString &kodAvia = QString());
    // Every pack whose arrival document is not in work and whose range holds the number, by
    // arrival date and id.
    void OpenNumberHistory(double number, const QString &kodAvia = QString());
    // The packs of the code holding the number at the end of the date, with their own ids.
    void OpenByNumberAt(const QString &kodAvia, double number, TDateTime date);
    void OpenChildBeforeParentOut();
    // The presence of one airline code at the start of the date, as report rows (id 0).
    void OpenPresenceByKodAvia(const QString &kodAvia, TDateTime date);
    // The packs of the person that are in stock and issued nothing, of the blank type when one
    // is given.
    void OpenFreeByMol(TObjectID molId, TObjectID typeId);
    void OpenByKodAviaAndNumber(const QString &kodAvia, double number);
    void OpenByNumber(double number);
    // The packs of the code holding the number at the end of the day of the latest arrival among
    // the packs of the code that hold it.
    void OpenByNumberAtLastArrival(const QString &kodAvia, double number);

    // The issuing document the pack's row holds now.
    TObjectID StoredDocOutID(TObjectID packId);
    // Locks the blank types of the airline code to the end of the transaction: the lock under
    // which packs of the code are checked for overlaps and received. Another desk holding it
    // gives "Запись заблокирована другим пользователем".
    void LockKodAvia(const QString &kodAvia);

    // The report queries (rows with id 0). Where texts are conditions on the pack, alias a;
    // dates are bound as whole days.
    void OpenPresence(const QString &where, TDateTime date);
    void OpenPresenceOrg(const QString &where, TDateTime date);
    void OpenPresencePdr(const QString &where, TDateTime date);
    void OpenMovement(const QString &where, int mode, TDateTime endDate, TDateTime startDate);
    void OpenOrgInOrders(const QList<TObjectID> &mols, TDateTime endDate, TDateTime startDate);
    void OpenPdrInOrders(const QList<TObjectID> &orgs, TDateTime endDate, TDateTime startDate);
    void OpenOrgOutOrders(const QList<TObjectID> &mols, TDateTime endDate, TDateTime startDate);
    void OpenPdrOutOrders(const QList<TObjectID> &orgs, TDateTime endDate, TDateTime startDate);
    void OpenCardMovement(const QList<TObjectID> &types, TObjectID molId, TDateTime endDate, TDateTime startDate);
    void OpenWriteOffs(const QList<TObjectID> &mols, const QList<TObjectID> &orgs, int mode,
                       const QList<TObjectID> &types, TDateTime endDate, TDateTime startDate);
    // The movement of the packs without (Org) or with (Pdr) a sub-division.
    void OpenMovementOrg(TDateTime endDate, TDateTime startDate);
    void OpenMovementPdr(TDateTime endDate, TDateTime startDate);

    // The texts of the unions, for the session's database kind: the Firebird kind casts the
    // section labels, so that the parts of a union agree on the column's type. The period is
    // :DAT_BEG to :DAT_END (:DAT_END_NEXT the day after).
    QString MovementSQL(const QString &where, int mode) const;
    QString CardMovementSQL(const QList<TObjectID> &types, TObjectID molId) const;
    QString MovementLevelSQL(bool pdrLevel) const;
    // A section label as a column value.
    QString Label(const QString &text) const;
    // A condition on the pack (a.) turned into the same condition on its parent (c.).
    static QString OnParent(const QString &where);

private:
    void open(const QString &sql, const TSQLParams &params);
    void openPeriod(const QString &sql, TDateTime endDate, TDateTime startDate);
    // The receipt and issue orders: arrivals or issues at the organisation or sub-division level.
    QString ordersSQL(bool issues, bool pdrLevel, const QString &condition) const;
    bool noRows(const QString &sql, const TSQLParams &params);
    void openInStock(const QString &kodAvia, double startNum, double endNum, TObjectID docId,
                     const QString &rangeCondition);
    bool m_preparing = false;
};
