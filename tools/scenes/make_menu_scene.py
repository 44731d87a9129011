#!/usr/bin/env python3
"""Writes the main menu (assets/scenes/menu.json, build index 1).

The menu: the persistent services (a copy; the first scene's copy wins), the network clock and
the daily-reward panel with seven days, character selection with stat bars and a lock, the three
links, the watch-ad panel, and the play button, which stores the choice and switches on the
loading overlay. Run it after changing the layout and commit its output.
"""
from scenekit import Scene, call, comp, on_click, ref, services

s = Scene(first_id=1000)

GOLD = [1.0, 0.78, 0.2, 1]
PANEL = [0.08, 0.1, 0.16, 0.96]

# ---------------------------------------------------------------- services (kept across loads)

services(s)

# ---------------------------------------------------------------- the menu screen

canvas = s.obj("Canvas")
comp(canvas, "RectLayout", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0])
background = s.stretch("Background", canvas)
comp(background, "Image", color=[0.13, 0.2, 0.3, 1])
s.label("Title", canvas, [0.5, 0], [0, 24], [800, 64], "DELIVERY TOWN", 52, GOLD, pivot=[0.5, 0], align="Center")
menu = s.obj("MenuManager")


def character_select():
    """A card per walker skin of the game scene, with two stat bars each; the frame marks the picked card."""
    panel = s.ui("CharacterSelect", canvas, [0.5, 0.5], [0, -50], [640, 300])
    comp(panel, "Image", color=[0, 0, 0, 0.25])
    people = [("Courier", "Quick on foot and light on the pedals.\nGreat for short city runs.", 0.9, 0.4,
               [0.2, 0.4, 0.85, 1]),
              ("Driver", "Steady hands at the wheel.\nUnlock to drive with style.", 0.5, 0.8,
               [0.85, 0.3, 0.25, 1])]
    slots, records = [], []
    for i, (name, text, speed, strength, shirt) in enumerate(people):
        slot = s.ui("Slot%d" % i, panel, [0.5, 0], [(i - 0.5) * 290, 14], [260, 272], pivot=[0.5, 0])
        comp(slot, "Image", color=[0.18, 0.22, 0.3, 1])
        comp(slot, "Button", onClick=[])
        # The first child, so that the selection frame lands behind everything else on the card.
        shade = s.stretch("Shade", slot, inset=4)
        comp(shade, "Image", color=[0.14, 0.17, 0.24, 1])
        portrait = s.ui("Portrait", slot, [0.5, 0], [0, 70], [90, 96], pivot=[0.5, 0])
        comp(portrait, "Image", color=shirt)
        head = s.ui("Head", portrait, [0.5, 0], [0, -56], [52, 52], pivot=[0.5, 0])
        comp(head, "Image", color=[0.95, 0.8, 0.65, 1])
        s.label("Name", slot, [0.5, 0], [0, 172], [240, 30], name, 22, align="Center", pivot=[0.5, 0])
        bars = []
        for k, caption in enumerate(("Speed", "Strength")):
            s.label(caption, slot, [0, 0], [14, 206 + 28 * k], [90, 24], caption, 16, pivot=[0, 0])
            track = s.ui(caption + "Track", slot, [0, 0], [104, 210 + 28 * k], [140, 16], pivot=[0, 0])
            comp(track, "Image", color=[0, 0, 0, 0.5])
            fill = s.stretch("Fill", track)
            comp(fill, "Image", color=[0.3, 0.85, 0.4, 1], fillAmount=0)
            bars.append(fill)
        on_click(slot, call(menu, "CharacterSel", "SelectChar", i))
        slots.append(slot)
        records.append({"characterName": name, "characterDescription": text, "slider1": ref(bars[0], "Image"),
                        "slider2": ref(bars[1], "Image"), "slider1Value": speed, "slider2Value": strength})
    # Drawn as the slot's second child: over the card's portrait, under its texts.
    frame = s.stretch("SelectedFrame", slots[0], inset=-6)
    comp(frame, "Image", color=[1.0, 0.78, 0.2, 0.55])
    name_label = s.label("SelectedName", canvas, [0.5, 1], [0, -200], [600, 36], "", 28, GOLD, align="Center")
    description = s.label("Description", canvas, [0.5, 1], [0, -150], [700, 56], "", 18, align="Center")
    play = s.button("Play", canvas, [0.5, 1], [0, -80], [240, 64], "PLAY", [], [0.2, 0.7, 0.3, 0.95], font=30)
    unlock = s.button("Unlock", canvas, [0.5, 1], [0, -80], [240, 64], "UNLOCK", [], [0.85, 0.55, 0.15, 0.95],
                      active=False, font=30)
    on_click(unlock, call(menu, "CharacterSel", "UnlockSelectedCharacter"))
    comp(menu, "CharacterSel", characters=records, AllCharsT=[ref(sl) for sl in slots], selectedFrame=ref(frame),
         nameplate=ref(name_label, "Label"), description=ref(description, "Label"), fillDuration=0.5,
         staggerDelay=0.05, continueButton=ref(play), unlockButton=ref(unlock))
    return play


