/* The demo database: navigation-tree nodes of the windows the client has. The root node
   comes with the schema; the windows' own nodes are added here as they arrive. */
UPDATE tree SET description = 'Демонстрационная база' WHERE tree_id = -1;
