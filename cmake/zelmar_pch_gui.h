// The shared precompiled header of windows and widget tests: the GUI-free one and the Qt Gui
// and Qt Widgets headers that most of them include (the few a source alone uses stay out, as
// in the GUI-free one).
#pragma once

#include "zelmar_pch.h"

#ifdef __cplusplus
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#endif
