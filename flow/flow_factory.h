// The procedure factories: named procedures of each kind that modules register at start and
// the flow engine runs by name; and the accessors of the flow setting IS_FIN_PROCESS_IN.
#pragma once

#include <core/base/fw_types.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <any>
#include <functional>
#include <memory>

class TDMSession;
class TPDList;
class TPDObject;
class TpdProcessOut;

// One registered procedure: its entry point (of the factory's procedure type), the Russian
// caption, the domain class it is meant for and its revision text.
class TFlowItem
{
public:
    TFlowItem(std::any proc, const QString &caption, TPDClass pdClass, const QString &revision)
        : Proc(std::move(proc)), Caption(caption), PDClass(pdClass), Revision(revision)
    { }

    std::any Proc;
    QString Caption;
    TPDClass PDClass = nullptr;
    QString Revision;
};

// The registry base: entries (name, item) in registration order, the same name allowed more
// than once; lookups take the first entry whose name matches without regard to case.
class TFlowProcFactory
{
public:
    virtual ~TFlowProcFactory();
    TFlowProcFactory(const TFlowProcFactory &) = delete;
    TFlowProcFactory &operator=(const TFlowProcFactory &) = delete;

    // The entry list, read by the scheduler window and the registry browsers.
    int Count() const { return int(m_entries.size()); }
    QString Name(int index) const { return m_entries.at(index).first; }
    const TFlowItem *Item(int index) const { return m_entries.at(index).second.get(); }
    // The first entry of that name (letters compared without regard to case), none when absent.
    const TFlowItem *FindItem(const QString &name) const;

    // The class name the factory's messages carry.
    virtual QString ClassName() const = 0;

protected:
    TFlowProcFactory() = default;
    void registerItem(const QString &name, std::any proc, const QString &caption, TPDClass pdClass,
                      const QString &revision);
    // The entry of that name; fails with "Процедура <name> не найдена. Проверьте настройку
    // операции." when there is none.
    const TFlowItem &requireItem(const QString &name) const;

    // The one singleton mechanism of all factories: request 0 answers the instance, 1 makes
    // it when missing, 2 forgets it; anything else fails with "Illegal request %d in
    // AccessInstance".
    static TFlowProcFactory *accessInstance(std::unique_ptr<TFlowProcFactory> &slot, int request,
                                            const std::function<TFlowProcFactory *()> &make);
    [[noreturn]] static void refuseCreate(const char *className);

private:
    QList<QPair<QString, std::shared_ptr<TFlowItem>>> m_entries;
};

// A factory class of procedures of type TProc. Each factory class keeps its own instance.
template<typename Derived, typename TProc>
class TFlowFactoryOf : public TFlowProcFactory
{
public:
    using Proc = TProc;

    static Derived *AccessInstance(int request)
    {
        static std::unique_ptr<TFlowProcFactory> slot;
        return static_cast<Derived *>(accessInstance(slot, request, [] { return new Derived(Token()); }));
    }
    static Derived *Instance() { return AccessInstance(1); }
    // The public constructor: refuses, the instance is reached through Instance only.
    [[noreturn]] static Derived *Create() { refuseCreate(Derived::StaticClassName); }

    QString ClassName() const override { return QLatin1String(Derived::StaticClassName); }

    void RegisterProc(const QString &name, TProc proc, const QString &caption, TPDClass pdClass,
                      const QString &revision)
    {
        registerItem(name, std::any(std::move(proc)), caption, pdClass, revision);
    }
    TProc FindProc(const QString &name) const { return std::any_cast<TProc>(requireItem(name).Proc); }

protected:
    // Only AccessInstance can make the token that the factories' constructors take.
    class Token
    {
        friend class TFlowFactoryOf;
        Token() = default;
    };
    explicit TFlowFactoryOf(Token) { }
};

// Creating a document: (document in/out, document id or 0, process id, cancel).
using TFlowCreateProc = std::function<void(TPDObject *&document, TObjectID documentId, TObjectID processId,
                                           bool &cancel)>;
// Importing a received document: (its id in the exchange session, the receiving process id).
using TFlowImportProc = std::function<void(TObjectID documentId, TObjectID processId)>;
// Closing and reopening: (document, process id, cancel).
using TFlowCloseProc = std::function<bool(TPDObject *document, TObjectID processId, bool &cancel)>;
using TFlowOpenProc = std::function<void(TPDObject *document, TObjectID processId, bool &cancel)>;
// Exporting: (session, parameter text, document or none, document id, second id, out-procedure
// row or none); answers the id the export produced.
using TFlowExportProc = std::function<TObjectID(TDMSession *session, const QString &params, TPDObject *document,
                                                TObjectID documentId, TObjectID secondId, TpdProcessOut *out)>;
// Checking: (session, parameter text, document, document id, out-procedure row, flag).
using TFlowCheckProc = std::function<bool(TDMSession *session, const QString &params, TPDObject *document,
                                          TObjectID documentId, TpdProcessOut *out, bool flag)>;
// Updating a document: (session, value, parameter text, document, out-procedure row).
using TFlowUpdateDocProc = std::function<bool(TDMSession *session, const QVariant &value, const QString &params,
                                              TPDObject *document, TpdProcessOut *out)>;
