// The typed accessors of the finance module's global settings (rows of the constants store,
// cached per session). Flags are written "-1" / "0" and read true for "-1", "1" or "true";
// dates are "dd.MM.yyyy"; an object setting returns the object the session's settings cache
// holds: shared, owned by the session, never freed by the caller (an object with id 0 when the
// key has no row).
#pragma once

#include <core/base/fw_types.h>

class TDMSession;
class TpdArticle;
class TpdBalanceArticle;

bool GetAddParamDog(TDMSession *session);
void SetAddParamDog(TDMSession *session, bool value);
bool GetAddParamPril(TDMSession *session);
void SetAddParamPril(TDMSession *session, bool value);
TpdArticle *GetArticleBankKom(TDMSession *session);
void SetArticleBankKom(TDMSession *session, TpdArticle *value);
bool GetAutoDistrib(TDMSession *session);
void SetAutoDistrib(TDMSession *session, bool value);
TpdBalanceArticle *GetBankBuchAccount(TDMSession *session);
void SetBankBuchAccount(TDMSession *session, TpdBalanceArticle *value);
bool GetBankByOrg(TDMSession *session);
void SetBankByOrg(TDMSession *session, bool value);
TpdArticle *GetFinArticleNds(TDMSession *session);
void SetFinArticleNds(TDMSession *session, TpdArticle *value);
TpdArticle *GetFinArticleNdsIn(TDMSession *session);
void SetFinArticleNdsIn(TDMSession *session, TpdArticle *value);
TpdBalanceArticle *GetFinBalanceNds(TDMSession *session);
void SetFinBalanceNds(TDMSession *session, TpdBalanceArticle *value);
TpdBalanceArticle *GetFinBalanceNdsIn(TDMSession *session);
void SetFinBalanceNdsIn(TDMSession *session, TpdBalanceArticle *value);
int GetFinEntRoundOrder(TDMSession *session);
void SetFinEntRoundOrder(TDMSession *session, int value);
TObjectID GetFinMoneyDocIn(TDMSession *session);
void SetFinMoneyDocIn(TDMSession *session, TObjectID value);
TObjectID GetFinMoneyDocOut(TDMSession *session);
void SetFinMoneyDocOut(TDMSession *session, TObjectID value);
TObjectID GetFinMoneyDocSalary(TDMSession *session);
void SetFinMoneyDocSalary(TDMSession *session, TObjectID value);
// 0 (no date) when unset.
TDateTime GetKassirData(TDMSession *session);
void SetKassirData(TDMSession *session, TDateTime value);
// 0 "день", 1 "неделя", 2 "декада", 3 "месяц".
int GetKassirPeriod(TDMSession *session);
void SetKassirPeriod(TDMSession *session, int value);
// Read only: the setting has no writer.
bool GetKassirUseAcc(TDMSession *session);
bool GetKassirUseMol(TDMSession *session);
void SetKassirUseMol(TDMSession *session, bool value);
TObjectID GetNdsTypeLinePd(TDMSession *session);
void SetNdsTypeLinePd(TDMSession *session, TObjectID value);
bool GetOstByStatus(TDMSession *session);
void SetOstByStatus(TDMSession *session, bool value);
int GetPatternNum(TDMSession *session);
void SetPatternNum(TDMSession *session, int value);
double GetTaxCirculating(TDMSession *session);
void SetTaxCirculating(TDMSession *session, double value);
bool GetUseDifNum(TDMSession *session);
void SetUseDifNum(TDMSession *session, bool value);
// The payment checks: the payment currency is the national one; the commission percents of
// cash paid in the national currency for another, of a card in another currency and of a card
// in the national currency (0 when not a number).
bool GetFinCheckPayNde(TDMSession *session);
void SetFinCheckPayNde(TDMSession *session, bool value);
double GetFinCheckComissionCourse(TDMSession *session);
void SetFinCheckComissionCourse(TDMSession *session, double value);
double GetFinCheckProc(TDMSession *session);
void SetFinCheckProc(TDMSession *session, double value);
double GetFinCheckProcNde(TDMSession *session);
void SetFinCheckProcNde(TDMSession *session, double value);
// Payments are known paid through the cash desk ("SCS_USE_KASSA").
bool GetScsUseKassa(TDMSession *session);
void SetScsUseKassa(TDMSession *session, bool value);

// The unpaid rest of an enterprise order rounded half away from zero to the digits of
// "FIN_ENT_ROUND_ORDER".
double FinEntRoundRest(TDMSession *session, double value);
