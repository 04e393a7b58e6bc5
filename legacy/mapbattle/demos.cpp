/*
 * Runs two small scenes, a card table and a path-finding grid, and builds each under its own root
 * object. In the card scene MouseControl turns, drags and drops cards, and a drop on one of two
 * areas makes the card spawn an effect. That effect destroys the card and asks MouseControl for a
 * new one, so the loop runs from mouse to card to effect and back. In the grid scene TestAStar
 * places walls, turns a press into a cell and marks the path found. The builders wire the
 * references that the components later read.
 */
#include "legacy/mapbattle/demos.h"

#include <chrono>
#include <cmath>
#include <sstream>

#include "core/battle_funcion.h"
#include "engine/animation.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"

using eng::GameObject;
using eng::Vector3;

namespace {

// Draws a number and folds it into 0 to n - 1: a draw of 50 with n = 3 gives index 2. n must not
// be 0, so callers test for an empty list first.
size_t Pick(size_t n) {
    return static_cast<size_t>(BattleFuncion::GetRandom(0, 99)) % n;
}

eng::SpriteRenderer* Sprite(GameObject* go, const std::string& name) {
    auto* sr = go->AddComponent<eng::SpriteRenderer>();
    sr->sprite = name;
    return sr;
}

std::string Text(Vector3 v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

}  // namespace

// --- card demo ------------------------------------------------------------------------

void CardControl::Start() {
    // A card hides itself at the end of Start and is switched on again by EffectsControl::OnCreate
    // of the effect it spawns. Without an Effects template, nothing in Start shows it again.
    GameObject* card = gameObject();
    if (!Templates.empty())
        if (GameObject* tmpl = Templates[Pick(Templates.size())].get()) {
            GameObject* f = GameObject::Instantiate(*tmpl, card);
            f->transform()->SetPosition(transform()->position());
            face = f;
        }
    // Logo and border are children of the shirt, so switching the shirt on or off takes the whole
    // back of the card with it.
    GameObject* shirt = GameObject::Create("CardShirt", card);
    Sprite(shirt, CardShirts.empty() ? std::string() : CardShirts[Pick(CardShirts.size())]);
    Sprite(GameObject::Create("Logo", shirt), CardLogo);
    Sprite(GameObject::Create("Border", shirt), Border);
    back = shirt;
    // Matches the initial IsBack = true: face hidden, shirt showing.
    if (face) face->SetActive(false);
    shirt->SetActive(true);
    card->SetActive(false);
    if (GameObject* tmpl = Effects.get()) {
        GameObject* e = GameObject::Instantiate(*tmpl);
        e->transform()->SetPosition(transform()->position());
        // The effect needs the card as sender, or its OnCreate has nothing to switch on.
        if (auto* ec = e->GetComponent<EffectsControl>()) ec->sender = card;
    }
}

// Only a dropped card moves by itself; while selected, its position belongs to MouseControl.
void CardControl::Update() {
    if (state != State::droped) return;
    const float dt = static_cast<float>(eng::Time::deltaTime());
    // Covers a share of the remaining way per frame: at dt = 0.02 the share is 0.2, and from dt =
    // 0.1 on the card lands at once. The clamp keeps a long frame from overshooting setPoint.
    const float frac = std::min(1.0f, std::max(0.0f, dt * 10));
    const Vector3 p = transform()->position();
    transform()->SetPosition(p + (setPoint - p) * frac);
    // The glide slows down as it nears the target, so it is ended within a small distance, 0.2
    // units at dt = 0.02.
    if (Vector3::Distance(transform()->position(), setPoint) < dt * 10) state = State::evade;
}

// Remembers where to return to, but only for a card at rest. A card caught in mid-glide keeps its
// earlier setPoint, so it still goes home rather than to the place where it was caught.
void CardControl::OnSelect() {
    if (state == State::evade) setPoint = transform()->position();
    state = State::selected;
}

void CardControl::Effect(const std::string& trigger) {
    GameObject* tmpl = Effects.get();
    if (!tmpl) return;
    GameObject* e = GameObject::Instantiate(*tmpl);
    e->transform()->SetPosition(transform()->position());
    // Set before the trigger fires, because the trigger's handlers act on the sender.
    if (auto* ec = e->GetComponent<EffectsControl>()) ec->sender = gameObject();
    if (auto* a = e->GetComponent<eng::Animator>()) a->SetTrigger(trigger);
}

void CardControl::OnDamage() {
    Effect("Damage");
}
void CardControl::OnBurn() {
    Effect("Burn");
}

// Turns the card over by showing or hiding the shirt. The face is switched on when the back is
// turned away and is not switched off here afterwards.
void CardControl::OnFlip() {
    const bool wasBack = IsBack;
    IsBack = !IsBack;
    if (wasBack && face) face->SetActive(true);
    if (back) back->SetActive(IsBack);
}

void EffectsControl::OnCreate() {
    if (sender) sender->SetActive(true);
}

void EffectsControl::OnDamage() {
    if (sender) GameObject::Destroy(sender.get());
}

void EffectsControl::OnBurn() {
    OnDamage();
}

// Ends the effect. An empty sender is taken to mean that the card is gone, so a replacement is
// requested; this is why OnDamage or OnBurn has to run first.
void EffectsControl::OnDead() {
    if (!sender)
        if (MouseControl* mc = MouseControl::Find()) mc->AddCard();
    GameObject::Destroy(gameObject());
}

// Searches the live root objects and returns the first MouseControl found, or null when there is
// none.
MouseControl* MouseControl::Find() {
    for (auto& r : eng::World::Get().roots())
        if (!r->IsDestroyed())
            if (auto* mc = r->GetComponentInChildren<MouseControl>()) return mc;
    return nullptr;
}

// Handles press, hold and release in that order, so a press and a release seen in the same frame
// still pick up and drop the card.
void MouseControl::Update() {
    eng::Camera* cam = mainCamera ? mainCamera.get() : eng::Camera::main();
    if (!cam) return;
    const Vector3 m = eng::Input::mousePosition();
    if (eng::Input::GetMouseButtonDown(0)) {
        const Vector3 w = cam->ScreenToWorldPoint(m);
        // A ray with no direction tests just the point under the cursor.
        const auto hit = eng::Physics2D::Raycast({w.x, w.y}, {0, 0});
        // The drop areas have colliders too, so a hit without a CardControl is ignored.
        if (auto* card = hit ? hit.collider->GetComponent<CardControl>() : nullptr) {
            // A face-down card is only turned by the press; it takes a further press, once OnFlip
            // has cleared IsBack, to pick it up.
            if (card->IsBack) {
                if (auto* a = card->GetComponent<eng::Animator>()) a->SetTrigger("Flip");
            } else {
                objSelected = card->gameObject();
                // Keeps the grabbed point under the cursor: a card at x = 2 pressed at x = 1.5
                // gives an offset of 0.5, which is added back on each drag step.
                OffSet = card->transform()->position() - Vector3(w.x, w.y, 0);
                card->OnSelect();
            }
        }
    }
    GameObject* sel = objSelected.get();
    if (!sel) return;
    if (eng::Input::GetMouseButton(0)) {
        const Vector3 w = cam->ScreenToWorldPoint(Vector3(m.x, m.y, 10));
        sel->transform()->SetPosition(Vector3(w.x, w.y, 10) + OffSet);
    }
    if (eng::Input::GetMouseButtonUp(0)) {
        // The damage and burn effects may take the card away at once.
        eng::Ref<CardControl> card(sel->GetComponent<CardControl>());
        const Vector3 p = sel->transform()->position();
        // The damage area is tested first and wins if the two areas overlap. A card that survives
        // its effect glides to the centre of the area; one dropped elsewhere glides back to the
        // setPoint kept by OnSelect.
        if (card && DamageFild && DamageFild->OverlapPoint({p.x, p.y})) {
            const Vector3 to = DamageFild->transform()->position();
            card->OnDamage();
            if (card) card->setPoint = to;
        } else if (card && BurnFild && BurnFild->OverlapPoint({p.x, p.y})) {
            const Vector3 to = BurnFild->transform()->position();
            card->OnBurn();
            if (card) card->setPoint = to;
        }
        if (card) card->state = CardControl::State::droped;
        objSelected.reset();
    }
}

// Places a new copy of the blank card at the spawn point, or at the origin when CreateFild is
// unset. Called once by the scene builder and then by each effect that ends without its card.
void MouseControl::AddCard() {
    GameObject* tmpl = CardBlank.get();
    if (!tmpl) return;
    const Vector3 at = CreateFild ? CreateFild->transform()->position() : Vector3();
    GameObject* card = GameObject::Instantiate(*tmpl);
    card->SetActive(true);
    card->transform()->SetPosition(Vector3(at.x, at.y, 0));
}

// --- A* demo --------------------------------------------------------------------------

void TestAStar::Start() {
    // Indexed [x][y], column first. The walls below are written without bounds checks and need at
    // least 14 columns and 20 rows.
    infoArray.assign(static_cast<size_t>(cols), std::vector<int32_t>(static_cast<size_t>(rows), 0));
    auto wall = [&](int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) infoArray[x][y] = 10;
    };
    wall(1, 0, 15);
    wall(3, 4, 19);
    wall(5, 1, 16);
    wall(10, 0, 15);
    wall(13, 3, 11);
    aStarUtils = std::make_unique<AStarUtils>(cols, rows, true);
    // units_ owns the units while the grid nodes receive plain pointers, so the units have to stay
    // alive as long as the grid uses them.
    units_.clear();
    for (int x = 0; x < cols; ++x)
        for (int y = 0; y < rows; ++y) {
            units_.push_back(std::make_unique<AStarUnit>());
            AStarUnit* u = units_.back().get();
            const bool blocked = infoArray[x][y] != 0;
            u->setIsPassable(!blocked);
            aStarUtils->GetNode(x, y)->AddUnit(u);
            if (blocked && cubeObject) {
                GameObject* cube = GameObject::Instantiate(*cubeObject, gameObject());
                cube->SetActive(true);
                cube->SetName("cube_" + std::to_string(x) + "_" + std::to_string(y));
                // Cells are 5 units wide and placed by their centre, with y flipped so that row 0
                // is on top: cell (1, 0) lands at (7.5, 97.5).
                cube->transform()->localPosition =
                    Vector3(5.0f * x + 2.5f, 5.0f * static_cast<float>(cols - 1 - y) + 2.5f, 0);
            }
        }
    // With a begin already set, the first press searches for a path at once.
    beginNode = aStarUtils->GetNode(0, 0);
}

