// The mapper of the Sirena sale records.
#include "scs_dm_sql_sale_sirena.h"

// Links the properties of TpdScsSaleSirena to the columns of its table, one AddField call per
// property, once the base constructor has run with the same session. No record is read or written
// here: the calls fill the mapping that the inherited mapper code works from. A property that is
// declared in the class but left out here gets no column from this constructor. Properties and
// columns are given as text, so the class, this list and the table have to change together.
TdmScsSaleSirena::TdmScsSaleSirena(TDMSession *session)
    : TSQLpdFlowDoc3(session)
{
    // The metaobject is static, so no record has to be created to describe the class. The same
    // pointer serves every call below, because the properties are declared in this one class.
    const QMetaObject *c = &TpdScsSaleSirena::staticMetaObject;
    // The first text is the Qt property name, which is case-sensitive, and the second is the
    // column. The compiler does not check the text against the class, so a misspelt name still
    // builds. The empty third text stands where other mappers give a table name, such as
    // FLOW_PROCESS_IN; it is passed here to reach the last argument.
    AddField(c, QStringLiteral("CoupSer"), QStringLiteral("COUP_SER"), QString(), 1);
    AddField(c, QStringLiteral("CoupNum"), QStringLiteral("COUP_NUM"), QString(), 10);
    AddField(c, QStringLiteral("TransNum"), QStringLiteral("TRANS_NUM"), QString(), 1);
    AddField(c, QStringLiteral("RecType"), QStringLiteral("REC_TYPE"), QString(), 1);
    AddField(c, QStringLiteral("AvsCode"), QStringLiteral("AVS_CODE"), QString(), 20);
    AddField(c, QStringLiteral("Kass"), QStringLiteral("KASS"), QString(), 20);
    // The property ends in Dat while the column ends in DATE, so one name cannot be derived from
    // the other by a rule. The date properties leave out the last two arguments.
    AddField(c, QStringLiteral("SaleDat"), QStringLiteral("SALE_DATE"));
    AddField(c, QStringLiteral("PartNum"), QStringLiteral("PART_NUM"), QString(), 1);
    AddField(c, QStringLiteral("PackNum"), QStringLiteral("PACK_NUM"), QString(), 1);
    AddField(c, QStringLiteral("PendAvs"), QStringLiteral("PEND_AVS"));
    AddField(c, QStringLiteral("AkCode"), QStringLiteral("AK_CODE"), QString(), 2);
    AddField(c, QStringLiteral("Reis"), QStringLiteral("REIS"), QString(), 5);
    AddField(c, QStringLiteral("Klass"), QStringLiteral("KLASS"), QString(), 20);
    AddField(c, QStringLiteral("FlDate"), QStringLiteral("FL_DATE"));
    AddField(c, QStringLiteral("Porti"), QStringLiteral("PORTI"), QString(), 3);
    AddField(c, QStringLiteral("Porto"), QStringLiteral("PORTO"), QString(), 3);
    AddField(c, QStringLiteral("PrivCode"), QStringLiteral("PRIV_CODE"), QString(), 20);
    AddField(c, QStringLiteral("PrivPerc"), QStringLiteral("PRIV_PERC"), QString(), 3);
    AddField(c, QStringLiteral("PassKol"), QStringLiteral("PASS_KOL"), QString(), 1);
    AddField(c, QStringLiteral("RavsCode"), QStringLiteral("RAVS_CODE"), QString(), 20);
    AddField(c, QStringLiteral("RKass"), QStringLiteral("RKASS"), QString(), 20);
    AddField(c, QStringLiteral("RSaleDate"), QStringLiteral("RSALE_DATE"));
    AddField(c, QStringLiteral("SCoupSer"), QStringLiteral("SCOUP_SER"), QString(), 20);
    AddField(c, QStringLiteral("SCoupNum"), QStringLiteral("SCOUP_NUM"), QString(), 20);
    // The spelling is StransNum, with a small t, next to SCoupSer and SCoupNum. It has to stay as
    // the Q_PROPERTY has it.
    AddField(c, QStringLiteral("StransNum"), QStringLiteral("STRANS_NUM"), QString(), 20);
    AddField(c, QStringLiteral("PavsCode"), QStringLiteral("PAVS_CODE"), QString(), 20);
    AddField(c, QStringLiteral("PcoupSer"), QStringLiteral("PCOUP_SER"), QString(), 20);
    AddField(c, QStringLiteral("PcoupNum"), QStringLiteral("PCOUP_NUM"), QString(), 20);
    AddField(c, QStringLiteral("PSaleDate"), QStringLiteral("PSALE_DATE"));
    AddField(c, QStringLiteral("Tar"), QStringLiteral("TAR"));
    AddField(c, QStringLiteral("SumOrg"), QStringLiteral("SUM_ORG"));
    AddField(c, QStringLiteral("Cks"), QStringLiteral("CKS"));
    AddField(c, QStringLiteral("CurrCode"), QStringLiteral("CURR_CODE"), QString(), 3);
    AddField(c, QStringLiteral("OrgCode"), QStringLiteral("ORG_CODE"), QString(), 20);
    AddField(c, QStringLiteral("PenPerc"), QStringLiteral("PEN_PERC"));
    AddField(c, QStringLiteral("Pen"), QStringLiteral("PEN"));
    AddField(c, QStringLiteral("Ags"), QStringLiteral("AGS"));
    AddField(c, QStringLiteral("CodePs"), QStringLiteral("CODE_PS"), QString(), 20);
    AddField(c, QStringLiteral("TaxTch"), QStringLiteral("TAX_TCH"));
    AddField(c, QStringLiteral("SakCode"), QStringLiteral("SAK_CODE"), QString(), 20);
    AddField(c, QStringLiteral("RefusType"), QStringLiteral("REFUS_TYPE"), QString(), 1);
    AddField(c, QStringLiteral("TakCode"), QStringLiteral("TAK_CODE"), QString(), 3);
    AddField(c, QStringLiteral("TCoupSer"), QStringLiteral("TCOUP_SER"), QString(), 3);
    AddField(c, QStringLiteral("TCoupNum"), QStringLiteral("TCOUP_NUM"), QString(), 10);
    // This property is a QString in the class, whereas TransNum is an int, although both calls
    // pass 1 as the last argument.
    AddField(c, QStringLiteral("TTransNum"), QStringLiteral("TTRANS_NUM"), QString(), 1);
    AddField(c, QStringLiteral("Coam"), QStringLiteral("COAM"));
    AddField(c, QStringLiteral("CoamOrg"), QStringLiteral("COAM_ORG"));
    AddField(c, QStringLiteral("CoamPerc"), QStringLiteral("COAM_PERC"));
    AddField(c, QStringLiteral("CoamDok"), QStringLiteral("COAM_DOK"), QString(), 20);
    AddField(c, QStringLiteral("ServType"), QStringLiteral("SERV_TYPE"), QString(), 1);
    AddField(c, QStringLiteral("KCoupSer"), QStringLiteral("KCOUP_SER"), QString(), 3);
    AddField(c, QStringLiteral("KCoupNum"), QStringLiteral("KCOUP_NUM"), QString(), 10);
    AddField(c, QStringLiteral("PrintCode"), QStringLiteral("PRINT_CODE"), QString(), 20);
    AddField(c, QStringLiteral("ServCode"), QStringLiteral("SERV_CODE"), QString(), 20);
}
