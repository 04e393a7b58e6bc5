#pragma once
// The engine's built-in 3D shapes: an object named after its shape with a
// mesh renderer, at the origin of the scene. Nothing draws 3D meshes here;
// the shapes exist as objects so that callers can place and destroy them.
#include "engine/object.h"

namespace eng {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

GameObject* CreatePrimitive(PrimitiveType type);

}  // namespace eng
