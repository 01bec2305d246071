// The report template: page, datasets, bands and objects, read from and written to XML.
#pragma once

#include <core/base/fw_exceptions.h>

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QVariant>

// A template that cannot be read: a foreign format, an XML fault (with its line) or a wrong
// value. Nothing of such a template is loaded.
class ERTemplateError : public EFWError
{
public:
    ERTemplateError(const QString &message, int line = 0);
    int line() const { return m_line; }

private:
    int m_line;
};

// A placed object of a band. Positions and sizes are millimetres from the band's top left.
struct TRTemplateObject
{
    enum Kind { Text, Line, Rect, Picture };
    enum Frame { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

    Kind kind = Text;
    QString name;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    // Texts: the text with expressions in "[ ]" and its display format.
    QString text;
    QString displayFormat;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int hAlign = 0; // Qt::AlignmentFlag of the horizontal direction (0: left)
    int vAlign = 0; // Qt::AlignmentFlag of the vertical direction (0: top)
    bool wordWrap = false;
    bool stretch = false;
    int frame = 0;
    double frameWidth = 0.2;
    QColor color = Qt::black;
    QColor background; // invalid: none
    // Pictures: a file or an expression that gives the image bytes (a field).
    QString pictureFile;
    QString pictureField;
};

// A band: a horizontal strip that is printed once, per page or per row.
struct TRTemplateBand
{
    enum Type {
        ReportTitle,
        ReportSummary,
        PageHeader,
        PageFooter,
        ColumnHeader,
        MasterData,
        DetailData,
        GroupHeader,
        GroupFooter,
        Child,
    };

    Type type = MasterData;
    QString name;
    double height = 0;
    // Data bands: the dataset; detail bands: the master data band they print under.
    QString dataset;
    QString master;
    // Group headers: the expression whose change starts a group, and whether the group can
    // be collapsed in the preview. Group footers name their header.
    QString condition;
    bool drillDown = false;
    QString group;
    // The band printed right after this one (a band of type Child).
    QString child;
    bool startNewPage = false;
    QList<TRTemplateObject> objects;
};

// A dataset the template reads; a detail dataset names its master and the key fields.
struct TRTemplateDataset
{
    QString name;
    QString master;
    QStringList keyFields;    // of this dataset
    QStringList masterFields; // of the master, in the same order
};

// A variable of the template's own list: a typed value, or a category when the name starts
// with a blank.
struct TRTemplateVariable
{
    QString name;
    QVariant value;
};

// A whole template. Load and save keep the project's own XML format (see README.md).
class TRTemplate
{
public:
    QString name;
    QSizeF pageSize{210, 297}; // millimetres, portrait
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};
    QList<TRTemplateDataset> datasets;
    QList<TRTemplateVariable> variables;
    QList<TRTemplateBand> bands;

    // The page size as printed (width and height swapped for landscape).
    QSizeF orientedPageSize() const;
    const TRTemplateBand *band(const QString &name) const;

    // Reads a template file (".frf", ".fr3" or any name). A file of another format fails with
    // "Неизвестный формат шаблона " and the name; an XML fault names its line.
    static TRTemplate loadFile(const QString &path);
    static TRTemplate loadXml(const QByteArray &xml, const QString &name);
    QByteArray toXml() const;
    void saveFile(const QString &path) const;
};
