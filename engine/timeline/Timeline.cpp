/*
 * Supplies the parts a timeline is played from and the code that loads and saves them. In
 * playback, tracks and clips create nodes in a PlayableGraph, and WeightAt gives each clip's share
 * at a time. In loading, the list codecs check the entry count, the item codecs read each part
 * through ReadInline, and then limits on seconds and clip kinds are applied. ReadInline finds
 * classes in the TypeRegistry, so RegisterTimelineTypes must run before a timeline is read or
 * written.
 */
#include "engine/timeline/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/timeline/Director.h"
#include "engine/timeline/Tracks.h"

namespace engine {

// The graph owns the node, and the returned reference is good only as long as the graph lives.
// Each node is allocated on its own, so its address stays the same while the list grows. A
// negative input count gives no inputs.
Playable& PlayableGraph::CreateNode(std::unique_ptr<PlayableBehaviour> behaviour, int inputCount) {
    auto node = std::make_unique<Playable>();
    node->behaviour_ = std::move(behaviour);
    node->inputs_.resize(static_cast<std::size_t>(std::max(0, inputCount)));
    nodes_.push_back(std::move(node));
    return *nodes_.back();
}

void PlayableGraph::Connect(Playable& input, Playable& mixer, int slot) {
    // Stores only the node's address, so both nodes should belong to the same graph. A slot
    // outside the mixer's inputs throws std::out_of_range.
    mixer.inputs_.at(static_cast<std::size_t>(slot)).node = &input;
}

// Each ease gives a ramp and the lowest one wins, so overlapping eases do not add up. For a clip
// from 2 to 6 s with easeIn 1 and easeOut 2, the weight is 0.25 at 2.25 s and 0.5 at 5 s. An ease
// of 0 is skipped, which also avoids dividing by zero.
float TimelineClip::WeightAt(double time) const {
    if (!Covers(time)) return 0;
    double w = 1;
    if (easeIn > 0) w = std::min(w, (time - start) / easeIn);
    if (easeOut > 0) w = std::min(w, (End() - time) / easeOut);
    return static_cast<float>(std::clamp(w, 0.0, 1.0));
}

Playable& TimelineClip::CreateNode(PlayableGraph& graph, GameObject& owner) const {
    (void)owner;
    // A plain clip has no behaviour of its own; its node only fills the mixer's slot, where the
    // director writes weight and activity.
    return graph.CreateNode(nullptr);
}

Playable& TimelineTrack::CreateMixer(PlayableGraph& graph, GameObject& owner, int inputCount) const {
    (void)owner;
    return graph.CreateNode(nullptr, inputCount);
}

// The default hands the bound object on unchanged, null included; the director passes the result
// to the mixer as its target.
Object* TimelineTrack::ResolveBinding(GameObject* bound) const { return bound; }

double TimelineAsset::Duration() const {
    // A set duration wins even when clips run longer. Otherwise the latest clip end counts: clips
    // ending at 3 s and 5 s give 5, and a timeline without clips gives 0.
    if (duration > 0) return duration;
    double end = 0;
    for (const auto& t : tracks)
        for (const auto& c : t->clips)
            end = std::max(end, c->End());
    return end;
}

namespace {

// Tracks and clips are written inline in a timeline file, each naming its class.
template <class Base>
bool ReadInline(const Value& v, std::shared_ptr<Base>& out, ReadContext& ctx) {
    // The base class has to be registered itself: without its entry there is nothing to check the
    // named class against, and every part would be refused.
    const TypeInfo* base = TypeRegistry::Instance().Find(typeid(Base));
    const std::string baseName = base ? base->Name() : "timeline part";
    const Value* cls = v.IsMembers() ? v.Find("class") : nullptr;
    if (!cls || !cls->IsString()) {
        ctx.Fail("expected a " + baseName + " {\"class\": \"...\", ...}");
        return false;
    }
    const TypeInfo* info = TypeRegistry::Instance().Find(cls->AsString());
    // The order matters: info and base are tested for null before they are used. The IsA test
    // keeps a track class out of a clip list and the reverse.
    if (!info || !base || info->Kind() != TypeKind::Asset || !info->IsA(*base) || !info->CanCreate()) {
        ctx.Fail("'" + cls->AsString() + "' is not a kind of " + baseName);
        return false;
    }
    std::shared_ptr<Asset> made = info->CreateAsset();
    // "class" was used above to pick the type and is not a registered field, so it is named here
    // separately.
    if (!info->ReadFields(v, *made, ctx, {"class"})) return false;
    out = std::dynamic_pointer_cast<Base>(made);
    return out != nullptr;
}

Value WriteInline(const Asset* part, WriteContext& ctx) {
    if (!part) return nullptr;
    const Asset& asset = *part;
    // typeid on a reference gives the object's real class, so an ActivationClip held as a
    // TimelineClip is written with its own fields and name. ReadInline needs that name to create
    // the same class again.
    const TypeInfo* info = TypeRegistry::Instance().Find(typeid(asset));
    if (!info) return nullptr;
    Value v = info->WriteFields(*part, ctx);
    v.Set("class", info->Name());
    return v;
}

bool CheckSeconds(double value, const char* field, ReadContext& ctx) {
    // NaN and infinities fail here as well; 0 and the maximum itself are allowed.
    if (std::isfinite(value) && value >= 0 && value <= kMaxTimelineSeconds) return true;
    // The field name is on the context's path only while the error is reported; the Pop must match
    // it, or later errors would carry the wrong path.
    ctx.Push(field);
    ctx.Fail("must be 0 to " + std::to_string(static_cast<long>(kMaxTimelineSeconds)) + " seconds");
    ctx.Pop();
    return false;
}

} // namespace

template <>
struct Codec<std::shared_ptr<TimelineClip>> {
    static bool Read(const Value& v, std::shared_ptr<TimelineClip>& out, ReadContext& ctx) {
        if (!ReadInline(v, out, ctx)) return false;
        // The checks stop at the first bad field, so one clip reports at most one range error.
        return CheckSeconds(out->start, "start", ctx) && CheckSeconds(out->duration, "duration", ctx) &&
               CheckSeconds(out->easeIn, "easeIn", ctx) && CheckSeconds(out->easeOut, "easeOut", ctx);
    }
    static Value Write(const std::shared_ptr<TimelineClip>& in, WriteContext& ctx) {
        return WriteInline(in.get(), ctx);
    }
    static void Copy(std::shared_ptr<TimelineClip>& dst, const std::shared_ptr<TimelineClip>& src,
                     const Remap&) {
        // Copies share the clip instead of cloning it, so a change made through one list shows in
        // the other.
        dst = src;
    }
};

template <>
struct Codec<std::shared_ptr<TimelineTrack>> {
    static bool Read(const Value& v, std::shared_ptr<TimelineTrack>& out, ReadContext& ctx) {
        if (!ReadInline(v, out, ctx)) return false;
        // This has to wait until the whole track is read, because the track's real class decides
        // which clips it accepts. The clips are not null here, as ReadInline fails on a part it
        // could not make.
        for (std::size_t i = 0; i < out->clips.size(); ++i) {
            const TimelineClip& clip = *out->clips[i];
            if (out->Accepts(clip)) continue;
            const TimelineTrack& owner = *out;
            const TypeInfo* track = TypeRegistry::Instance().Find(typeid(owner));
            const TypeInfo* kind = TypeRegistry::Instance().Find(typeid(clip));
            ctx.Push("clips");
            ctx.PushIndex(i);
            ctx.Fail("a " + (track ? track->Name() : std::string("track")) + " does not take " +
                     (kind ? kind->Name() : std::string("this kind of")) + " clips");
            ctx.Pop();
            ctx.Pop();
            return false;
        }
        return true;
    }
    static Value Write(const std::shared_ptr<TimelineTrack>& in, WriteContext& ctx) {
        return WriteInline(in.get(), ctx);
    }
    static void Copy(std::shared_ptr<TimelineTrack>& dst, const std::shared_ptr<TimelineTrack>& src,
                     const Remap&) {
        dst = src;
    }
};

namespace {
// Lists of tracks and clips are bounded before their items are read.
template <class E>
bool ReadBounded(const Value& v, std::vector<E>& out, std::size_t max, ReadContext& ctx) {
    if (!v.IsArray()) {
        ctx.Fail("expected a list, found " + std::string(Value::KindName(v.GetKind())));
        return false;
    }
    // The count is tested before the list is allocated, so an oversized list costs no item reads.
    if (v.AsArray().size() > max) {
        ctx.Fail("at most " + std::to_string(max) + " entries");
        return false;
    }
    // Items are read into a local list, so a failure at any entry leaves the caller's list as it
    // was.
    std::vector<E> items(v.AsArray().size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        ctx.PushIndex(i);
        bool ok = Codec<E>::Read(v.AsArray()[i], items[i], ctx);
        ctx.Pop();
        if (!ok) return false;
    }
    out = std::move(items);
    return true;
}

// Holds what both list codecs share. Read is left to the specializations below, as each passes its
// own limit.
template <class E>
struct BoundedListCodec {
    static Value Write(const std::vector<E>& in, WriteContext& ctx) {
        Value::Array a;
        for (const auto& e : in)
            a.push_back(Codec<E>::Write(e, ctx));
        return a;
    }
    static void Copy(std::vector<E>& dst, const std::vector<E>& src, const Remap&) { dst = src; }
};
} // namespace

// These list specializations must stand before RegisterTimelineTypes, whose Field calls may
// instantiate the codecs for "clips" and "tracks".
template <>
struct Codec<std::vector<std::shared_ptr<TimelineClip>>> : BoundedListCodec<std::shared_ptr<TimelineClip>> {
    static bool Read(const Value& v, std::vector<std::shared_ptr<TimelineClip>>& out, ReadContext& ctx) {
        return ReadBounded(v, out, kMaxTrackClips, ctx);
    }
};

template <>
struct Codec<std::vector<std::shared_ptr<TimelineTrack>>> : BoundedListCodec<std::shared_ptr<TimelineTrack>> {
    static bool Read(const Value& v, std::vector<std::shared_ptr<TimelineTrack>>& out, ReadContext& ctx) {
        return ReadBounded(v, out, kMaxTimelineTracks, ctx);
    }
};

// The names given here are the ones ReadInline looks up and WriteInline stores under "class", so
// renaming one breaks timelines already saved with it. A new clip or track class must be added
// here with its base, or ReadInline refuses it.
void RegisterTimelineTypes() {
    auto& r = TypeRegistry::Instance();
    r.AddAsset<TimelineClip>("TimelineClip")
        .Field("start", &TimelineClip::start)
        .Field("duration", &TimelineClip::duration)
        .Field("easeIn", &TimelineClip::easeIn)
        .Field("easeOut", &TimelineClip::easeOut);
    r.AddAsset<TimelineTrack>("TimelineTrack")
        .Field("name", &TimelineTrack::name)
        .Field("clips", &TimelineTrack::clips);
    r.AddAsset<TimelineAsset>("TimelineAsset")
        .Field("tracks", &TimelineAsset::tracks)
        .Field("duration", &TimelineAsset::duration);
    r.AddAsset<ActivationClip, TimelineClip>("ActivationClip");
    r.AddAsset<ActivationTrack, TimelineTrack>("ActivationTrack");
    r.AddAsset<AnimationClip, TimelineClip>("AnimationClip").Field("state", &AnimationClip::state);
    r.AddAsset<AnimationTrack, TimelineTrack>("AnimationTrack");
    // The numbers repeat the declaration order of the enums in the header; reordering an enum
    // means changing them too.
    r.AddEnum<PlayState>("PlayState", {{"Stopped", 0}, {"Paused", 1}, {"Playing", 2}});
    r.AddEnum<WrapMode>("WrapMode", {{"None", 0}, {"Hold", 1}});
    r.AddRecord<TimelineBinding>("TimelineBinding")
        .Field("track", &TimelineBinding::track)
        .Field("object", &TimelineBinding::object);
    r.AddComponent<Director, Behaviour>("Director")
        .Field("asset", &Director::asset)
        .Field("bindings", &Director::bindings)
        .Field("playOnStart", &Director::playOnStart)
        .Field("wrapMode", &Director::wrapMode)
        .Field("finished", &Director::finished)
        .Method("Play", &Director::Play)
        .Method("Pause", &Director::Pause)
        .Method("Resume", &Director::Resume)
        .Method("Stop", &Director::Stop)
        .Method("SetAsset", &Director::SetAsset);
}

} // namespace engine
