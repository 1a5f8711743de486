/*
 * Fills a new registry on each call and returns it by value.
 */
#include "ui/StandardClasses.h"

#include "platform/charts/ChartClasses.h"
#include "platform/forms/FormsClasses.h"

ClassRegistry StandardClasses() {
    ClassRegistry classes;
    RegisterFormsClasses(classes);
    RegisterChartClasses(classes);
    return classes;
}
