#pragma once
// The vendor SDK stand-ins as one installation: their Java classes (the host
// activity's methods, the channel's union SDK, the trackers) and their reset
// with the engine's state between tests. Idempotent.
namespace platform {
void InstallStandIns();
}
