// Trigger reports: after each step the touching pairs (a trigger and another collider, at least
// one of them on a body or a character) are diffed against the last step's. Reports are
// collected first, then delivered, each one re-checked just before it goes out.

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine::physics_detail {

namespace {

// Finds the collider behind one contact point. A body with a single shape ignores the index; for a
// compound, the index is the child shape's number, so solids must stay in the same order as the
// children. Null means no match, and the caller skips the point.
ColliderState* Pick(const Proxy& p, int index) {
    if (p.kind != ProxyKind::Body) return p.single;
    const auto& solids = p.body->solids;
    if (!p.compound) return solids.empty() ? nullptr : solids[0];
    if (index < 0 || static_cast<std::size_t>(index) >= solids.size()) return nullptr;
    return solids[static_cast<std::size_t>(index)];
}

// Holds its pair by value, since touching_ is replaced before the reports go out.
struct Report {
    TriggerReport kind;
    TouchPair pair;
};

} // namespace

// Clears a trigger pair's old points before the default callback adds this step's. On a pair's
// first pass m_algorithm is still null and there is nothing to clear. Pairs of solids keep their
// points, which Bullet reuses to hold resting contacts steady.
void TriggerAwareNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
    // A trigger pair keeps no contact points from earlier steps: deep overlaps would leave
    // stale points behind after the shapes part.
    if (pair.m_algorithm) {
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        auto* p0 = static_cast<const Proxy*>(o0->getUserPointer());
        auto* p1 = static_cast<const Proxy*>(o1->getUserPointer());
        if ((p0 && p0->trigger) || (p1 && p1->trigger)) {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i)
                manifolds[i]->clearManifold();
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The handle covers a destroyed collider; comparing reg rejects one that has since been registered
// again under another number.
bool Scene::Live(const Handle<Collider>& h, std::uint32_t reg) {
    Collider* c = h.Get();
    return c && c->state_ && c->state_->reg == reg && c->IsActiveAndEnabled() && !c->IsDestroyPending() &&
           !c->GetGameObject().IsDestroyPending();
}

void Scene::GatherTouching(std::vector<TouchPair>& out) {
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        auto* p0 = static_cast<const Proxy*>(m->getBody0()->getUserPointer());
        auto* p1 = static_cast<const Proxy*>(m->getBody1()->getUserPointer());
        if (!p0 || !p1 || (!p0->trigger && !p1->trigger)) continue;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Bullet also keeps points across a small gap: a distance of 0.01 is skipped, while 0
            // or -0.01 counts as touching.
            if (pt.getDistance() > 0) continue;
            ColliderState* a = Pick(*p0, pt.m_index0);
            ColliderState* b = Pick(*p1, pt.m_index1);
            if (!a || !b || a == b || (!a->trigger && !b->trigger)) continue;
            // Colliders of one body never report each other. Testing a->body first keeps two
            // colliders without a body from passing as a match; the next line deals with them.
            if (a->body && a->body == b->body) continue;
            if (!a->body && !a->character && !b->body && !b->character) continue;
            if (!LayersCollide(a->collider->GetGameObject().Layer(), b->collider->GetGameObject().Layer()))
                continue;
            // Bullet may list the two sides either way round. Ordering by reg turns both 7,3 and
            // 3,7 into 3,7, so the same pair can be matched within this step and against the last
            // one.
            if (a->reg > b->reg) std::swap(a, b);
            out.push_back({a->reg, b->reg, a->collider, b->collider});
        }
    }
    std::sort(out.begin(), out.end());
    // A pair can be pushed once per contact point, and unique only drops equal neighbours, hence
    // the sort before it.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const TouchPair& x, const TouchPair& y) { return x.SameAs(y); }),
              out.end());
}

void Scene::DeliverReports() {
    std::vector<TouchPair> now;
    GatherTouching(now);

    // Exits (pairs gone whose colliders are both still registered), then enters, then stays.
    std::vector<Report> reports;
    // Walks two sorted lists side by side. If touching_ holds pairs P, Q and now holds Q, R, then
    // P exits, Q moves both indices on and R enters. Q and R both get a stay, so a new pair gets
    // enter and stay in the same step.
    std::size_t i = 0, j = 0;
    std::vector<Report> enters;
    while (i < touching_.size() || j < now.size()) {
        if (j == now.size() || (i < touching_.size() && touching_[i] < now[j])) {
            const TouchPair& gone = touching_[i++];
            if (Live(gone.a, gone.regA) && Live(gone.b, gone.regB))
                reports.push_back({TriggerReport::Exit, gone});
        } else if (i == touching_.size() || now[j] < touching_[i]) {
            enters.push_back({TriggerReport::Enter, now[j++]});
        } else {
            ++i;
            ++j;
        }
    }
    reports.insert(reports.end(), enters.begin(), enters.end());
    for (const TouchPair& p : now)
        reports.push_back({TriggerReport::Stay, p});
    // Replaced before any handler runs and before the early return, so the next step compares
    // against this one either way.
    touching_ = std::move(now);
    if (reports.empty()) return;

    for (const Report& r : reports) {
        // Each side: the collider's object, then its body's object when that is another one.
        for (int side = 0; side < 2; ++side) {
            const Handle<Collider>& selfHandle = side == 0 ? r.pair.a : r.pair.b;
            const Handle<Collider>& otherHandle = side == 0 ? r.pair.b : r.pair.a;
            const std::uint32_t selfReg = side == 0 ? r.pair.regA : r.pair.regB;
            const std::uint32_t otherReg = side == 0 ? r.pair.regB : r.pair.regA;
            auto live = [&] { return Live(selfHandle, selfReg) && Live(otherHandle, otherReg); };
            // Leaves the loop over sides, so once either collider is gone the rest of this report
            // is dropped.
            if (!live()) break;
            Collider* self = selfHandle.Get();
            GameObject* targets[2] = {&self->GetGameObject(), nullptr};
            if (BodyState* b = self->state_->body; b && &b->rb->GetGameObject() != targets[0])
                targets[1] = &b->rb->GetGameObject();
            for (GameObject* target : targets) {
                if (!target) continue;
                Handle<GameObject> targetHandle = target;
                // Index loop: a handler may add components.
                for (std::size_t k = 0; targetHandle && k < target->Components().size(); ++k) {
                    auto* receiver = target->Components()[k]->AsBehaviour();
                    if (!receiver) continue;
                    // Asked again for each receiver, because the handler just called may have
                    // disabled or destroyed either collider.
                    if (!live()) break;
                    target->GetWorld().DispatchTrigger(*receiver, r.kind, *otherHandle.Get());
                }
            }
        }
    }
}

} // namespace engine::physics_detail
