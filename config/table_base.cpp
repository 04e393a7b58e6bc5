/*
 * Sends table errors to the engine log and lends one shared, program-long empty string.
 */
#include "config/table_base.h"

#include "engine/log.h"

namespace tables {

void LogError(const std::string& message) {
    eng::Log::Error(message);
}

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace tables