def links_and_ads():
    """The three links along the bottom, the watch-ad button and the rewards button."""
    row = s.ui("Links", canvas, [0, 1], [20, -20], [600, 44], pivot=[0, 1])
    for i, (name, text, method) in enumerate([("Privacy", "Privacy", "Privacy"), ("Rate", "Rate us", "Store"),
                                              ("MoreGames", "More games", "MoreGames")]):
        s.button(name, row, [0, 0], [i * 160, 0], [150, 44], text, [call(menu, "MainMenuManager", method)],
                 [0.25, 0.3, 0.4, 0.9], pivot=[0, 0])
    s.button("FreeCash", canvas, [1, 0], [-20, 20], [200, 50], "FREE CASH",
             [call(menu, "MainMenuManager", "ShowWatchAdPanel", "Watch a short video for 100$ cash!")],
             [0.55, 0.35, 0.85, 0.9], pivot=[1, 0])


def daily_reward():
    """The reward panel: seven days in a row; the menu highlights the day that is unlocked now, and
    pressing it pays that day's cash into the wallet the game scene reads."""
    wallet = s.obj("Wallet")
    cash = s.label("Cash", canvas, [1, 0], [-20, 80], [200, 36], "0$", 26, GOLD, pivot=[1, 0], align="Right")
    comp(wallet, "CashManager", cashtext=ref(cash, "Label"))
    panel = s.ui("DailyRewardPanel", canvas, [0.5, 0.5], [0, 0], [940, 300], active=False)
    comp(panel, "Image", color=PANEL)
    s.label("Title", panel, [0.5, 0], [0, 16], [600, 44], "Daily reward", 34, GOLD, pivot=[0.5, 0], align="Center")
    days = []
    for i in range(7):
        d = s.ui("Day%d" % (i + 1), panel, [0, 0], [20 + i * 130, 90], [120, 130], pivot=[0, 0])
        comp(d, "Image", color=[1, 1, 1, 1])
        comp(d, "Button", interactable=False, onClick=[call(wallet, "CashManager", "AddCash", 50.0 * (i + 1)),
                                                       call(panel, "GameObject", "SetActive", False)])
        s.label("Caption", d, [0.5, 0], [0, 12], [110, 30], "Day %d" % (i + 1), 20, [0, 0, 0, 1], pivot=[0.5, 0],
                align="Center")
        s.label("Amount", d, [0.5, 1], [0, -16], [110, 40], "%d$" % (50 * (i + 1)), 26, [0.1, 0.4, 0.15, 1],
                pivot=[0.5, 1], align="Center")
        days.append(d)
    s.button("Close", panel, [1, 1], [-20, -16], [120, 44], "Close", [call(panel, "GameObject", "SetActive", False)],
             [0.4, 0.4, 0.45, 0.9], pivot=[1, 1])
    s.button("Rewards", canvas, [1, 0], [-230, 20], [160, 50], "REWARDS", [call(panel, "GameObject", "SetActive", True)],
             [0.85, 0.55, 0.15, 0.9], pivot=[1, 0])
    return panel, days


play = character_select()
links_and_ads()
reward_panel, day_buttons = daily_reward()
comp(menu, "MainMenuManager", privacylink="https://example.org/delivery/privacy",
     storelink="https://example.org/delivery/store", moregameslink="https://example.org/games",
     DailyRewardPanel=ref(reward_panel), Buttons=[ref(d, "Image") for d in day_buttons], AvailableColor=GOLD)

clock = s.obj("NetworkTime")
comp(clock, "NetDateTime", MainManager=ref(menu, "MainMenuManager"))

# ---------------------------------------------------------------- play: store the choice, then load

# The loading overlay: enabling it starts loading the game's loading screen.
loading = s.stretch("Loading", canvas, active=False)
comp(loading, "Image", color=[0.05, 0.06, 0.1, 1])
l_status = s.label("Status", loading, [0.5, 0.5], [0, -60], [600, 40], "", 26, align="Center")
l_back = s.ui("BarBack", loading, [0.5, 0.5], [0, 0], [600, 24])
comp(l_back, "Image", color=[0.2, 0.22, 0.28, 1])
l_bar = s.stretch("Bar", l_back)
comp(l_bar, "Image", color=GOLD, fillMethod="Horizontal", fillAmount=0)
l_percent = s.label("Percent", loading, [0.5, 0.5], [0, 50], [400, 40], "Loading...0 %", 24, align="Center")
comp(loading, "splash", delay=0.2, loadingText=ref(l_status, "Label"), percentText=ref(l_percent, "Label"),
     loadingBar=ref(l_bar, "Image"), loadDialogue1="Loading...", loadDialogue2="Almost there...", loadLevel=2)
on_click(play, call(menu, "CharacterSel", "SelectPlayer"), call(loading, "GameObject", "SetActive", True))

s.write("assets/scenes/menu.json")
