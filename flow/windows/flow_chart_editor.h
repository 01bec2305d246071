// The process chart editor: a modal window that draws objects and the two kinds of connections,
// binds objects to flow objects, keeps an undo history and a private clipboard.
#pragma once

#include "flow_chart.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <functional>

#include <memory>

class QAction;
class QKeySequence;
class QLabel;
class QMenu;
class QToolButton;
class TFlowChartEditView;

// The undo history: whole-chart snapshots one after the other in one stream, with their sizes.
// The limit is 10 unless set; a larger one than 200 is cut to 200.
class TUndoManager
{
public:
    static constexpr int MaxSnapshots = 200;

    int Limit() const { return m_limit; }
    void SetLimit(int limit);
    int Count() const { return m_count; }
    // True while two or more snapshots are kept.
    bool UndoEnabled() const { return m_count >= 2; }
    // Appends the snapshot unless it equals the last one; the oldest goes when the limit is
    // reached. Answers whether it was added.
    bool Add(const QByteArray &snapshot);
    // Drops the last snapshot and answers the one before it (empty when undo is not enabled).
    QByteArray Undo();
    void Clear();

private:
    QByteArray snapshot(int index) const;
    QByteArray m_stream;
    int m_sizes[MaxSnapshots] = {};
    int m_count = 0;
    int m_limit = 10;
};

// One item of the editor's clipboard: a copied object or connection (its ends as indexes of the
// copied objects, -1 a free end).
struct TBuferItem
{
    bool IsObject = true;
    TFlowChartObjectData Object;
    TFlowChartConnectionData Connection;
};

class TFChartEditor2 : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Select, DrawObject, DrawConnection, DrawReturnConnection, Zoom };
    static constexpr int UndoLimit = 30;

    explicit TFChartEditor2(QWidget *parent = nullptr);
    ~TFChartEditor2() override;

    TFlowChart *Chart() const;
    TFlowChartView *View() const;
    // The editor's commands by object name ("aUndo", "aCopy", "aObject", …).
    QAction *Action(const QString &name) const;
    Mode CurrentMode() const { return m_mode; }
    void SetMode(Mode mode);

    TUndoManager &UndoManager() { return m_undo; }
    const QList<TBuferItem> &Buffer() const { return m_buffer; }

    // The properties new objects and connections get; the tool buttons show and change them.
    TFlowChartObjectData &CurrentObject() { return m_object; }
    TFlowChartConnectionData &CurrentConnection() { return m_connection; }

    // 0 is "fit to the window", else percent.
    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom);

    // --- commands --------------------------------------------------------------------------------
    // Creates an object of the current shape in the scene rectangle (when it spans more than 5
    // pixels both ways) and selects it.
    TFlowChartObject *CreateObjectAt(const QRectF &rect);
    // A connection of the kind (false direct, true return) between the objects under the two
    // scene points; an end not on an object is a free point.
    TFlowChartConnection *CreateConnection(const QPointF &from, const QPointF &to, bool back);
    // The connection buttons with exactly two objects and no connection selected join them.
    bool JoinSelected(bool back);
    void Copy();
    void Cut();
    void Paste();
    void Undo();
    void DeleteSelection();
    void SelectAll();
    void ClearSelection();
    void BringToFront();
    void SendToBack();
    void RemovePointAt(const QPointF &scenePoint);
    void Properties();
    void EditConnection(TFlowChartConnection *connection);
    void ZoomIn();
    void ZoomOut();
    void Fit();
    void ActualSize();
    void OpenFile(const QString &fileName);
    void SaveFile(const QString &fileName);
    void NewUnion();
    void AddToUnion();
    void RemoveFromUnion();
    void ClearUnion();
    void ClearAllUnions();
    void Contents();
    // Applies to the selection and to the current properties.
    void SetShape(int shape);
    void SetLineWidth(int width);
    void SetTextLayout(int layout);
    void SetImageLayout(int layout);
    void SetLineStyle(int style);
    // Left button: shape colour of objects, line colour of connections; right: background of
    // objects, arrow colour of connections, and the chart's colour with nothing selected.
    void PaletteColor(const QColor &color, bool right);

    // Adds the chart as it stands to the undo history.
    void SaveUndoState();
    // Shows what the first selected object and connection have and enables the commands.
    void UpdateTools();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TFlowChartEditView;
    void buildMenus();
    QAction *addCommand(QMenu *menu, const char *name, const QString &text, const QKeySequence &key,
        void (TFChartEditor2::*slot)());
    QToolButton *popupButton(const char *name, const QString &text, const QStringList &items,
        void (TFChartEditor2::*apply)(int));
    void chooseFile(bool save);
    void SetLineWidthFromMenu(int index);
    // The change to the current properties and to every selected object (connection).
    void applyToObjects(const std::function<void(TFlowChartObjectData &)> &change);
    void applyToConnections(const std::function<void(TFlowChartConnectionData &)> &change);

    TFlowChart *m_chart;
    TFlowChartEditView *m_view;
    TUndoManager m_undo;
    QList<TBuferItem> m_buffer;
    TFlowChartObjectData m_object;
    TFlowChartConnectionData m_connection;
    Mode m_mode = Mode::Select;
    int m_zoom = 100;
    bool m_shown = false;
    QList<QToolButton *> m_tools;
    QLabel *m_shapeColor = nullptr;
    QLabel *m_bkColor = nullptr;
    QMenu *m_popup = nullptr;
};

// Opens the editor on a copy of the chart; on OK the chart takes the edited content and colour
// and the answer is true. An empty caption gives "ExpressFlowChart Editor".
bool EditChart(TFlowChart *chart, const QString &caption);
