// Fixtures of the report engine tests: small models, golden files and PDF read back.
#include "rpt_test_util.h"

#include <core/model/pd_list_dataset.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>

// Turns plain field and row lists into item models, and turns dumps and PDF files back into text
// that tests can compare. Model columns carry their names under the role that the dataset view
// looks up. Golden files are found below the compiled-in data directory, and both PDF readers go
// through one helper that starts an external tool. Failures come back as return values, so the
// calling test decides what to report.
std::unique_ptr<QStandardItemModel> rptMakeModel(const QStringList &fields,
    const QList<QVariantList> &rows)
{
    auto m = std::make_unique<QStandardItemModel>(int(rows.size()), int(fields.size()));
    for (int c = 0; c < fields.size(); ++c)
        m->setHeaderData(c, Qt::Horizontal, fields.at(c), TPDListDataset::FieldNameRole);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < fields.size() && c < rows.at(r).size(); ++c)
            m->setData(m->index(r, c), rows.at(r).at(c), Qt::EditRole);
    }
    return m;
}

QString rptDataPath(const QString &name)
{
    return QStringLiteral(RPT_TEST_DATA) + u'/' + name;
}

QString rptCompareGolden(const QString &name, const QString &text)
{
    QFile f(rptDataPath(name));
    if (qEnvironmentVariableIntValue("RPT_UPDATE_GOLDEN") == 1) {
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + name;
        f.write(text.toUtf8());
        return QString();
    }
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("no golden file ") + name;
    const QStringList want = QString::fromUtf8(f.readAll()).split(u'\n');
    const QStringList got = text.split(u'\n');
    for (int i = 0; i < qMax(want.size(), got.size()); ++i) {
        const QString w = want.value(i, QStringLiteral("<end>"));
        const QString g = got.value(i, QStringLiteral("<end>"));
        if (w != g)
            return QStringLiteral("%1 line %2:\n  want: %3\n  got:  %4").arg(name).arg(i + 1).arg(w, g);
    }
    return QString();
}

static QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A tool that fails to start, overruns 20 seconds or exits with an error yields an empty text,
    // which rptPdfPages then turns into -1.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString rptPdfText(const QString &path)
{
    return run(QStringLiteral(RPT_PDFTOTEXT), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

int rptPdfPages(const QString &path)
{
    const QString info = run(QStringLiteral(RPT_PDFINFO), {path});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
