// The object dialog of the chart editor.
#include "flow_chart_object_dlg.h"

#include <flow/workflow/flow_pattern.h>

#include <forms/lists/nsi_select.h>
#include <forms/base/slot_edge.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The flow object named by field 1 of the object's custom text; none when the field holds no id
// or names no stored object.
std::unique_ptr<TpdFlowObject> chartFlowObject(TFlowChart *chart, const TFlowChartObject *object)
{
    const TObjectID id = StrToID(
        FlowChartCustomText::Field(object->CustomText(), FlowChartCustomText::FlowObjectField));
    if (id.isNull())
        return nullptr;
    auto flowObject = std::make_unique<TpdFlowObject>(chart->Session());
    flowObject->Load(id);
    // An object without an id after Load is dropped here, so callers need only test the pointer
    // and never hold a half-loaded flow object.
    if (!flowObject->HasID())
        return nullptr;
    return flowObject;
}

// The button is made without a parent; adding it to the dialog's layout later gives it its owner.
QPushButton *chartColorButton(const char *name, const QString &text)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// The controls are filled from m_look, a working copy of the object's data, and only then
// connected, so the initial values mark nothing. Later changes go into m_look and set a mark; the
// chart object itself stays as it was until Apply.
TFEditObject2::TFEditObject2(TFlowChart *chart, TFlowChartObject *object, QWidget *parent)
    : QDialog(parent)
    , m_chart(chart)
    , m_object(object)
    , m_look(object->Data())
{
    // Runs before any control is built: it throws EFWError when the incoming connections don't
    // give one common class, and then there is no dialog to show.
    readIncoming();
    setObjectName(QStringLiteral("TFEditObject2"));
    setWindowTitle(QStringLiteral("Edit Object"));

    cbTextLayout = new QComboBox;
    cbTextLayout->setObjectName(QStringLiteral("cbTextLayout"));
    cbTextLayout->addItems(FlowChartNames::TextLayouts());
    // The list holds the nine layouts row by row, three horizontal ones for each vertical one:
    // VertLayout 1 with HorzLayout 2 gives index 5.
    cbTextLayout->setCurrentIndex(m_look.VertLayout * 3 + m_look.HorzLayout);
    cbShapeType = new QComboBox;
    cbShapeType->setObjectName(QStringLiteral("cbShapeType"));
    cbShapeType->addItems(FlowChartNames::Shapes());
    cbShapeType->setCurrentIndex(m_look.Shape);
    edLineWidth = new QLineEdit(QString::number(m_look.LineWidth));
    edLineWidth->setObjectName(QStringLiteral("edLineWidth"));
    // Up to three digits, and an empty field passes too; the edit handler below turns empty into a
    // width.
    edLineWidth->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,3}")), edLineWidth));
    btnFont = chartColorButton("btnFont", QStringLiteral("Font..."));
    btnShapeColor = chartColorButton("btnShapeColor", QStringLiteral("Shape Color"));
    btnBkColor = chartColorButton("btnBkColor", QStringLiteral("BackGroud Color"));
    chkTransparent = new QCheckBox(QStringLiteral("Transparent"));
    chkTransparent->setObjectName(QStringLiteral("chkTransparent"));
    chkTransparent->setChecked(m_look.Transparent);
    edFlowObject = new QLineEdit;
    edFlowObject->setObjectName(QStringLiteral("edFlowObject"));
    edFlowObject->setReadOnly(true);
    btnFlowObject = new QPushButton(QStringLiteral("Бизнес объект"));
    btnFlowObject->setObjectName(QStringLiteral("btnFlowObject"));
    // The node number lives in a field of the object's custom text and is handled as text
    // throughout, never converted to a number.
    edTreeNum = new QLineEdit(
        FlowChartCustomText::Field(object->CustomText(), FlowChartCustomText::TreeNumField));
    edTreeNum->setObjectName(QStringLiteral("edTreeNum"));
    edTreeNum->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,18}")), edTreeNum));

    auto *general = new QWidget;
    auto *grid = new QGridLayout(general);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Text Layout")), row, 0);
    grid->addWidget(cbTextLayout, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Shape Type")), row, 0);
    grid->addWidget(cbShapeType, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Line Width")), row, 0);
    grid->addWidget(edLineWidth, row++, 1);
    auto *colors = new QHBoxLayout;
    colors->addWidget(btnFont);
    colors->addWidget(btnShapeColor);
    colors->addWidget(btnBkColor);
    grid->addLayout(colors, row++, 0, 1, 2);
    grid->addWidget(chkTransparent, row++, 0, 1, 2);
    grid->addWidget(btnFlowObject, row, 0);
    grid->addWidget(edFlowObject, row++, 1);
    auto *treeLabel = new QLabel(QStringLiteral("Номер узла"));
    treeLabel->setBuddy(edTreeNum);
    grid->addWidget(treeLabel, row, 0);
    grid->addWidget(edTreeNum, row++, 1);
    // Here row is the first unused one, so it takes the spare height and the controls stay
    // together at the top.
    grid->setRowStretch(row, 1);
    auto *tabs = new QTabWidget;
    tabs->addTab(general, QStringLiteral("General"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = buttons->button(QDialogButtonBox::Cancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);

    // every control starts unmarked; a change marks it
    connect(cbTextLayout, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Reverses the index made when the box was filled: 5 gives vertical 5 / 3 = 1 and
        // horizontal 5 % 3 = 2. Both formulas must change together with the order of the list.
        m_look.VertLayout = i / 3;
        m_look.HorzLayout = i % 3;
        mark(MarkLayout);
    });
    connect(cbShapeType, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_look.Shape = i;
        mark(MarkShape);
    });
    connect(edLineWidth, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Empty text converts to 0, so an empty field and "0" both give width 1, while "25" gives
        // 25.
        m_look.LineWidth = qMax(1, text.toInt());
        mark(MarkLineWidth);
    });
    connect(chkTransparent, &QCheckBox::toggled, this, [this](bool on) {
        m_look.Transparent = on;
        mark(MarkTransparent);
    });
    // Only the mark is set here; the text is read from the field in Apply.
    connect(edTreeNum, &QLineEdit::textEdited, this, [this] { mark(MarkTreeNum); });
    connect(btnFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, m_look.Font, this);
        // Cancelling leaves ok false, so the font is neither changed nor marked.
        if (ok) {
            m_look.Font = font;
            mark(MarkFont);
        }
    });
    connect(btnShapeColor, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(m_look.ShapeColor, this);
        // A cancelled colour dialog returns an invalid colour, which leaves the old one unmarked.
        if (c.isValid()) {
            m_look.ShapeColor = c;
            mark(MarkShapeColor);
        }
    });
    connect(btnBkColor, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(m_look.BkColor, this);
        if (c.isValid()) {
            m_look.BkColor = c;
            mark(MarkBkColor);
        }
    });
    connect(
        btnFlowObject, &QPushButton::clicked, this, SlotEdge([this](bool) { ChooseFlowObject(); }));

    // Comes after the controls are built, because showFlowObject writes into edFlowObject.
    m_flowObject = chartFlowObject(chart, object);
    showFlowObject();
}

