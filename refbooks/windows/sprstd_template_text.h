// The text of a named template under the reports folder, found without regard to letter case.
#pragma once

#include <QString>

// The template's text: from the bundle in bundle mode (its names ignore case already), else from
// the file under the reports folder whose folders and name match the given ones without regard
// to letter case (templates name their folders in capitals where the table folder is lower
// case). Empty when there is none.
QString ReportsTemplateText(const QString &name);
