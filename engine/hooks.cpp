/*
 * Holds the installed hooks and backend factory in function-local statics, built on first use, so
 * callers need no start-up order.
 */
#include "engine/hooks.h"

namespace eng {
UiHooks& GetUiHooks() {
    static UiHooks h;
    return h;
}
namespace {
RenderBackendFactory& Factory() {
    static RenderBackendFactory f;
    return f;
}
}  // namespace
void SetRenderBackendFactory(RenderBackendFactory f) {
    Factory() = std::move(f);
}
const RenderBackendFactory& GetRenderBackendFactory() {
    return Factory();
}
}  // namespace eng
