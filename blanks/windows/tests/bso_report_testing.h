// What the blank report tests share: the classes, windows and named texts of the reports, the
// text of a printed PDF, and the answers to the reference-book choosers.
#pragma once

#include <blanks/windows/bso_windows.h>

#include <reports/windows/reports_windows.h>

#include <refbooks/refbooks.h>

#include <flow/flow.h>
#include <flow/windows/flow_windows.h>

#include <forms/lists/nsi_select.h>

#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/sql/fw_sql_file.h>

#include <testing/zelmar_test.h>

#include <QHash>
#include <QProcess>

namespace zelmar::testing {

// The classes and windows of the blank reports registered, and the named texts they read loaded
// from the source folders (bundle mode).
inline void PrepareBsoReportWindows()
{
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    RegisterReportsWindows();
    RegisterBsoWindows();
    RegisterBsoNewWindows();
    SetupNamedSQL();
    SetBundleMode(true);
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/blanks/sql/", "/reports/windows/texts/",
                               "/blanks/windows/texts/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
}

// The text of a PDF file as pdftotext lays it out; empty when the tool fails.
inline QString BsoPdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Answers the choosers of the nodes given in answers and records every call; a node without an
// answer is a cancelled choice. Installed while the object lives.
class TBsoNsiAnswers
{
public:
    TBsoNsiAnswers()
    {
        SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
            calls << choice;
            if (!answers.contains(choice.NodeNum))
                return false;
            value = answers.value(choice.NodeNum);
            return true;
        });
    }
    ~TBsoNsiAnswers() { SetSelectFromNsiHandler({}); }
    TBsoNsiAnswers(const TBsoNsiAnswers &) = delete;
    TBsoNsiAnswers &operator=(const TBsoNsiAnswers &) = delete;

    QList<TNsiChoice> calls;
    QHash<int, QVariant> answers;
};

} // namespace zelmar::testing