void TestAStar::Update() {
    if (!eng::Input::GetMouseButtonDown(0)) return;
    eng::Camera* cam = mainCamera ? mainCamera.get() : eng::Camera::main();
    if (!cam) return;
    const Vector3 w = cam->ScreenToWorldPoint(eng::Input::mousePosition());
    eng::Log::Info("click pos: " + Text(w));
    // Inverse of the cube placement: a press at (7.5, 97.5) gives x = 1 and y = 20 - 19.5 = 0.5,
    // cut to 0.
    ClickCell(static_cast<int32_t>(w.x / 5), static_cast<int32_t>(static_cast<float>(rows) - w.y / 5));
}

// Does nothing before Start has made the grid. With no begin node the press sets it; otherwise the
// begin stays put and the press picks the target.
void TestAStar::ClickCell(int32_t x, int32_t y) {
    if (!aStarUtils) return;
    AStarNode* target = aStarUtils->GetNode(x, y);
    if (!beginNode) {
        beginNode = target;
        return;
    }
    // Old marks go before the target is checked, so pressing a wall just clears the last path.
    for (auto& m : pathList)
        if (m) GameObject::Destroy(m.get());
    pathList.clear();
    if (!target || !target->walkable) return;
    const auto t0 = std::chrono::steady_clock::now();
    const auto path = aStarUtils->FindPath(beginNode, target);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    eng::Log::Info(std::to_string(s) + "秒" + std::to_string(s * 1000) + "毫秒");
    if (!pathObject) return;
    for (AStarNode* n : path) {
        GameObject* mark = GameObject::Instantiate(*pathObject, gameObject());
        mark->SetActive(true);
        mark->transform()->localPosition =
            Vector3(5.0f * n->nodeX + 2.5f, 5.0f * static_cast<float>(cols - 1 - n->nodeY) + 2.5f, 0);
        pathList.emplace_back(mark);
    }
}

