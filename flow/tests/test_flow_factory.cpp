#include "flow_fixture.h"