// A scheduled routine: (address, path, parameters, user to notify or 0, mail export or 0,
// only-errors flag); non-zero when it did its work. Routines work on SecondSession().
using TFlowUpdateProc = std::function<int(const QString &url, const QString &path, const QString &params,
                                          TObjectID userId, TObjectID mailExportId, int onlyErrors)>;
// Turning an entry-carrier document into entries: (document, its lines).
using TFlowWireProc = std::function<void(TPDObject *document, TPDList *lines)>;

// Each runner finds the procedure by name (failing before anything runs when there is none)
// and calls it; exceptions of the procedure pass through unchanged.

class TFlowExportFactory final : public TFlowFactoryOf<TFlowExportFactory, TFlowExportProc>
{
public:
    static constexpr const char *StaticClassName = "TFlowExportFactory";
    static constexpr int TypeObject = 0;
    explicit TFlowExportFactory(Token t) : TFlowFactoryOf(t) { }
    TObjectID Execute(const QString &name, TDMSession *session, TObjectID documentId, TObjectID secondId,
                      const QString &params, TPDObject *document, TpdProcessOut *out) const;
};

class TFlowOpenFactory final : public TFlowFactoryOf<TFlowOpenFactory, TFlowOpenProc>
{
public:
    static constexpr const char *StaticClassName = "TFlowOpenFactory";
    static constexpr int TypeObject = 3;
    explicit TFlowOpenFactory(Token t) : TFlowFactoryOf(t) { }
    void Execute(const QString &name, TPDObject *document, TObjectID processId, bool &cancel) const;
};

class TFlowCloseFactory final : public TFlowFactoryOf<TFlowCloseFactory, TFlowCloseProc>
{
public:
    static constexpr const char *StaticClassName = "TFlowCloseFactory";
    static constexpr int TypeObject = 4;
    explicit TFlowCloseFactory(Token t) : TFlowFactoryOf(t) { }
    bool Execute(const QString &name, TPDObject *document, TObjectID processId, bool &cancel) const;
};

class TFlowImportFactory final : public TFlowFactoryOf<TFlowImportFactory, TFlowImportProc>
{
public:
    static constexpr const char *StaticClassName = "TFlowImportFactory";
    static constexpr int TypeObject = 5;
    explicit TFlowImportFactory(Token t) : TFlowFactoryOf(t) { }
    void Execute(const QString &name, TObjectID documentId, TObjectID processId) const;
};

class TFlowCreateFactory final : public TFlowFactoryOf<TFlowCreateFactory, TFlowCreateProc>
{
public:
    static constexpr const char *StaticClassName = "TFlowCreateFactory";
    static constexpr int TypeObject = 7;
    explicit TFlowCreateFactory(Token t) : TFlowFactoryOf(t) { }
    void Execute(const QString &name, TPDObject *&document, TObjectID documentId, TObjectID processId,
                 bool &cancel) const;
};

class TFlowCheckFactory final : public TFlowFactoryOf<TFlowCheckFactory, TFlowCheckProc>
{
public:
    static constexpr const char *StaticClassName = "TFlowCheckFactory";
    static constexpr int TypeObject = 9;
    explicit TFlowCheckFactory(Token t) : TFlowFactoryOf(t) { }
    bool Execute(const QString &name, TDMSession *session, TObjectID documentId, const QString &params,
                 TPDObject *document, TpdProcessOut *out, bool flag) const;
};

class TFlowUpdateDocFactory final : public TFlowFactoryOf<TFlowUpdateDocFactory, TFlowUpdateDocProc>
{
public:
    static constexpr const char *StaticClassName = "TFlowUpdateDocFactory";
    static constexpr int TypeObject = 10;
    explicit TFlowUpdateDocFactory(Token t) : TFlowFactoryOf(t) { }
    bool Execute(const QString &name, TDMSession *session, const QVariant &value, const QString &params,
                 TPDObject *document, TpdProcessOut *out) const;
};

class TFlowUpdateFactory final : public TFlowFactoryOf<TFlowUpdateFactory, TFlowUpdateProc>
{
public:
    static constexpr const char *StaticClassName = "TFlowUpdateFactory";
    explicit TFlowUpdateFactory(Token t) : TFlowFactoryOf(t) { }
    int Execute(const QString &name, const QString &url, const QString &path, const QString &params,
                TObjectID userId, TObjectID mailExportId, int onlyErrors) const;
};

class TFlowWireFactory final : public TFlowFactoryOf<TFlowWireFactory, TFlowWireProc>
{
public:
    static constexpr const char *StaticClassName = "TFlowWireFactory";
    explicit TFlowWireFactory(Token t) : TFlowFactoryOf(t) { }
    void Execute(const QString &name, TPDObject *document, TPDList *lines) const;
};

// The global setting IS_FIN_PROCESS_IN through the session's settings cache: true exactly
// for the text "1"; an absent or empty value is read from the store again on the next call.
bool GetIsFinProcessIn(TDMSession *session);
// Stores "1" or "0" as the global value and in the session's cache.
void SetIsFinProcessIn(TDMSession *session, bool value);
