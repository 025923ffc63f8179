"""Sounds B of the factory kits: where the Morph knob takes each kit.

A kit's B is its own sounds (its A, kits.py) with a few values changed in a few
parts; a part that is not listed keeps its A, and so does every value a change
does not name. An entry is `part: (suffix, changes)`: the changes use the short
keys of sounds.py in plain units ("~key" is the random range), and the part's
sound B is named after its sound A with the suffix, "KICK_Future_Long".

Morph moves every changed value along its knob's own curve and jumps switches
and choices (filter mode, loop) at 50 %, so each B is written to be worth
hearing at 100 % and on the way there. A synth's cutoff alone hardly opens it:
with little FM its notes are nearly sines, and its negative Filter Mod Depth
lifts the cutoff most of the way up at the attack anyway; an "Open" synth gets
more FM, which is what brings out the harmonics.
"""

MORPHS = {
    # Ticks into tones: the clicks grow a body and the glass rings.
    "Clicking_Kit": {
        0: ("Body", dict(rel=600, pd=18, prel=18)),
        2: ("Snap", dict(rel=320, fb=40)),
        4: ("Open", dict(rel=160, cut=7000)),
        8: ("Bell", dict(rel=700, fm=25)),
        9: ("Ring", dict(rel=380, pd=10)),
    },
    # Clean digits into burnt ones: the kick and rims saturate, the hats open,
    # the two synths split a fifth apart and open their filters.
    "Digits_Kit": {
        0: ("Burnt", dict(drive=0.45, rel=520)),
        2: ("Wide", dict(cut=5000, rel=180, res=20)),
        4: ("Open", dict(rel=150, fb=60)),
        5: ("Airy", dict(cut=9000, rel=320)),
        10: ("Open", dict(fm=35, cut=3200)),
        11: ("Fifth", dict(cf=110, fm=35, cut=3200)),
    },
    # Everything pitched up and folded: octaves up, drive and feedback into the
    # fold-over.
    "Glitch_Kit": {
        0: ("Folded", dict(cf=150, drive=0.6)),
        1: ("Folded", dict(cf=140, drive=0.7, fb=45)),
        2: ("Folded", dict(cf=500, drive=0.3, fb=45)),
        3: ("Folded", dict(cf=600, drive=0.25)),
        4: ("Folded", dict(mf=2500, fb=80)),
        6: ("Fifth", dict(cf=880, fm=45)),
        10: ("Folded", dict(cf=392, fm=60, drive=0.5)),
    },
    # The kicks grow long and hard, the snare crushes, the cymbal chokes.
    "Hardcore_Kit": {
        0: ("Long", dict(rel=1500, prel=110)),
        1: ("Hard", dict(pd=28, cut=5000, rel=900)),
        3: ("Crushed", dict(drive=0.22, fb=45)),
        4: ("Choked", dict(rel=220, cut=7000)),
    },
    # The snares turn metallic: a band-pass rings on an inharmonic modulator.
    "Industrial_Kit": {
        0: ("Deep", dict(rel=2000, cut=40)),
        2: ("Metal", dict(mode="bp", cut=3100, res=65, mf=1583)),
        3: ("Metal", dict(mode="bp", cut=2600, res=60, mf=1433)),
        4: ("Open", dict(rel=420, res=65)),
        7: ("Ringing", dict(rel=1300, res=70)),
    },
    # A tight kit opening into a washy one: long hats and snare, a longer ring.
    "Leftfield_Kit": {
        1: ("Long", dict(rel=2000, res=66)),
        2: ("Wash", dict(rel=480, res=55, fb=45)),
        4: ("Wash", dict(rel=450, cut=5500)),
        5: ("Wash", dict(rel=700, cut=5000)),
    },
    # The music box turns to an electric piano: a harmonic modulator, more FM,
    # a darker and shorter note; the marimba rings longer.
    "Melodic_Kit": {
        **{part: ("Keys", dict(mf=2094, fm=14, cut=3500, rel=650)) for part in range(6)},
        6: ("Long", dict(rel=1100, fm=12)),
        7: ("Long", dict(rel=1100, fm=12)),
    },
    # Nastier: everything drives harder, the comb hats scream, the bass opens.
    "Nasty_Kit": {
        0: ("Driven", dict(drive=0.55, pd=12)),
        2: ("Driven", dict(drive=0.18, fb=55)),
        4: ("Scream", dict(res=88, fb=70)),
        5: ("Scream", dict(res=88, fb=70, mf=1870)),
        11: ("Open", dict(cut=2200, res=65, drive=0.45)),
    },
    # The dice get wider: the random ranges open up.
    "Randomized1_Kit": {
        0: ("Wild", {"~pd": 0.7, "~rel": 0.5}),
        2: ("Wild", {"~mf": 0.6, "~rel": 0.4}),
        4: ("Wild", {"~rel": 0.9, "~cut": -0.5}),
        5: ("Wild", {"~rel": 0.8, "~mf": 0.4}),
    },
    # Darker and deeper: lower rings, duller hats, a bass that opens.
    "Randomized2_Kit": {
        1: ("Deep", dict(cf=45, cut=48)),
        2: ("Dull", dict(cut=900, rel=260)),
        4: ("Dull", dict(cut=4500, mode="bp", res=45)),
        5: ("Dull", dict(cut=3800, mode="bp", res=45)),
        11: ("Open", dict(fm=20, cut=900)),
    },
    # Ticks to chimes, and a sequence twice as fast.
    "Randomized3_Kit": {
        2: ("Snap", dict(rel=300, fb=40)),
        4: ("Open", {"rel": 70, "~rel": 0.9}),
        8: ("Chime", dict(rel=600, fm=22)),
        9: ("Chime", dict(rel=420, fm=14)),
        10: ("Double", dict(prel=62.5)),
    },
    # Kicks longer, hats darker, the snare dirtier and the acid line opening.
    "Technoid_Kit": {
        0: ("Long", dict(rel=1100, prel=45)),
        1: ("Long", dict(rel=1500)),
        2: ("Dirty", dict(drive=0.2, rel=330)),
        4: ("Dark", dict(cut=4200, fm=75)),
        5: ("Dark", dict(cut=4500, res=70)),
        10: ("Open", dict(fm=28, cut=1200, res=90)),
    },
}
