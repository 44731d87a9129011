#!/usr/bin/env python3
"""Writes the two loading screens: assets/scenes/loading.json (build index 0, the first scene: it
holds the persistent services and loads the menu) and assets/scenes/loading-game.json (build
index 2, loads the game scene). Run it after changing the layout and commit its output.
"""
from scenekit import Scene, call, comp, ref, services


def loading_screen(s, parent, level, first, second):
    """A full-screen loading overlay whose splash loads `level`."""
    screen = s.stretch("Loading", parent)
    comp(screen, "Image", color=[0.05, 0.06, 0.1, 1])
    status = s.label("Status", screen, [0.5, 0.5], [0, -60], [600, 40], "", 26, align="Center")
    back = s.ui("BarBack", screen, [0.5, 0.5], [0, 0], [600, 24])
    comp(back, "Image", color=[0.2, 0.22, 0.28, 1])
    bar = s.stretch("Bar", back)
    comp(bar, "Image", color=[1.0, 0.78, 0.2, 1], fillMethod="Horizontal", fillAmount=0)
    percent = s.label("Percent", screen, [0.5, 0.5], [0, 50], [400, 40], "Loading...0 %", 24, align="Center")
    comp(screen, "splash", delay=0.2, loadingText=ref(status, "Label"), percentText=ref(percent, "Label"),
         loadingBar=ref(bar, "Image"), loadDialogue1=first, loadDialogue2=second, loadLevel=level)
    return screen


def canvas(s):
    c = s.obj("Canvas")
    comp(c, "RectLayout", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0])
    return c


first = Scene(first_id=5000)
services(first)
loading_screen(first, canvas(first), 1, "Starting up...", "Almost there...")
first.write("assets/scenes/loading.json")

game = Scene(first_id=6000)
loading_screen(game, canvas(game), 3, "Loading the town...", "Starting the engine...")
game.write("assets/scenes/loading-game.json")
