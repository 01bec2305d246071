// The object dialog of the chart editor: the look of the selected objects and the flow object
// and tree node the edited object stands for.
#pragma once

#include "flow_chart.h"

#include <core/base/fw_ids.h>

#include <QDialog>
#include <QSet>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TpdFlowObject;

class TFEditObject2 : public QDialog
{
    Q_OBJECT
public:
    // The book of the flow objects the "Бизнес объект" button chooses from.
    static constexpr int FlowObjectsBook = 1017;

    // Reads the flow objects of the connections coming into the object; fails with
    // "Связные объекты не определены." or "Входящие объекты имеют разные ПД для связки." before
    // the window is made.
    TFEditObject2(TFlowChart *chart, TFlowChartObject *object, QWidget *parent = nullptr);
    ~TFEditObject2() override;

    // The class and step kind of the objects coming in (empty and 0 without incoming
    // connections).
    QString IncomingClass() const { return m_incomingClass; }
    int IncomingKind() const { return m_incomingKind; }
    TpdFlowObject *FlowObject() const { return m_flowObject.get(); }

    // The chooser of the "Бизнес объект" button.
    void ChooseFlowObject();
    // Binds the flow object by id (0 none) and shows its name and kind.
    void SetFlowObject(TObjectID id);
    // Applies the marked properties to every selected object, and the flow object's text, id and
    // the node number to the edited object; answers whether an object was updated.
    bool Apply();

    QComboBox *cbTextLayout;
    QComboBox *cbShapeType;
    QLineEdit *edLineWidth;
    QPushButton *btnFont;
    QPushButton *btnShapeColor;
    QPushButton *btnBkColor;
    QCheckBox *chkTransparent;
    QLineEdit *edFlowObject;
    QPushButton *btnFlowObject;
    QLineEdit *edTreeNum;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    // The properties the user changed.
    enum Mark {
        MarkShape,
        MarkLineWidth,
        MarkShapeColor,
        MarkBkColor,
        MarkLayout,
        MarkFont,
        MarkTransparent,
        MarkTreeNum
    };
    bool IsMarked(Mark mark) const { return m_marks.contains(mark); }

private:
    void readIncoming();
    void showFlowObject();
    void mark(Mark m) { m_marks.insert(m); }
    TFlowChart *m_chart;
    TFlowChartObject *m_object;
    TFlowChartObjectData m_look;
    QString m_incomingClass;
    int m_incomingKind = 0;
    std::unique_ptr<TpdFlowObject> m_flowObject;
    QSet<int> m_marks;
};

// The object dialog for the object; true when the user confirmed and an object was updated.
bool EditChartObject(TFlowChart *chart, TFlowChartObject *object);
