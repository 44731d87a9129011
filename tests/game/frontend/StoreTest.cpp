// The garage store and the name plate: labels, highlights and the bought upgrades at the start,
// previews, purchases for cash (exact cash, price 0, buying twice, too little cash, no pick),
// the music switch's wrap, and the name plate's live preview and saving.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/GarageName.h"
#include "game/frontend/StoreUpgrades.h"
#include "game/gameplay/CashManager.h"
#include "tests/game/frontend/FrontendFixture.h"
#include "tests/testkit/game/HubScene.h"

using engine::Color;
using engine::LogLevel;
using engine::Prefs;
using frontendtest::FrontendTest;
using game::StoreUpgrades;

namespace {

// Drives the store and the name plate in a small hub scene by invoking button listeners, then
// reads back texts, colours, active flags and stored preferences. Start stores the cash, calls
// Build and runs one frame, so any other preference a test relies on must be written before it.
// The scene's pointers lead into the current world and have to be fetched again after NewWorld.
// Preferences outlive NewWorld, which lets a test see a saved value read at the next start, but
// also means that repeated cases must reset what they depend on.
const Color kPick{0.2f, 0.6f, 1, 1};

// Non-owning pointers into the world that Build filled. The vectors run in parallel: index 2 is
// the Neon sign's button, image, label and object alike.
struct GarageScene {
    StoreUpgrades* store = nullptr;
    game::GarageName* plate = nullptr;
    game::CashManager* cash = nullptr;
    engine::Label* hint = nullptr;
    std::vector<engine::Button*> buttons;
    std::vector<engine::Image*> images;
    std::vector<engine::Label*> labels;
    std::vector<engine::GameObject*> objects; // one per upgrade
    engine::Button* buy = nullptr;
    engine::AudioSource* music = nullptr;
    engine::WorldText* sign = nullptr;
    engine::InputField* field = nullptr;
    engine::Button* save = nullptr;
};

// The test kit's hub with one bare level, the store with three upgrades (prices 100, 0, 250)
// on a closed panel, three music clips, and the name plate.
GarageScene Build(engine::World& w) {
    GarageScene s;
    engine::World::LoadScope scope(w);
    hubtest::Options o;
    o.levels = 1;
    o.levelScripts = false;
    o.demos = 0;
    o.demoPackSeconds = 0;
    hubtest::HubScene hub(w, scope, o);
    s.cash = hub.cash;
    s.hint = hub.secretaryText;
    s.sign = hub.garageTitle;

    auto& storeObject = w.CreateObject("Store");
    s.store = &storeObject.AddComponent<StoreUpgrades>();
    auto& panel = w.CreateObject("StorePanel", &storeObject.GetTransform());
    // The store's buttons sit under this inactive parent, so the tests call onClick.Invoke()
    // directly. The one test that uses Click() opens the panel first.
    panel.SetActive(false);
    const char* names[] = {"Shelves", "Workbench", "Neon sign"};
    const int prices[] = {100, 0, 250};
    for (int i = 0; i < 3; ++i) {
        auto& b = w.CreateObject(std::string("Upgrade") + names[i], &panel.GetTransform());
        s.images.push_back(&b.AddComponent<engine::Image>());
        s.buttons.push_back(&b.AddComponent<engine::Button>());
        auto& caption = w.CreateObject("Caption", &b.GetTransform());
        s.labels.push_back(&caption.AddComponent<engine::Label>());
        auto& thing = w.CreateObject(names[i]);
        s.objects.push_back(&thing);
        // The three lists must grow together, because an upgrade's index ties its button, its
        // image and its stored flag to each other: entry 2 costs 250 and is bought when
        // "Upgrade_2" is 1 or more.
        s.store->Upgrades.push_back({names[i], prices[i], {&thing}});
        s.store->upgradeButtons.push_back(s.buttons.back());
        s.store->SelectionImages.push_back(s.images.back());
    }
    s.store->SelectionColor = kPick;
    s.buy = &w.CreateObject("Buy", &panel.GetTransform()).AddComponent<engine::Button>();
    s.store->BuyButton = s.buy;
    for (int i = 0; i < 3; ++i) {
        auto clip = std::make_shared<engine::AudioClip>();
        // The path carries the index, so a test can tell from the text "music1" that clip 1 is
        // playing.
        clip->path = "music" + std::to_string(i);
        clip->length = 30;
        s.store->BGMclips.push_back(clip);
    }
    s.music = &storeObject.AddComponent<engine::AudioSource>();
    s.music->loop = true;
    s.store->Bgm = s.music;

    auto& nameObject = w.CreateObject("NamePlate");
    // The plate has an object of its own outside the panel, so its preview keeps updating while
    // the panel with the field and the save button is closed.
    s.plate = &nameObject.AddComponent<game::GarageName>();
    s.field = &w.CreateObject("NameField", &panel.GetTransform()).AddComponent<engine::InputField>();
    s.save = &w.CreateObject("Save", &panel.GetTransform()).AddComponent<engine::Button>();
    s.plate->NamePlate = s.sign;
    s.plate->inputArea = s.field;
    s.plate->saveButton = s.save;
    return s;
}

class Store : public FrontendTest {
public:
    // The cash is stored before the scene exists because it is read at the start. The single frame
    // lets the components set themselves up; labels, listeners and music are checked only after
    // it.
    GarageScene Start(float cash) {
        Prefs::Current().SetFloat("Cash", cash);
        GarageScene s = Build(world());
        Frames(1);
        return s;
    }
    // One character per upgrade in index order, asked of the static IsBought rather than of a
    // scene object. "--B" means that only upgrade 2 is bought.
    std::string Bought() {
        std::string out;
        for (int i = 0; i < 3; ++i)
            out += StoreUpgrades::IsBought(i) ? 'B' : '-';
        return out;
    }
    // Reads each object's own active flag, so an 'O' can be a bought upgrade or merely a preview.
    // Use Bought() to tell the two apart.
    static std::string Shown(const GarageScene& s) {
        std::string out;
        for (auto* o : s.objects)
            out += o->ActiveSelf() ? 'O' : '-';
        return out;
    }
};

TEST_F(Store, TheSetUpWritesTheLabelsHighlightsTheFirstAndShowsOnlyWhatIsBought) {
    Prefs::Current().SetInt("Upgrade_2", 3); // 1 or more is bought
    Prefs::Current().SetInt("Upgrade_1", 0);
    Prefs::Current().SetInt("BGM", 1);
    GarageScene s = Start(500);
    EXPECT_EQ(s.labels[0]->text, "<size=80%>Shelves\n <size=60%>100$");
    EXPECT_EQ(s.labels[1]->text, "<size=80%>Workbench\n <size=60%>0$");
    EXPECT_EQ(s.labels[2]->text, "<size=80%>Neon sign\n <size=60%>250$");
    EXPECT_EQ(s.images[0]->color, kPick);
    EXPECT_EQ(s.images[1]->color, Color::White());
    EXPECT_EQ(s.labels[0]->color, Color::White());
    EXPECT_EQ(s.labels[1]->color, Color::Black());
    // Upgrade 0 is highlighted yet its object stays hidden: the highlight at the start is not a
    // pick and previews nothing.
    EXPECT_EQ(Shown(s), "--O");
    EXPECT_EQ(s.music->clip->path, "music1");
    EXPECT_EQ(s.music->PlayCount(), 1);
    EXPECT_TRUE(s.music->IsPlaying());
    for (auto* b : s.buttons)
        EXPECT_EQ(b->onClick.RuntimeListenerCount(), 1u);
    EXPECT_EQ(s.buy->onClick.RuntimeListenerCount(), 0u) << "nothing is picked yet";
}

TEST_F(Store, PurchasesPayThePriceWhenTheCashCoversIt) {
    struct Case {
        const char* name;
        float cash;
        std::vector<int> buys; // upgrade picked and bought, in turn
        float cashAfter;
        const char* bought;
        const char* lastHint;
    };
    // The buys work on a running total: 250 - 100 - 100 leaves 50 for the double purchase, and 300
    // - 250 leaves 50, which no longer covers the 100 of upgrade 0. The hint is that of the last
    // attempt only.
    const Case cases[] = {
        {"cash exactly the price buys it", 100, {0}, 0, "B--", "Upgrade successful!"},
        {"a price of 0 sells with no cash at all", 0, {1}, 0, "-B-", "Upgrade successful!"},
        {"buying the same upgrade twice pays twice", 250, {0, 0}, 50, "B--", "Upgrade successful!"},
        {"too little cash pays nothing and stores nothing", 249.5f, {2}, 249.5f, "---", "Not enough cash!"},
        {"the second of two purchases can be refused", 300, {2, 0}, 50, "--B", "Not enough cash!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the bought flags of the previous case would still be stored and show up in
        // Bought().
        Prefs::Current().DeleteAll();
        NewWorld();
        GarageScene s = Start(c.cash);
        for (int b : c.buys) {
            // Checked before every pick, so the second round of {0, 0} also shows that picking and
            // buying add no further listener to the upgrade's button.
            ASSERT_TRUE(s.buttons[static_cast<std::size_t>(b)]->onClick.RuntimeListenerCount() == 1);
            s.buttons[static_cast<std::size_t>(b)]->onClick.Invoke();
            s.buy->onClick.Invoke();
        }
        // The running total and the stored value are checked separately, since a purchase has to
        // change both or, when refused, neither.
        EXPECT_FLOAT_EQ(s.cash->totalCash, c.cashAfter);
        EXPECT_FLOAT_EQ(Prefs::Current().GetFloat("Cash"), c.cashAfter);
        EXPECT_EQ(Bought(), c.bought);
        EXPECT_EQ(s.hint->text, c.lastHint);
    }
}

TEST_F(Store, PickingPreviewsAndPickingAnotherHidesThePreviewAgain) {
    Prefs::Current().SetInt("Upgrade_2", 1);
    GarageScene s = Start(0);
    s.buttons[0]->onClick.Invoke();
    EXPECT_EQ(Shown(s), "O-O");
    EXPECT_EQ(s.images[0]->color, kPick);
    EXPECT_EQ(s.labels[0]->color, Color::White());
    s.buttons[1]->onClick.Invoke();
    EXPECT_EQ(Shown(s), "-OO") << "the bought one stays, the first preview goes";
    EXPECT_EQ(s.images[0]->color, Color::White());
    EXPECT_EQ(s.labels[0]->color, Color::Black());
    EXPECT_EQ(s.images[1]->color, kPick);
    EXPECT_EQ(s.buy->onClick.RuntimeListenerCount(), 1u) << "one buy listener, replaced at each pick";
}

TEST_F(Store, TheBuyButtonDoesNothingBeforeAPick) {
    GarageScene s = Start(1000);
    // Emptying the hint first makes the last check prove that the click itself wrote nothing.
    s.hint->text = "";
    s.buy->onClick.Invoke();
    EXPECT_FLOAT_EQ(s.cash->totalCash, 1000);
    EXPECT_EQ(Bought(), "---");
    EXPECT_EQ(s.hint->text, "");
}

// Leaving the range at either end lands on the opposite end, whatever the distance; it is not a
// modulo. From 2, a step of 2 gives 4 and so clip 0, where 4 % 3 would give 1. From 1, a step of
// -3 gives -2 and so clip 2.
TEST_F(Store, TheMusicSwitchWrapsToTheFirstOrLastClip) {
    struct Case {
        const char* name;
        int from;
        int step;
        int to;
    };
    const Case cases[] = {
        {"-1 from the first plays the last", 0, -1, 2},
        {"+1 from the last plays the first", 2, 1, 0},
        {"+2 from the last plays the first, not the second", 2, 2, 0},
        {"-3 from the second plays the last", 1, -3, 2},
        {"+1 from the first plays the second", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::Current().SetInt("BGM", c.from);
        NewWorld();
        GarageScene s = Start(0);
        s.store->ChangeBGM(c.step);
        EXPECT_EQ(s.store->CurrentClip(), c.to);
        EXPECT_EQ(Prefs::Current().GetInt("BGM"), c.to);
        EXPECT_EQ(s.music->clip->path, "music" + std::to_string(c.to));
        // One play comes from the start and one from the switch.
        EXPECT_EQ(s.music->PlayCount(), 2);
    }
}

TEST_F(Store, AStoredMusicPastTheClipsPlaysTheFirst) {
    Prefs::Current().SetInt("BGM", 7);
    GarageScene s = Start(0);
    EXPECT_EQ(s.music->clip->path, "music0");
    // The whole list is compared, so a second warning would fail the test as well.
    EXPECT_EQ(Lines(LogLevel::Warning),
              std::vector<std::string>{
                  "StoreUpgrades 'Store': the stored \"BGM\" 7 is not a clip of 'BGMclips'; playing clip 0"});
}

TEST_F(Store, TheNamePlatePreviewsWhatIsTypedAndSavesItAsTyped) {
    Prefs::Current().SetString("GarageName", "Joe's");
    GarageScene s = Start(0);
    EXPECT_EQ(s.sign->text, "Joe's");
    EXPECT_FALSE(s.save->interactable) << "an empty field cannot be saved";

    s.field->text = "   ";
    Frames(1);
    EXPECT_EQ(s.sign->text, "   ") << "blanks are a name";
    EXPECT_TRUE(s.save->interactable);

    s.field->text = "Speedy";
    Frames(1);
    EXPECT_EQ(s.sign->text, "Speedy");
    // Build attaches no listener to the save button, so the test connects it to SaveGarageName
    // itself.
    s.save->onClick.AddListener([p = s.plate] { p->SaveGarageName(); });
    s.save->GetTransform().Parent()->GetGameObject().SetActive(true); // the store panel opens
    EXPECT_TRUE(s.save->Click());
    EXPECT_EQ(Prefs::Current().GetString("GarageName"), "Speedy");

    s.field->text = "";
    Frames(1);
    EXPECT_EQ(s.sign->text, "Joe's") << "the name read at the start, until the scene starts again";
    EXPECT_FALSE(s.save->interactable);

    // The preferences survive the change of world, so the new plate starts with the name saved
    // above.
    NewWorld();
    GarageScene again = Start(0);
    EXPECT_EQ(again.sign->text, "Speedy");
}

TEST_F(Store, WithNoStoredNameThePlateReadsForSale) {
    GarageScene s = Start(0);
    EXPECT_EQ(s.plate->CurrentName(), "FOR SALE");
    EXPECT_EQ(s.sign->text, "FOR SALE");
    s.field->text = "  ";
    // Called directly, with no frame after the text changed, so the result does not depend on the
    // button's interactable state.
    s.plate->SaveGarageName();
    EXPECT_EQ(Prefs::Current().GetString("GarageName"), "  ") << "saved with no trimming";
}

} // namespace
