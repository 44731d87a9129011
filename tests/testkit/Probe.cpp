/*
 * Describes the test types to the engine's shared type registry, tying each name to a member
 * pointer so that fields and methods can be reached by name. The engine's own types go in first,
 * then the enum, record and asset that Probe's fields use, and last the two components. The names
 * are separate strings, so renaming a member in code does not rename it here.
 */
#include "tests/testkit/Probe.h"

#include "engine/runtime/EngineTypes.h"
#include "tests/testkit/Recorder.h"

namespace testkit {

void RegisterProbeTypes() {
    engine::RegisterEngineTypes();
    auto& r = engine::TypeRegistry::Instance();
    // The numbers must match the enum's own values, which are not positions: Bitter is third but
    // has the value 5.
    r.AddEnum<Flavour>("Flavour", {{"Sweet", 0}, {"Sour", 1}, {"Bitter", 5}});
    r.AddRecord<ProbeRecord>("ProbeRecord")
        .Field("count", &ProbeRecord::count)
        .Field("where", &ProbeRecord::where);
    r.AddAsset<ProbeData>("ProbeData")
        .Field("reward", &ProbeData::reward)
        .Field("flavour", &ProbeData::flavour);
    r.AddComponent<Recorder, engine::Behaviour>("Recorder").Field("label", &Recorder::label);
    r.AddComponent<Probe, engine::Behaviour>("Probe")
        .Field("flag", &Probe::flag)
        .Field("number", &Probe::number)
        .Field("amount", &Probe::amount)
        .Field("title", &Probe::title)
        .Field("offset", &Probe::offset)
        .Field("turn", &Probe::turn)
        .Field("tint", &Probe::tint)
        .Field("flavour", &Probe::flavour)
        .Field("object", &Probe::object)
        .Field("point", &Probe::point)
        .Field("peer", &Probe::peer)
        .Field("data", &Probe::data)
        .Field("numbers", &Probe::numbers)
        .Field("objects", &Probe::objects)
        .Field("record", &Probe::record)
        .Field("records", &Probe::records)
        .Field("onPing", &Probe::onPing)
        .Method("Ping", &Probe::Ping)
        .Method("Add", &Probe::Add)
        .Method("Scale", &Probe::Scale)
        .Method("Name", &Probe::Name)
        .Method("Toggle", &Probe::Toggle)
        .Method("Aim", &Probe::Aim)
        .Method("Feed", &Probe::Feed);
}

} // namespace testkit
