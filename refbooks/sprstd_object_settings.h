// The settings that name a reference-book object: the user's MOL, sub-division and group,
// the own organisation, its director, chief accountant and the default rate type.
#pragma once

class TDMSession;
class TpdKursType;
class TpdMol;
class TpdPdr;
class TpdOrgTree;
class TpdOrg;

// Each getter returns the object held in the session's settings cache under its key (an
// empty object with id 0 when the key has no row); the cache owns it. Each setter stores
// the object's id; the cache then holds a fresh object loaded by that id, not the one
// passed. A null object changes nothing. MOL, PDR and ORG_TREE are the current user's.
TpdMol *GetCurrentMol(TDMSession *session);
void SetCurrentMol(TDMSession *session, TpdMol *mol);
TpdPdr *GetCurrentPdr(TDMSession *session);
// Then runs OnPdrChange when the main window filled it.
void SetCurrentPdr(TDMSession *session, TpdPdr *pdr);
TpdOrgTree *GetOrgTree(TDMSession *session);
void SetOrgTree(TDMSession *session, TpdOrgTree *group);
TpdOrg *GetCurrentOrg(TDMSession *session);
void SetCurrentOrg(TDMSession *session, TpdOrg *org);
TpdMol *GetBoss(TDMSession *session);
void SetBoss(TDMSession *session, TpdMol *mol);
TpdMol *GetBookKeeper(TDMSession *session);
void SetBookKeeper(TDMSession *session, TpdMol *mol);
TpdKursType *GetDefaultKursType(TDMSession *session);
void SetDefaultKursType(TDMSession *session, TpdKursType *kursType);
