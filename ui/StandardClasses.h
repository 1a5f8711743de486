#pragma once

#include "platform/forms/ClassRegistry.h"

/// Every component class the program's form descriptions may name: the forms
/// layer's and the chart pack's.
ClassRegistry StandardClasses();
