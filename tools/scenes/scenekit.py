"""Small helpers for the scene scripts: objects with ids, components, references, UI widgets.

A script makes one Scene, builds its objects with it and writes it; ids start at `first_id`
so that each scene's ids stay stable when another scene changes.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Scene:
    def __init__(self, first_id=100):
        self.next_id = first_id
        self.objects = []

    def obj(self, name, pos=None, rot=None, scale=None, comps=None, children=None, active=True, tag=None,
            layer=None, parent=None, keep=False):
        self.next_id += 1
        o = {"id": self.next_id, "name": name}
        if tag:
            o["tag"] = tag
        if layer is not None:
            o["layer"] = layer
        if not active:
            o["active"] = False
        if keep:
            o["keepAcrossLoads"] = True
        if pos is not None:
            o["position"] = pos
        if rot is not None:
            o["rotation"] = rot
        if scale is not None:
            o["scale"] = scale
        o["components"] = comps or []
        o["children"] = children or []
        (self.objects if parent is None else parent["children"]).append(o)
        return o

    def ui(self, name, parent, anchor, pos, size, pivot=None, active=True, anchor_max=None):
        o = self.obj(name, parent=parent, active=active)
        layout = {"anchorMin": anchor, "anchorMax": anchor_max or anchor, "position": pos, "size": size}
        if pivot:
            layout["pivot"] = pivot
        comp(o, "RectLayout", **layout)
        return o

    def stretch(self, name, parent, inset=0, active=True):
        """A UI object that fills its parent, `inset` pixels in from each edge (negative: out)."""
        o = self.obj(name, parent=parent, active=active)
        comp(o, "RectLayout", anchorMin=[0, 0], anchorMax=[1, 1], size=[-2 * inset, -2 * inset])
        return o

    def label(self, name, parent, anchor, pos, size, text="", font=0, color=None, pivot=None, active=True,
              align=None):
        o = self.ui(name, parent, anchor, pos, size, pivot, active)
        fields = {"text": text}
        if font:
            fields["fontSize"] = font
        if color:
            fields["color"] = color
        if align:
            fields["alignment"] = align
        comp(o, "Label", **fields)
        return o

    def button(self, name, parent, anchor, pos, size, text, listeners=None, color=None, pivot=None, active=True,
               font=0):
        """A button object: RectLayout, Image, Button (components[2]) and a caption."""
        o = self.ui(name, parent, anchor, pos, size, pivot, active)
        comp(o, "Image", color=color or [0.15, 0.45, 0.85, 0.9])
        comp(o, "Button", onClick=listeners or [])
        cap = self.stretch("Caption", o)
        fields = {"text": text, "alignment": "Center"}
        if font:
            fields["fontSize"] = font
        comp(cap, "Label", **fields)
        return o

    def write(self, relative):
        with open(os.path.join(ROOT, relative), "w") as f:
            json.dump({"objects": self.objects}, f, indent=1)
            f.write("\n")
        print("wrote %s (%d root objects)" % (relative, len(self.objects)))


def ref(o, component=None):
    r = {"ref": o["id"]}
    if component:
        r["component"] = component
    return r


def comp(o, type_, **fields):
    c = {"type": type_}
    c.update(fields)
    o["components"].append(c)
    return c


def call(target, component, method, arg=None):
    listener = {"target": target["id"], "component": component, "method": method}
    if arg is not None:
        listener["arg"] = arg
    return listener


def on_click(button_object, *listeners):
    """Adds scene listeners to a button made by Scene.button."""
    button_object["components"][2]["onClick"].extend(listeners)


def services(s):
    """The persistent services (ads, analytics, the connectivity overlay and the watch-ad panel);
    the first scene's copy is the one that lives, later scenes keep a copy for runs started there."""
    panel = [0.08, 0.1, 0.16, 0.96]
    keep = s.obj("Services", keep=True)
    comp(keep, "AdManager", interstitialInterval=30)
    comp(keep, "Analytics")
    no_net = s.stretch("NoInternet", keep, active=False)
    comp(no_net, "Image", color=[0, 0, 0, 0.75])
    s.label("Text", no_net, [0.5, 0.5], [0, 0], [500, 60], "No internet connection", 28, align="Center")
    watch = s.ui("WatchAdPanel", keep, [0.5, 0.5], [0, 0], [460, 240], active=False)
    comp(watch, "Image", color=panel)
    reward_text = s.label("RewardText", watch, [0.5, 0.3], [0, 0], [420, 60], "", 24, align="Center")
    # Both buttons close the panel; the panel lives across scenes with the services.
    watch_button = s.button("Watch", watch, [0.5, 0.8], [-80, 0], [140, 50], "Watch",
                            [call(watch, "GameObject", "SetActive", False)])
    s.button("Close", watch, [0.5, 0.8], [80, 0], [140, 50], "Later", [call(watch, "GameObject", "SetActive", False)],
             [0.4, 0.4, 0.45, 0.9])
    comp(keep, "connectionChecker", NoInternetCanvas=ref(no_net), WatchAdPanel=ref(watch),
         rewardAdText=ref(reward_text, "Label"), watchButton=ref(watch_button, "Button"))
