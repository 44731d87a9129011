#pragma once
// A component with one field of every kind that scene files can hold, and scene-bindable
// methods with each kind of argument; registered as "Probe" (and the asset "ProbeData").

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace testkit {

enum class Flavour { Sweet = 0, Sour = 1, Bitter = 5 };

struct ProbeRecord {
    int count = 0;
    engine::Handle<engine::GameObject> where;
};

class ProbeData : public engine::Asset {
public:
    float reward = 0;
    Flavour flavour = Flavour::Sweet;
};

class Probe : public engine::Behaviour {
public:
    bool flag = false;
    int number = 0;
    float amount = 0;
    std::string title;
    engine::Vec3 offset{0, 0, 0};
    engine::Quat turn{1, 0, 0, 0};
    engine::Color tint = engine::Color::White();
    Flavour flavour = Flavour::Sweet;
    engine::Handle<engine::GameObject> object;
    engine::Handle<engine::Transform> point;
    engine::Handle<Probe> peer;
    engine::AssetRef<ProbeData> data;
    std::vector<int> numbers;
    std::vector<engine::Handle<engine::GameObject>> objects;
    ProbeRecord record;
    std::vector<ProbeRecord> records;
    engine::EventList onPing;

    // Scene-bindable methods record what they were called with.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Name(std::string s) { calls.push_back("Name " + s); }
    void Toggle(bool b) { calls.push_back(b ? "Toggle on" : "Toggle off"); }
    void Aim(engine::Handle<engine::Transform> t) {
        calls.push_back("Aim " + (t ? t->GetGameObject().name : "none"));
    }
    void Feed(engine::AssetRef<ProbeData> d) {
        calls.push_back("Feed " + std::to_string(d ? d->reward : -1.0f));
    }
};

/// Registers core and UI types plus Probe, ProbeData, ProbeRecord and Flavour.
void RegisterProbeTypes();

} // namespace testkit
