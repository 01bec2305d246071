// The demo database of the administration windows' tests: made once per program in a
// temporary folder, the main session on it, SQL helpers and a login as one of its users.
#pragma once

#include <shell/shell_registration.h>
#include <shell/zelmar_init.h>

#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_secrets.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TAdminTestDb
{
public:
    bool Open()
    {
        if (!m_dir.isValid())
            return false;
        PasswordHashIterations() = 1000;
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        const QString folder = m_dir.path() + u'/';
        TZelmarInit::FilePath() = folder;
        SetSecretsKeyFolder(folder);
        WriteZelmarBinFile(folder + QStringLiteral("zelmar.bin"), {{QStringLiteral("A.TXT"), "a"}});
        RegisterShellLibraries();
        const TZelmarKeys keys = TZelmarInit::ReadKeys(folder);
        const QString db = TZelmarInit::DemoDatabasePath(folder);
        TZelmarInit::CreateDemoDatabase(db, QString(), keys);
        session = TZelmarInit::OpenSession(db, keys);
        SetMainSession(session);
        return session != nullptr;
    }

    void Close()
    {
        FreeSysState();
        SetMainSession(nullptr);
        TZelmarInit::ReleaseSession(session);
        session = nullptr;
        FreeSQLFactories();
        SetSecretsKeyFolder(QString());
    }

    QString Folder() const { return m_dir.path() + u'/'; }

    void Exec(const QString &sql)
    {
        auto *sd = qobject_cast<TSDSession *>(session);
        std::unique_ptr<TSDQuery> q(sd->NewQuery());
        sd->BeforeExecute();
        sd->ExecSQL(q.get(), sql, nullptr, nullptr);
    }

    // The rows of a select, the columns of each joined by ":", the rows by " ".
    QString Rows(const QString &sql)
    {
        auto *sd = qobject_cast<TSDSession *>(session);
        std::unique_ptr<TSDQuery> q(sd->NewQuery());
        sd->BeforeExecute();
        q->SetSQL(sql);
        q->Open();
        QStringList rows;
        for (; !q->Eof(); q->Next()) {
            QStringList cells;
            for (int i = 0; i < q->FieldCount(); ++i)
                cells << q->FieldValue(i).toString().trimmed();
            rows << cells.join(u':');
        }
        return rows.join(u' ');
    }

    // ActiveUser becomes the user of the id, with his rights as at login.
    void LoginAs(qint64 id)
    {
        FreeSysState();
        ActiveUser() = static_cast<TpdUserGroup *>(
            TPDObject::CreateById(&TpdUserGroup::staticMetaObject, session, TObjectID::fromInt(id)));
        LoadUserDirectories(session);
        LoadUserRights(session);
    }

    TDMSession *session = nullptr;

private:
    QTemporaryDir m_dir;
};