// Defined here, where flow_pattern.h makes TpdFlowObject a complete type, as deleting it through
// the smart pointer requires.
TFEditObject2::~TFEditObject2() = default;

// Collects what the choice of a flow object depends on. Every connection ending at this object
// must start at an object bound to a stored flow object, and all those must have the same output
// class: classes 5, 5 and 7 throw on the third. With no incoming connection both members keep
// their initial values.
void TFEditObject2::readIncoming()
{
    bool first = true;
    for (TFlowChartConnection *c : m_chart->ConnectionsOf(m_object)) {
        // Connections that leave the object set no condition on it.
        if (c->Dest() != m_object)
            continue;
        // A free source end counts like a source without a flow object: both give null and throw
        // below.
        std::unique_ptr<TpdFlowObject> source
            = c->Source() ? chartFlowObject(m_chart, c->Source()) : nullptr;
        if (!source)
            throw EFWError(QStringLiteral("Связные объекты не определены."));
        // The kind is taken from the first source only; later sources are compared by class, not
        // by kind.
        if (first) {
            m_incomingClass = source->FlowPdClassOut();
            m_incomingKind = source->ObjectTypeInt();
            first = false;
        } else if (source->FlowPdClassOut() != m_incomingClass) {
            throw EFWError(QStringLiteral("Входящие объекты имеют разные ПД для связки."));
        }
    }
}

void TFEditObject2::showFlowObject()
{
    edFlowObject->setText(m_flowObject ? m_flowObject->Name() : QString());
    setWindowTitle(
        m_flowObject ? TpdFlowObject::KindNames().value(m_flowObject->ObjectTypeInt()) : QString());
}

