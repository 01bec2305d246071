// The shared fixture of the fiscal registrar's and the ticket office's window tests: a fresh
// database with the classes of the finance model and the fiscal windows, the registrar simulator
// on 127.0.0.1, the cashier of the day, the messages shown, the
// registrar's commands and journal, and opening a list or a dialog as the user does.
#pragma once

#include <fiscal/simulator/fiscal_simulator.h>

#include <forms/base/form_base_db.h>
#include <forms/base/params_edit.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_messages.h>

#include <QStringList>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <memory>

class TpdUserGroup;

namespace zelmar::testing {

class FiscalWindowsFixture : public ListFormFixture
{
public:
    // The named SQL folders most of the tests need.
    static const QStringList FiscalSqlFolders;

    // Whether the tests of a program share one registrar (its cash, counters and journal go on
    // from test to test) or each test starts on a fresh one (empty shift and journal).
    enum class Registrar { KeptAcrossTests, FreshForEachTest };

    explicit FiscalWindowsFixture(const QString &plainConnection, Registrar registrar = Registrar::KeptAcrossTests);
    ~FiscalWindowsFixture();

    // A fresh environment: the system, common, reference book, flow and finance model classes
    // registered, then registerMore (a test's own classes), then the fiscal windows (with no
    // check register factory set); the named SQL of the folders loaded; the currencies BYR 9901
    // (national) and USD 9902 and the rows (UTF-8) inserted and committed. False when the
    // database could not be made (the reason in env's errorString).
    bool makeFiscalEnv(const QStringList &sqlFolders, std::initializer_list<const char *> rows,
                       const std::function<void()> &registerMore = {});
    // Today's work date, the check report process 7003, the kind of cash withdrawals 7 and the
    // accountable person of the employee as the current one; committed.
    void setCashierOfToday(int employeeId = 9501);
    // Starts the registrar SIM0001 on 127.0.0.1 (a new one when there is none or each test has
    // its own) and points the client at it; false when it could not listen.
    bool startRegistrar();
    // Reads the registrar's number, initialises the database's rests, forgets the commands sent
    // so far and turns the fiscal mode on.
    void initialiseRegistrar();
    // The fiscal mode off, the registrar's faults cleared and the registrar stopped (and
    // forgotten when each test has its own), the client's server and check register factory
    // cleared.
    void stopRegistrar();
    // The messages shown are kept in messages until releaseMessages.
    void captureMessages();
    void releaseMessages();

    // Puts the member into a new group of the name and logs in as a fresh copy of it (its groups
    // read again); the group.
    TpdUserGroup *addToGroup(TpdUserGroup *member, const QString &groupName);

    // The arguments ('|'-joined) of every command of the number the registrar received.
    QStringList commandsOf(int number) const;
    // The types of the registrar's journal entries, in order.
    QStringList journalTypes() const;

    // The list form of the class on fresh parameters of the working session, shown; null when it
    // could not be made or shown.
    template <class Form>
    std::unique_ptr<Form> showList(std::unique_ptr<TParamsDBGrid> &params, const QMetaObject *cls = &Form::staticMetaObject)
    {
        params = std::make_unique<TParamsDBGrid>();
        params->Session = session();
        std::unique_ptr<Form> form(qobject_cast<Form *>(TFormBaseDBGrid::CreateWithParams(cls, params.get(), QStringLiteral("DEF"))));
        if (form) {
            form->show();
            if (!QTest::qWaitForWindowExposed(form.get()))
                form.reset();
        }
        return form;
    }
    // The dialog of the class over the parameters, its details loaded, shown; null when it could
    // not be made or shown.
    template <class Form>
    static std::unique_ptr<Form> showDialog(TParamsEdit *params, const QMetaObject *cls = &Form::staticMetaObject)
    {
        std::unique_ptr<Form> form(qobject_cast<Form *>(TFormBaseDB::CreateWithParams(cls, params, QStringLiteral("DEF"))));
        if (!form)
            return form;
        form->LoadDetails();
        form->AfterLoadDetails();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            form.reset();
        return form;
    }
    // The same over fresh parameters of the object in the mode, in the working session.
    template <class Form>
    std::unique_ptr<Form> showDialog(std::unique_ptr<TParamsEdit> &params, TPDObject *object, int mode,
                                     const QMetaObject *cls = &Form::staticMetaObject)
    {
        params = std::make_unique<TParamsEdit>(object, mode, session());
        return showDialog<Form>(params.get(), cls);
    }

    std::unique_ptr<TFiscalSimulator> sim;
    QStringList messages;

private:
    Registrar m_registrar;
    TShowMessageHandler m_previousMessages;
    bool m_capturing = false;
};

} // namespace zelmar::testing