// --- scenes -----------------------------------------------------------------------------

namespace {

GameObject* MainCamera(GameObject* root, Vector3 at, float size) {
    GameObject* go = GameObject::Create("Main Camera", root);
    go->tag = "MainCamera";
    go->transform()->localPosition = at;
    go->AddComponent<eng::Camera>()->orthographicSize = size;
    return go;
}

// Parent for the template objects. Being inactive it keeps them out of sight, and the code that
// copies a template switches the copy on.
GameObject* Templates(GameObject* root) {
    GameObject* t = GameObject::Create("templates", root);
    t->SetActive(false);
    return t;
}

}  // namespace

// Templates come first because the card refers to the faces and the effect. AddCard comes last,
// since it needs CardBlank and CreateFild in place.
GameObject* BuildCardDemo() {
    GameObject* root = GameObject::Create("CardDemo");
    auto* cam = MainCamera(root, Vector3(0, 0, -10), 10)->GetComponent<eng::Camera>();
    GameObject* tmpl = Templates(root);

    std::vector<eng::Ref<GameObject>> faces;
    for (int i = 0; i < 3; ++i) {
        GameObject* f = GameObject::Create("face" + std::to_string(i), tmpl);
        Sprite(f, "card_face_" + std::to_string(i));
        faces.emplace_back(f);
    }

    // The effect's clip raises OnCreate as it starts, and OnDamage or OnBurn
    // and then OnDead on its triggers.
    GameObject* effect = GameObject::Create("effect", tmpl);
    effect->AddComponent<EffectsControl>();
    auto* ea = effect->AddComponent<eng::Animator>();
    ea->onEnter = [](eng::Animator& a) {
        if (auto* ec = a.GetComponent<EffectsControl>()) ec->OnCreate();
    };
    ea->onTrigger = [](eng::Animator& a, const std::string& trigger) {
        auto* ec = a.GetComponent<EffectsControl>();
        if (!ec) return;
        if (trigger == "Damage") ec->OnDamage();
        if (trigger == "Burn") ec->OnBurn();
        // OnDead comes after the handler that destroys the card, because it checks whether the
        // sender is gone.
        if (trigger == "Damage" || trigger == "Burn") ec->OnDead();
    };

    // The card's flip clip raises OnFlip.
    GameObject* card = GameObject::Create("card", tmpl);
    auto* cc = card->AddComponent<CardControl>();
    cc->Templates = faces;
    cc->CardShirts = {"card_shirt_0", "card_shirt_1"};
    cc->Border = "card_border";
    cc->CardLogo = "card_logo";
    cc->Effects = effect;
    // The mouse finds cards through this collider.
    card->AddComponent<eng::BoxCollider2D>()->size = {1.5f, 2};
    card->AddComponent<eng::Animator>()->onTrigger = [](eng::Animator& a, const std::string& trigger) {
        if (trigger != "Flip") return;
        if (auto* c = a.GetComponent<CardControl>()) c->OnFlip();
    };

    auto area = [&](const char* name, Vector3 at) {
        GameObject* go = GameObject::Create(name, root);
        go->transform()->localPosition = at;
        Sprite(go, name);
        auto* box = go->AddComponent<eng::BoxCollider2D>();
        box->size = {2.5f, 2.5f};
        return box;
    };
    GameObject* spawn = GameObject::Create("CreateFild", root);
    spawn->transform()->localPosition = Vector3(0, 2.5f, 0);

    auto* mc = root->AddComponent<MouseControl>();
    mc->mainCamera = cam;
    mc->CreateFild = spawn;
    mc->DamageFild = area("DamageFild", Vector3(-3, -3, 0));
    mc->BurnFild = area("BurnFild", Vector3(3, -3, 0));
    mc->CardBlank = card;
    mc->AddCard();
    return root;
}

// The grid is 20 cells of 5 units, 100 units a side, so the camera at (50, 50) looks at its
// centre. A half-height of 90 shows 180 units vertically and, on a 9:16 screen, about 101 across.
GameObject* BuildAStarDemo() {
    GameObject* root = GameObject::Create("AStarDemo");
    // Tall enough that a portrait screen shows the grid's whole width.
    auto* cam = MainCamera(root, Vector3(50, 50, -10), 90)->GetComponent<eng::Camera>();
    GameObject* tmpl = Templates(root);
    GameObject* cube = GameObject::Create("cube", tmpl);
    Sprite(cube, "cube");
    GameObject* path = GameObject::Create("path", tmpl);
    Sprite(path, "path");
    auto* demo = root->AddComponent<TestAStar>();
    demo->mainCamera = cam;
    demo->cubeObject = cube;
    demo->pathObject = path;
    demo->sceneGrid = root->AddComponent<SceneGrid>();
    root->AddComponent<LoopMapMono>();
    return root;
}
