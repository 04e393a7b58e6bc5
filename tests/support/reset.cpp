#include "tests/support/reset.h"

#include "core/singleton.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"

void ResetProcessState() {
    // Scene first: components being destroyed may still talk to managers.
    eng::World::Get().Reset();
    SingletonRegistry::ResetAll();
    eng::Time::SetFixedFrameTime(1.0 / 30.0);
    eng::Time::Reset();
    // Handlers left by a previous case may point at objects that are gone.
    eng::Log::Reset();
}
