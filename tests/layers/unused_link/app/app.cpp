/*
 * Returns the result of A unchanged, and includes only its header.
 */
#include "a/a.h"

int App() {
    return A();
}
