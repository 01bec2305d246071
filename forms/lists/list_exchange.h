// Export and import of a list form's records through the local exchange database.
#pragma once

class TFormBaseDBGrid;

// "Экспортировать" / "Выгрузить": the stored objects of the selected rows (the current row when
// none is selected) go into a fresh exchange database, which is then packed into an archive
// chosen in the save dialog. Nothing happens when no row holds a stored object.
void ExportListObjects(TFormBaseDBGrid *form);
// "Импортировать": the exchange database is restored from an archive chosen in the open dialog
// and its records of the form's class are copied into the form's session, the import
// questions answering conflicts and missing references; then the list is refreshed. A failed
// import commits nothing.
void ImportListObjects(TFormBaseDBGrid *form);
// Binds both commands to the form's menu items "miUnload", "miExportObjects" and
// "miImportObjects".
void BindListExchange(TFormBaseDBGrid *form);
