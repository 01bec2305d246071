// Fixtures of the report engine tests: small models, golden files and PDF read back.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QStandardItemModel;

// A table model whose columns carry the field-name role of the dataset view.
std::unique_ptr<QStandardItemModel> rptMakeModel(const QStringList &fields,
    const QList<QVariantList> &rows);
QString rptDataPath(const QString &name);
// Compares the text with the golden file tests/data/<name>; with RPT_UPDATE_GOLDEN=1 in the
// environment the file is written instead. Returns an empty text when equal, else a diff hint.
QString rptCompareGolden(const QString &name, const QString &text);
// The text of a PDF (pdftotext) and its page count (pdfinfo).
QString rptPdfText(const QString &path);
int rptPdfPages(const QString &path);
