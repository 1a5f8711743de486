#pragma once

#include "platform/forms/ClassRegistry.h"

/// Adds the chart classes a form description may name: TChart, made inside a
/// widget, and TLineSeries, made inside a TChart and appended to its series
/// list (so the description's order is the list's order). Either factory
/// raises Exception when the enclosing component is of the wrong kind.
void RegisterChartClasses(ClassRegistry& classes);
