#pragma once

#include "platform/forms/ClassRegistry.h"

/// Adds the component classes of this folder (TButton) to `classes`. A
/// TButton must be made inside a widget; the factory raises Exception for any
/// other parent.
void RegisterFormsClasses(ClassRegistry& classes);
