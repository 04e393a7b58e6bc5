/*
 * Adds the results of A and B, including one header for each.
 */
#include "a/a.h"
#include "b/b.h"

int App() {
    return A() + B();
}
