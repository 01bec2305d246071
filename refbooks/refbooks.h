// Registration of the reference books' model classes.
#pragma once

// Registers every domain class of the reference books with its caption and binds its mapper
// in the SQL mapper factory (TpdObjectParent to TdmObjectParent); a second call registers
// nothing twice.
void RegisterRefbooksClasses();
