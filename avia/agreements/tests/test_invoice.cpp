#include "agreements_fixture.h"
