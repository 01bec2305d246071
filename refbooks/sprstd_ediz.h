// Units of measure and the ratios between them: rows, lists and mappers.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

class TpdEDIZRecalcList;

// One unit of measure; its short name is its key. A divisible unit (FlagDel "1") carries
// ratios to other units.
class TpdEDIZ : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID EDIZBaseID READ EDIZBaseID WRITE SetEDIZBaseID)
    Q_PROPERTY(TpdEDIZ *EDIZBase READ EDIZBase)
    Q_PROPERTY(int RoundTo READ RoundTo WRITE SetRoundTo)
    Q_PROPERTY(QString NameFull READ NameFull WRITE SetNameFull)
    Q_PROPERTY(QString InwordSum READ InwordSum WRITE SetInwordSum)
    Q_PROPERTY(QString FlagDel READ FlagDel WRITE SetFlagDel)
    Q_PROPERTY(QString Inword5 READ Inword5 WRITE SetInword5)
    Q_PROPERTY(QString Inword3 READ Inword3 WRITE SetInword3)
    Q_PROPERTY(QString NameShort READ NameShort WRITE SetNameShort)
    Q_PROPERTY(QString Inword1 READ Inword1 WRITE SetInword1)
    Q_PROPERTY(QString EDIZBaseNameShort READ EDIZBaseNameShort)
    Q_PROPERTY(QString EDIZBaseNameFull READ EDIZBaseNameFull)
    Q_PROPERTY(TpdEDIZRecalcList *RecalcList READ GetRecalcList)
public:
    Q_INVOKABLE explicit TpdEDIZ(TFWObject *owner = nullptr);

    TObjectID EDIZBaseID();
    void SetEDIZBaseID(TObjectID v);
    TpdEDIZ *EDIZBase();
    int RoundTo() const { return m_roundTo; }
    void SetRoundTo(int v) { SetIntegerField(m_roundTo, v); }
    QString NameFull() const { return m_nameFull; }
    void SetNameFull(const QString &v) { SetStringField(m_nameFull, v); }
    QString InwordSum() const { return m_inwordSum; }
    void SetInwordSum(const QString &v) { SetStringField(m_inwordSum, v); }
    QString FlagDel() const { return m_flagDel; }
    void SetFlagDel(const QString &v) { SetStringField(m_flagDel, v); }
    QString Inword5() const { return m_inword5; }
    void SetInword5(const QString &v) { SetStringField(m_inword5, v); }
    QString Inword3() const { return m_inword3; }
    void SetInword3(const QString &v) { SetStringField(m_inword3, v); }
    // A reference object the user types into loads the unit of that short name instead.
    QString NameShort() const { return m_nameShort; }
    void SetNameShort(const QString &v) { SetStringField(m_nameShort, v, true); }
    QString Inword1() const { return m_inword1; }
    void SetInword1(const QString &v) { SetStringField(m_inword1, v); }
    QString EDIZBaseNameShort();
    QString EDIZBaseNameFull();
    // The ratios that name this unit on either side, read on first use.
    TpdEDIZRecalcList *GetRecalcList();

    QVariant GetKodValue() const override { return m_nameShort; }
    void AssignKod(const QVariant &key) override { SetNameShort(key.toString()); }
    // Reads the first unit of that short name (letters compared in upper case).
    bool LoadByKodValue(const QVariant &key) override;
    // Deletes every ratio of the unit, then the unit.
    void Delete() override;

private:
    TObjectID m_edizBaseId;
    TPDObject *m_edizBase = nullptr;
    int m_roundTo = 0;
    QString m_nameFull;
    QString m_inwordSum;
    QString m_flagDel;
    QString m_inword5;
    QString m_inword3;
    QString m_nameShort;
    QString m_inword1;
    TpdEDIZRecalcList *m_recalc = nullptr;
};

// A ratio: Nom units of the nominator amount to DeNom units of the denominator.
class TpdEDIZRecalc : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID NominatorID READ NominatorID WRITE SetNominatorID)
    Q_PROPERTY(TpdEDIZ *Nominator READ Nominator)
    Q_PROPERTY(TObjectID DeNominatorID READ DeNominatorID WRITE SetDeNominatorID)
    Q_PROPERTY(TpdEDIZ *DeNominator READ DeNominator)
    Q_PROPERTY(double Nom READ Nom WRITE SetNom)
    Q_PROPERTY(double DeNom READ DeNom WRITE SetDeNom)
    Q_PROPERTY(QString NomName READ NomName)
    Q_PROPERTY(QString DeNomName READ DeNomName)
public:
    Q_INVOKABLE explicit TpdEDIZRecalc(TFWObject *owner = nullptr);

    TObjectID NominatorID();
    void SetNominatorID(TObjectID v);
    TpdEDIZ *Nominator();
    TObjectID DeNominatorID();
    void SetDeNominatorID(TObjectID v);
    TpdEDIZ *DeNominator();
    double Nom() const { return m_nom; }
    void SetNom(double v) { SetFloatField(m_nom, v); }
    double DeNom() const { return m_deNom; }
    void SetDeNom(double v) { SetFloatField(m_deNom, v); }
    QString NomName();
    QString DeNomName();
    // A price per nominator unit as a price per denominator unit (price × Nom / DeNom; 0 when
    // DeNom is 0).
    double PriceInDeNominator(double price) const;

private:
    TObjectID m_nominatorId;
    TPDObject *m_nominator = nullptr;
    TObjectID m_deNominatorId;
    TPDObject *m_deNominator = nullptr;
    double m_nom = 0;
    double m_deNom = 0;
};

class TpdEDIZList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdEDIZList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdEDIZ *GetItem(int index) override { return static_cast<TpdEDIZ *>(TPDList::GetItem(index)); }
};

class TpdEDIZRecalcList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdEDIZRecalcList(TFWObject *owner = nullptr) : TPDList(owner) {}

    // The ratios in which the unit is the nominator or the denominator.
    static TpdEDIZRecalcList *CreateByEDIZ(TFWObject *owner, TObjectID edizId);
    // The ratios of exactly this nominator and denominator.
    static TpdEDIZRecalcList *CreateByPair(TDMSession *session, TObjectID nominatorId, TObjectID deNominatorId);

    TpdEDIZRecalc *GetItem(int index) override { return static_cast<TpdEDIZRecalc *>(TPDList::GetItem(index)); }
};

class TSQLEDIZ : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLEDIZ(TDMSession *session);
    QString TableName() const override { return QStringLiteral("ediz"); }
    QString IdFieldName() const override { return QStringLiteral("ediz_id"); }
    void OpenByNameShort(const QString &name);
};

class TSQLEDIZRecalc : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLEDIZRecalc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("ediz_recalc"); }
    QString IdFieldName() const override { return QStringLiteral("ed_iz_recalc_id"); }
    // The ratios naming the unit on either side.
    void OpenByEDIZ(TObjectID edizId);
    void OpenByPair(TObjectID nominatorId, TObjectID deNominatorId);
};

void RegisterEdizClasses();
