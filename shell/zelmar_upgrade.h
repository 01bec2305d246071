// The update checks of the main window over HTTP(S): the database structure from downloaded
// scripts ("Базы", also after every login), newer program versions ("Программы") and the report
// files ("Отчетов"), all through the proxy of upgrade.ini.
#pragma once

#include "zelmar_startup.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

class QMainWindow;
class TDMSession;

// An update descriptor: lines of a name, "=" and a value ("#version", "#url<n>", and the
// optional "#sha<n>" with the SHA-256 in hex of the bytes of item n and "#file<n>" with a
// report file's name under the reports folder). Names are compared without regard to letter
// case; the first line of a name counts.
class TUpgradeDescriptor
{
public:
    static TUpgradeDescriptor Parse(const QByteArray &text);

    bool IsEmpty() const { return m_values.isEmpty(); }
    QString Value(const QString &name) const;
    bool Has(const QString &name) const;
    // The numbers n of the names prefix + n (digits only), in increasing order.
    QList<qint64> Numbers(const QString &prefix) const;

private:
    QMap<QString, QString> m_values; // key: upper-case name
};

// A version text with every "." removed, read as a whole number; 0 when it is none.
qint64 UpgradeVersionNumber(const QString &version);

// The update checks. The program's version and build default to the compiled-in ones; the
// addresses and the proxy to those of upgrade.ini.
class TZelmarUpgrade
{
public:
    explicit TZelmarUpgrade(const TUpgradeSettings &settings = UpgradeSettings());

    QString Version;
    QString Build;

    // The database structure check on the session. With a newer descriptor version than the
    // database's and a program at least that new, an administrator is asked (the scripts
    // listed with their first lines) and, on Yes, the scripts "#url<n>" of the versions
    // between run in increasing order; other users are asked nothing and nothing runs.
    // Answers whether scripts ran and the database now holds the program's version.
    bool CheckDatabase(TDMSession *session);
    // "Программы": the program descriptor's version against version + build; a newer one is
    // shown with the addresses it names (the program never replaces itself). Answers whether
    // a newer version was found; quiet leaves out the message that there is none.
    bool CheckProgram(bool quiet = false);
    // "Отчетов": a report descriptor newer than the user's REPORTS_VERSION, once confirmed,
    // brings its files into the reports folder and its version into REPORTS_VERSION. Answers
    // whether the files were written; quiet as above.
    bool CheckReports(TDMSession *session, bool quiet = false);

    // The descriptor file of the session's kind ("upgrade_ib.inf", "upgrade_ora.inf"); empty
    // for a kind without database updates.
    static QString DescriptorName(const TDMSession *session);

    // Set for the checks that run by themselves after a login: each fetch then ends within a
    // short total time (10 s) instead of the web requests' usual one.
    bool Automatic = false;

private:
    // A descriptor (at most 64 KB) or a file it names (at most 16 MB), never through a
    // redirect to another host.
    QByteArray fetch(const QString &url, bool descriptor) const;

    TUpgradeSettings m_settings;
};

// The three commands under "Помощь" / "Обновления" of the main window (object names
// "dxBarCheckUpdatePrg", "dxBarCheckUpateRep", "dxBarCheckUpdateDB"), disabled until
// EnableUpgradeCommands.
void InstallUpgradeCommands(QMainWindow *window);
// Enables the commands by the addresses of upgrade.ini when the main session is connected.
void EnableUpgradeCommands(QMainWindow *window);
// The automatic checks after a login: "Базы" on the main session; at the first login of the
// run also the program and the report checks that upgrade.ini marks "autocheck", which stay
// silent when there is nothing newer. A failure is shown and the login goes on.
void CheckDatabaseUpdateAfterLogin();
// Whether the next login is the first of the run (the automatic program and report checks).
bool &UpgradeAutoChecksPending();
