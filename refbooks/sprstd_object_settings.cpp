// The settings that name a reference-book object, on the object accessors of the settings store.
#include "sprstd_object_settings.h"

#include "sprstd_constants.h"
#include "sprstd_kurs.h"
#include "sprstd_org.h"
#include "sprstd_org_tree.h"
#include "sprstd_staff.h"


namespace {

// The static_cast is unchecked, so T serves both as the class asked of the store and as the type
// handed out. A key has to be written and read with the same class, as "ORG" is with TpdOrg in
// SetCurrentOrg and GetCurrentOrg.
template<typename T>
T *global(TDMSession *session, const char *key)
{
    return static_cast<T *>(GetConstObject(session, QString::fromLatin1(key), &T::staticMetaObject));
}

template<typename T>
T *perUser(TDMSession *session, const char *key)
{
    // The user id is taken at each call and not kept, so the same key follows a change of the
    // current user.
    return static_cast<T *>(
        GetUserConstObject(session, QString::fromLatin1(key), &T::staticMetaObject, ConstantsCurrentUserID()));
}

void setGlobal(TDMSession *session, const char *key, TFWObject *object)
{
    if (object)
        SetConstObject(session, QString::fromLatin1(key), object);
}

void setPerUser(TDMSession *session, const char *key, TFWObject *object)
{
    if (object)
        SetUserConstObject(session, QString::fromLatin1(key), object, ConstantsCurrentUserID());
}


} // namespace

TpdMol *GetCurrentMol(TDMSession *session)
{
    return perUser<TpdMol>(session, "MOL");
}

void SetCurrentMol(TDMSession *session, TpdMol *mol)
{
    setPerUser(session, "MOL", mol);
}

TpdPdr *GetCurrentPdr(TDMSession *session)
{
    return perUser<TpdPdr>(session, "PDR");
}

void SetCurrentPdr(TDMSession *session, TpdPdr *pdr)
{
    // setPerUser already passes over null; the check here also keeps the change handler from
    // running when nothing was stored.
    if (!pdr)
        return;
    setPerUser(session, "PDR", pdr);
    // The handler runs after the store, so a GetCurrentPdr call inside it gets the new
    // sub-division. The first pair of parentheses fetches the handler and the second runs it; an
    // unset handler is passed over.
    if (OnPdrChange())
        OnPdrChange()();
}

TpdOrgTree *GetOrgTree(TDMSession *session)
{
    return perUser<TpdOrgTree>(session, "ORG_TREE");
}

void SetOrgTree(TDMSession *session, TpdOrgTree *group)
{
    setPerUser(session, "ORG_TREE", group);
}

TpdOrg *GetCurrentOrg(TDMSession *session)
{
    return global<TpdOrg>(session, "ORG");
}

void SetCurrentOrg(TDMSession *session, TpdOrg *org)
{
    setGlobal(session, "ORG", org);
}

TpdMol *GetBoss(TDMSession *session)
{
    return global<TpdMol>(session, "BOSS");
}

void SetBoss(TDMSession *session, TpdMol *mol)
{
    setGlobal(session, "BOSS", mol);
}

TpdMol *GetBookKeeper(TDMSession *session)
{
    return global<TpdMol>(session, "BOOK_KEEPER");
}

void SetBookKeeper(TDMSession *session, TpdMol *mol)
{
    setGlobal(session, "BOOK_KEEPER", mol);
}

TpdKursType *GetDefaultKursType(TDMSession *session)
{
    return global<TpdKursType>(session, "DEFAULT_KURS_TYPE");
}

void SetDefaultKursType(TDMSession *session, TpdKursType *kursType)
{
    setGlobal(session, "DEFAULT_KURS_TYPE", kursType);
}
