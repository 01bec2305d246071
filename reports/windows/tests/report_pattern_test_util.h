// Shared steps of the report pattern form tests: a folder of report definitions on disk and
// the text of a written PDF.
#pragma once

#include <reports/windows/reports_windows.h>

#include <forms/tests/forms_testing.h>

#include <refbooks/refbooks.h>

#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// Writes a file of the report folder, making its folders.
inline void putFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The text pdftotext reads from the file; empty when it cannot.
inline QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The report windows registered on the environment's session, the definitions read from
// the folder on disk (not from the bundle).
inline void useReportFolder(zelmar::testing::FormsTestEnv &env, const QString &folder)
{
    RegisterRefbooksClasses();
    RegisterReportsWindows();
    SetMainSession(env.session());
    SetBundleMode(false);
    ReportsFolder() = folder;
}

// The records of the prepared-report archive, one line each: the columns' values joined by "|".
inline QStringList archiveRecords(TSDSession *session, const QString &columns)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), QStringLiteral("select ") + columns + QStringLiteral(" from reports order by report_id"),
                     nullptr, nullptr);
    QStringList out;
    for (; !q->Eof(); q->Next()) {
        QStringList values;
        for (int i = 0; i < q->FieldCount(); ++i)
            values << q->FieldValue(i).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}
