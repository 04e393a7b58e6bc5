/*
 * Defines A as the constant 1, the first term App adds.
 */
#include "a/a.h"

int A() {
    return 1;
}