// A null id and an id that names no stored object both leave the dialog without a flow object.
// Only the dialog's state changes here.
void TFEditObject2::SetFlowObject(TObjectID id)
{
    if (id.isNull()) {
        m_flowObject.reset();
    } else {
        // Loaded into a new object first, so the current one stays in place if Load throws.
        auto flowObject = std::make_unique<TpdFlowObject>(m_chart->Session());
        flowObject->Load(id);
        m_flowObject = flowObject->HasID() ? std::move(flowObject) : nullptr;
    }
    showFlowObject();
}

void TFEditObject2::ChooseFlowObject()
{
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("ID");
    choice.NodeNum = FlowObjectsBook;
    // after a step of any kind but a business operation, the objects that take its class;
    // otherwise the objects entered by the class and every condition
    choice.ListType = m_incomingKind != FlowStep::Operation ? 1 : 2;
    choice.ListParam = m_incomingClass;
    // The current flow object goes in as the initial value, and the same variable brings the
    // choice back.
    QVariant value = m_flowObject ? QVariant::fromValue(m_flowObject->GetID()) : QVariant();
    if (!SelectFromNsi(choice, value))
        return;
    // The choice may come back as a list of key values; ID is the only key field, so the first
    // element is the id.
    if (value.metaType().id() == QMetaType::QVariantList)
        value = value.toList().value(0);
    // The id may arrive as a TObjectID or in its text form; both are accepted.
    SetFlowObject(value.userType() == qMetaTypeId<TObjectID>() ? value.value<TObjectID>()
                                                               : StrToID(value.toString()));
}

// Writes the marked properties to every selected object and leaves the others as each object has
// them: with widths 1, 2 and 3 selected and only the shape colour marked, the widths stay
// different. The flow object and node number go to the edited object alone.
bool TFEditObject2::Apply()
{
    QList<TFlowChartObject *> objects = m_chart->SelectedObjects();
    // The edited object need not be selected; adding it ensures it is changed too and the list is
    // never empty.
    if (!objects.contains(m_object))
        objects.prepend(m_object);
    for (TFlowChartObject *o : objects) {
        TFlowChartObjectData look = o->Data();
        if (IsMarked(MarkShape))
            look.Shape = m_look.Shape;
        if (IsMarked(MarkLineWidth))
            look.LineWidth = m_look.LineWidth;
        if (IsMarked(MarkShapeColor))
            look.ShapeColor = m_look.ShapeColor;
        if (IsMarked(MarkBkColor))
            look.BkColor = m_look.BkColor;
        // One box sets both directions, so they share a mark and are copied together.
        if (IsMarked(MarkLayout)) {
            look.HorzLayout = m_look.HorzLayout;
            look.VertLayout = m_look.VertLayout;
        }
        if (IsMarked(MarkFont))
            look.Font = m_look.Font;
        if (IsMarked(MarkTransparent))
            look.Transparent = m_look.Transparent;
        o->SetLook(look);
    }
    // the binding is the edited object's: the other selected objects would otherwise show a
    // step they are not bound to
    if (m_flowObject) {
        // The shape shows the kind, a blank line and then the name.
        m_object->SetText(TpdFlowObject::KindNames().value(m_flowObject->ObjectTypeInt())
            + QStringLiteral("\r\n\r\n") + m_flowObject->Name());
        m_object->SetCustomText(FlowChartCustomText::WithField(m_object->CustomText(),
            FlowChartCustomText::FlowObjectField, IDToStr(m_flowObject->GetID())));
    }
    // Reads the custom text again rather than using an earlier copy, so the flow object id just
    // written above is kept.
    if (IsMarked(MarkTreeNum))
        m_object->SetCustomText(FlowChartCustomText::WithField(m_object->CustomText(),
            FlowChartCustomText::TreeNumField, edTreeNum->text().trimmed()));
    return !objects.isEmpty();
}

// Answers false for a null argument or a cancelled dialog, with the chart unchanged. The dialog
// only gathers values, so Apply must follow an accepted exec. An EFWError from the constructor
// passes to the caller.
bool EditChartObject(TFlowChart *chart, TFlowChartObject *object)
{
    if (!chart || !object)
        return false;
    TFEditObject2 dialog(chart, object, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return dialog.Apply();
}
