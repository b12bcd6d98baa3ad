#pragma once
// The helper threads are shared with the list files, which read a list on one: they live
// among the components.
#include "components/HelperThread.h"
