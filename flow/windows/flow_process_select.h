// The choice of the business process a new document enters.
#pragma once

#include <forms/base/form_base.h>

#include <core/base/fw_ids.h>

#include <QVariant>

class TDMSession;
class TpdTree;

// The process list form the operations choose with: the class registered as "TFormProcessIn"
// unless one is set here.
TFormClass &ProcessListFormClassSlot();
TFormClass ProcessListFormClass();

// The candidates of the list type (1 the sale processes of the four values of the parameter,
// 2 the one process of the id in the parameter, else the processes the user sees on the
// processes book, 6032, or the node given, with the condition): none shows "Для пользователя
// <user> процессы на данный узел дерева не зарегистрированы." and answers false; one is taken
// without a window; several open the form class as a chooser (key "id").
bool SelectProcess(TFormClass formClass, TObjectID &processId, const QVariant &listParam, int listType,
                   TDMSession *session, TpdTree *node, const QString &condition);
bool SelectProcessForNewDoc(TObjectID &processId, const QString &condition, TDMSession *session, TpdTree *node);
