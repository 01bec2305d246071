// The ticket-sale module's settings in the constants store: one getter GetScs<Name> and one
// setter SetScs<Name> per key, both on a database session (its settings cache). Object
// settings return the object the session's cache keeps for the key (an empty one, id 0, when
// the key has no row); setting one stores the object's id and reloads the kept object in
// place; a null object changes nothing.
#pragma once

#include "scs_settings.h"

// Name of the accessors, key, kind, scope.
#define SCS_PD_COMMON_KEYS(X)                                                                                          \
    X(PercentNds, PERCENT_NDS, Number, Global)                                                                         \
    X(KodInType, KodInType, Number, Global)                                                                            \
    X(KodOutType, KodOutType, Number, Global)                                                                          \
    X(BspFormat, BSP_FORMAT, Integer, Global) /* 1 WIN, 2 DOS (OEM code page), 0 not chosen */                         \
    X(SabreNumShift, SABRE_NUM_SHIFT, Integer, Global)                                                                 \
    X(SabreSumSpCom, SABRE_SUM_SP_COM, Integer, Global)                                                                \
    X(ChangeMol, CHANGE_MOL, Flag, Global)                                                                             \
    X(IsCanLoadBsp, IS_CAN_LOAD_BSP, Flag, Global)                                                                     \
    X(OnlyAdminSaveBsp, ONLY_ADMIN_SAVE_BSP, Flag, Global)                                                             \
    X(IsAsiaSaveBsp, IS_ASIA_SAVE_BSP, Flag, Global)                                                                   \
    X(IsDisableEdit, IS_DISABLE_EDIT, Flag, Global)                                                                    \
    X(IsFillValidator, IS_FILL_VALIDATOR, Flag, Global)                                                                \
    X(CanDeleteSale, CAN_DELETE_SALE, Flag, Global)                                                                    \
    X(IsOldBlank, IS_OLD_BLANK, Flag, Main)                                                                            \
    X(KolFirstBsp, KOL_FIRST_BSP, Integer, Global)                                                                     \
    X(KolSecondBsp, KOL_SECOND_BSP, Integer, Global)                                                                   \
    X(BspImportMaxMb, SCS_BSP_IMPORT_MAX_MB, Integer, Global) /* the BSP import dialog's file cap in MB; 0: 64 */     \
    X(GatewayMaxMb, SCS_GATEWAY_MAX_MB, Integer, Global) /* the card-gateway file cap in MB; 0: 32 */                \
    X(SabrePrinter, SABRE_PRINTER, Text, User)                                                                         \
    X(SabreEtktPrinter, SABRE_ETKT_PRINTER, Text, User)                                                                \
    X(TicketPrinter, TICKET_PRINTER, Text, User)                                                                       \
    X(KodAgenta, KOD_AGENTA, Text, Global)                                                                             \
    X(SabreKassir, SABRE_KASSIR, Text, User)                                                                           \
    X(SabreDirectory, SABRE_DIRECTORY, Text, Global)                                                                   \
    X(IsSabreLocal, IS_SABRE_LOCAL, FlagTrue, Global) /* setting it drops the SABRE_SEQUENCE line */                   \
    X(SabreNumEnd, SABRE_NUM_END, Number, Local)                                                                       \
    X(LeftSabre, LEFT_SABRE, Number, User)                                                                             \
    X(MaxIsp, MAX_ISP, Number, Global)                                                                                 \
    X(RightSabre, RIGHT_SABRE, Number, User)                                                                           \
    X(SabreSequence, SABRE_SEQUENCE, Sequences, Local)                                                                 \
    X(IsKassirOperation, IS_KASSIR_OPERATION, Flag, Global)                                                            \
    X(OrgCash, ORG_CASH, Id, Global)                                                                                   \
    X(OrgAccount, ORG_ACCOUNT, Id, Global)                                                                             \
    X(FlowKassir, FLOW_KASSIR, ProcessIn, Global)                                                                      \
    X(FlowAn, FLOW_AN, ProcessIn, Global)                                                                              \
    X(FlowIn, FLOW_IN, ProcessIn, Global)                                                                              \
    X(FlowInc, FLOW_INC, ProcessIn, Global)                                                                            \
    X(FlowIncRub, FLOW_INC_RUB, ProcessIn, Global)                                                                     \
    X(FlowSabre, FLOW_SABRE, ProcessIn, Global)                                                                        \
    X(FlowRko, FLOW_RKO, ProcessIn, Global)                                                                            \
    X(FlowShot, FLOW_SHOT, ProcessIn, Global)                                                                          \
    X(FlowOut, FLOW_OUT, ProcessIn, Global)                                                                            \
    X(FlowRefund, FLOW_REFUND, ProcessIn, Global)                                                                      \
    X(FlowAccount, FLOW_ACCOUNT, ProcessIn, Global)                                                                    \
    X(TypePayBankCheck, TYPE_PAY_BANK_CHECK, TypePay, Global)                                                          \
    X(TypePayCredCheck, TYPE_PAY_CRED_CHECK, TypePay, Global)                                                          \
    X(ReestrProv, REESTR_PROV, ReestrProverka, Global)                                                                 \
    X(ProvTypeOperation, TYPE_OPERATION, TypeOperation, Global)                                                        \
    X(TypePayProv, TYPE_PAY_PROV, TypePay, Global)                                                                     \
    X(KassirNumSequence, KASSIR_NUM, Sequences, Local)                                                                 \
    X(TwoNumbersCheck, TWO_NUMBERS_CHECK, Flag01, Global)                                                              \
    X(RecalcOstAll, RECALC_OST_ALL, Flag01, Global)                                                                    \
    X(CanMultiSelect, CAN_MULTI_SELECT, Flag01, Global)                                                                \
    X(RoundProcess, SCS_ROUND_PROCESS, ProcessIn, Global)                                                              \
    X(SingleFr, SINGLE_FR, Flag, Global)                                                                               \
    X(CheckCourse, CheckCourse, Text, User) /* empty: the global text */                                               \
    X(FinCheckSaleProc, FIN_CHECK_SALE_PROC, Id, Global)                                                               \
    X(FinCheckRefProc, FIN_CHECK_REF_PROC, Id, Global)                                                                 \
    X(FinCheckSaleType, FIN_CHECK_SALE_TYPE, Id, Global)                                                               \
    X(FinCheckRefType, FIN_CHECK_REF_TYPE, Id, Global)                                                                \
    X(XmlArhivTickets, XML_ARHIV_TICKETS, Text, Main) /* archive folder of sent ticket archives */                     \
    X(SaleWebPdrId, SCS_SALE_WEB_PDR_ID, Id, Main) /* sub-division of the internet sales */                             \
    X(SupportMail, SCS_SUPPORT_MAIL, Text, Main) /* empty: ScsDefaultSupportMail */                                     \
    X(XmlArhiv, XML_ARHIV, Text, Main) /* archive folder of received ticket XML and archives */                        \
    X(WebExportToPdf, SCS_WEB_EXPORT_TO_PDF, Flag, Global) /* a PDF of every web-loaded Sabre ticket */                \
    X(WebExportToPdfPath, SCS_WEB_EXPORT_TO_PDF_PATH, Text, Main) /* root folder of those PDF files */                 \
    X(SabreWebLoadToReport, SCS_SABRE_WEB_LOAD_TO_REPORT, Flag, Global) /* web tickets into the cashier report */      \
    X(WebExchangeKey, SCS_WEB_EXCHANGE_KEY, Text, Main) /* password of the archives of GetTickets; empty: none */      \
    /* the ticket printing window */                                                                                    \
    X(KodOperator, SCS_KOD_OPERATOR, Text, User) /* the cashier's code */

SCS_PD_COMMON_KEYS(SCS_DECLARE_SETTING)

// The current number of the SABRE_SEQUENCE numerator, not advanced; 0 when the numerator has
// no name.
double GetScsSabreSequenceValue(TDMSession *session);

// Flags that the sale document and its lines read directly through the constants store.
inline constexpr char ScsKeyIsTakeSabreNum[] = "IS_TAKE_SABRE_NUM"; // true when absent
inline constexpr char ScsKeyTypePayInReport[] = "SCS_TYPE_PAY_IN_REPORT"; // false when absent
inline constexpr char ScsKeyCutCreditCardNum[] = "SCS_CUT_CREDIT_CARD_NUM"; // false when absent
inline constexpr char ScsKeyNotRoundTaxCurDigit[] = "SCS_NOT_ROUND_TAX_CURDIGIT"; // false when absent
