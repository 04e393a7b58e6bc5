/*
 * Demangles a type's runtime name, keeping the raw one on failure.
 */
#include "core/object_pool.h"

#include <cxxabi.h>

#include <cstdlib>

std::string PoolTypeName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    // The demangler's buffer comes from malloc; after a failure free ignores the null.
    std::free(name);
    return out;
}
