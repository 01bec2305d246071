// Storing an object under the ids it was given elsewhere (a document received from another
// database, with its lines).
#pragma once

class TPDObject;

// Inserts the object as a new row under the id it holds, its owned objects saved first as
// TPDObject::Save does, then the items of its owned lists under the ids they hold (an item
// without one draws a new id). An object without an id is saved the ordinary way.
void SaveWithGivenIds(TPDObject *object);
