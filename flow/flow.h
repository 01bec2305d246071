// Registration of the document-flow engine's model classes.
#pragma once

// Registers the flow's domain classes with their captions and binds their mappers in the SQL
// mapper factory; a second call registers nothing twice.
void RegisterFlowClasses();
