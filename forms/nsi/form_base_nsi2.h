// The base reference book: one second-family list over the shared table BASE_NSI, showing the
// rows of one small book told apart by their table name (the filter name of the window's
// navigation node), captioned from the book's line of "Nsi.list".
#pragma once

#include <forms/lists/form_base_cx_grid.h>

#include <QIcon>
#include <QList>

class DataGrid;
enum class GridColumnKind;
class TpdNsiInfo;

// A designed column of a form's grid: named, bound to a field, in a band (-1 none); a read-only
// one also loses its tab stop, so that it stays read-only when the grid turns editable.
int AddDesignedColumn(DataGrid *grid, const char *name, const char *field, const QString &caption,
                      GridColumnKind kind, int width, int band = -1, bool readOnly = false);

// The parts of a link setting "node number,domain class,field".
struct TNsiLinkSetting
{
    int TreeNum = 0;
    QString PdClass;
    QString Field;
};

class TFormBaseNSI2 : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1000")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
    Q_CLASSINFO("PDClass", "TpdFormBaseNsi")
    Q_CLASSINFO("PDListClass", "TpdFormBaseNsiList")
public:
    Q_INVOKABLE explicit TFormBaseNSI2(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseNSI2() override;

    // The table name of the shown list: the list parameter when the form has a list type, else
    // the filter name of the navigation node.
    QString NsiTableName() const;
    // The line of "Nsi.list" with the table name and the node's number, read on first use and
    // kept until the form goes; none when there is no such line.
    TpdNsiInfo *NsiInfo();

    // The form's image list: what the icon column offers (a set of the style's icons until one
    // is given).
    QList<QIcon> Images() const;
    void SetImages(const QList<QIcon> &images);
    // The values the icon column offers: -1 (no image), then each image's index.
    QList<int> IconIndexValues() const;

    // The ellipsis of the link column: with a link setting, the linked book is opened as a
    // read-only chooser and the chosen record's id and field go into "NsiID" and "NsiName".
    void DBGridNsiNameButtonClick();
    // Splits a link setting; anything but exactly three comma-separated parts fails with
    // "Неверная настройка " followed by the setting. A first part that is no number gives 0.
    static TNsiLinkSetting ParseLinkSetting(const QString &settings);

    void GetFilterStr(QString &text) override;
    void CreateListByType() override;
    bool IsInplaceEdit() override;
    void DoAfterPost() override;

    // The columns of the grid by their names.
    int ColumnOf(const char *name) const;

protected:
    void FormShow() override;

private:
    void buildGrid();
    void fillIconColumn();
    void newRecord();
    struct Private;
    std::unique_ptr<Private> d;
};
