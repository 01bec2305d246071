// The aviation reference: airports, regions, service classes, flights, directions, aircraft
// and flight numbers.
#pragma once

// Registers the aviation classes with their captions and mappers (once).
void RegisterAviaClasses();
