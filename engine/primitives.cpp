/*
 * Maps a shape type to an object name, creates the object under that name and gives it a mesh
 * renderer, whatever the shape.
 */
#include "engine/primitives.h"

#include "engine/render.h"

namespace eng {

GameObject* CreatePrimitive(PrimitiveType type) {
    // Stays in place when the value matches no case, so the name is never null.
    const char* name = "Cube";
    switch (type) {
        case PrimitiveType::Sphere:
            name = "Sphere";
            break;
        case PrimitiveType::Capsule:
            name = "Capsule";
            break;
        case PrimitiveType::Cylinder:
            name = "Cylinder";
            break;
        case PrimitiveType::Cube:
            name = "Cube";
            break;
        case PrimitiveType::Plane:
            name = "Plane";
            break;
        case PrimitiveType::Quad:
            name = "Quad";
            break;
    }
    GameObject* go = GameObject::Create(name);
    go->AddComponent<MeshRenderer>();
    return go;
}

}  // namespace eng
