/*
 * Defines B as the constant 2, next to its own declaration.
 */
#include "b/b.h"

int B() {
    return 2;
}
