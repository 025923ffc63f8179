"""The factory kits: twelve sounds in part order C..B, and what a kit adds to
its sounds: per-part level (the balance of the kit), pan, trigger probability
and velocity randomisation, and the kit's output amplitude.

Layout of every kit: kicks on C and C#, snares on D and D#, hats on E and F,
percussion on F# and G, effects on G# and A, synths on A# and B.
A kit is (name, output amplitude in dB, parts[, level offset in dB]). A part
entry is the sound name, optionally followed by a dict with any of level (dB),
pan (%), trig (%), velrand (%); unset values give the sound's level plus the
kit's level offset, the standard pan, 100 % and 0 %.
"""

# Pans of a drummer's view of a kit, used by most kits: kicks and the first
# snare in the middle, hats to one side, percussion and effects spread.
STANDARD_PANS = [0, 0, 0, 10, -25, 25, -40, 40, -30, 30, 0, 0]

KITS = [
    ("Clicking_Kit", -8, [
        "KICK_Click", "PERC_Physical", "SNR_Clicking", "SNR_Stick", "HAT_Minuscule", "HAT_Wonky",
        "FX_Frogger", "FX_SurfinBird", "PERC_GlassTick", "PERC_TonalClick", "SYNTH_GlitchyViolin", "FX_Tale"]),
    ("Digits_Kit", -8.5, [
        "KICK_Floor", "KICK_Pops", "SNR_Rim2", "PERC_SickRim", "HAT_Compute", "HAT_Brushed",
        "PERC_DustSteps", "PERC_WaterRim", "FX_Quoth", "FX_Talkative", "SYNTH_Burn",
        ("SYNTH_Burn", dict(pan=20))]),
    ("Glitch_Kit", -8.5, [
        "KICK_Plastic2", "KICK_Plastic", "SNR_Robotic2", "SNR_Pinched", "HAT_Comb", "HAT_Wonky",
        "PERC_Earworm", "PERC_ResonantHit", "FX_Driller", "FX_Frogger", "SYNTH_Fmsah", "SYNTH_PseudoSequence"]),
    ("Hardcore_Kit", -10, [
        "KICK_Max_Out", "KICK_Gabba1", "SNR_Trash", "SNR_Circuits", "HAT_GrungeCymbal", "FX_Radial",
        "PERC_EarHole", "PERC_RingTom", "FX_Grit", "FX_Plongee", "SYNTH_Burn", "SYNTH_GlassBass"]),
    ("Industrial_Kit", -10.5, [
        "KICK_Cavern", "KICK_Indus", "SNR_Crunch2", "SNR_Trash", "HAT_Buzz", "HAT_GrungeCymbal",
        "PERC_AngryGong", "PERC_MetalParty", "FX_Caution", "FX_Gastric", "SYNTH_Garage", "SYNTH_Jingle"]),
    ("Leftfield_Kit", 3.86, [
        ("KICK_Dust", dict(level=-13.26, pan=0)), "KICK_Ringing", "SNR_Can", "SNR_Crushed2",
        "HAT_Conformance", "HAT_Copyshop", "PERC_Clicker", "PERC_TribalDigits", "FX_Prehistoire",
        "FX_Radial", "SYNTH_GlassBass", "SYNTH_TunnelBass"], -13.0),
    # One music box spread across six parts: each hit picks its own note from
    # the sound's carrier range, so playing the six keys makes a melody.
    ("Melodic_Kit", -8.5, [
        ("SYNTH_MusicBox", dict(pan=-50)), ("SYNTH_MusicBox", dict(pan=-30)), ("SYNTH_MusicBox", dict(pan=-10)),
        ("SYNTH_MusicBox", dict(pan=10)), ("SYNTH_MusicBox", dict(pan=30)), ("SYNTH_MusicBox", dict(pan=50)),
        ("FX_BrokenMarimba", dict(pan=-20)), ("FX_BrokenMarimba", dict(pan=20)), "PERC_TornTom",
        ("PERC_TribalDigits", dict(pan=-35)), ("PERC_TribalDigits", dict(pan=35)), "SYNTH_Bleep"]),
    ("Nasty_Kit", -9.5, [
        "KICK_Straight", "KICK_Dimensions", "SNR_Crushed2", "SNR_Crunch2", "HAT_Comb",
        ("HAT_Comb", dict(pan=35)), "PERC_Ghostly", "PERC_ToyTom", "FX_Caution", "FX_ToothDecay",
        "SYNTH_DrunkenStyle", "SYNTH_BounceBass"]),
    # The randomized kits: every part may skip a hit and varies its velocity.
    ("Randomized1_Kit", -9, [
        ("KICK_Future", dict(trig=90, velrand=15)), ("KICK_Dimensions", dict(trig=55, velrand=30)),
        ("SNR_Dirt", dict(trig=85, velrand=25)), ("SNR_Metal", dict(trig=45, velrand=40)),
        ("HAT_Compute", dict(trig=75, velrand=50)), ("HAT_Metal", dict(trig=50, velrand=45)),
        ("PERC_ToyTom", dict(trig=60, velrand=35)), ("PERC_Reso", dict(trig=55, velrand=35)),
        ("FX_Jitter", dict(trig=35, velrand=30)), ("FX_Sweep2", dict(trig=25, velrand=20)),
        ("SYNTH_Acidic", dict(trig=70, velrand=30)), ("SYNTH_Bleep", dict(trig=60, velrand=40))]),
    ("Randomized2_Kit", -9.5, [
        ("KICK_Dust", dict(trig=92, velrand=10)), ("KICK_Ringing", dict(trig=60, velrand=25)),
        ("SNR_Can", dict(trig=80, velrand=30)), ("SNR_Crushed2", dict(trig=50, velrand=40)),
        ("HAT_Conformance", dict(trig=80, velrand=45)), ("HAT_Conformance", dict(trig=55, velrand=60, pan=35)),
        ("PERC_Clicker", dict(trig=65, velrand=40)), ("PERC_TribalDigits", dict(trig=60, velrand=35)),
        ("FX_Prehistoire", dict(trig=30, velrand=25)), ("FX_Prehistoire", dict(trig=20, velrand=40, pan=45)),
        ("SYNTH_GlassBass", dict(trig=75, velrand=20)), ("SYNTH_TunnelBass", dict(trig=65, velrand=25))]),
    ("Randomized3_Kit", -8, [
        ("KICK_Click", dict(trig=88, velrand=15)), ("PERC_Physical", dict(trig=60, velrand=35)),
        ("SNR_Clicking", dict(trig=80, velrand=30)), ("SNR_Stick", dict(trig=50, velrand=45)),
        ("HAT_Minuscule", dict(trig=70, velrand=55)), ("HAT_Metal", dict(trig=45, velrand=40)),
        ("FX_Frogger", dict(trig=30, velrand=30)), ("FX_SurfinBird", dict(trig=25, velrand=35)),
        ("PERC_GlassTick", dict(trig=65, velrand=50)), ("PERC_TonalClick", dict(trig=60, velrand=45)),
        ("SYNTH_PseudoSequence", dict(trig=50, velrand=30)), ("FX_64c", dict(trig=35, velrand=30))]),
    ("Technoid_Kit", -9, [
        "KICK_Future", "KICK_Dimensions", "SNR_Dirt", "SNR_Metal", "HAT_Compute", "HAT_Metal",
        "PERC_ToyTom", "PERC_Reso", "FX_Jitter", "FX_Sweep1", "SYNTH_Acidic", "SYNTH_Bleep"]),
]
